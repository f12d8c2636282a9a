// The form's compiled script module as held in memory and as form files carry it:
// "ZEL3", u16 50, chunks of at most 1024 bytes each with a u16 length, a 0 length.
#include "ObjectCode.h"
#include <cstring>
#include "FormRecords.h"

namespace {

enum : uint32_t { kSignature = 0x334C455A /* "ZEL3" in file order */ };
enum { kChunk = 1024, kCodeVersion = 50, kMaxImage = 16 * 1024 * 1024 };

void DropCode(TRForm* form) {
    if (!form->objectCode) return;
    MEMFree(form->objectCode->bytes);
    MEMFree(form->objectCode);
    form->objectCode = nullptr;
}

bool HoldCode(TRForm* form, const void* image, UINT length, UINT fromFile) {
    DropCode(form);
    auto* code = static_cast<TRObjectCode*>(MEMAlloc(form->heap, sizeof(TRObjectCode)));
    auto* bytes = static_cast<uint8_t*>(MEMAlloc(form->heap, length ? length : 1));
    if (!code || !bytes) {
        MEMFree(code);
        MEMFree(bytes);
        return false;
    }
    memcpy(bytes, image, length);
    *code = {bytes, length, fromFile};
    form->objectCode = code;
    return true;
}

}  // namespace

bool WriteObjectCode(TRFILEARG file, TRForm* form) {
    const TRObjectCode* code = form->objectCode;
    if (!code || !FileWriteU32(file, kSignature) || !FileWriteU16(file, kCodeVersion)) return false;
    // Every chunk is full but the last, which is shorter (empty when the image is a
    // multiple of the chunk size), so the reader knows where the image ends.
    UINT at = 0;
    for (;;) {
        UINT piece = code->length - at < kChunk ? code->length - at : kChunk;
        if (!FileWriteU16(file, uint16_t(piece)) || !FileWriteBytes(file, code->bytes + at, int(piece))) return false;
        at += piece;
        if (piece < kChunk) break;
    }
    return FileWriteU16(file, 0);
}

bool ReadObjectCode(TRFILEARG file, TRForm* form) {
    uint32_t signature = 0;
    uint16_t version = 0;
    if (!FileReadU32(file, &signature) || signature != kSignature || !FileReadU16(file, &version)) return false;
    UINT capacity = 50000, length = 0;
    auto* image = static_cast<uint8_t*>(MEMAlloc(0, capacity));
    bool ok = image != nullptr, shortSeen = false;
    while (ok) {
        uint16_t piece = 0;
        if (!(ok = FileReadU16(file, &piece))) break;
        if (piece == 0) {
            // After full chunks the writer adds an empty one before the closing 0.
            if (!shortSeen) ok = FileReadU16(file, &piece) && piece == 0;
            break;
        }
        // The writer never makes chunks above 1024 bytes, nor a chunk after a short one.
        if (piece > kChunk || shortSeen || length + piece > kMaxImage) {
            ok = false;
            break;
        }
        if (length + piece > capacity) {
            capacity = length + piece + 8192;
            auto* grown = static_cast<uint8_t*>(MEMReAlloc(image, capacity));
            if (!(ok = grown != nullptr)) break;
            image = grown;
        }
        ok = FileReadBytes(file, image + length, piece);
        length += piece;
        shortSeen = piece < kChunk;
    }
    ok = ok && HoldCode(form, image, length, 1);
    MEMFree(image);
    return ok;
}

extern "C" {

int IDSGNSetObjectCode(void* formArgument, const void* image, UINT length) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form) return -1;
    if (!image) {
        DropCode(form);
        form->compileNeeded = 1;
        return 0;
    }
    if (!HoldCode(form, image, length, 0)) return -1;
    form->compileNeeded = 0;
    return 0;
}

int IDSGNGetObjectCode(void* formArgument, const void** image, UINT* length) {
    auto* form = static_cast<TRForm*>(formArgument);
    *image = nullptr;
    *length = 0;
    if (!form || !form->objectCode) return -1;
    *image = form->objectCode->bytes;
    *length = form->objectCode->length;
    return 0;
}

int IDSGNObjectCodeFromFile(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    return form && form->objectCode && form->objectCode->fromFile ? 1 : 0;
}

}  // extern "C"
