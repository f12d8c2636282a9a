// Writes bits most significant first, as the -lh4- stream packs them, through a 64-bit
// accumulator that hands out whole bytes.
#pragma once
#include <cstdint>
#include <vector>

namespace lh4 {

class BitWriter {
public:
    // Appends the low `bits` bits of value (bits 0..24).
    void Put(uint32_t value, int bits) {
        pending_ = (pending_ << bits) | (value & ((1u << bits) - 1u));
        pendingBits_ += bits;
        while (pendingBits_ >= 8) {
            pendingBits_ -= 8;
            bytes_.push_back(static_cast<uint8_t>(pending_ >> pendingBits_));
        }
    }
    // Pads the last byte with zero bits and hands the bytes out.
    std::vector<uint8_t> Finish() {
        if (pendingBits_) Put(0, 8 - pendingBits_);
        return std::move(bytes_);
    }
    void Reserve(size_t bytes) { bytes_.reserve(bytes); }

private:
    std::vector<uint8_t> bytes_;
    uint64_t pending_ = 0;   // the low pendingBits_ bits are not written yet
    int pendingBits_ = 0;
};

}  // namespace lh4
