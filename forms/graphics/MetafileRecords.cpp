#include "MetafileRecords.h"
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 18;
constexpr uint32_t kRecordHeaderWords = 3;   // size (2 words) and function

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Long(const uint8_t* p) { return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16; }

// A device-independent bitmap at `dib` with `bytes` bytes left in its record: its header,
// colour table and pixels fit (uncompressed or bit-field forms only).
bool BitmapFits(const uint8_t* dib, size_t bytes) {
    if (bytes < 40) return false;
    uint32_t headerSize = Long(dib);
    int32_t width = static_cast<int32_t>(Long(dib + 4)), height = static_cast<int32_t>(Long(dib + 8));
    uint16_t planes = Word(dib + 12), bitCount = Word(dib + 14);
    uint32_t compression = Long(dib + 16), colorsUsed = Long(dib + 32);
    if (headerSize < 40 || headerSize > bytes || planes != 1 || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;
    uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    if (compression != 0 && compression != 3) return false;
    if (colorsUsed > 256 || (bitCount <= 8 && colorsUsed > (1u << bitCount))) return false;
    uint64_t colors = bitCount <= 8 ? (colorsUsed ? colorsUsed : 1u << bitCount) : colorsUsed;
    uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    uint64_t rows = height < 0 ? uint64_t(-int64_t(height)) : uint64_t(height);
    return headerSize + masks + colors * 4 + stride * rows <= bytes;
}

// Whether the parameters of a record of `function` (`words` parameter words at `p`)
// hold what the player reads; false for a function the walk does not know.
bool ParametersFit(uint16_t function, const uint8_t* p, uint32_t words) {
    size_t bytes = size_t(words) * 2;
    switch (function) {
    case 0x0000: return words == 0;                              // end
    case 0x001E: case 0x0035: return true;                       // SaveDC, RealizePalette
    case 0x0102: case 0x0103: case 0x0104: case 0x0105: case 0x0106: case 0x0107: case 0x0108:
    case 0x0127: case 0x012A: case 0x012B: case 0x012C: case 0x012D: case 0x012E: case 0x0139:
    case 0x01F0: case 0x0234:
        return words >= 1;
    case 0x0149: case 0x0201: case 0x0209: case 0x020A: case 0x020B: case 0x020C: case 0x020D:
    case 0x020E: case 0x020F: case 0x0211: case 0x0213: case 0x0214: case 0x0220: case 0x0228: case 0x0231:
        return words >= 2;
    case 0x02FC: case 0x0410: case 0x0412: case 0x0415: case 0x0416: case 0x0418: case 0x0419:
    case 0x041B: case 0x041F: case 0x0429:
        return words >= 4;
    case 0x02FA: case 0x0548: return words >= 5;                 // CreatePenIndirect, ExtFloodFill
    case 0x061C: case 0x061D: return words >= 6;                 // RoundRect, PatBlt
    case 0x0817: case 0x081A: case 0x0830: return words >= 8;    // Arc, Pie, Chord
    case 0x02FB: return words >= 9;                              // CreateFontIndirect
    case 0x0324: case 0x0325:                                    // Polygon, Polyline: count, points
        return words >= 1 && uint32_t(Word(p)) * 2 + 1 <= words;
    case 0x0538: {                                               // PolyPolygon: count, counts, points
        if (words < 1) return false;
        uint32_t polygons = Word(p);
        if (polygons + 1 > words) return false;
        uint64_t points = 0;
        for (uint32_t i = 0; i < polygons; ++i) points += Word(p + 2 + 2 * i);
        return 1 + polygons + points * 2 <= words;
    }
    case 0x0521: {                                               // TextOut: count, text, y, x
        if (words < 1) return false;
        uint32_t length = Word(p);
        return 1 + (length + 1) / 2 + 2 <= words;
    }
    case 0x0A32: {                                               // ExtTextOut: y, x, count, options[, rect], text[, dx]
        if (words < 4) return false;
        uint32_t length = Word(p + 4), options = Word(p + 6);
        uint32_t need = 4 + ((options & 0x0006) ? 4 : 0) + (length + 1) / 2;
        return need <= words;
    }
    case 0x0626: {                                               // Escape: function, byte count, data
        if (words < 2) return false;
        return 2 + (uint32_t(Word(p + 2)) + 1) / 2 <= words;
    }
    case 0x00F7: case 0x0037: case 0x0436: {                     // palettes: start, count, entries
        if (words < 2) return false;
        return 2 + uint32_t(Word(p + 2)) * 2 <= words;
    }
    case 0x0142:                                                 // DibCreatePatternBrush: style, usage, bitmap
        return words >= 2 && BitmapFits(p + 4, bytes - 4);
    case 0x0940: case 0x0922:                                    // DibBitBlt, BitBlt: 9 words, or 8 and a bitmap
        return words == 9 || (function == 0x0940 && words > 9 && BitmapFits(p + 16, bytes - 16));
    case 0x0B41: case 0x0B23:                                    // DibStretchBlt, StretchBlt: 11, or 10 and a bitmap
        return words == 11 || (function == 0x0B41 && words > 11 && BitmapFits(p + 20, bytes - 20));
    case 0x0F43:                                                 // StretchDib: 11 words, then the bitmap
        return words > 11 && BitmapFits(p + 22, bytes - 22);
    case 0x0D33:                                                 // SetDibToDev: 9 words, then the bitmap
        return words > 9 && BitmapFits(p + 18, bytes - 18);
    default: return false;
    }
}

// Whether every object index a record of `function` names lies inside the object table
// of `objects` entries the header declares: the player looks indexes up in that table
// without a check of its own.
bool ObjectIndexesFit(uint16_t function, const uint8_t* p, uint32_t words, uint16_t objects) {
    auto fits = [&](uint32_t word) { return word < words && Word(p + 2 * word) < objects; };
    switch (function) {
    case 0x012D: case 0x01F0: case 0x0234:                       // SelectObject, DeleteObject, SelectPalette
    case 0x012A: case 0x012B: case 0x012C:                       // InvertRgn, PaintRgn, SelectClipRgn
        return fits(0);
    case 0x0228: return fits(0) && fits(1);                      // FillRgn: brush, region
    case 0x0429: return fits(2) && fits(3);                      // FrameRgn: height, width, brush, region
    default: return true;
    }
}

}  // namespace

bool WalkMetafileRecords(const uint8_t* bits, size_t size, size_t* length) {
    if (!bits || size < kHeaderBytes) return false;
    uint16_t type = Word(bits), headerWords = Word(bits + 2), version = Word(bits + 4);
    if ((type != 1 && type != 2) || headerWords != kHeaderBytes / 2 || (version != 0x0100 && version != 0x0300))
        return false;
    const uint16_t objects = Word(bits + 10);
    size_t at = kHeaderBytes;
    while (at + kRecordHeaderWords * 2 <= size) {
        uint32_t words = Long(bits + at);
        uint16_t function = Word(bits + at + 4);
        if (words < kRecordHeaderWords || words > (size - at) / 2) return false;
        if (!ParametersFit(function, bits + at + 6, words - kRecordHeaderWords)) return false;
        if (!ObjectIndexesFit(function, bits + at + 6, words - kRecordHeaderWords, objects)) return false;
        at += size_t(words) * 2;
        if (function == 0x0000) {
            *length = at;
            return true;
        }
    }
    return false;   // no end record inside the bytes
}

HMETAFILE MetafileFromCheckedBits(uint8_t* bits, size_t size) {
    size_t length = 0;
    if (!WalkMetafileRecords(bits, size, &length)) return nullptr;
    uint32_t words = static_cast<uint32_t>(length / 2);
    memcpy(bits + 6, &words, sizeof words);   // the header's size of the whole metafile, in words
    return SetMetaFileBitsEx(static_cast<UINT>(length), bits);
}
