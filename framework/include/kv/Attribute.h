// The interface of the "Attribute" component class: one typed property of a component
// class or component, with an optional value and a comment.
#pragma once
#include "kv/KvComponent.h"
#include "kv/TypeDesc.h"

class Attribute : public KvComponent {
public:
    virtual KvStatus GetType(int32_t* out) = 0;                     // 27
    virtual KvStatus SetType(int32_t typeCode) = 0;                 // 28
    // The address of the value cell, or for type 11 its text; null without a value.
    virtual KvStatus GetValue(const void** out) = 0;                // 29
    virtual KvStatus SetValue(const void* value) = 0;               // 30
    virtual KvStatus SetComment(const char* text, int32_t id) = 0;  // 31
    virtual KvStatus IsFlag20(int16_t* out) = 0;                    // 32
    virtual KvStatus IsFlag10(int16_t* out) = 0;                    // 33
    virtual KvStatus IsFlag80(int16_t* out) = 0;                    // 34
    virtual KvStatus IsFlag40(int16_t* out) = 0;                    // 35
    virtual KvStatus SetFlag20(int16_t on) = 0;                     // 36
    virtual KvStatus SetFlag10(int16_t on) = 0;                     // 37
    virtual KvStatus SetFlag80(int16_t on) = 0;                     // 38
    virtual KvStatus SetFlag40(int16_t on) = 0;                     // 39
};
