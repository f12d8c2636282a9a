// kvapplic-register: writes (or with /u removes) the registry keys that let automation
// clients create "Elvane.Application": the server's class id with its InprocServer32
// (KVAPPLIC.dll beside this program, or the path given), and the ProgIDs that lead to it.
// The browser plug-in finds the loader's folder through "Orvetta.Application".
#include <windows.h>
#include <cstdio>
#include <string>
#include "ProgramFolder.h"

namespace {
// Relative to HKEY_CLASSES_ROOT. The same class id stands in ClassId, which is written under each
// ProgID; the two must be changed together.
const char* const ClassKey = "CLSID\\{F6326116-1448-4050-BC2D-970D54FF01A1}";
const char* const ClassId = "{F6326116-1448-4050-BC2D-970D54FF01A1}";
const char* const ProgIds[] = {"Elvane.Application", "Orvetta.Application"};

// Creates the key if it is missing and writes one text value; a null name sets the key's default
// value.
bool SetValue(const std::string& key, const char* name, const std::string& value) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes its terminating null, hence the added one.
    LONG written = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  DWORD(value.size() + 1));
    RegCloseKey(opened);
    return written == ERROR_SUCCESS;
}

bool Register(const std::string& server) {
    // The chain stops at the first value that cannot be written, and the ProgIDs below are then
    // not written either. They come last, so a ProgID leads to a class id whose server is already
    // entered.
    bool ok = SetValue(ClassKey, nullptr, "Elvane Application") &&
              SetValue(std::string(ClassKey) + "\\InprocServer32", nullptr, server) &&
              SetValue(std::string(ClassKey) + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              SetValue(std::string(ClassKey) + "\\ProgID", nullptr, ProgIds[0]);
    for (const char* progId : ProgIds)
        ok = ok && SetValue(progId, nullptr, "Elvane Application") && SetValue(std::string(progId) + "\\CLSID", nullptr, ClassId);
    return ok;
}

bool Unregister() {
    // Only a refused deletion counts as failure. A key that does not exist is no error, so /u can
    // be run twice.
    bool ok = RegDeleteTreeA(HKEY_CLASSES_ROOT, ClassKey) != ERROR_ACCESS_DENIED;
    // The deletion stands before "&& ok" so that every ProgID is tried even after an earlier one
    // failed.
    for (const char* progId : ProgIds) ok = RegDeleteTreeA(HKEY_CLASSES_ROOT, progId) != ERROR_ACCESS_DENIED && ok;
    return ok;
}
}

int main(int argc, char** argv) {
    // With /u the optional path moves from argument 1 to 2, so "/u x.dll" gives argc 3 and passes,
    // while "a.dll b.dll" also gives 3 but exceeds the limit of 2. A path given with /u is
    // accepted but has no effect. Exit code 2 means bad arguments, 1 a failed operation.
    bool remove = argc > 1 && lstrcmpiA(argv[1], "/u") == 0;
    int pathArgument = remove ? 2 : 1;
    if (argc > pathArgument + 1) {
        std::fprintf(stderr, "usage: kvapplic-register [/u] [server path]\n");
        return 2;
    }
    if (remove) {
        if (Unregister()) return 0;
        std::fprintf(stderr, "kvapplic-register: the keys cannot be removed\n");
        return 1;
    }
    std::string server = ProgramFolder() + "\\KVAPPLIC.dll";
    if (argc > pathArgument) {
        char full[MAX_PATH * 4] = "";
        // The registry entry is read by other processes with other current folders, so a relative
        // path is made absolute first. A result of at least the buffer size means that the path
        // did not fit.
        DWORD length = GetFullPathNameA(argv[pathArgument], sizeof full, full, nullptr);
        if (length == 0 || length >= sizeof full) {
            std::fprintf(stderr, "kvapplic-register: bad server path\n");
            return 2;
        }
        server = full;
    }
    // Checked before anything is written, so a mistyped path leaves the registry unchanged.
    if (GetFileAttributesA(server.c_str()) == INVALID_FILE_ATTRIBUTES) {
        std::fprintf(stderr, "kvapplic-register: no server at %s\n", server.c_str());
        return 1;
    }
    if (Register(server)) return 0;
    std::fprintf(stderr, "kvapplic-register: the keys cannot be written\n");
    return 1;
}
