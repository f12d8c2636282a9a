/*
 * Follows a ProgID through the registry to a folder: ProgID to class id, class id to its text
 * form, then the default value of that class's InProcServer32 key, cut at the last backslash. A
 * step that fails ends the search with NoClassId or NoServerKey, and folder is written only on
 * Found.
 */
#include "ServerFolder.h"
#include <windows.h>
#include <objbase.h>
#include <vector>

namespace npelvnx {

// The server path is read whole, whatever its length.
FolderLookup FindServerFolder(const char* progId, std::string* folder) {
    wchar_t wideProgId[128] = L"";
    MultiByteToWideChar(CP_ACP, 0, progId, -1, wideProgId, 128);
    CLSID classId;
    if (FAILED(CLSIDFromProgID(wideProgId, &classId))) return FolderLookup::NoClassId;
    LPOLESTR classText = nullptr;
    if (FAILED(StringFromCLSID(classId, &classText))) return FolderLookup::NoClassId;
    char narrow[64] = "";
    WideCharToMultiByte(CP_ACP, 0, classText, -1, narrow, sizeof narrow, nullptr, nullptr);
    CoTaskMemFree(classText);
    std::string keyName = std::string("CLSID\\") + narrow + "\\InProcServer32";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FolderLookup::NoServerKey;
    DWORD type = 0, size = 0;
    std::vector<char> value;
    LONG read = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
    if (read == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The extra byte stays zero, so the text ends even when the registry value was stored
        // without its terminator.
        value.resize(size + 1);
        read = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    }
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || value.empty()) return FolderLookup::NoServerKey;
    std::string path(value.data());
    size_t cut = path.find_last_of('\\');
    // "C:\Kv\server.dll" gives "C:\Kv"; a bare file name has no folder to give.
    if (cut == std::string::npos || cut == 0) return FolderLookup::NoServerKey;
    *folder = path.substr(0, cut);
    return FolderLookup::Found;
}

}  // namespace npelvnx
