// Bitmap files a script names for a picture control: the file without its 14-byte file
// header (the packed device-independent bitmap that StretchDIBits draws), accepted only
// when every size in it is checked against the bytes actually read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct PackedBitmap {
    std::vector<uint8_t> bytes;   // header, colour table (or masks), bits
    int32_t width = 0, height = 0;   // height positive; top-down bitmaps keep their sign in the header
    size_t bitsOffset = 0;        // where the pixels start in bytes
};

// The reasons a file gives no picture; 0 when it was read.
enum BitmapFileStatus : int {
    kBitmapRead = 0, kBitmapUnreadable, kBitmapNotBitmap, kBitmapBadHeader, kBitmapBadSize, kBitmapTooLarge,
};

// Checks a whole file's bytes (with the 14-byte file header) and keeps the packed bitmap.
BitmapFileStatus ParseBitmapFile(const std::vector<uint8_t>& file, PackedBitmap* out);
// Reads and checks a file, denying others the right to write it meanwhile.
BitmapFileStatus ReadBitmapFile(const std::string& path, PackedBitmap* out);
