// The short fuzz run shared by the stream classes: a stream filled with a mutated
// image gets a random sequence of typed reads, seeks and copies. Texts are read into
// a buffer that ends at an inaccessible page and whose true capacity is passed, so a
// read that writes past what it was given faults.
#pragma once
#include <cstdint>
#include <vector>
#include "FuzzRounds.h"
#include "GuardedBuffer.h"
#include "Mutator.h"
#include "kv/Stream.h"

// Runs `rounds` rounds; MakeStream() answers a new, empty stream of the class under test
// (owned by the caller). Answers how many operations succeeded and failed.
template <class MakeStream> std::pair<int, int> RunStreamFuzz(const std::vector<uint8_t>& seed, int rounds,
                                                                uint64_t mutationSeed, MakeStream makeStream) {
    Mutator mutator(mutationSeed);
    int succeeded = 0, failed = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<uint8_t> image = mutator.Mutate(seed);
        Stream* stream = makeStream();
        uint32_t moved = 0;
        if (!image.empty()) stream->Write(image.data(), static_cast<uint32_t>(image.size()), &moved);
        stream->SeekRead(static_cast<int32_t>(mutator.Below(8)), Stream::SeekStart, nullptr);
        GuardedBuffer text(std::vector<uint8_t>(1 + mutator.Below(40), 0));
        for (int step = 0; step < 24; ++step) {
            KvStatus status = KvFail;
            uint8_t raw[16];
            double d; float f; uint32_t u32; int32_t i32; uint16_t u16; int16_t i16; uint8_t u8; int8_t i8;
            switch (mutator.Below(12)) {
            case 0: status = stream->ReadString(reinterpret_cast<char*>(text.Data()), static_cast<uint32_t>(text.Size())); break;
            case 1: status = stream->ReadDouble(&d); break;
            case 2: status = stream->ReadFloat(&f); break;
            case 3: status = stream->ReadULong(&u32); break;
            case 4: status = stream->ReadLong(&i32); break;
            case 5: status = stream->ReadUShort(&u16); break;
            case 6: status = stream->ReadShort(&i16); break;
            case 7: status = stream->ReadUChar(&u8); break;
            case 8: status = stream->ReadChar(&i8); break;
            case 9: status = stream->Read(raw, static_cast<uint32_t>(mutator.Below(sizeof raw + 1)), &moved); break;
            case 10:
                status = stream->SeekRead(static_cast<int32_t>(mutator.Next() % 64) - 16,
                                          static_cast<int32_t>(mutator.Below(4)), nullptr);
                break;
            default: {
                Stream* target = makeStream();
                status = stream->CopyTo(target, static_cast<uint32_t>(mutator.Below(64)), &moved);
                target->Release();
            }
            }
            (status == KvOk ? succeeded : failed)++;
        }
        stream->Release();
    }
    return {succeeded, failed};
}
