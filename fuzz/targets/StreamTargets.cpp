#include <vector>
#include "FuzzTargets.h"
#include "StorageStream.h"
#include "kv/Stream.h"

namespace fuzz {
namespace {
Stream* NewStream(bool storage) {
    Stream* stream = storage ? new StorageStream() : new Stream();
    stream->AddRef();
    return stream;
}
}  // namespace

// Byte 0 picks the class (bit 0: the storages' stream), byte 1 where reading starts,
// byte 2 the text buffer's capacity, the next 24 bytes the operations (the low bits the
// kind, the high ones its argument); the rest is the image the stream holds. Texts are
// read into a buffer exactly as large as the capacity given.
int Streams(const uint8_t* data, size_t size) {
    constexpr size_t Header = 3, Steps = 24;
    if (size < Header + Steps) return 0;
    const bool storage = data[0] & 1;
    const uint8_t* ops = data + Header;
    Stream* stream = NewStream(storage);
    uint32_t moved = 0;
    const size_t imageSize = size - Header - Steps;
    if (imageSize) FuzzCheck(stream->Write(ops + Steps, static_cast<uint32_t>(imageSize), &moved) == KvOk && moved == imageSize);
    uint32_t length = 0;
    FuzzCheck(stream->GetLength(&length) == KvOk && length == imageSize);
    stream->SeekRead(data[1] % 8, Stream::SeekStart, nullptr);
    std::vector<char> text(1 + data[2] % 40);
    for (size_t step = 0; step < Steps; ++step) {
        uint8_t raw[16];
        double d; float f; uint32_t u32; int32_t i32; uint16_t u16; int16_t i16; uint8_t u8; int8_t i8;
        const uint8_t argument = ops[step] >> 4;
        switch (ops[step] % 12) {
        case 0: stream->ReadString(text.data(), static_cast<uint32_t>(text.size())); break;
        case 1: stream->ReadDouble(&d); break;
        case 2: stream->ReadFloat(&f); break;
        case 3: stream->ReadULong(&u32); break;
        case 4: stream->ReadLong(&i32); break;
        case 5: stream->ReadUShort(&u16); break;
        case 6: stream->ReadShort(&i16); break;
        case 7: stream->ReadUChar(&u8); break;
        case 8: stream->ReadChar(&i8); break;
        case 9:
            moved = 0;
            if (stream->Read(raw, argument, &moved) == KvOk) FuzzCheck(moved <= argument);
            break;
        case 10: stream->SeekRead(static_cast<int32_t>(argument * 4) - 16, argument % 4, nullptr); break;
        default: {
            Stream* target = NewStream(storage);
            moved = 0;
            if (stream->CopyTo(target, argument * 4, &moved) == KvOk) {
                FuzzCheck(moved <= argument * 4u);
                uint32_t copied = 0;
                FuzzCheck(target->GetLength(&copied) == KvOk && copied == moved);
            }
            target->Release();
        }
        }
    }
    stream->Release();
    return 0;
}
}  // namespace fuzz
