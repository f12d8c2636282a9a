// The value bases shared by every value class of every library (strings, variants,
// arrays, connection information, table columns): nine reserved slots, the value
// transfer, and the text value operations.
#pragma once
#include "kv/KvComponent.h"

class KvValueBase : public KvComponent {
public:
    // Reserved for classes that carry a value of their own kind.
    virtual KvStatus ValueSlot27(void*, void*) { return KvOk; }       // 27
    virtual KvStatus ValueSlot28() { return KvOk; }                   // 28
    virtual KvStatus ValueSlot29(void*) { return KvOk; }              // 29
    virtual KvStatus ValueSlot30() { return KvOk; }                   // 30
    virtual KvStatus ValueSlot31(void*, void*) { return KvFail; }     // 31
    virtual KvStatus ValueSlot32(void*) { return KvFail; }            // 32
    virtual KvStatus ValueSlot33(void*) { return KvFail; }            // 33
    virtual KvStatus ValueSlot34(void*, void*) { return KvFail; }     // 34
    virtual KvStatus ValueSlot35(void*, void*) { return KvFail; }     // 35
};

class KvValue : public KvValueBase {
public:
    virtual KvStatus TransferValue(KvComponent* other) = 0;           // 36
};

// A text value. TransferValue copies FROM its argument.
class KvStringBase : public KvValue {
public:
    virtual KvStatus GetText(char** out) = 0;                         // 37
    virtual KvStatus SetText(const char* text) = 0;                   // 38
    virtual KvStatus GetLength(int16_t* out) = 0;                     // 39

    KvStatus Save(Stream*, uint32_t) override { return KvFail; }      // not persisted
    KvStatus Load(Stream*, uint32_t) override { return KvFail; }
    KvStatus TransferValue(KvComponent* source) override;
};

// The interface of the "String" component class.
class StringValue : public KvStringBase {
public:
    virtual KvStatus Compare(const char* other, int16_t caseSensitive, int16_t* result) = 0; // 40
    virtual KvStatus Append(const char* text) = 0;                                          // 41
};
