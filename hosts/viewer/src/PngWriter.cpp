/*
 * Turns RGB rows into PNG bytes in memory, then writes them out in one call. WritePng asks
 * EncodePng for the bytes, and EncodePng packs the rows before it appends a chunk. An empty vector
 * signals failure from step to step, and WritePng turns it into an error text. The Put helpers
 * append to the vector they are given, so the order of calls is the order of bytes in the file.
 */
#include "PngWriter.h"
#include <windows.h>
#include <zlib.h>

namespace viewer {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // Highest byte first: 640 becomes 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data (big-endian throughout).
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutU32(out, uint32_t(data.size()));
    // Marks where the type begins, so the CRC leaves out the length before it.
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + typeAt, uInt(out.size() - typeAt));
    PutU32(out, uint32_t(crc));
}

std::vector<uint8_t> Header(int width, int height) {
    std::vector<uint8_t> header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});   // 8 bits, RGB, deflate, no filter method, no interlace
    return header;
}

// Every row starts with filter type 0 (none).
std::vector<uint8_t> CompressedRows(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> raw;
    // One filter byte per row: 2 by 2 pixels take 2 * (2 * 3 + 1) = 14 bytes.
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        auto row = rgb.begin() + ptrdiff_t(size_t(y) * width * 3);
        raw.insert(raw.end(), row, row + ptrdiff_t(width) * 3);
    }
    // The worst-case size goes in; compress2 replaces it with the size used, to which the buffer
    // is then cut.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    if (compress2(packed.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) return {};
    packed.resize(size);
    return packed;
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    // The exact size match keeps the row copies inside rgb: 2 by 2 pixels need 12 bytes.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return {};
    std::vector<uint8_t> rows = CompressedRows(width, height, rgb);
    if (rows.empty()) return {};
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(file, "IHDR", Header(width, height));
    PutChunk(file, "IDAT", rows);
    PutChunk(file, "IEND", {});
    return file;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb, std::string* error) {
    std::vector<uint8_t> bytes = EncodePng(width, height, rgb);
    if (bytes.empty()) {
        *error = "the picture could not be encoded";
        return false;
    }
    std::string temporary = path + ".new";
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "the file cannot be created (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    // CloseHandle stands first so that it runs after a failed write too; the file was opened
    // without sharing and must be closed before it can be moved or deleted.
    ok = CloseHandle(file) && ok;
    if (ok) ok = MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) {
        DeleteFileA(temporary.c_str());
        *error = "the file cannot be written (error " + std::to_string(GetLastError()) + ")";
    }
    return ok;
}

}  // namespace viewer
