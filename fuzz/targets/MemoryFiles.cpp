/*
 * Keeps named byte vectors in one global map and builds on them the callbacks of the engine's
 * file-system table. An open or a create adds a slot to the handle list, and later calls turn the
 * handle back into that slot, which holds the file's name and a position. Handles on one name
 * therefore share its bytes but not their positions. Map and list outlive a run, so
 * ResetMemoryFiles has to come before the next one.
 */
#include "MemoryFiles.h"
#include <algorithm>
#include <cstring>
#include <map>

namespace {

constexpr uint16_t kFailure = 0xFFFF;
constexpr int16_t kFileNotFound = 53;

struct OpenFile {
    std::string name;
    size_t at = 0;
    bool open = false;
};

std::map<std::string, std::vector<uint8_t>> files;
std::vector<OpenFile> handles;   // handle h is handles[h - 1]

OpenFile* HandleOf(uint16_t handle) {
    return handle >= 1 && handle <= handles.size() && handles[handle - 1].open ? &handles[handle - 1] : nullptr;
}

uint16_t OpenHandle(const std::string& name) {
    // Closing marks a slot but does not free it, so the 64 counts every open since the last reset,
    // not the files open at once.
    if (handles.size() >= 64) return kFailure;
    handles.push_back({name, 0, true});
    return uint16_t(handles.size());
}

int16_t Search(ZEL_INSTANCE, uint16_t, const char*, const char* name, uint16_t extCount, const char** extList, char* out,
               uint16_t size) {
    if (!name || !out) return kFileNotFound;
    std::vector<std::string> tries{name};
    for (uint16_t i = 0; extList && i < extCount; ++i)
        if (extList[i]) tries.push_back(std::string(name) + "." + extList[i]);
    // The bare name is tried first, then the extensions in list order. The strict size test leaves
    // room for the terminating zero: "fuzz.ZEL" has 8 characters and needs a size of at least 9.
    for (const std::string& candidate : tries)
        if (files.count(candidate) && candidate.size() < size) {
            std::memcpy(out, candidate.c_str(), candidate.size() + 1);
            return 0;
        }
    return kFileNotFound;
}

uint16_t Open(ZEL_INSTANCE, const char* name, int16_t) {
    return name && files.count(name) ? OpenHandle(name) : kFailure;
}

uint16_t Create(ZEL_INSTANCE, const char* name, int16_t, uint32_t) {
    if (!name) return kFailure;
    files[name].clear();
    return OpenHandle(name);
}

uint16_t Close(ZEL_INSTANCE, uint16_t handle) {
    OpenFile* file = HandleOf(handle);
    if (!file) return kFailure;
    file->open = false;
    return 0;
}

int32_t Seek(ZEL_INSTANCE, uint16_t handle, int32_t offset, int16_t origin) {
    OpenFile* file = HandleOf(handle);
    if (!file) return -1;
    int64_t size = int64_t(files[file->name].size());
    // An unknown origin gives -1 and is refused below. The sum is made in 64 bits so it cannot
    // overflow, and a position past the end is accepted.
    int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(file->at) : origin == 2 ? size : -1;
    if (base < 0 || base + offset < 0 || base + offset > INT32_MAX) return -1;
    file->at = size_t(base + offset);
    return int32_t(file->at);
}

uint16_t Read(ZEL_INSTANCE, uint16_t handle, void* buffer, uint16_t count) {
    OpenFile* file = HandleOf(handle);
    if (!file) return kFailure;
    const std::vector<uint8_t>& bytes = files[file->name];
    // The inner min keeps the subtraction from wrapping when the position lies past the end:
    // position 10 in a file of 4 bytes gives 4 - 4, so nothing is read.
    size_t part = std::min<size_t>(count, bytes.size() - std::min(file->at, bytes.size()));
    if (part) std::memcpy(buffer, bytes.data() + file->at, part);
    file->at += part;
    return uint16_t(part);
}

uint16_t Write(ZEL_INSTANCE, uint16_t handle, const void* buffer, uint16_t count) {
    OpenFile* file = HandleOf(handle);
    if (!file) return kFailure;
    std::vector<uint8_t>& bytes = files[file->name];
    // A write past the end fills the gap with zeros: 4 bytes, position 10 and count 2 make 12
    // bytes, with 4 to 9 zero.
    if (bytes.size() < file->at + count) bytes.resize(file->at + count);
    std::memcpy(bytes.data() + file->at, buffer, count);
    file->at += count;
    return count;
}

}  // namespace

namespace fuzz {

void ResetMemoryFiles(const std::string& name, const std::vector<uint8_t>& bytes) {
    files.clear();
    handles.clear();
    if (!name.empty()) files[name] = bytes;
}

const std::vector<uint8_t>* MemoryFile(const std::string& name) {
    auto found = files.find(name);
    return found == files.end() ? nullptr : &found->second;
}

const ZEL_FILE_SYSTEM_EX& MemoryFileTable() {
    static const ZEL_FILE_SYSTEM_EX table = {Search, Open, Create, Close, Seek, Read, Write, nullptr};
    return table;
}

}  // namespace fuzz
