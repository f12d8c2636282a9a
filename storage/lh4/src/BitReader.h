// Reads bits most significant first from a bounded buffer; a read past the end fails
// instead of inventing bits.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lh4 {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), totalBits_(static_cast<uint64_t>(size) * 8) {}

    bool Bit(uint32_t& bit) {
        if (position_ >= totalBits_) return false;
        bit = (data_[position_ >> 3] >> (7 - (position_ & 7))) & 1u;
        ++position_;
        return true;
    }
    // Reads `bits` bits (0..24) into value.
    bool Bits(int bits, uint32_t& value) {
        if (position_ + static_cast<uint64_t>(bits) > totalBits_) return false;
        value = 0;
        for (int i = 0; i < bits; ++i) {
            uint32_t bit = 0;
            Bit(bit);
            value = (value << 1) | bit;
        }
        return true;
    }

private:
    const uint8_t* data_;
    uint64_t totalBits_;
    uint64_t position_ = 0;
};

}  // namespace lh4
