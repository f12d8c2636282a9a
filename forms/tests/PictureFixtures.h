// Picture files made for the tests: a small 8-bit bitmap, a red 32 x 32 icon and a
// red metafile with its placeable header, built byte by byte in the Windows layouts.
#pragma once
#include <windows.h>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// The test's files go into a temporary folder of this process, under their own names:
// test programs run side by side, and two of them writing "kv_form1.frm" at once would
// read each other's file. The folder goes when the process ends, once it is empty.
inline const std::string& ProcessTempFolder() {
    struct Folder {
        std::string path;
        Folder() {
            char temp[MAX_PATH];
            GetTempPathA(sizeof temp, temp);
            path = std::string(temp) + "kvtests-" + std::to_string(GetCurrentProcessId()) + "\\";
            CreateDirectoryA(path.c_str(), nullptr);
        }
        ~Folder() { RemoveDirectoryA(path.c_str()); }
    };
    static const Folder folder;
    return folder.path;
}

inline std::string TempPath(const char* name) { return ProcessTempFolder() + name; }

inline Bytes ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A memory picture surface of the given size, white.
struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    Surface(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    }
    ~Surface() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

inline void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void Put32(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
// A form file's counted string (u16 count of text and NUL, the text, the NUL) and record
// header (u16 6, u16 type, u16 0x0103, u16 0xCCCC).
inline void PutString(Bytes& b, const std::string& text) {
    Put16(b, uint16_t(text.size() + 1));
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
}
inline void PutHeader(Bytes& b, uint16_t type) { Put16(b, 6), Put16(b, type), Put16(b, 0x0103), Put16(b, 0xCCCC); }

// An 8 x 4 picture of 8 bits per pixel, left half colour 1 (red), right half colour 2
// (blue), with `gap` bytes between the colour table and the bits.
inline Bytes EightBitBmp(uint32_t gap) {
    Bytes info;
    Put32(info, 40), Put32(info, 8), Put32(info, 4), Put16(info, 1), Put16(info, 8), Put32(info, 0);
    Put32(info, 0), Put32(info, 0), Put32(info, 0), Put32(info, 3), Put32(info, 0);
    Bytes colours = {0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0};  // black, red, blue (BGRx)
    Bytes bits;
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) bits.push_back(x < 4 ? 1 : 2);
    Bytes file = {'B', 'M'};
    uint32_t offset = 14 + 40 + 12 + gap;
    Put32(file, offset + uint32_t(bits.size())), Put16(file, 0), Put16(file, 0), Put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), colours.begin(), colours.end());
    file.insert(file.end(), gap, 0xEE);
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}


// A 32 x 32 icon of 4 bits per pixel, every pixel red, fully opaque.
inline Bytes IconFile() {
    Bytes image;
    Put32(image, 40), Put32(image, 32), Put32(image, 64), Put16(image, 1), Put16(image, 4), Put32(image, 0);
    Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0);
    for (int i = 0; i < 16; ++i) Put32(image, i == 1 ? 0x00FF0000 : 0);  // colour 1 is red (BGRx)
    image.insert(image.end(), 32 * 16, 0x11);                             // every pixel colour 1
    image.insert(image.end(), 32 * 4, 0x00);                              // AND mask: all opaque
    Bytes file;
    Put16(file, 0), Put16(file, 1), Put16(file, 1);
    file.insert(file.end(), {32, 32, 16, 0}), Put16(file, 1), Put16(file, 4), Put32(file, uint32_t(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// A metafile filling its frame with red, one inch by half an inch.
inline Bytes RedWmfFile() {
    HDC recorder = CreateMetaFileA(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all = {0, 0, 100, 100};
    SetWindowExtEx(recorder, 100, 100, nullptr);
    FillRect(recorder, &all, red);
    DeleteObject(red);
    HMETAFILE metafile = CloseMetaFile(recorder);
    UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    Bytes bits(size);
    GetMetaFileBitsEx(metafile, size, bits.data());
    DeleteMetaFile(metafile);
    Bytes file;
    Put32(file, 0x9AC6CDD7), Put16(file, 0), Put16(file, 0), Put16(file, 0), Put16(file, 1440), Put16(file, 720);
    Put16(file, 1440), Put32(file, 0), Put16(file, 0);
    file.insert(file.end(), bits.begin(), bits.end());
    return file;
}

// A .CUR file of one bit per pixel: the top-left 8 x 8 pixels set, hot spot (5, 7).
inline Bytes CursorFile(uint16_t type) {
    Bytes image;
    Put32(image, 40), Put32(image, 32), Put32(image, 64), Put16(image, 1), Put16(image, 1), Put32(image, 0);
    Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0), Put32(image, 0);
    Put32(image, 0), Put32(image, 0x00FFFFFF);
    for (int row = 0; row < 32; ++row) {  // bottom-up: the last 8 rows are the top ones
        bool top = row >= 24;
        image.insert(image.end(), {uint8_t(top ? 0xFF : 0), 0, 0, 0});
    }
    for (int row = 0; row < 32; ++row) image.insert(image.end(), {uint8_t(row == 31 ? 0x0F : 0xFF), 0xFF, 0xFF, 0xFF});
    Bytes file;
    Put16(file, 0), Put16(file, type), Put16(file, 1);
    file.insert(file.end(), {32, 32, 2, 0}), Put16(file, 5), Put16(file, 7), Put32(file, uint32_t(image.size()));
    Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}
