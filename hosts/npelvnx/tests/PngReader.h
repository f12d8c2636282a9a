// Reads back the viewer's PNG files: 8-bit RGB, one IDAT stream, every row of filter
// type 0 (what the viewer's writer makes; anything else is refused).
#pragma once
#include <zlib.h>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;   // rows top to bottom
    // Packs a pixel as 0xRRGGBB; x and y must lie inside the image. With width 4, pixel (1, 1)
    // starts at byte (4 + 1) * 3 = 15.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// Walks the chunks, joins the IDAT data, inflates it and strips the filter bytes. The image may
// already be partly changed when this returns false.
inline bool ReadPng(const std::string& path, RgbImage* image) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 256.
    auto number = [&bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    // The signature takes 8 bytes and the IHDR chunk 25, of which 13 are data.
    if (bytes.size() < 8 + 25) return false;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = number(at);
        if (at + 12 + length > bytes.size()) return false;
        std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            image->width = int(number(at + 8));
            image->height = int(number(at + 12));
            // Bit depth 8, colour type 2 (RGB) and no interlacing.
            if (data[8] != 8 || data[9] != 2 || data[12] != 0) return false;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    if (image->width <= 0 || image->height <= 0) return false;
    // A filter byte precedes each row's pixels, so width 2 gives 7 bytes.
    const size_t row = size_t(image->width) * 3 + 1;
    std::vector<uint8_t> raw(row * size_t(image->height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), uLong(packed.size())) != Z_OK || size != raw.size()) return false;
    image->rgb.clear();
    for (int y = 0; y < image->height; ++y) {
        if (raw[size_t(y) * row] != 0) return false;
        // Skips the filter byte: at width 2, row 1 copies raw bytes 8 to 13.
        image->rgb.insert(image->rgb.end(), raw.begin() + long(size_t(y) * row + 1), raw.begin() + long(size_t(y + 1) * row));
    }
    return true;
}
