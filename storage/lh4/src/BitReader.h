// Reads bits most significant first from a bounded buffer; a read past the end fails
// instead of inventing bits. Peeking may look past the end (those bits read as zero),
// but consuming them fails.
#pragma once
#include <cstddef>
#include <cstdint>

namespace lh4 {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : data_(data), size_(size), totalBits_(static_cast<uint64_t>(size) * 8) {}

    // The next 16 bits without consuming them.
    uint32_t Peek16() const {
        size_t byte = static_cast<size_t>(position_ >> 3);
        uint32_t window = 0;
        if (byte + 3 <= size_) {
            window = (static_cast<uint32_t>(data_[byte]) << 16) | (static_cast<uint32_t>(data_[byte + 1]) << 8) |
                     data_[byte + 2];
        } else {
            for (size_t i = 0; i < 3; ++i) window = (window << 8) | (byte + i < size_ ? data_[byte + i] : 0u);
        }
        return (window >> (8 - (position_ & 7))) & 0xFFFFu;
    }
    bool Skip(int bits) {
        if (position_ + static_cast<uint64_t>(bits) > totalBits_) return false;
        position_ += static_cast<uint64_t>(bits);
        return true;
    }
    bool Bit(uint32_t& bit) { return Bits(1, bit); }
    // Reads `bits` bits (0..16) into value.
    bool Bits(int bits, uint32_t& value) {
        if (bits == 0) { value = 0; return true; }
        uint32_t peeked = Peek16();
        if (!Skip(bits)) return false;
        value = peeked >> (16 - bits);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    uint64_t totalBits_;
    uint64_t position_ = 0;
};

}  // namespace lh4
