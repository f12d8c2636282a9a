#include <cstring>
#include <vector>
#include "CodeVerifier.h"
#include "FuzzTargets.h"
#include "MemoryFiles.h"
#include "ModuleImage.h"
#include "kvvb.h"

namespace {

// Statements a call may take before the limit halts it, checked every kCheckEvery.
constexpr int16_t kCheckEvery = 1000;
constexpr int kChecksAllowed = 50;
constexpr uint16_t kHaltCode = uint16_t(-1005);
int checks = 0;

int16_t StatementLimit(int16_t code, ZEL_CONTEXT context) {
    if (code != 0) return code;   // an error no handler took ends the run
    if (++checks == kChecksAllowed) {
        ZEL_CONTEXT_ERROR halt{kHaltCode, nullptr, 1, 0};
        ZelContext(context, 12, &halt);
    }
    return 0;
}

// Every guarded action (files, the shell, the registry ...) is refused.
int16_t RefuseEverything(ZEL_CONTEXT, int32_t) { return 0; }

// What the code prints is read whole, as a host shows it.
int16_t ReadPrinted(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    if (text && text->length) {
        const auto* bytes = static_cast<const volatile char*>(ZelEngineAddressToPointer(text->text));
        FuzzCheck(bytes);
        for (uint16_t i = 0; i < text->length; ++i) (void)bytes[i];
    }
    return 0;
}

// A call ends (0), stops with a Basic error the thread reports (-1003), is halted by the
// limit (-1005), or is refused with another engine code (a class module needs its object,
// a Double by value needs the host's variable): never a crash. After a stop, the halt
// returns and leaves the thread idle.
void CallAndHalt(void* thread, uint32_t module, uint16_t procedure, uintptr_t* args) {
    checks = 0;
    const int16_t status = ZelCallProc(thread, module, procedure, args);
    if (status == 0) return;
    // A run that stopped reports its error; a call refused before any run (an engine
    // code) may leave the thread with none.
    ZEL_ERROR_INFO info{};
    if (ZelGetErrorInfo(thread, &info, sizeof info) == 0) {
        if (info.text) (void)std::strlen(info.text);
        FuzzCheck(status <= -1000 || info.code != 0);
    } else {
        FuzzCheck(status <= -1000 && status != -1003);
    }
    FuzzCheck(ZelThreadHalt(thread) == 0);
    ZEL_THREAD_INFO state{};
    FuzzCheck(ZelGetThreadInfo(thread, &state, sizeof state) == 0);
    FuzzCheck(state.runState == 0);
}

// The host's variables a call with arguments gets: zeroed, large enough for any type.
constexpr size_t kVariableBytes = 64 << 10, kVariables = 33;

}  // namespace

namespace fuzz {
int RunImage(const uint8_t* data, size_t size) {
    // Only an image the reader and the verifier take reaches the loader in a host.
    image::ModuleImage module;
    if (image::ReadModuleImage(data, size, &module) != 0) return 0;
    for (const image::Procedure& procedure : module.procedures)
        if (!procedure.code.empty() && VerifyProcedureCode(procedure.code.data(), uint32_t(procedure.code.size())) != 0)
            return 0;
    ZEL_INSTANCE instance = nullptr;
    FuzzCheck(ZelInitiate(&instance, nullptr) == 0);
    FuzzCheck(ZelSetFileSystemEx(instance, &MemoryFileTable(), ZEL_FILE_SYSTEM_SIZE) == 0);
    ResetMemoryFiles("fuzz.zex", std::vector<uint8_t>(data, data + size));
    FuzzCheck(ZelSetCallBack(instance, StatementLimit, int16_t(-kCheckEvery)) == 0);
    FuzzCheck(ZelSetSecurityCallBack(instance, RefuseEverything) == 0);
    FuzzCheck(ZelSetUserIOCallBack(instance, ReadPrinted) == 0);
    void* thread = nullptr;
    FuzzCheck(ZelCreateThread(instance, &thread) == 0);
    uint32_t loaded = 0;
    if (ZelLoad(instance, "fuzz.zex", &loaded) == 0) {
        static std::vector<uint8_t> variables(kVariables * kVariableBytes);
        uintptr_t zeroed[kVariables];
        for (uint16_t procedure = 0; procedure < module.procedures.size(); ++procedure) {
            CallAndHalt(thread, loaded, procedure, nullptr);
            std::memset(variables.data(), 0, variables.size());
            for (size_t i = 0; i < kVariables; ++i) zeroed[i] = reinterpret_cast<uintptr_t>(&variables[i * kVariableBytes]);
            CallAndHalt(thread, loaded, procedure, zeroed);
        }
        FuzzCheck(ZelUnload(instance, loaded) == 0);
    }
    FuzzCheck(ZelTerminate(instance) == 0);
    return 0;
}
}  // namespace fuzz
