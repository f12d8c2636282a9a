// A PNG file of 8-bit RGB pixels: signature, IHDR, one zlib-compressed IDAT, IEND.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

// rgb holds width * height * 3 bytes, rows top to bottom. The file is written beside its
// place first and moved there only when complete.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error);

// The PNG bytes themselves.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace viewer
