// Profile operations on kv.ini: read and write one value, list a section's keys, and
// delete keys by rewriting the file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>
#include "LoaderImpl.h"
#include "kv/Collection.h"
#include "kv/KvValue.h"

KvStatus LoaderImpl::ReadProfileString(const char* section, const char* key, char* buffer, int16_t size) {
    if (!buffer) return KvFail;
    DWORD capacity = size <= 0 ? 4 : static_cast<DWORD>(size);
    DWORD n = GetPrivateProfileStringA(section, key, "", buffer, capacity, iniPath_.c_str());
    return n > 0 ? KvOk : KvFail;
}

KvStatus LoaderImpl::WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, iniPath_.c_str()) ? KvOk : KvFail;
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
    std::vector<char> list(32767);
    DWORD length = GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()), iniPath_.c_str());
    if (length == 0) {
        (*out)->Release();
        *out = nullptr;
        return KvFail;
    }
    for (DWORD i = 0; i < length && list[i];) {
        const char* key = list.data() + i;
        i += static_cast<DWORD>(std::strlen(key)) + 1;
        KvStringBase* text = nullptr;
        if (factory.Create("String", &text) != KvOk || !text) break;
        text->SetText(key);
        text->SetName(key, 0);
        (*out)->Add(text);
        text->Release();
    }
    return KvOk;
}

namespace {
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                  b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

bool StartsWithNoCase(const std::string& line, const std::string& prefix) {
    return line.size() >= prefix.size() && EqualNoCase(line.substr(0, prefix.size()), prefix);
}

std::vector<std::string> ReadLines(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    *ok = *ok && (in.eof() && !in.bad());
    return lines;
}
}

// Removes one key line, or every key line of a section, from kv.ini. The new text goes
// to a temporary file first; kv.ini is replaced only when that file was written whole.
KvStatus LoaderImpl::DeleteProfileKey(const char* section, const char* key) {
    if (!section) return KvFail;
    bool ok = false;
    std::vector<std::string> lines = ReadLines(iniPath_, &ok);
    if (!ok) return KvFail;
    const std::string header = std::string("[") + section + "]";
    const std::string prefix = key ? std::string(key) + "=" : std::string();
    std::ostringstream text;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == '[') {
            inside = EqualNoCase(line, header);
        } else if (inside && !line.empty() && (!key || StartsWithNoCase(line, prefix))) {
            continue;
        }
        text << line << "\r\n";
    }
    const std::string temporary = folder_ + "\\kvtemp.ini";
    DeleteFileA(temporary.c_str());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        out.flush();
        if (!out) { out.close(); DeleteFileA(temporary.c_str()); return KvFail; }
    }
    if (!MoveFileExA(temporary.c_str(), iniPath_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return KvFail;
    }
    return KvOk;
}
