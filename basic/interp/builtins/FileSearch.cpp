/*
 * Runs directory searches through the Win32 find functions and drops entries whose attributes the
 * caller did not ask for. The first call stores the filter and the handle in the FindRecord, later
 * calls go on from them, and CloseFileSearch ends the search.
 */
#include "FileSearch.h"
#include "FileNumberTable.h"

namespace {

constexpr uint32_t kDefaultExcluded = kAttrHidden | kAttrSystem | kAttrDirectory;

bool Visible(const FindRecord& r, const WIN32_FIND_DATAA& entry) { return !(entry.dwFileAttributes & r.excluded); }

}  // namespace

int FindFirstFileRecord(const std::string& pattern, uint16_t flags, FindRecord* r) {
    QuietFileErrors quiet;
    *r = FindRecord{};
    // A volume label is a single answer: search stays null, so a following FindNextFileRecord
    // reports the end at once.
    if (flags & kAttrVolume) {
        char volume[MAX_PATH + 1] = "";
        if (!GetVolumeInformationA(pattern.c_str(), volume, sizeof volume, nullptr, nullptr, nullptr, nullptr, 0)) return 1;
        r->name = volume;
        return 0;
    }
    r->excluded = kDefaultExcluded;
    // Each flag lifts one exclusion: hidden files then appear beside the normal ones, not instead
    // of them.
    if (flags & kAttrHidden) r->excluded &= ~uint32_t(kAttrHidden);
    if (flags & kAttrSystem) r->excluded &= ~uint32_t(kAttrSystem);
    if (flags & kAttrDirectory) r->excluded &= ~uint32_t(kAttrDirectory);
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 1;
    r->search = search;
    while (!Visible(*r, entry)) {
        if (!FindNextFileA(search, &entry)) { CloseFileSearch(r); return 1; }
    }
    r->name = entry.cFileName;
    r->attributes = static_cast<uint8_t>(entry.dwFileAttributes & 0xFF);
    // A set high half means 4 GB or more, which the 32-bit field cannot hold.
    r->size = entry.nFileSizeHigh ? 0xFFFFFFFF : entry.nFileSizeLow;
    FileTimeToLocalFileTime(&entry.ftLastWriteTime, &r->localWriteTime);
    FileTimeToDosDateTime(&r->localWriteTime, &r->dosDate, &r->dosTime);
    return 0;
}

int FindNextFileRecord(FindRecord* r) {
    if (!r->search) return 1;
    QuietFileErrors quiet;
    WIN32_FIND_DATAA entry;
    do {
        if (!FindNextFileA(r->search, &entry)) return 1;
    } while (!Visible(*r, entry));
    r->name = entry.cFileName;
    return 0;
}

void CloseFileSearch(FindRecord* r) {
    if (r->search) FindClose(r->search);
    r->search = nullptr;
}

int GetFileInfo(const std::string& path, FindRecord* r) {
    int found = FindFirstFileRecord(path, 0, r);
    // Closing releases the handle only; the name, size and times stay readable in the record.
    if (found == 0) CloseFileSearch(r);
    return found;
}
