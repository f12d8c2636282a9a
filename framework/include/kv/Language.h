// The interface of the "Language" component class, which binds a FormManager's Basic
// instance to the component world. Declared up to the operations the form components call.
#pragma once
#include "kv/KvComponent.h"

class CompDesc;
class FormManager;

class Language : public KvComponent {
public:
    virtual KvStatus Attach(FormManager* host, int32_t hostKind) = 0;                    // 27
    virtual KvStatus Reserved28() = 0;                                                   // 28
    virtual KvStatus GetHostKind(int32_t* out) = 0;                                      // 29
    virtual KvStatus GetHost(FormManager** out) = 0;                                     // 30
    virtual KvStatus Reserved31() = 0;                                                   // 31
    virtual int32_t RegisterComponentClass(const char* name, CompDesc* description, int32_t flag) = 0; // 32
    virtual int32_t RegisterBaseClass(const char* name, CompDesc* description, int32_t flag) = 0; // 33
    virtual KvStatus AddComponent(KvComponent* instance, const char* scope, int32_t flag) = 0; // 34
    virtual KvStatus BindObject(const char* name, const char* scope, void** object, int32_t* classType) = 0; // 35
    virtual KvStatus LookupObject(const char* name, void** binding) = 0;                 // 36
    virtual KvStatus GetObjectName(const char** out, int32_t classType) = 0;             // 37
    virtual KvStatus GetClassIdByName(int32_t* out, const char* name) = 0;               // 38
    virtual KvStatus GetCurrentObject(KvComponent** out) = 0;                            // 39
    virtual KvStatus SetMode(int32_t mode) = 0;                                          // 40
    virtual KvStatus GetMode(int32_t* out) = 0;                                          // 41
    virtual KvStatus Detach() = 0;                                                       // 42
};
