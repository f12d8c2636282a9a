// The value bases shared by every value class of every library (strings, variants,
// arrays, connection information, table columns): nine reserved slots, the value
// transfer, and the text value operations.
#pragma once
#include "kv/KvComponent.h"
#include "kv/TypeDesc.h"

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

// A scalar value of any KvTypeCode. TransferValue copies INTO its argument; Save and
// Load carry the variant format that every variant class of every library shares.
class KvVariantBase : public KvValue {
public:
    virtual KvStatus SetValue(const TypeDesc* type, const void* value) = 0;   // 37
    virtual KvStatus GetValue(TypeDesc** type, void** value) = 0;             // 38
    virtual KvStatus GetValueAs(const TypeDesc* wanted, void** out) = 0;      // 39
    virtual KvStatus ChangeType(const TypeDesc* type) = 0;                    // 40

    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;
    KvStatus TransferValue(KvComponent* target) override;
};

// A typed, multi-dimensional array whose shape an array description names. Dimensions
// are numbered from 1; the first dimension varies fastest in linear order.
// TransferValue copies INTO its argument.
class KvArrayBase : public KvValue {
public:
    ~KvArrayBase() override;

    virtual int16_t IsAllocated() = 0;                                                   // 37
    virtual KvStatus GetElementType(TypeDesc** out) = 0;                                 // 38
    virtual KvStatus SetElementType(const TypeDesc* type) = 0;                           // 39
    virtual KvStatus SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) = 0;        // 40
    virtual KvStatus Allocate() { return KvFail; }                                       // 41
    virtual KvStatus LockData(void** out) = 0;                                           // 42
    virtual KvStatus UnlockData() = 0;                                                   // 43
    virtual KvStatus GetArrayDesc(CompDesc** out);                                       // 44
    virtual KvStatus SetArrayDesc(CompDesc* description);                                // 45
    virtual int16_t GetDimensionCount() = 0;                                             // 46
    virtual KvStatus SetDimensionCount(uint16_t count) = 0;                              // 47
    virtual KvStatus RedimLast(int32_t lBound, int32_t uBound) = 0;                      // 48
    virtual KvStatus GetLBound(uint16_t dim, int32_t* out) = 0;                          // 49
    virtual KvStatus GetUBound(uint16_t dim, int32_t* out) = 0;                          // 50
    virtual KvStatus GetElement(uint16_t count, int32_t* subscripts, void* out) = 0;     // 51
    virtual KvStatus PutElement(uint16_t count, int32_t* subscripts, const void* value) = 0; // 52
    virtual KvStatus GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) = 0;  // 53

    // The array format (description, bounds, elements) shared by every array class.
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;
    KvStatus TransferValue(KvComponent* target) override;

    // The product of every dimension's length; 0 when a bound cannot be read.
    int64_t ElementCount();
    // The subscripts of linear element `number` (mixed radix, first dimension fastest);
    // `subscripts` holds one entry per dimension.
    KvStatus SubscriptsOf(int64_t number, int32_t* subscripts);

protected:
    KvStatus ShapeTarget(KvArrayBase* target);
    // The element type code the description names and the array holds; -1 without a
    // readable description or when the two disagree.
    int32_t FormatElementType();
    KvStatus SaveElements(Stream* stream, int32_t code, int64_t count);
    KvStatus LoadDescription(Stream* stream);
    KvStatus ApplyBounds(const int32_t* lower, const int32_t* upper, uint16_t dims, int64_t count, Stream* stream);
    KvStatus LoadElements(Stream* stream, int32_t code, int64_t count);

    CompDesc* arrayDesc_ = nullptr;   // one reference
};
