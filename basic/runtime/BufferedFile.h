// Buffered files over the instance's file-system table: 2048-byte buffers, allocated on
// first byte-wise use; whole multiples of 2048 bytes move straight between the caller
// and the table's routines. A record reads or writes, never both, until it is closed.
// Records and buffers lie in the instance's record heap: a record holds native pointers,
// and no address the Basic code makes may reach them.
#pragma once
#include <cstdint>
#include "kvvb.h"

class zelInstance;

constexpr uint16_t kBufferedBlock = 2048;
constexpr uint32_t kNoHostHandle = 0xFFFFFFFF;

enum BufferedModeFlags : uint8_t {
    kBufferedReading = 0x01, kBufferedWriting = 0x02, kBufferedHasBuffer = 0x08, kBufferedAtEnd = 0x10,
    kBufferedError = 0x20,
};
constexpr uint8_t kBufferedBeyondEnd = 0x08;

struct ZelBufferedFile {
    uint32_t hostHandle = kNoHostHandle;
    uint8_t mode = 0;
    uint8_t position = 0;
    zelInstance* instance = nullptr;
    uint8_t* buffer = nullptr;
    uint8_t* next = nullptr;
    int32_t count = 0;          // reading: bytes left in the buffer; writing: room left
    int32_t bufferStart = 0;    // reading: file offset of the buffer's first byte
    int32_t bufferFilled = 0;   // reading: bytes the buffer holds from that offset
};

namespace buffered {
int BufferedGetc(ZelBufferedFile* file);
int BufferedPutc(ZelBufferedFile* file, uint8_t byte);
int32_t Tell(ZelBufferedFile* file);
}  // namespace buffered
