/*
 * Exercises the decoder in two ways: on arbitrary bytes, where it may refuse but must stay inside
 * its buffers, and on the encoder's own output, which must decode to the input. The second way
 * covers both Encode, which always codes, and Compress, which may store instead.
 */
#include <algorithm>
#include <vector>
#include "FuzzTargets.h"
#include "lh4/Lh4.h"

namespace fuzz {
int Lh4Expand(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Little-endian, reduced to the low 16 bits: 00 10 01 00 reads as 0x11000 and becomes 4096.
    // The cast keeps the top byte's shift out of signed arithmetic.
    uint32_t unpacked = (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) % (1u << 16);
    const uint32_t stored = static_cast<uint32_t>(size - 4);
    // Both buffers exactly as long as claimed, so any access past them is caught.
    std::vector<uint8_t> input(data + 4, data + size);
    std::vector<uint8_t> output(unpacked);
    int32_t answer = lh4::Expand(input.data(), output.data(), unpacked, stored);
    FuzzCheck(answer == 0 || answer == -1);
    if (answer == 0) FuzzCheck(unpacked <= lh4::MaxExpansion(stored));
    return 0;
}

int Lh4RoundTrip(const uint8_t* data, size_t size) {
    std::vector<uint8_t> coded = lh4::Encode(data, size);
    std::vector<uint8_t> decoded(size);
    FuzzCheck(lh4::Expand(coded.data(), decoded.data(), static_cast<uint32_t>(size), static_cast<uint32_t>(coded.size())) == 0);
    FuzzCheck(std::equal(decoded.begin(), decoded.end(), data));
    // Compress keeps what would not shrink, and what it codes decodes to the input.
    std::vector<uint8_t> compressed(size);
    int32_t length = lh4::Compress(data, compressed.data(), static_cast<uint32_t>(size));
    if (size == 0) return 0;
    FuzzCheck(length == lh4::StoredRaw || (length > 0 && static_cast<size_t>(length) < size));
    if (length == lh4::StoredRaw) {
        FuzzCheck(std::equal(compressed.begin(), compressed.end(), data));
    } else {
        // Clears the earlier decode's result, which would otherwise satisfy the comparison even if
        // this Expand wrote nothing.
        std::fill(decoded.begin(), decoded.end(), 0);
        FuzzCheck(lh4::Expand(compressed.data(), decoded.data(), static_cast<uint32_t>(size), static_cast<uint32_t>(length)) == 0);
        FuzzCheck(std::equal(decoded.begin(), decoded.end(), data));
    }
    return 0;
}
}  // namespace fuzz
