/*
 * Holds a zero-terminated text with a 16-bit length. Changes go mostly through Assign and Append,
 * which cut the text at MaxStorableLength and cope with a source inside the string's own buffer. A
 * capacity_ of 0 means text_ points at the shared empty text, which must not be deleted; otherwise
 * the buffer is owned and has capacity_ + 1 bytes, the extra one for the terminator.
 */
#include "kv/KvString.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "kv/Stream.h"

namespace {
// The one shared, process-wide empty text of strings that own nothing.
char sharedEmpty[1] = {0};
}

// Null counts as empty, and a text longer than MaxLength is measured as MaxLength.
int16_t KvString::SafeLength(const char* text) {
    if (!text) return 0;
    int16_t n = 0;
    while (n < MaxLength && text[n]) ++n;
    return n;
}

KvString::KvString() : text_(sharedEmpty), length_(0), capacity_(0) {}

KvString::KvString(char c) : KvString() { TakeBuffer(15); Assign(&c, 1); }

// The buffer taken first lets texts of up to 15 characters be stored without a second allocation.
KvString::KvString(const char* text) : KvString() { TakeBuffer(15); Assign(text, SafeLength(text)); }

KvString::KvString(const KvString& other) : KvString() { TakeBuffer(15); Assign(other.text_, other.length_); }

KvString::~KvString() { FreeBuffer(); }

void KvString::FreeBuffer() {
    if (capacity_ > 0) delete[] text_;
    text_ = sharedEmpty;
    capacity_ = 0;
    length_ = 0;
}

// Drops the current text first, so it does not suit a caller whose source may lie in the old
// buffer.
void KvString::TakeBuffer(int16_t capacity) {
    FreeBuffer();
    text_ = new char[capacity + 1];
    text_[0] = 0;
    capacity_ = capacity;
}

void KvString::Assign(const char* bytes, int16_t n) {
    if (n > MaxStorableLength) n = MaxStorableLength;
    if (n > capacity_) {
        // The source may live in our own buffer; keep it until it has been copied.
        char* old = capacity_ > 0 ? text_ : nullptr;
        int16_t capacity = CapacityFor(n);
        text_ = new char[capacity + 1];
        capacity_ = capacity;
        std::memcpy(text_, bytes, n);
        delete[] old;
    } else if (n > 0) {
        // The source may overlap the target, as when Mid writes into its own string, so memcpy
        // would not do.
        std::memmove(text_, bytes, n);
    }
    length_ = n;
    // An empty string without a buffer writes nothing here, since its text is shared with other
    // strings.
    if (capacity_ > 0 || n > 0) text_[length_] = 0;
}

void KvString::Append(const char* bytes, int16_t n) {
    // Summed in 32 bits, because two 16-bit lengths can add up to more than 32767. What exceeds
    // the limit is dropped: with room for 5 characters, appending 8 adds the first 5.
    int32_t total = length_ + n;
    if (total > MaxStorableLength) {
        n = static_cast<int16_t>(MaxStorableLength - length_);
        total = MaxStorableLength;
    }
    if (n <= 0) return;
    if (capacity_ < total) {
        int16_t capacity = CapacityFor(total);
        char* grown = new char[capacity + 1];
        std::memcpy(grown, text_, length_);
        std::memcpy(grown + length_, bytes, n);   // bytes may be our own old text
        if (capacity_ > 0) delete[] text_;
        text_ = grown;
        capacity_ = capacity;
    } else {
        std::memmove(text_ + length_, bytes, n);
    }
    length_ = static_cast<int16_t>(total);
    text_[length_] = 0;
}

KvString& KvString::operator=(const KvString& other) {
    if (this != &other) Assign(other.text_, other.length_);
    return *this;
}

KvString& KvString::operator=(const char* text) { Assign(text ? text : "", SafeLength(text)); return *this; }

KvString& KvString::operator=(char c) { Assign(&c, 1); return *this; }

KvString& KvString::operator=(int16_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%hd", value);
    return *this = text;
}

KvString& KvString::operator=(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
    return *this = text;
}

KvString& KvString::operator=(double value) {
    // "%f" of the largest doubles is over 300 characters.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return *this = text;
}

void KvString::FormatHex(uint32_t value) {
    char text[16];
    // Pads to eight digits, so 255 gives 0x000000FF.
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    *this = text;
}

KvString& KvString::operator+=(const KvString& other) { Append(other.text_, other.length_); return *this; }
KvString& KvString::operator+=(const char* text) { Append(text, SafeLength(text)); return *this; }
KvString& KvString::operator+=(char c) { Append(&c, 1); return *this; }

KvString operator+(const KvString& a, const KvString& b) { KvString s; s.Append(a.text_, a.length_); s.Append(b.text_, b.length_); return s; }
KvString operator+(const KvString& a, const char* b) { KvString s; s.Append(a.text_, a.length_); s += b; return s; }
KvString operator+(const char* a, const KvString& b) { KvString s; s += a; s.Append(b.text_, b.length_); return s; }

int16_t KvString::Compare(const char* other, int16_t caseSensitive) const {
    // Null sorts below every text, the empty one included.
    if (!other) return 1;
    const char* own = text_;
    while (*own && *other) {
        // Equal bytes are equal in any case mapping: only a difference asks the C library
        // (names in a large collection share long prefixes, walked in every lookup).
        if (*own != *other) {
            // Characters compare as signed bytes, so 0x80-0xFF sort below ASCII.
            signed char a = static_cast<signed char>(*own);
            signed char b = static_cast<signed char>(*other);
            if (!caseSensitive) {
                // toupper is defined only for unsigned char values and EOF, so the signed byte is
                // converted first.
                a = static_cast<signed char>(std::toupper(static_cast<unsigned char>(a)));
                b = static_cast<signed char>(std::toupper(static_cast<unsigned char>(b)));
            }
            if (a != b) return a > b ? 1 : -1;
        }
        ++own;
        ++other;
    }
    if (!*own && !*other) return 0;
    // One text is a prefix of the other, and the longer one is greater: ab against abc gives -1.
    return *own ? 1 : -1;
}

const char* KvString::GetAt(int16_t index) const {
    // An index out of range gives the address of the terminator, so the caller reads an empty
    // text.
    return index >= 0 && index < length_ ? text_ + index : text_ + length_;
}

int16_t KvString::Find(char c, int16_t* position, int16_t forward) const {
    if (forward) {
        for (int16_t i = 0; i < length_; ++i)
            if (text_[i] == c) { *position = i; return 1; }
    } else {
        // For an empty text i starts at -1 and the loop does not run.
        for (int16_t i = static_cast<int16_t>(length_ - 1); i >= 0; --i)
            if (text_[i] == c) { *position = i; return 1; }
    }
    *position = -1;
    return 0;
}

void KvString::Mid(int16_t position, int16_t count, KvString& out) const {
    // Positions outside the text are clipped to it rather than read past it.
    if (position < 0) position = 0;
    if (position > length_) position = length_;
    if (count < 0) count = 0;
    // The position is already within the text, so the remainder is never negative: hello from 3
    // with count 10 leaves 5 - 3 = 2 characters, lo.
    if (count > length_ - position) count = static_cast<int16_t>(length_ - position);
    out.Assign(text_ + position, count);
}

// Text that does not start with a number gives 0; characters after a leading number are ignored.
int16_t KvString::ToShort() const { return static_cast<int16_t>(std::atoi(text_)); }
int32_t KvString::ToLong() const { return static_cast<int32_t>(std::atol(text_)); }
double KvString::ToDouble() const { return std::atof(text_); }

KvStatus KvString::Save(Stream* stream) const { return stream->WriteString(text_); }

// Reads the length ahead to size the buffer, then steps back over its 2 bytes, because ReadString
// starts at the length itself.
KvStatus KvString::Load(Stream* stream) {
    uint32_t dataLength = 0;
    if (stream->GetLength(&dataLength) != KvOk || dataLength == 0) return KvFail;
    int16_t n = 0;
    if (stream->ReadShort(&n) != KvOk) return KvFail;
    // A negative length, or one whose capacity cannot be held in 16 bits, is refused.
    if (n < 0 || n > MaxStorableLength) { stream->SeekRead(-2, Stream::SeekCurrent, nullptr); return KvFail; }
    if (n > capacity_) TakeBuffer(CapacityFor(n));
    length_ = n;
    uint32_t position = 0;
    if (stream->SeekRead(-2, Stream::SeekCurrent, &position) != KvOk) return KvFail;
    if (stream->ReadString(text_, static_cast<uint32_t>(capacity_) + 1) != KvOk) {
        // Never leave a length that points past bytes that were not read.
        length_ = 0;
        if (capacity_ > 0) text_[0] = 0;
        return KvFail;
    }
    return KvOk;
}
