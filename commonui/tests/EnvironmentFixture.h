// A real environment started by the Loader from a temporary folder that holds the
// delivered libraries and a kv.ini the test writes, with its CommonUI (service 10).
#pragma once
#include <fstream>
#include <string>
#include <vector>
#include "LoaderFixture.h"
#include "kv/CommonUI.h"
#include "kv/ProjectCache.h"

class RealEnvironment {
public:
    // `more` names libraries beyond the base ones (a storage library to open projects).
    explicit RealEnvironment(const std::string& ini, const std::vector<std::string>& more = {})
        : folder_(Libraries(more)) {
        if (!ini.empty()) folder_.WriteIni(DefaultClassSections() + ini);
        loader = folder_.NewLoader();
        if (!loader || loader->Init(0, 0) != 0) return;
        KvComponent* component = nullptr;
        if (loader->GetProjectCache(&component) != 0) return;
        cache = static_cast<ProjectCache*>(component);
        KvObject* object = nullptr;
        if (cache->GetSharedObject(ServiceCommonUI, &object) == 0) ui = static_cast<CommonUI*>(object);
    }
    ~RealEnvironment() {
        if (ui) ui->Release();
        if (cache) cache->Release();
        if (loader) loader->Release();
    }
    bool Ready() const { return ui != nullptr; }
    std::string Ini() const { return folder_.ReadIni(); }
    LoaderFolder& Folder() { return folder_; }

    std::string Preference(const char* section, const char* key) {
        const char* value = nullptr;
        int16_t flag = 0;
        return cache->GetPreference(section, key, &value, &flag) == 0 && value ? value : "<none>";
    }
    std::string Profile(const char* section, const char* key) {
        char value[256] = "";
        GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, folder_.Path("kv.ini").c_str());
        return value;
    }

    std::vector<std::string> Keys(const char* section) {
        std::vector<char> list(4096);
        DWORD length = GetPrivateProfileStringA(section, nullptr, "", list.data(), static_cast<DWORD>(list.size()),
                                                folder_.Path("kv.ini").c_str());
        std::vector<std::string> keys;
        for (DWORD i = 0; i < length && list[i]; i += static_cast<DWORD>(keys.back().size()) + 1)
            keys.push_back(list.data() + i);
        return keys;
    }

    // The class sections of the default kv.ini (everything before its preferences), so
    // a test's own preference sections come with a working class map.
    static std::string DefaultClassSections() {
        std::ifstream in(DEFAULT_INI_FIXTURE, std::ios::binary);
        std::string text(std::istreambuf_iterator<char>(in), {});
        return text.substr(0, text.find("[prefs]"));
    }

    Loader* loader = nullptr;
    ProjectCache* cache = nullptr;
    CommonUI* ui = nullptr;

private:
    static std::vector<std::string> Libraries(const std::vector<std::string>& more) {
        std::vector<std::string> libraries = {"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll"};
        libraries.insert(libraries.end(), more.begin(), more.end());
        return libraries;
    }

    LoaderFolder folder_;
};
