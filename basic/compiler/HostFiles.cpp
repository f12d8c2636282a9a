/*
 * Routes source reads and image writes through an instance's file-system table; the handle from
 * HostFileSystemOf, null without a host's table, is what the other two functions take.
 */
#include "HostFiles.h"
#include <algorithm>
#include "Instance.h"

namespace compiler {

ZEL_INSTANCE HostFileSystemOf(zelInstanceCore* core) {
    auto* instance = static_cast<zelInstance*>(core);
    if (!instance || !(instance->fileSystem.flags & kFileSystemFromHost)) return nullptr;
    return reinterpret_cast<ZEL_INSTANCE>(instance);
}

ZEL_FS_FILE OpenHostSource(ZEL_INSTANCE instance, const char* name) {
    const char* extensions[] = {"ZEL"};
    char path[MAX_PATH];
    if (ZelFSSearchPath(instance, 0, "", name, 1, extensions, path, sizeof path) != 0) return nullptr;
    return ZelFSOpenFile(instance, path, OF_READ | OF_SHARE_DENY_WRITE);
}

bool WriteHostImage(ZEL_INSTANCE instance, const char* name, const std::vector<uint8_t>& image) {
    ZEL_FS_FILE file = ZelFSCreatFile(instance, name, 0, static_cast<uint32_t>(image.size()));
    if (!file) return false;
    bool written = true;
    for (size_t done = 0; written && done < image.size();) {
        // The count passed is 16 bits wide, so the image goes out in pieces: 40000 bytes become
        // 16384, 16384 and 7232.
        auto part = static_cast<uint16_t>(std::min<size_t>(image.size() - done, 0x4000));
        written = ZelFSWriteFile(file, image.data() + done, part) == part;
        done += part;
    }
    // Closing comes first in the expression so that the file is closed even after a short write.
    return ZelFSCloseFile(file) == 0 && written;
}

}  // namespace compiler
