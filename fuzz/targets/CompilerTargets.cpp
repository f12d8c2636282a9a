#include <algorithm>
#include <cstring>
#include <vector>
#include "CodeVerifier.h"
#include "FuzzTargets.h"
#include "ModuleImage.h"
#include "kvvb.h"

namespace {

// The host's file-system table of the compile: the input is the one source there is,
// under the name "fuzz", and the module image is written to memory. Any other name (an
// include file) is not found. One compile at a time runs here, so one set of files serves.
constexpr uint16_t kSourceHandle = 1;
constexpr uint16_t kImageHandle = 2;
constexpr uint16_t kFailure = 0xFFFF;

struct MemoryFiles {
    std::vector<uint8_t> source;
    size_t sourceAt = 0;
    std::vector<uint8_t> image;
    size_t imageAt = 0;
    bool imageCreated = false;
};
MemoryFiles files;

int16_t Search(ZEL_INSTANCE, uint16_t, const char*, const char* name, uint16_t, const char**, char* out, uint16_t size) {
    if (!name || std::strcmp(name, "fuzz") != 0 || size < 9) return 53;
    std::strcpy(out, "fuzz.bas");
    return 0;
}

uint16_t Open(ZEL_INSTANCE, const char* name, int16_t) {
    if (!name || std::strcmp(name, "fuzz.bas") != 0) return kFailure;
    files.sourceAt = 0;
    return kSourceHandle;
}

uint16_t Create(ZEL_INSTANCE, const char* name, int16_t, uint32_t) {
    if (!name || std::strcmp(name, "fuzz.zex") != 0) return kFailure;
    files.image.clear();
    files.imageAt = 0;
    files.imageCreated = true;
    return kImageHandle;
}

uint16_t Close(ZEL_INSTANCE, uint16_t handle) { return handle == kSourceHandle || handle == kImageHandle ? 0 : kFailure; }

int32_t Seek(ZEL_INSTANCE, uint16_t handle, int32_t offset, int16_t origin) {
    if (handle != kSourceHandle && handle != kImageHandle) return -1;
    size_t& at = handle == kSourceHandle ? files.sourceAt : files.imageAt;
    size_t size = handle == kSourceHandle ? files.source.size() : files.image.size();
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(at) : origin == 2 ? int64_t(size) : -1;
    if (base < 0 || base + offset < 0) return -1;
    at = size_t(base + offset);
    return int32_t(at);
}

uint16_t Read(ZEL_INSTANCE, uint16_t handle, void* buffer, uint16_t count) {
    if (handle != kSourceHandle) return kFailure;
    size_t part = std::min<size_t>(count, files.source.size() - std::min(files.sourceAt, files.source.size()));
    if (part) std::memcpy(buffer, files.source.data() + files.sourceAt, part);
    files.sourceAt += part;
    return uint16_t(part);
}

uint16_t Write(ZEL_INSTANCE, uint16_t handle, const void* buffer, uint16_t count) {
    if (handle != kImageHandle) return kFailure;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    if (files.image.size() < files.imageAt + count) files.image.resize(files.imageAt + count);
    std::copy(bytes, bytes + count, files.image.begin() + files.imageAt);
    files.imageAt += count;
    return count;
}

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
    const ZEL_FILE_SYSTEM_EX table = {Search, Open, Create, Close, Seek, Read, Write, nullptr};
    FuzzCheck(ZelSetFileSystemEx(instance, &table, ZEL_FILE_SYSTEM_SIZE) == 0);
    files.image.clear();
    files.imageCreated = false;
    int16_t status = ZelCompile(instance, "fuzz", "fuzz.zex", reinterpret_cast<void*>(&Message), nullptr, options, nullptr);
    FuzzCheck(ZelTerminate(instance) == 0);
    // A compile with errors writes nothing.
    FuzzCheck(status == 0 || !files.imageCreated);
    if (status != 0) return;
    FuzzCheck(files.imageCreated);
    image::ModuleImage module;
    FuzzCheck(image::ReadModuleImage(files.image.data(), files.image.size(), &module) == 0);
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
    files.source.assign(data, data + size);
    CompileAndCheck(nullptr);
    CompileAndCheck("-O -ZA");
    return 0;
}
}  // namespace fuzz
