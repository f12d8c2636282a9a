// Little-endian byte output and bounded input for the module image.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace image {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void U8(uint8_t v) { out_.push_back(v); }
    void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
    void U32(uint32_t v) { U16(static_cast<uint16_t>(v)); U16(static_cast<uint16_t>(v >> 16)); }
    void Bytes(const void* p, size_t n) { auto* b = static_cast<const uint8_t*>(p); out_.insert(out_.end(), b, b + n); }
    void Text(const std::string& s) { Bytes(s.data(), s.size()); U8(0); }
    // Pieces are aligned inside their block: padding counts from the block's start.
    void SetOrigin(size_t origin) { origin_ = origin; }
    void PadTo4() { while ((out_.size() - origin_) % 4) U8(0); }
    size_t Size() const { return out_.size(); }
    void PatchU16(size_t at, uint16_t v) { out_[at] = static_cast<uint8_t>(v); out_[at + 1] = static_cast<uint8_t>(v >> 8); }
    void PatchU32(size_t at, uint32_t v) { PatchU16(at, static_cast<uint16_t>(v)); PatchU16(at + 2, static_cast<uint16_t>(v >> 16)); }
private:
    std::vector<uint8_t>& out_;
    size_t origin_ = 0;
};

// Reads inside [begin, end) of a buffer; any read past the end sets `failed` and gives 0.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t begin, size_t end) : data_(data), pos_(begin), end_(end) {}
    bool Has(size_t n) const { return !failed && end_ - pos_ >= n; }
    uint8_t U8() { return Has(1) ? data_[pos_++] : Fail(); }
    uint16_t U16() { if (!Has(2)) return Fail(); uint16_t v = data_[pos_] | data_[pos_ + 1] << 8; pos_ += 2; return v; }
    uint32_t U32() { uint32_t lo = U16(); return lo | static_cast<uint32_t>(U16()) << 16; }
    void Skip(size_t n) { if (Has(n)) pos_ += n; else Fail(); }
    bool Copy(std::vector<uint8_t>& out, size_t n) {
        if (!Has(n)) { Fail(); return false; }
        out.assign(data_ + pos_, data_ + pos_ + n);
        pos_ += n;
        return true;
    }
    // A NUL-ended text; fails when no NUL comes before the end.
    bool Text(std::string* out) {
        const void* nul = failed ? nullptr : std::memchr(data_ + pos_, 0, end_ - pos_);
        if (!nul) { Fail(); return false; }
        size_t length = static_cast<const uint8_t*>(nul) - (data_ + pos_);
        out->assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length + 1;
        return true;
    }
    size_t Position() const { return pos_; }
    size_t Remaining() const { return failed ? 0 : end_ - pos_; }
    bool failed = false;
private:
    uint8_t Fail() { failed = true; return 0; }
    const uint8_t* data_;
    size_t pos_;
    size_t end_;
};

}  // namespace image
