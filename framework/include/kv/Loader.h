// The interface of the "Loader" component class: the first component every host
// creates. It owns kv.ini, maps class names to component libraries, loads and unloads
// them with reference counts, and creates the environment (the project cache).
#pragma once
#include <windows.h>
#include "kv/KvComponent.h"

class Collection;
class KvFactory;

class Loader : public KvComponent {
public:
    virtual KvStatus Init(int16_t showSplash, int16_t warnIfReadOnly) = 0;                    // 27
    virtual KvStatus GetProjectCache(KvComponent** out) = 0;                                 // 28
    virtual KvStatus GetClassFactory(const char* className, KvFactory** out) = 0;            // 29
    virtual KvStatus ReleaseClassFactory(const char* className) = 0;                         // 30
    virtual KvStatus ReadProfileString(const char* section, const char* key, char* buffer, int16_t size) = 0; // 31
    virtual KvStatus WriteProfileString(const char* section, const char* key, const char* value) = 0; // 32
    virtual KvStatus GetSectionKeys(const char* section, Collection** out) = 0;              // 33
    virtual KvStatus GetIniPath(const char** out) = 0;                                       // 34
    virtual KvStatus DeleteProfileKey(const char* section, const char* key) = 0;             // 35
    virtual KvStatus LoadClassLibrary(const char* className, HMODULE* out) = 0;              // 36
    virtual KvStatus GetCurrentProcessId(int32_t* out) = 0;                                  // 37
    virtual KvStatus GetCreatorProcessId(int32_t* out) = 0;                                  // 38
    virtual KvStatus GetCurrentThreadId(int32_t* out) = 0;                                   // 39
};
