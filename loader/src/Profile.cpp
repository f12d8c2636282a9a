// Profile operations on kv.ini: read one value, list a section's keys, and write or
// delete keys by placing a new text of the whole file.
#include <algorithm>
#include <cstring>
#include <vector>
#include "IniLines.h"
#include "IniLock.h"
#include "IniReplace.h"
#include "LoaderImpl.h"
#include "kv/Collection.h"
#include "kv/KvValue.h"

// A key's value comes from its section read whole (see IniSections.h), as the platform's
// reader gives it: the first row of the key, cut to the buffer. A null section or key
// asks the platform for its lists.
KvStatus LoaderImpl::ReadProfileString(const char* section, const char* key, char* buffer, int16_t size) {
    if (!buffer) return KvFail;
    DWORD capacity = size <= 0 ? 4 : static_cast<DWORD>(size);
    if (!section || !key) {
        DWORD n = GetPrivateProfileStringA(section, key, "", buffer, capacity, iniPath_.c_str());
        return n > 0 ? KvOk : KvFail;
    }
    std::string value;
    bool found = false;
    const std::string wanted = ini::Trimmed(key);
    iniSections_.WithRows(iniPath_, section, [&](const std::vector<ini::Row>& rows) {
        for (const ini::Row& row : rows)
            if (ini::EqualNoCase(row.name, wanted)) {
                if (row.hasValue) value = ini::Unquoted(row.value);
                found = true;
                return;
            }
    });
    // A key the section's rows do not show (a comment's name, a missing key) is left to the
    // platform's reader.
    if (!found) {
        DWORD n = GetPrivateProfileStringA(section, key, "", buffer, capacity, iniPath_.c_str());
        return n > 0 ? KvOk : KvFail;
    }
    size_t n = std::min<size_t>(value.size(), capacity - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n > 0 ? KvOk : KvFail;
}

// Reads kv.ini, changes its lines and places the new text, all while holding the file's
// write lock, so a writer of another thread or host waits and then reads this change.
// A missing file counts as empty when createWhenMissing, else as failure.
KvStatus LoaderImpl::ChangeIni(bool createWhenMissing, const std::function<void(std::vector<std::string>&)>& change) {
    ini::WriteLock lock(iniLockName_);
    if (!lock.Held()) return KvFail;
    std::vector<std::string> lines;
    if (!ini::ReadLines(iniPath_, &lines) &&
        (!createWhenMissing || GetFileAttributesA(iniPath_.c_str()) != INVALID_FILE_ATTRIBUTES))
        return KvFail;
    change(lines);
    iniSections_.Forget();
    return ini::PlaceWhole(iniPath_, ini::JoinLines(lines), true) ? KvOk : KvFail;
}

// As the platform's profile writer: a null value takes the key out, a null key the whole
// section. A missing kv.ini is made. Another host reading kv.ini meanwhile finds the old
// text or the new one.
KvStatus LoaderImpl::WriteProfileString(const char* section, const char* key, const char* value) {
    if (!section) return KvFail;
    return ChangeIni(true, [&](std::vector<std::string>& lines) {
        if (!key) ini::RemoveSection(lines, section);
        else if (!value) ini::RemoveKeys(lines, section, key);
        else ini::SetKey(lines, section, key, value);
    });
}

KvStatus LoaderImpl::GetIniPath(const char** out) {
    *out = iniPath_.c_str();
    return KvOk;
}

KvStatus LoaderImpl::GetSectionKeys(const char* section, Collection** out) {
    *out = nullptr;
    KvFactory& factory = loader::Factory();
    KvStatus status = factory.Create("Collection", out);
    if (status != KvOk || !*out) return status != KvOk ? status : KvFail;
    (*out)->SetFlag(FlagNotWatched, 1);
    // The keys as the platform lists them; a null section asks the platform for the
    // section names.
    std::vector<std::string> keys;
    if (!section) {
        std::vector<char> list(32767);
        DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", list.data(), static_cast<DWORD>(list.size()),
                                                iniPath_.c_str());
        for (DWORD i = 0; i < length && list[i]; i += static_cast<DWORD>(keys.back().size()) + 1)
            keys.push_back(list.data() + i);
    } else {
        iniSections_.WithKeys(iniPath_, section, [&](const std::vector<std::string>& listed) { keys = listed; });
    }
    if (keys.empty()) {
        (*out)->Release();
        *out = nullptr;
        return KvFail;
    }
    for (const std::string& key : keys) {
        KvStringBase* text = nullptr;
        if (factory.Create("String", &text) != KvOk || !text) break;
        text->SetText(key.c_str());
        text->SetName(key.c_str(), 0);
        (*out)->Add(text);
        text->Release();
    }
    return KvOk;
}

// Removes one key line, or every key line of a section, from kv.ini; any failure leaves
// kv.ini as it was.
KvStatus LoaderImpl::DeleteProfileKey(const char* section, const char* key) {
    if (!section) return KvFail;
    return ChangeIni(false, [&](std::vector<std::string>& lines) { ini::RemoveKeys(lines, section, key); });
}
