// What the probe components share: their failure report to the environment's error list,
// and the factory of the component that resolves names itself.
#pragma once
#include "kv/ErrorList.h"
#include "kv/KvFactory.h"
#include "kv/KvString.h"
#include "kv/KvValue.h"

// Records `text` with `code` and `source` for the calling thread and answers KvFail.
inline KvStatus RefuseCall(KvFactory* factory, const char* source, const char* text, int16_t code) {
    KvObject* errors = nullptr;
    KvStringBase* message = nullptr;
    KvStringBase* origin = nullptr;
    if (factory && factory->GetService(1, &errors) == KvOk && errors && factory->Create("String", &message) == KvOk &&
        factory->Create("String", &origin) == KvOk) {
        message->SetText(text);
        origin->SetText(source);
        static_cast<ErrorList*>(errors)->AddError(code, message, origin);
    }
    if (message) message->Release();
    if (origin) origin->Release();
    if (errors) errors->Release();
    return KvFail;
}

KvFactory* DiiProbeFactory();
