// The text of the calling thread's last recorded error (the environment's service 1), for
// tests that check what a refusal told the user, and the list emptied for the next one.
#pragma once
#include <string>
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

// "<none>" without one; with `withCode` the error's number comes first ("1 The data ...").
inline std::string LastErrorText(ProjectCache* cache, bool withCode) {
    KvObject* errors = nullptr;
    if (!cache || cache->GetSharedObject(ServiceErrorInfo, &errors) != 0 || !errors) return "<none>";
    int32_t code = 0;
    KvStringBase* message = nullptr;
    KvStringBase* source = nullptr;
    std::string line = "<none>";
    if (static_cast<ErrorList*>(errors)->GetLastError(&code, &message, &source) == 0) {
        char* text = nullptr;
        line = message && message->GetText(&text) == 0 && text ? text : "";
        if (withCode) line = std::to_string(code) + " " + line;
    }
    if (message) message->Release();
    if (source) source->Release();
    errors->Release();
    return line;
}

inline void ClearErrors(ProjectCache* cache) {
    KvObject* errors = nullptr;
    if (cache && cache->GetSharedObject(ServiceErrorInfo, &errors) == 0 && errors) {
        static_cast<ErrorList*>(errors)->Clear();
        errors->Release();
    }
}
