// The -lh4- decoder. Every count read from the stream is checked before use: tables stay
// inside their alphabets, copies stay inside the output, and running out of input is an
// error rather than a stream of invented zero bits.
#include <cstring>
#include "BitReader.h"
#include "Huffman.h"
#include "Lh4Format.h"
#include "lh4/Lh4.h"

namespace lh4 {
namespace {

// Bytes before the start of the output read as spaces, as the published decoders
// prime their history.
constexpr uint8_t HistoryFill = 0x20;

class Decoder {
public:
    Decoder(const uint8_t* source, uint32_t storedSize, uint8_t* out, uint32_t size)
        : in_(source, storedSize), out_(out), size_(size) {}

    bool Run() {
        while (produced_ < size_) {
            if (blockLeft_ == 0 && !ReadBlockHeader()) return false;
            --blockLeft_;
            if (!DecodeOne()) return false;
        }
        // The coded stream ends with the last code of a block; codes left over mean the
        // unpacked size given is not the stream's.
        return blockLeft_ == 0;
    }

private:
    bool ReadBlockHeader() {
        uint32_t codes = 0;
        if (!in_.Bits(BlockSizeBits, codes) || codes == 0) return false;
        blockLeft_ = codes;
        return ReadSmallTable(temp_, TempCodes, TempCountBits, TempSpecialIndex) && ReadCharTable() &&
               ReadSmallTable(position_, PositionCodesMax, PositionCountBits, -1);
    }

    bool ReadLength(uint8_t& length) {
        uint32_t value = 0, bit = 1;
        if (!in_.Bits(3, value)) return false;
        if (value == 7) {
            while (true) {
                if (!in_.Bit(bit)) return false;
                if (!bit) break;
                if (++value > MaxCodeBits) return false;
            }
        }
        length = static_cast<uint8_t>(value);
        return true;
    }

    bool ReadSingle(HuffmanDecoder& table, int alphabet, int countBits) {
        uint32_t symbol = 0;
        if (!in_.Bits(countBits, symbol) || symbol >= static_cast<uint32_t>(alphabet)) return false;
        table.BuildSingle(static_cast<int>(symbol));
        return true;
    }

    bool ReadSmallTable(HuffmanDecoder& table, int alphabet, int countBits, int specialIndex) {
        uint32_t n = 0;
        if (!in_.Bits(countBits, n) || n > static_cast<uint32_t>(alphabet)) return false;
        if (n == 0) return ReadSingle(table, alphabet, countBits);
        uint8_t lengths[TempCodes > PositionCodesMax ? TempCodes : PositionCodesMax] = {};
        for (uint32_t i = 0; i < n;) {
            if (!ReadLength(lengths[i++])) return false;
            if (static_cast<int>(i) != specialIndex) continue;
            uint32_t zeros = 0;
            // Writers may name zeros past the sent count; they must stay in the alphabet.
            if (!in_.Bits(2, zeros) || i + zeros > static_cast<uint32_t>(alphabet)) return false;
            i += zeros;   // already zero
        }
        return table.Build(lengths, alphabet);
    }

    bool ReadCharTable() {
        uint32_t n = 0;
        if (!in_.Bits(CharCountBits, n) || n > static_cast<uint32_t>(CharCodes)) return false;
        if (n == 0) return ReadSingle(char_, CharCodes, CharCountBits);
        uint8_t lengths[CharCodes] = {};
        for (uint32_t i = 0; i < n;) {
            int symbol = 0;
            if (!temp_.Decode(in_, symbol)) return false;
            if (symbol > 2) { lengths[i++] = static_cast<uint8_t>(symbol - 2); continue; }
            uint32_t zeros = 1;
            if (symbol == 1 && !ReadExtra(4, 3, zeros)) return false;
            if (symbol == 2 && !ReadExtra(CharCountBits, 20, zeros)) return false;
            if (i + zeros > n) return false;
            i += zeros;
        }
        return char_.Build(lengths, CharCodes);
    }

    bool ReadExtra(int bits, uint32_t base, uint32_t& value) {
        if (!in_.Bits(bits, value)) return false;
        value += base;
        return true;
    }

    bool DecodeOne() {
        int code = 0;
        if (!char_.Decode(in_, code)) return false;
        if (code < 256) {
            out_[produced_++] = static_cast<uint8_t>(code);
            return true;
        }
        uint32_t length = static_cast<uint32_t>(code - 256 + MinMatch);
        uint32_t distance = 0;
        if (!ReadDistance(distance)) return false;
        if (length > size_ - produced_) return false;   // would run past the unpacked size
        uint8_t* to = out_ + produced_;
        if (distance <= produced_) {
            // Byte by byte: a match may overlap the bytes it is copying.
            const uint8_t* from = to - distance;
            for (uint32_t i = 0; i < length; ++i) to[i] = from[i];
        } else {
            for (uint32_t i = 0; i < length; ++i)
                to[i] = distance <= produced_ + i ? out_[produced_ + i - distance] : HistoryFill;
        }
        produced_ += length;
        return true;
    }

    bool ReadDistance(uint32_t& distance) {
        int code = 0;
        if (!position_.Decode(in_, code)) return false;
        uint32_t minusOne = 0;
        if (code > 1) {
            uint32_t low = 0;
            if (!in_.Bits(code - 1, low)) return false;
            minusOne = (1u << (code - 1)) | low;
        } else {
            minusOne = static_cast<uint32_t>(code);
        }
        distance = minusOne + 1;
        return distance <= WindowSize;
    }

    BitReader in_;
    uint8_t* out_;
    uint32_t size_;
    uint32_t produced_ = 0;
    uint32_t blockLeft_ = 0;
    HuffmanDecoder temp_, char_, position_;
};

}  // namespace

uint64_t MaxExpansion(uint64_t storedSize) {
    // Codes cost no bits only in a block whose tables are all sent as one symbol; its
    // header is the code count and three single-symbol tables. Blocks whose codes cost
    // bits yield at most MaxMatch bytes a bit, far less per bit than such a block.
    constexpr uint64_t MinBlockBits =
        BlockSizeBits + 2 * TempCountBits + 2 * CharCountBits + 2 * PositionCountBits;
    constexpr uint64_t MaxBlockBytes = ((1u << BlockSizeBits) - 1) * static_cast<uint64_t>(MaxMatch);
    return (storedSize * 8 * MaxBlockBytes + MinBlockBits - 1) / MinBlockBits;
}

int32_t Expand(const uint8_t* source, uint8_t* destination, uint32_t unpackedSize, uint32_t storedSize) {
    if (unpackedSize == 0) return 0;
    if (!source || !destination) return -1;
    Decoder decoder(source, storedSize, destination, unpackedSize);
    return decoder.Run() ? 0 : -1;
}

}  // namespace lh4
