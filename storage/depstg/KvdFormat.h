// The .kvd project file: a 12-byte header, the sections one after another, and a
// directory of 80-byte entries at the offset the header names. Little-endian throughout.
#pragma once
#include <cstdint>

namespace kvd {

inline constexpr int32_t Version = 1;
inline constexpr uint32_t HeaderSize = 12;
inline constexpr uint32_t EntrySize = 80;
inline constexpr int NameUnits = 34;        // 16-bit units, the last one always 0
inline constexpr int MaxNameLength = NameUnits - 1;
// The section table counts in 16 signed bits.
inline constexpr uint32_t MaxEntries = 32767;
// Limits on what a project may unpack, checked against the directory before any
// section is read, so a small hostile file cannot make the reader take memory it does
// not need. Real projects stay far below them: a section holds one description, whose
// largest parts are form files and embedded pictures (a full-screen 32-bit bitmap at
// 2560 x 1600 is 16 MB); a whole project holds a few such members.
inline constexpr uint32_t MaxSectionSize = 64u << 20;    // one section, unpacked
inline constexpr uint64_t MaxProjectSize = 128u << 20;   // all sections of a file, unpacked
// Offsets and sizes are signed 32-bit fields.
inline constexpr uint64_t MaxFileSize = 0x7FFFFFFF;

// Why a file could not be read, for the message the user sees.
enum class Failure {
    None,
    Unreadable,        // the file cannot be opened or read
    Damaged,           // header, directory or a section is not what the format allows
    SectionTooLarge,   // a section unpacks to more than MaxSectionSize
    ProjectTooLarge,   // the sections unpack to more than MaxProjectSize in all
    NoSuchSection,     // the directory names no section of that name
};

struct Header {
    int32_t version = Version;
    int32_t directoryOffset = 0;
    int32_t entryCount = 0;
};

inline void PutInt32(uint8_t* out, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline int32_t GetInt32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

inline void EncodeHeader(const Header& header, uint8_t out[HeaderSize]) {
    PutInt32(out, header.version);
    PutInt32(out + 4, header.directoryOffset);
    PutInt32(out + 8, header.entryCount);
}

inline Header DecodeHeader(const uint8_t in[HeaderSize]) {
    return Header{GetInt32(in), GetInt32(in + 4), GetInt32(in + 8)};
}

}  // namespace kvd
