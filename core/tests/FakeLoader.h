// A Loader stand-in for tests that start a real project cache: its class map serves
// whatever factories a test puts in, its profile is a map of sections.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "kv/Collection.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"

namespace {
// A Loader with a class map in memory and its profile in a map of sections.
class FakeLoader : public Loader {
public:
    // Keys must be upper case, because GetClassFactory looks up Upper(name): "WIDGET" is found for
    // any spelling, "Widget" for none.
    std::map<std::string, KvFactory*> classes;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> profile;
    KvFactory* loaderFactory = nullptr;   // serves CreateComponent for GetSectionKeys

    // A null gives an empty string. The cast matters because toupper is undefined for negative
    // char values.
    static std::string Upper(const char* s) {
        std::string u(s ? s : "");
        for (auto& c : u) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return u;
    }
    KvStatus Init(int16_t, int16_t) override { return -1; }
    KvStatus GetProjectCache(KvComponent**) override { return -1; }
    // A success hands the caller a reference of its own; an unknown name, or one mapped to null,
    // gives -1 and a null out.
    KvStatus GetClassFactory(const char* name, KvFactory** out) override {
        auto it = classes.find(Upper(name));
        *out = it == classes.end() ? nullptr : it->second;
        if (!*out) return -1;
        (*out)->AddRef();
        return 0;
    }
    KvStatus ReleaseClassFactory(const char*) override { return 0; }
    // The section name must match exactly, the key in any case. An entry with an empty value is
    // passed over, so it counts as missing.
    KvStatus ReadProfileString(const char* section, const char* key, char* buffer, int16_t size) override {
        for (auto& [k, v] : profile[section]) {
            if (Upper(k.c_str()) != Upper(key) || v.empty()) continue;
            // A size of 0 or less is taken as 4, which turns "Widget" into "Wid".
            snprintf(buffer, size <= 0 ? 4 : size, "%s", v.c_str());
            return 0;
        }
        return -1;
    }
    KvStatus WriteProfileString(const char*, const char*, const char*) override { return -1; }
    // Needs loaderFactory to be set when the section is known; for an unknown one the count test
    // answers first.
    KvStatus GetSectionKeys(const char* section, Collection** out) override {
        *out = nullptr;
        if (!profile.count(section) || loaderFactory->Create("Collection", out) != 0) return -1;
        (*out)->SetFlag(FlagNotWatched, 1);
        for (auto& [k, v] : profile[section]) {
            KvStringBase* text = nullptr;
            loaderFactory->Create("String", &text);
            text->SetText(k.c_str());
            text->SetName(k.c_str(), 0);
            (*out)->Add(text);
            // Gives up the reference from Create, which leaves the String to the Collection.
            text->Release();
        }
        return 0;
    }
    KvStatus GetIniPath(const char**) override { return -1; }
    KvStatus DeleteProfileKey(const char*, const char*) override { return -1; }
    KvStatus LoadClassLibrary(const char*, HMODULE*) override { return -1; }
    KvStatus GetCurrentProcessId(int32_t* out) override { *out = 7; return 0; }
    KvStatus GetCreatorProcessId(int32_t* out) override { *out = 5; return 0; }
    // The leading :: picks the Windows function; without it the name would mean this method.
    KvStatus GetCurrentThreadId(int32_t* out) override { *out = static_cast<int32_t>(::GetCurrentThreadId()); return 0; }
};
}
