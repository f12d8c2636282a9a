// Get and Put: values moved between variables and Binary or Random files in the engine's
// binary layouts (little-endian; strings with a 16-bit length where a prefix is asked).
// Binary files are read and written at the OS position; Random files through the file
// number's record buffer, read once per Get statement and written once per Put.
#include <algorithm>
#include <cstring>
#include <functional>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "Instance.h"
#include "VariantArguments.h"

namespace {

constexpr uint16_t kStringLengthMax = 32767;

enum Direction { kGet, kPut };

// The checks that open every Get and Put value: the mode and access, and for Random
// files the record read at the first value of a Get statement.
int16_t Prepare(zelContext* context, OpenFileRecord& f, Direction direction) {
    bool recordFile = f.Mode() == kModeRandom || f.Mode() == kModeBinary;
    uint16_t refused = direction == kGet ? kAccessWrite : kAccessRead;
    // A refused value also ends the statement's progress, so the next Get or Put starts afresh.
    if (!recordFile || f.Access() == refused) { f.recordState = 0; return kErrBadFileMode; }
    // A nonzero state means an earlier value of the same statement has passed here. The host is
    // then not asked again, and the next value continues in the record already loaded.
    if (f.recordState != 0) return 0;
    if (direction == kPut && !HostAllows(context, kSecurityChangeFiles)) return kErrPermission;
    f.recordOffset = 0;
    f.recordState = kRecordInProgress;
    if (direction == kGet && f.Mode() == kModeRandom) {
        QuietFileErrors quiet;
        DWORD got = 0;
        // A failed read counts as zero bytes, so a Get past the end of the file delivers zeros and
        // no error. With a record length of 10 and 4 bytes read, bytes 4 to 9 are cleared, which
        // removes what the previous record left there.
        if (!ReadFile(f.handle, f.record.data(), f.recordLength, &got, nullptr)) got = 0;
        std::fill(f.record.begin() + got, f.record.end(), 0);
    }
    return 0;
}

int16_t ShortWriteError(const OpenFileRecord& f) {
    int16_t drive = CheckDriveOfPath(f.fullPath);
    return drive ? drive : kErrDiskFull;
}

int16_t MoveIn(OpenFileRecord& f, const void* source, uint16_t count) {
    // A Binary value goes straight to the file. A Random value is only collected in the record
    // buffer, which PutRecordEnd writes.
    if (f.Mode() == kModeBinary) {
        QuietFileErrors quiet;
        DWORD written = 0;
        if (!WriteFile(f.handle, source, count, &written, nullptr) || written != count) return ShortWriteError(f);
        return 0;
    }
    // A value must fit whole: at offset 6 of a 10-byte record, 4 bytes are taken and 5 are refused
    // with nothing copied.
    if (count > f.recordLength - f.recordOffset) { f.recordState = 0; return kErrBadRecordLength; }
    memcpy(f.record.data() + f.recordOffset, source, count);
    f.recordOffset = static_cast<uint16_t>(f.recordOffset + count);
    return 0;
}

int16_t MoveOut(OpenFileRecord& f, void* target, uint16_t count) {
    if (f.Mode() == kModeBinary) {
        QuietFileErrors quiet;
        DWORD got = 0;
        if (!ReadFile(f.handle, target, count, &got, nullptr)) got = 0;
        memset(static_cast<uint8_t*>(target) + got, 0, count - got);   // missing bytes read as zero
        return 0;
    }
    if (f.recordOffset + count > f.recordLength) { f.recordState = 0; return kErrBadRecordLength; }
    memcpy(target, f.record.data() + f.recordOffset, count);
    f.recordOffset = static_cast<uint16_t>(f.recordOffset + count);
    return 0;
}

void PutLittleEndian(uint8_t* out, uint64_t value, int bytes) {
    // Shifting makes the layout independent of the machine's byte order: 0x1234 in two bytes is
    // stored as 34 12.
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t GetLittleEndian(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

int16_t MoveInU16(OpenFileRecord& f, uint16_t value) {
    uint8_t bytes[2];
    PutLittleEndian(bytes, value, 2);
    return MoveIn(f, bytes, 2);
}

int16_t MoveOutU16(OpenFileRecord& f, uint16_t* value) {
    uint8_t bytes[2];
    int16_t error = MoveOut(f, bytes, 2);
    *value = static_cast<uint16_t>(GetLittleEndian(bytes, 2));
    return error;
}

// Bytes of a Variant value of the type in the file; 0 for a type without a layout.
int ValueSize(uint16_t type) {
    // These types, together with strings, are what PutVariant and GetVariant can move. Size 0
    // makes both answer kErrInternal, which covers Empty and Null.
    switch (type) {
    case kVtInteger: return 2;
    case kVtLong: case kVtSingle: case kVtMissing: return 4;
    case kVtDouble: case kVtCurrency: case kVtDate: return 8;
    default: return 0;
    }
}

uint64_t ValueBits(const ZEL_VARIANT& v, int size) {
    // Going through the unsigned type keeps the sign out of the upper bits: -1 becomes 0xFFFF.
    if (size == 2) return uint16_t(v.value.i2);
    uint64_t bits = 0;
    memcpy(&bits, &v.value, size);
    return bits;
}

int16_t WithRecordFile(zelContext* context, int32_t n, Direction direction,
                       const std::function<int16_t(OpenFileRecord&)>& work) {
    if (!ValidFileNumber(int16_t(n))) return kErrBadFileNumber;
    // The slot stays held while the work runs on the record. Errors are returned, not raised, so
    // that the callers raise them after the hold has ended.
    FileSlotScope hold(FileTableOf(context), static_cast<int16_t>(n));
    OpenFileRecord* f = hold.File();
    if (!f) return kErrBadFileNumber;
    int16_t error = Prepare(context, *f, direction);
    return error ? error : work(*f);
}

void Raise(zelContext* context, int16_t error) {
    if (error) RaiseError(context, error);
}

}  // namespace

int16_t PutBytes(zelContext* context, int32_t count, void* source, int32_t n, int32_t raise) {
    // The count is cut to 16 bits, the widest a single move takes.
    int16_t error = WithRecordFile(context, n, kPut, [&](OpenFileRecord& f) { return MoveIn(f, source, uint16_t(count)); });
    // With raise at zero the caller gets the error only as the return value and must check it.
    if (raise) Raise(context, error);
    return error;
}

int16_t GetBytes(zelContext* context, int32_t count, void* target, int32_t n, int32_t raise) {
    int16_t error = WithRecordFile(context, n, kGet, [&](OpenFileRecord& f) { return MoveOut(f, target, uint16_t(count)); });
    if (raise) Raise(context, error);
    return error;
}

void PutString(zelContext* context, int32_t flags, ZEL_STRING_DESCR* value, int32_t n) {
    std::string_view text = TextOf(value);
    Raise(context, WithRecordFile(context, n, kPut, [&](OpenFileRecord& f) -> int16_t {
        // Random files carry a length before each string whatever the flags say; Binary files only
        // on request. With a prefix, "abc" is stored as 03 00 61 62 63. GetString must apply the
        // same test, or it would read text as a length.
        bool prefix = f.Mode() == kModeRandom || (flags & kStringLengthPrefix);
        if (prefix) if (int16_t e = MoveInU16(f, uint16_t(text.size()))) return e;
        return text.empty() ? 0 : MoveIn(f, text.data(), uint16_t(text.size()));
    }));
}

void GetString(zelContext* context, int32_t flags, void* target, int32_t n) {
    Raise(context, WithRecordFile(context, n, kGet, [&](OpenFileRecord& f) -> int16_t {
        bool prefix = f.Mode() == kModeRandom || (flags & kStringLengthPrefix);
        if (!prefix) {
            auto* d = static_cast<ZEL_STRING_DESCR*>(target);
            // Without a stored length the target decides: as many bytes are read as its text has
            // now, straight into that text. An empty target reads nothing.
            return d->length ? MoveOut(f, ZelDescrText(*d), d->length) : 0;
        }
        uint16_t length = 0;
        if (int16_t e = MoveOutU16(f, &length)) return e;
        if (length > kStringLengthMax) return kErrBadRecordLength;
        // The text is read into a local buffer first, so a failed read leaves the target's old
        // value alone.
        std::string text(length, '\0');
        if (length) if (int16_t e = MoveOut(f, text.data(), length)) return e;
        if (flags & kStringCounted) {
            auto* slot = static_cast<ZEL_ADDR*>(target);
            // The new string is made before the old one is freed, so running out of memory keeps
            // the old value. An empty text is stored as address 0, with no allocation.
            ZEL_BSTR s = length ? ZelAllocStringLen(text.data(), length) : nullptr;
            if (length && !s) return kErrNoMemory;
            ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(*slot)));
            *slot = s ? engine::AddressOf(s) : 0;
            return 0;
        }
        AssignStringDescr(HeapOf(context), SinkOf(context), static_cast<ZEL_STRING_DESCR*>(target), text.data(), length);
        return 0;
    }));
}

void PutVariant(zelContext* context, ZEL_VARIANT* value, int32_t n) {
    ZEL_VARIANT v = ValueOf(value);
    Raise(context, WithRecordFile(context, n, kPut, [&](OpenFileRecord& f) -> int16_t {
        // The 16-bit type goes first, because GetVariant learns from it how many bytes follow. An
        // Integer 5 takes four bytes, the type and then 05 00; a string has its length and its
        // characters after the type.
        if (int16_t e = MoveInU16(f, v.type)) return e;
        if (v.type == kVtString) {
            std::string_view text = BstrText(v.value.bstr);
            if (int16_t e = MoveInU16(f, uint16_t(text.size()))) return e;
            return text.empty() ? 0 : MoveIn(f, text.data(), uint16_t(text.size()));
        }
        int size = ValueSize(v.type);
        if (size == 0) return kErrInternal;
        uint8_t bytes[8];
        PutLittleEndian(bytes, ValueBits(v, size), size);
        return MoveIn(f, bytes, uint16_t(size));
    }));
}

void GetVariant(zelContext* context, ZEL_VARIANT* target, int32_t n) {
    Raise(context, WithRecordFile(context, n, kGet, [&](OpenFileRecord& f) -> int16_t {
        uint16_t type = 0;
        // The type found in the file decides what is read; the target's present type plays no
        // part.
        if (int16_t e = MoveOutU16(f, &type)) return e;
        if (type == kVtString) {
            uint16_t length = 0;
            if (int16_t e = MoveOutU16(f, &length)) return e;
            if (length > kStringLengthMax) return kErrBadRecordLength;
            std::string text(length, '\0');
            if (length) if (int16_t e = MoveOut(f, text.data(), length)) return e;
            ZEL_BSTR s = length ? ZelAllocStringLen(text.data(), length) : nullptr;
            if (length && !s) return kErrNoMemory;
            // The old value is released only once the new string exists, so each error above
            // leaves the target as it was.
            ClearValue(context, target);
            target->type = kVtString;
            target->value.bstr = s ? engine::AddressOf(s) : 0;
            return 0;
        }
        int size = ValueSize(type);
        // This check also keeps the reads below within the 8 bytes of the buffer.
        if (size == 0) return kErrInternal;
        uint8_t bytes[8];
        if (int16_t e = MoveOut(f, bytes, uint16_t(size))) return e;
        ClearValue(context, target);
        target->type = type;
        uint64_t bits = GetLittleEndian(bytes, size);
        // An Integer goes in through its own member. The other types take their raw bits, so
        // Single, Double and Date need no conversion.
        if (size == 2) target->value.i2 = static_cast<int16_t>(bits);
        else memcpy(&target->value, &bits, size);
        return 0;
    }));
}

void PutRecordEnd(zelContext* context, int32_t n) {
    Raise(context, WithRecordFile(context, n, kPut, [&](OpenFileRecord& f) -> int16_t {
        // MoveIn has already written the values of a Binary file, so only the statement's progress
        // is ended.
        if (f.Mode() != kModeRandom) { f.recordState = 0; return 0; }
        QuietFileErrors quiet;
        DWORD written = 0;
        // The whole record is written however few bytes the values filled, so each Put moves the
        // file by exactly one record length.
        if (!WriteFile(f.handle, f.record.data(), f.recordLength, &written, nullptr) || written != f.recordLength)
            return ShortWriteError(f);
        f.recordState = 0;
        return 0;
    }));
}

void GetRecordEnd(zelContext* context, int32_t n) {
    // This does not go through WithRecordFile: after a value error has reset the state, Prepare
    // would read another record and move the file on. Here only the state is cleared.
    if (!ValidFileNumber(int16_t(n))) { RaiseError(context, kErrBadFileNumber); return; }
    int16_t error = 0;
    {
        FileSlotScope hold(FileTableOf(context), static_cast<int16_t>(n));
        if (hold.File()) hold.File()->recordState = 0;
        else error = kErrBadFileNumber;
    }
    Raise(context, error);
}
