/*
 * Loads a bitmap file into memory and turns it into a packed bitmap that can be drawn without
 * further size checks. ReadBitmapFile reads the whole file and passes the bytes to
 * ParseBitmapFile, which drops the file header, checks the remaining header and works out where
 * the pixels start. The output is filled in only after the last check has passed, so a failed call
 * leaves it as it was.
 */
#include "BitmapFile.h"
#include <windows.h>
#include <algorithm>

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kCoreHeaderBytes = 12;     // BITMAPCOREHEADER
constexpr size_t kInfoHeaderBytes = 40;     // BITMAPINFOHEADER and its longer successors
constexpr int32_t kMaxSide = 32767;         // the control's sizes are 16-bit
constexpr uint64_t kMaxFileBytes = 256u << 20;
constexpr uint32_t kCompressionRgb = 0, kCompressionBitfields = 3;

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
// Reads little-endian bytes one at a time, so the position needs no alignment. Neither helper
// checks bounds; the caller must know that the bytes exist.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

bool KnownBitCount(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

BitmapFileStatus ParseBitmapFile(const std::vector<uint8_t>& file, PackedBitmap* out) {
    if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M') return kBitmapNotBitmap;
    std::vector<uint8_t> dib(file.begin() + kFileHeaderBytes, file.end());
    if (dib.size() < 4) return kBitmapBadHeader;
    uint32_t headerBytes = U32(dib, 0);
    bool core = headerBytes == kCoreHeaderBytes;
    // GDI draws the 12-byte header and the 40-byte one with its longer successors only.
    if (!core && headerBytes < kInfoHeaderBytes) return kBitmapBadHeader;
    // This must come before the fields are read. With at least 12 or 40 header bytes present, the
    // reads below, which end at offset 11 or 35, stay inside the buffer.
    if (headerBytes > dib.size()) return kBitmapBadSize;
    int64_t width = core ? static_cast<int64_t>(U16(dib, 4)) : static_cast<int32_t>(U32(dib, 4));
    int64_t height = core ? static_cast<int64_t>(U16(dib, 6)) : static_cast<int32_t>(U32(dib, 8));
    uint32_t planes = core ? U16(dib, 8) : U16(dib, 12);
    uint32_t bitCount = core ? U16(dib, 10) : U16(dib, 14);
    uint32_t compression = core ? kCompressionRgb : U32(dib, 16);
    uint32_t coloursUsed = !core && headerBytes >= 36 ? U32(dib, 32) : 0;
    // A negative height marks a top-down bitmap. The value was widened to 64 bits first, so even
    // the smallest 32-bit number can be negated without overflow.
    if (height < 0) height = -height;
    if (planes != 1 || !KnownBitCount(bitCount)) return kBitmapBadHeader;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return kBitmapTooLarge;
    if (compression != kCompressionRgb && !(compression == kCompressionBitfields && (bitCount == 16 || bitCount == 32)))
        return kBitmapBadHeader;
    uint64_t paletteLimit = bitCount <= 8 ? (uint64_t(1) << bitCount) : 256;
    if (coloursUsed > paletteLimit) return kBitmapBadHeader;
    // A count of 0 means a full table for up to 8 bits per pixel, so 4 bits give 16 colours and 64
    // table bytes, and no table at all for deeper bitmaps.
    uint64_t colours = coloursUsed ? coloursUsed : bitCount <= 8 ? paletteLimit : 0;
    uint64_t table = colours * (core ? 3 : 4);
    // Masks follow a 40-byte header; longer headers hold them inside.
    if (compression == kCompressionBitfields && headerBytes == kInfoHeaderBytes) table += 12;
    // Rows are padded to 4 bytes. A width of 5 at 24 bits is 120 bits; (120 + 31) / 32 is 4, which
    // makes 16 bytes.
    uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    uint64_t bitsOffset = uint64_t(headerBytes) + table;
    if (bitsOffset + stride * uint64_t(height) > dib.size()) return kBitmapBadSize;
    out->bytes = std::move(dib);
    out->width = static_cast<int32_t>(width);
    out->height = static_cast<int32_t>(height);
    out->bitsOffset = static_cast<size_t>(bitsOffset);
    return kBitmapRead;
}

BitmapFileStatus ReadBitmapFile(const std::string& path, PackedBitmap* out) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kBitmapUnreadable;
    LARGE_INTEGER size{};
    BitmapFileStatus status = kBitmapUnreadable;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
        if (static_cast<uint64_t>(size.QuadPart) > kMaxFileBytes) {
            status = kBitmapTooLarge;
        } else {
            std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
            size_t done = 0;
            bool ok = true;
            while (ok && done < bytes.size()) {
                DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 32768)), got = 0;
                // A short read counts as failure, so a file that shrinks meanwhile is reported as
                // unreadable and never parsed in part.
                ok = ReadFile(file, bytes.data() + done, piece, &got, nullptr) && got == piece;
                done += got;
            }
            if (ok) status = ParseBitmapFile(bytes, out);
        }
    }
    CloseHandle(file);
    return status;
}
