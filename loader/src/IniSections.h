// Sections of kv.ini read whole and kept while the file stays as it was read. A host's
// start lists and reads dozens of keys (the class map, every environment's security
// answers), and each read through the platform's profile reader opens the file anew,
// about half a millisecond under Wine; a look at the file's size and last-write time,
// the same sign the platform's reader trusts, costs a fiftieth of that.
#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace ini {

// One row of a section as the platform's profile reader takes it apart: the name before
// the first '=', the value after it, each without surrounding blanks; a row without '='
// has a name and no value.
struct Row {
    std::string name;
    std::string value;
    bool hasValue = false;
};

// text without the blanks (spaces, tabs) around it.
std::string Trimmed(const std::string& text);

// Whether two names are the same without regard to case, as the profile functions compare
// section and key names.
bool EqualNoCase(const std::string& a, const std::string& b);

// The value as a read of its key gives it: one pair of matching quotes around it is taken
// off.
std::string Unquoted(const std::string& value);

class SectionCache {
public:
    // section's rows in file order as the platform's section read gives them (no comments),
    // through visit while the cache is locked; false when kv.ini cannot be read, and visit
    // is not called.
    template <typename Visit>
    bool WithRows(const std::string& path, const char* section, Visit visit) {
        std::lock_guard<std::mutex> hold(lock_);
        Section* kept = Find(path, section);
        if (!kept) return false;
        if (!kept->rowsRead) ReadRows(path, section, kept);
        visit(kept->rows);
        return true;
    }
    // section's key names as the platform lists them, the same way.
    template <typename Visit>
    bool WithKeys(const std::string& path, const char* section, Visit visit) {
        std::lock_guard<std::mutex> hold(lock_);
        Section* kept = Find(path, section);
        if (!kept) return false;
        if (!kept->keysRead) ReadKeys(path, section, kept);
        visit(kept->keys);
        return true;
    }
    // Drops everything kept: the next read reads the file again.
    void Forget();

private:
    struct Stamp {
        FILETIME written{};
        DWORD sizeHigh = 0, sizeLow = 0;
        bool operator==(const Stamp& other) const;
    };
    struct Section {
        bool rowsRead = false, keysRead = false;
        std::vector<Row> rows;
        std::vector<std::string> keys;
    };
    Section* Find(const std::string& path, const char* section);
    static void ReadRows(const std::string& path, const char* section, Section* kept);
    static void ReadKeys(const std::string& path, const char* section, Section* kept);

    std::mutex lock_;
    std::string path_;
    Stamp stamp_;
    std::unordered_map<std::string, Section> sections_;   // by upper-cased name
};

}  // namespace ini
