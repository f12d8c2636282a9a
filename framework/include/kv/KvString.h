// KvString: the counted, zero-terminated byte string of every name and text in the
// component world. Lengths and capacities are signed 16-bit; owned capacities are
// multiples of 15; capacity 0 means the text is the shared empty text.
#pragma once
#include "kv/KvTypes.h"

class Stream;

class KvString {
public:
    static constexpr int16_t MaxLength = 32767;
    // The largest length whose capacity (next multiple of 15 above it) still fits 16 bits.
    static constexpr int16_t MaxStorableLength = 32759;

    KvString();
    explicit KvString(char c);
    KvString(const char* text);
    KvString(const KvString& other);
    ~KvString();

    KvString& operator=(const KvString& other);
    KvString& operator=(const char* text);
    KvString& operator=(char c);
    KvString& operator=(int16_t value);   // "%hd"
    KvString& operator=(int32_t value);   // "%ld"
    KvString& operator=(double value);    // "%f"
    void FormatHex(uint32_t value);        // "0x%08lX"

    KvString& operator+=(const KvString& other);
    KvString& operator+=(const char* text);
    KvString& operator+=(char c);

    friend KvString operator+(const KvString& a, const KvString& b);
    friend KvString operator+(const KvString& a, const char* b);
    friend KvString operator+(const char* a, const KvString& b);

    int16_t Compare(const char* other, int16_t caseSensitive) const;
    bool operator==(const char* other) const { return Compare(other, 0) == 0; }
    bool operator!=(const char* other) const { return Compare(other, 0) != 0; }
    bool operator<(const char* other) const { return Compare(other, 0) < 0; }
    bool operator>(const char* other) const { return Compare(other, 0) > 0; }
    bool operator==(const KvString& other) const { return *this == other.text_; }
    bool operator!=(const KvString& other) const { return *this != other.text_; }
    bool operator<(const KvString& other) const { return *this < other.text_; }
    bool operator>(const KvString& other) const { return *this > other.text_; }

    int16_t GetLength() const { return length_; }
    int16_t GetCapacity() const { return capacity_; }
    operator const char*() const { return text_; }
    char* GetBuffer() const { return text_; }
    const char* GetAt(int16_t index) const;
    int16_t Find(char c, int16_t* position, int16_t forward) const;
    void Mid(int16_t position, int16_t count, KvString& out) const;

    int16_t ToShort() const;
    int32_t ToLong() const;
    double ToDouble() const;

    KvStatus Save(Stream* stream) const;
    KvStatus Load(Stream* stream);

    // Length of a C text, stopping at MaxLength; 0 for null.
    static int16_t SafeLength(const char* text);
    // The next multiple of 15 strictly above n.
    static int16_t CapacityFor(int32_t n) { return static_cast<int16_t>((n / 15 + 1) * 15); }
    // True when this text is the shared empty text (nothing owned).
    bool IsShared() const { return capacity_ == 0; }

private:
    void Assign(const char* bytes, int16_t n);
    void Append(const char* bytes, int16_t n);
    void TakeBuffer(int16_t capacity);   // frees an owned buffer, takes a new empty one
    void FreeBuffer();

    char* text_;
    int16_t length_;
    int16_t capacity_;
};
