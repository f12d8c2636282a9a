// The size of the engine heap block a request takes: its bytes, the 12-byte header and the
// trailing guard, rounded up to the heap's 16-byte step.
#pragma once
#include <cstdint>

inline uint64_t BlockSizeFor(uint64_t n) { return (n + 31) & ~uint64_t(15); }

// Whether a block of `usable` bytes (its size less the header and guard) is the block a
// request of `size` bytes would take: the heap keeps such a block when it is resized, and
// its owner may rewrite it in place.
inline bool SizeKeepsBlock(uint32_t usable, uint32_t size) { return BlockSizeFor(size) == uint64_t(usable) + 16; }
