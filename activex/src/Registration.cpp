// Every value written is a key's default value, REG_SZ. Each step stops at its first
// failure and answers false; registration goes on with the next row regardless, and only
// the type library decides the result.
#include "Registration.h"
#include <cstdio>
#include "ObjectTable.h"
#include "TextConversion.h"

namespace kvole {
namespace {
// Prefix of the names in the registry: "Component" becomes the friendly name "Elvane Component"
// and the ProgID "Elvane.Component".
constexpr const char* Lib = "Elvane";
constexpr REGSAM OpenAccess = KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE;

// Set by DllMain on process attach. While it is null, GetModuleFileNameA gives the path of the
// host executable, not of this library.
HMODULE module = nullptr;

// An open key, closed when it goes.
class Key {
public:
    // Creates the key when it does not exist and opens it otherwise. A null parent or a failure
    // leaves key_ null, which operator bool and SetDefault report as false.
    Key(HKEY parent, const std::string& name, REGSAM access = OpenAccess) {
        if (!parent || RegCreateKeyExA(parent, name.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key() { if (key_) RegCloseKey(key_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }
    bool SetDefault(const std::string& value) {
        // The size of REG_SZ data includes the terminating null, so "0" is written as 2 bytes.
        return key_ && RegSetValueExA(key_, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
    }

private:
    HKEY key_ = nullptr;
};

// parent\name = value; no value written when value is null.
bool WriteKey(HKEY parent, const std::string& name, const char* value, REGSAM access = OpenAccess) {
    Key key(parent, name, access);
    // Without a value, success means just that the key exists, which is enough for marker keys
    // such as Control and Insertable.
    return key && (!value || key.SetDefault(value));
}

std::string ClassKey(const GUID& clsid) { return "CLSID\\" + FormatGuid(clsid); }
std::string FriendlyName(const char* name) { return std::string(Lib) + " " + name; }
std::string ProgId(const char* name) { return std::string(Lib) + "." + name; }
std::string VersionedProgId(const char* name, uint32_t version) {
    return ProgId(name) + "." + std::to_string(version);
}

bool UnregisterObjectKey(const GUID& clsid) {
    HKEY classes = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_ALL_ACCESS, &classes) != ERROR_SUCCESS) return false;
    bool gone = DeleteKeyTree(classes, FormatGuid(clsid).c_str());
    RegCloseKey(classes);
    return gone;
}

// Has to come before anything else is written for the class, because it deletes the whole class
// key first. The result of that deletion is ignored: on a first registration there is no key to
// delete and it answers false.
bool RegisterObjectKey(const char* name, const GUID& clsid) {
    UnregisterObjectKey(clsid);   // an older registration of the class goes first
    std::string classKey = ClassKey(clsid);
    return WriteKey(HKEY_CLASSES_ROOT, classKey, FriendlyName(name).c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", ModulePath().c_str());
}

// Links names and class in both directions. For the name "Component" and version 1,
// "Elvane.Component" points to the class and, through CurVer, to "Elvane.Component.1"; that key
// points to the class too, and the class key names both ProgIDs and the type library.
bool RegisterAutomationKeys(const AutomationInfo& info) {
    if (!RegisterObjectKey(info.name, *info.clsid)) return false;
    std::string progId = ProgId(info.name), versioned = VersionedProgId(info.name, info.version);
    std::string friendly = FriendlyName(info.name), clsid = FormatGuid(*info.clsid);
    std::string classKey = ClassKey(*info.clsid);
    return WriteKey(HKEY_CLASSES_ROOT, progId, friendly.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, progId + "\\CLSID", clsid.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, progId + "\\CurVer", versioned.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, versioned, friendly.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, versioned + "\\CLSID", clsid.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, classKey + "\\VersionIndependentProgID", progId.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, classKey + "\\ProgID", versioned.c_str()) &&
           WriteKey(HKEY_CLASSES_ROOT, classKey + "\\TypeLib", FormatGuid(LibId).c_str());
}

bool RegisterControlKeys(const ControlInfo& info) {
    if (!RegisterAutomationKeys(info.automation)) return false;
    // RegisterAutomationKeys has just created this key, so it is opened again here as the parent
    // of the control's relative key names.
    Key classKey(HKEY_CLASSES_ROOT, ClassKey(*info.automation.clsid), KEY_ALL_ACCESS);
    if (!classKey) return false;
    char misc[16], version[24];
    std::snprintf(misc, sizeof misc, "%d", static_cast<int>(info.miscStatus));
    // A version of 1 is written as "1.5"; the minor part is fixed.
    std::snprintf(version, sizeof version, "%ld.5", static_cast<long>(info.automation.version));
    // ToolboxBitmap32 takes the form "file, resource number".
    std::string bitmap = ModulePath() + ", " + std::to_string(info.toolboxBitmap);
    // Control is a bare marker, hence the null value. MiscStatus itself holds 0 for aspects
    // without an entry, while its subkey 1, the value of DVASPECT_CONTENT, holds the control's
    // flags.
    return WriteKey(classKey.get(), "Control", nullptr, KEY_ALL_ACCESS) &&
           WriteKey(classKey.get(), "MiscStatus", "0", KEY_ALL_ACCESS) &&
           WriteKey(classKey.get(), "MiscStatus\\1", misc, KEY_ALL_ACCESS) &&
           WriteKey(classKey.get(), "ToolboxBitmap32", bitmap.c_str(), KEY_ALL_ACCESS) &&
           WriteKey(classKey.get(), "Version", version, KEY_ALL_ACCESS);
}

// Each key goes with its whole tree, so the Control, MiscStatus and Insertable subkeys written at
// registration need no deletion of their own.
bool UnregisterAutomationKeys(const AutomationInfo& info) {
    if (!UnregisterObjectKey(*info.clsid)) return false;
    if (!DeleteKeyTree(HKEY_CLASSES_ROOT, ProgId(info.name).c_str())) return false;
    return DeleteKeyTree(HKEY_CLASSES_ROOT, VersionedProgId(info.name, info.version).c_str());
}

// The type library is loaded from this library's own file, and the same path is then recorded in
// the registry. RegisterTypeLib takes a non-const string, which is why data() is passed there and
// get() to LoadTypeLib.
HRESULT RegisterTypeLibrary() {
    WideText path(ModulePath().c_str());
    ITypeLib* library = nullptr;
    HRESULT result = LoadTypeLib(path.get(), &library);
    if (FAILED(result)) return result;
    result = RegisterTypeLib(library, path.data(), nullptr);
    library->Release();
    return result;
}
}

std::string FormatGuid(const GUID& guid) {
    // The result has 38 characters: 32 hex digits, 4 hyphens and 2 braces. With the terminating
    // null that is 39 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

HMODULE ModuleHandle() { return module; }
void SetModuleHandle(HMODULE handle) { module = handle; }

std::string ModulePath() {
    char path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameA(module, path, sizeof path);
    // A path that does not fit comes back cut, with the buffer size as its length, so a length
    // equal to sizeof path counts as failure and gives "".
    return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

// Works from the bottom up, since RegDeleteKeyA refuses a key that still has subkeys. A name that
// cannot be opened, including one that does not exist, answers false.
bool DeleteKeyTree(HKEY parent, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return false;
    // Registry key names have at most 255 characters, so 256 bytes hold one with its null.
    char child[256];
    // Always the first subkey: each one deleted moves the rest up.
    while (RegEnumKeyA(key, 0, child, sizeof child) == ERROR_SUCCESS)
        if (!DeleteKeyTree(key, child)) break;
    // If a child could not be deleted, the loop has stopped, as index 0 would otherwise return the
    // same child forever. The deletion below then fails on the remaining subkey, and that false
    // stops the loops of the callers above as well.
    RegCloseKey(key);
    return RegDeleteKeyA(parent, name) == ERROR_SUCCESS;
}

HRESULT RegisterAllObjects() {
    for (int32_t row = 0; ObjectTable[row].kind != KindEnd; ++row) {
        const ObjectTableRow& entry = ObjectTable[row];
        RowHead head = HeadOf(entry);
        // Rows without a class ID have no key of their own to write.
        if (!head.clsid) continue;
        if (entry.kind == KindAutomation) RegisterAutomationKeys(*static_cast<AutomationInfo*>(entry.info));
        else if (entry.kind == KindControl) RegisterControlKeys(*static_cast<ControlInfo*>(entry.info));
        else if (entry.kind == KindPlain || entry.kind == KindPropertyPage) RegisterObjectKey(head.name, *head.clsid);
    }
    return RegisterTypeLibrary();
}

// Has to follow RegisterAllObjects, which deletes and rewrites each class key and would take the
// Insertable mark with it. The first table row must carry automation information, as its class ID,
// name and version form the two key names.
bool RegisterInsertable() {
    const AutomationInfo* first = AutomationOf(0);
    return WriteKey(HKEY_CLASSES_ROOT, ClassKey(*first->clsid) + "\\Insertable", nullptr) &&
           WriteKey(HKEY_CLASSES_ROOT, VersionedProgId(first->name, first->version) + "\\Insertable", nullptr);
}

void UnregisterAllObjects() {
    for (int32_t row = 0; ObjectTable[row].kind != KindEnd; ++row) {
        const ObjectTableRow& entry = ObjectTable[row];
        RowHead head = HeadOf(entry);
        if (!head.clsid) continue;
        // A control's information contains an automation part, so one removal serves both kinds.
        if (entry.kind == KindAutomation || entry.kind == KindControl) UnregisterAutomationKeys(*AutomationOf(row));
        else if (entry.kind == KindPlain || entry.kind == KindPropertyPage) UnregisterObjectKey(*head.clsid);
    }
    // RegisterTypeLib also wrote the interfaces' keys; the platform's counterpart removes
    // them (the library carries the neutral locale), and whatever is left of the
    // library's key goes with its tree.
    UnRegisterTypeLib(LibId, 1, 0, LOCALE_NEUTRAL, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    HKEY libraries = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "TypeLib", 0, KEY_ALL_ACCESS, &libraries) != ERROR_SUCCESS) return;
    DeleteKeyTree(libraries, FormatGuid(LibId).c_str());
    RegCloseKey(libraries);
}

}
