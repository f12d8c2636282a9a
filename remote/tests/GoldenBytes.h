// The golden bytes of data/sealed-frame.txt, written by data/make_sealed_frame.py from
// its own RC4, check table, SHA-256 and HMAC: one "name hex" line per case.
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

inline std::vector<uint8_t> GoldenBytes(const std::string& name) {
    std::ifstream file(std::string(KV_REMOTE_TEST_DATA) + "/sealed-frame.txt");
    std::string key, hex;
    while (file >> key >> hex) {
        if (key != name) continue;
        std::vector<uint8_t> bytes;
        for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
        return bytes;
    }
    return {};
}
