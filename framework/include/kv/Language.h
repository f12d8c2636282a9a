// The interface of the "Language" component class, which binds a FormManager's Basic
// instance to the component world. Declared up to the operations other libraries call.
#pragma once
#include "kv/KvComponent.h"

// Binds a FormManager to component classes and instances through one abstract interface. Attach
// takes the host and its kind, which GetHost and GetHostKind report; classes and instances are
// then handed over by name, and lookups go by name too. Calls are dispatched by virtual table
// position, the number at the end of each declaration, so inserting, removing or reordering an
// operation shifts every later one for callers built against the old order. CompDesc, FormManager
// and Project appear only as pointers, so forward declarations are enough here.
class CompDesc;
class FormManager;
class Project;

class Language : public KvComponent {
public:
    virtual KvStatus Attach(FormManager* host, int32_t hostKind) = 0;                    // 27
    virtual KvStatus Reserved28() = 0;                                                   // 28
    virtual KvStatus GetHostKind(int32_t* out) = 0;                                      // 29
    virtual KvStatus GetHost(FormManager** out) = 0;                                     // 30
    virtual KvStatus Reserved31() = 0;                                                   // 31
    // Both registration calls return a plain int32_t instead of a KvStatus, so their result should
    // not be tested against KvOk or KvFail without checking the implementation.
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
    // Slots 43 to 53 are the Language's own business: no other library calls them.
    virtual KvStatus LanguageSlot43() { return KvFail; }                                 // 43
    virtual KvStatus LanguageSlot44() { return KvFail; }                                 // 44
    virtual KvStatus LanguageSlot45() { return KvFail; }                                 // 45
    virtual KvStatus LanguageSlot46() { return KvFail; }                                 // 46
    virtual KvStatus LanguageSlot47() { return KvFail; }                                 // 47
    virtual KvStatus LanguageSlot48() { return KvFail; }                                 // 48
    virtual KvStatus LanguageSlot49() { return KvFail; }                                 // 49
    virtual KvStatus LanguageSlot50() { return KvFail; }                                 // 50
    virtual KvStatus LanguageSlot51() { return KvFail; }                                 // 51
    virtual KvStatus LanguageSlot52() { return KvFail; }                                 // 52
    virtual KvStatus LanguageSlot53() { return KvFail; }                                 // 53
    // The environment's loaded project of that name: 1 with it (one reference), 0 and
    // null when none is loaded.
    virtual int16_t GetProjectByName(const char* name, Project** out) = 0;               // 54
};
