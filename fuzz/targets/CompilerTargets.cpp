#include <algorithm>
#include <cstring>
#include <vector>
#include "CodeVerifier.h"
#include "FuzzTargets.h"
#include "MemoryFiles.h"
#include "ModuleImage.h"
#include "kvvb.h"

namespace {

// The compile's files are in memory: the input is the one source there is, under the
// name "fuzz", and the module image is written beside it. Any other name (an include
// file) is not found.
std::vector<uint8_t> source;

// Every message is read whole, as a host shows it; the compile goes on after each.
int16_t Message(uint16_t, int32_t, uint32_t, const char*, const char* text) {
    volatile size_t length = text ? std::strlen(text) : 0;
    (void)length;
    return 0;
}

// One compile of the input with the options; what compiles has written an image that
// reads, whose every procedure the verifier takes, and that writes and reads back alike.
void CompileAndCheck(const char* options) {
    ZEL_INSTANCE instance = nullptr;
    FuzzCheck(ZelInitiate(&instance, nullptr) == 0);
    FuzzCheck(ZelSetFileSystemEx(instance, &fuzz::MemoryFileTable(), ZEL_FILE_SYSTEM_SIZE) == 0);
    fuzz::ResetMemoryFiles("fuzz.ZEL", source);
    int16_t status = ZelCompile(instance, "fuzz", "fuzz.zex", reinterpret_cast<void*>(&Message), nullptr, options, nullptr);
    FuzzCheck(ZelTerminate(instance) == 0);
    const std::vector<uint8_t>* image = fuzz::MemoryFile("fuzz.zex");
    // A compile with errors writes nothing.
    FuzzCheck(status == 0 || !image);
    if (status != 0) return;
    FuzzCheck(image);
    image::ModuleImage module;
    FuzzCheck(image::ReadModuleImage(image->data(), image->size(), &module) == 0);
    for (const image::Procedure& procedure : module.procedures)
        if (!procedure.code.empty())
            FuzzCheck(VerifyProcedureCode(procedure.code.data(), static_cast<uint32_t>(procedure.code.size())) == 0);
    std::vector<uint8_t> written;
    FuzzCheck(image::WriteModuleImage(module, &written) == 0);
    image::ModuleImage again;
    FuzzCheck(image::ReadModuleImage(written.data(), written.size(), &again) == 0);
    FuzzCheck(again.procedures.size() == module.procedures.size());
    for (size_t i = 0; i < module.procedures.size(); ++i) FuzzCheck(again.procedures[i].code == module.procedures[i].code);
}

}  // namespace

namespace fuzz {
int Compiler(const uint8_t* data, size_t size) {
    source.assign(data, data + size);
    CompileAndCheck(nullptr);
    CompileAndCheck("-O -ZA");
    return 0;
}
}  // namespace fuzz
