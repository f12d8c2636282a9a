// The interface of the "Parameter" component class: one parameter of a method or an
// event, with its type, passing words, a free user value, an optional default value,
// a comment and an optional embedded Stream.
#pragma once
#include "kv/KvComponent.h"
#include "kv/TypeDesc.h"

class Parameter : public KvComponent {
public:
    virtual KvStatus GetType(const TypeDesc** out) = 0;                   // 27
    virtual KvStatus SetType(const TypeDesc* type) = 0;                   // 28
    virtual KvStatus GetPassing(int16_t* in, int16_t* byReference) = 0;   // 29
    virtual KvStatus SetPassing(int16_t in, int16_t byReference) = 0;     // 30
    virtual KvStatus GetUserLong(int32_t* out) = 0;                       // 31
    virtual KvStatus SetUserLong(int32_t value) = 0;                      // 32
    // The address of the default's cell, or for type 11 its text; null without one.
    virtual KvStatus GetDefaultValue(const void** out) = 0;               // 33
    virtual KvStatus SetDefaultValue(const void* value) = 0;              // 34
    virtual KvStatus GetComment(const char** out) = 0;                    // 35
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;        // 36
    virtual KvStatus GetStream(Stream** out) = 0;                         // 37
    virtual KvStatus SetStream(Stream* stream) = 0;                       // 38
};
