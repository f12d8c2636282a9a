// Writes bits most significant first, as the -lh4- stream packs them.
#pragma once
#include <cstdint>
#include <vector>

namespace lh4 {

class BitWriter {
public:
    // Appends the low `bits` bits of value (bits 0..24).
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            pending_ = static_cast<uint8_t>((pending_ << 1) | ((value >> i) & 1u));
            if (++pendingBits_ == 8) Flush();
        }
    }
    // Pads the last byte with zero bits and hands the bytes out.
    std::vector<uint8_t> Finish() {
        if (pendingBits_) {
            pending_ = static_cast<uint8_t>(pending_ << (8 - pendingBits_));
            Flush();
        }
        return std::move(bytes_);
    }

private:
    void Flush() { bytes_.push_back(pending_); pending_ = 0; pendingBits_ = 0; }

    std::vector<uint8_t> bytes_;
    uint8_t pending_ = 0;
    int pendingBits_ = 0;
};

}  // namespace lh4
