// A one-member LHA archive (level-0 header, method "-lh4-") around a coded stream, so
// an outside LHA reader can decode our output.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "lh4/Lh4.h"

namespace lh4test {

inline void Put16(std::vector<uint8_t>& out, uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); }
inline void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// Level-0 header: size and checksum of the rest, method, packed and original sizes,
// MS-DOS time and date, attribute, level, name, CRC-16 of the original bytes.
inline std::vector<uint8_t> Archive(const std::string& member, const std::vector<uint8_t>& original,
                                    const std::vector<uint8_t>& coded) {
    std::vector<uint8_t> rest;
    for (char c : std::string("-lh4-")) rest.push_back(static_cast<uint8_t>(c));
    Put32(rest, static_cast<uint32_t>(coded.size()));
    Put32(rest, static_cast<uint32_t>(original.size()));
    Put16(rest, 0);        // time 00:00:00
    Put16(rest, 0x0021);   // date 1980-01-01
    rest.push_back(0x20);  // archive attribute
    rest.push_back(0);     // header level
    rest.push_back(static_cast<uint8_t>(member.size()));
    for (char c : member) rest.push_back(static_cast<uint8_t>(c));
    Put16(rest, lh4::Crc16(original.data(), original.size()));
    uint8_t sum = 0;
    for (uint8_t b : rest) sum = static_cast<uint8_t>(sum + b);
    std::vector<uint8_t> out{static_cast<uint8_t>(rest.size()), sum};
    out.insert(out.end(), rest.begin(), rest.end());
    out.insert(out.end(), coded.begin(), coded.end());
    out.push_back(0);   // end of archive
    return out;
}

}  // namespace lh4test
