// The interface of the "InvokeCmp" component class: the record of one invocation of a
// member of a target (kind, member, typed arguments, result) that the remote-invocation
// components build, marshal and carry out. It owns the copies of scalar arguments and a
// reference of each object argument.
#pragma once
#include "kv/KvComponent.h"

// The kinds of an invocation that the component core sends.
enum InvokeKind : int32_t {
    InvokeGetProperty = 1,
    InvokeSetProperty = 2,
    InvokeCreate = 3,
    InvokeConnectionInformation = 5,
    InvokeComponentDescription = 9,
};

class InvokeCmp : public KvComponent {
public:
    virtual KvStatus SetMember(int16_t member) = 0;                                          // 27
    virtual KvStatus GetMember(int16_t* out) = 0;                                            // 28
    virtual KvStatus SetKind(int32_t kind) = 0;                                              // 29
    virtual KvStatus GetKind(int32_t* out) = 0;                                              // 30
    // value: the address of a scalar of the type, or for type 11 the text itself.
    virtual KvStatus InsertArgument(int16_t index, const void* value, int32_t typeCode) = 0; // 31
    virtual KvStatus InsertArgumentObject(int16_t index, KvComponent* component) = 0;        // 32
    virtual KvStatus LoadArgumentObject(int16_t index, const char* className, Stream* stream) = 0; // 33
    virtual KvStatus InsertNewArgument(int16_t index, const char* className) = 0;           // 34
    virtual KvStatus GetArgumentAt(int16_t index, void** out) = 0;                           // 35
    virtual KvStatus GetArgument(int16_t index, void** out) = 0;                             // 36
    virtual KvStatus SetArgumentList(KvPtrList* list) = 0;                                   // 37
    virtual KvStatus GetArgumentList(KvPtrList** out) = 0;                                   // 38
    virtual KvStatus NewResultObject(const char* className) = 0;                             // 39
    virtual KvStatus SetResult(const void* value, int32_t typeCode) = 0;                     // 40
    virtual KvStatus SetResultObject(void* result) = 0;                                      // 41
    virtual KvStatus GetResultObject(void** out) = 0;                                        // 42
    virtual KvStatus SetConnection(int32_t connection) = 0;                                  // 43
    virtual KvStatus GetConnection(int32_t* out) = 0;                                        // 44
    virtual KvStatus PutToTarget(intptr_t value) = 0;                                        // 45
    virtual KvStatus GetFromTarget(intptr_t* out) = 0;                                       // 46
    virtual KvStatus SetComponentId(int32_t id) = 0;                                         // 47
    virtual KvStatus GetComponentId(int32_t* out) = 0;                                       // 48
    virtual KvStatus SetRemote(KvComponent* remote) = 0;                                     // 49
    virtual KvStatus GetRemote(KvComponent** out) = 0;                                       // 50
    virtual KvStatus SetStatus(int16_t status) = 0;                                          // 51
    virtual KvStatus GetStatus(int16_t* out) = 0;                                            // 52
    virtual KvStatus SetResultType(int16_t typeCode) = 0;                                    // 53
    virtual KvStatus GetResultType(int16_t* out) = 0;                                        // 54
};
