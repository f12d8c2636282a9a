/*
 * Answers reads of profile sections from memory. WithRows or WithKeys takes the lock and calls
 * Find, which compares the file's present stamp with the kept one, empties the cache when path or
 * stamp differs, and returns the section's slot. ReadRows or ReadKeys then fills that slot on
 * first use, each with its own flag, so a section may have its rows and not yet its keys. These
 * three take no lock themselves and must run under the caller's.
 */
#include "IniSections.h"
#include <cctype>

namespace ini {
namespace {

// Large enough for any section a profile can hold, so none is cut.
constexpr DWORD SectionSize = 32767;

std::string UpperName(const char* text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool ReadStamp(const std::string& path, FILETIME* written, DWORD* sizeHigh, DWORD* sizeLow) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    *written = data.ftLastWriteTime;
    *sizeHigh = data.nFileSizeHigh;
    *sizeLow = data.nFileSizeLow;
    return true;
}

}  // namespace

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string Unquoted(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

bool SectionCache::Stamp::operator==(const Stamp& other) const {
    return written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime && sizeHigh == other.sizeHigh &&
           sizeLow == other.sizeLow;
}

// Takes the lock itself, and the mutex is not recursive: calling this from inside a visit would
// lock the thread against itself.
void SectionCache::Forget() {
    std::lock_guard<std::mutex> hold(lock_);
    sections_.clear();
    path_.clear();
}

// The file's sign is taken before its sections are read: a file replaced in between is
// read again at the next look, never kept under its new sign with the old text.
SectionCache::Section* SectionCache::Find(const std::string& path, const char* section) {
    Stamp now;
    if (!ReadStamp(path, &now.written, &now.sizeHigh, &now.sizeLow)) {
        sections_.clear();
        path_.clear();
        return nullptr;
    }
    if (path != path_ || !(now == stamp_)) {
        sections_.clear();
        path_ = path;
        stamp_ = now;
    }
    // Upper-casing lets "Sec" and "SEC" share one slot. A new slot starts empty with both flags
    // false. The pointer lasts until the next clear, so it is used only under the lock.
    return &sections_[UpperName(section)];
}

void SectionCache::ReadRows(const std::string& path, const char* section, Section* kept) {
    std::vector<char> text(SectionSize);
    DWORD length = GetPrivateProfileSectionA(section, text.data(), SectionSize, path.c_str());
    // The list is strings each ended by a zero: for "a=1", "b" the index goes 0, 4, 6 and stops
    // there.
    for (DWORD i = 0; i < length && text[i];) {
        std::string line(text.data() + i);
        i += static_cast<DWORD>(line.size()) + 1;
        size_t equals = line.find('=');
        Row row;
        // Without '=' the position is npos, and substr then takes the whole line as the name. Only
        // the first '=' divides: "k=a=b" gives the value "a=b".
        row.name = Trimmed(line.substr(0, equals));
        if (equals != std::string::npos) {
            row.value = Trimmed(line.substr(equals + 1));
            row.hasValue = true;
        }
        kept->rows.push_back(std::move(row));
    }
    kept->rowsRead = true;
}

void SectionCache::ReadKeys(const std::string& path, const char* section, Section* kept) {
    std::vector<char> list(SectionSize);
    // A null key name asks for the names of the section's keys instead of a value.
    DWORD length = GetPrivateProfileStringA(section, nullptr, "", list.data(), SectionSize, path.c_str());
    for (DWORD i = 0; i < length && list[i];) {
        kept->keys.emplace_back(list.data() + i);
        i += static_cast<DWORD>(kept->keys.back().size()) + 1;
    }
    // Set for an empty list too, so a section that is not there is not asked for again until the
    // file changes.
    kept->keysRead = true;
}

}  // namespace ini
