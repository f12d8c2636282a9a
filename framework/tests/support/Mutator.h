// Deterministic mutations of seed inputs for the fuzz runs of the readers. In `make test`
// each case draws from its own fixed seed, so a failure names an input that can be made
// again. `make fuzz` sets ELVANE_FUZZ_SEED, the run's seed, which every case's seed is
// mixed with: each run explores new mutants, and the run's seed makes them again. It
// also sets ELVANE_FUZZ_INPUT, a file each input is written to before it is used, so
// the input in flight when a case crashes or fails is kept.
// Mutations: flipped bits, bytes set to edge values, 16- and 32-bit fields set to
// edge values, cut or duplicated ranges, and inserted or removed bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

class Mutator {
public:
    explicit Mutator(uint64_t seed) : state_(Mixed(seed)) {}
    ~Mutator() {
        // The long runs count what they tried; the runner adds the counts up.
        if (RunSeed()) std::printf("fuzz-inputs: %llu\n", static_cast<unsigned long long>(made_));
    }

    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    size_t Below(size_t bound) { return bound ? static_cast<size_t>(Next() % bound) : 0; }

    // A mutant of seed: one to four mutations applied in turn.
    std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed) {
        std::vector<uint8_t> bytes = seed;
        int count = 1 + static_cast<int>(Below(4));
        for (int i = 0; i < count; ++i) MutateOnce(bytes);
        Keep(bytes);
        return bytes;
    }

    // Counts an input made otherwise (a generated program) and keeps it as the one in flight.
    void Keep(const std::vector<uint8_t>& bytes) {
        ++made_;
        static const char* path = std::getenv("ELVANE_FUZZ_INPUT");
        if (!path) return;
        if (FILE* file = std::fopen(path, "wb")) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }

    // The run's seed from ELVANE_FUZZ_SEED, or 0 outside `make fuzz`.
    static uint64_t RunSeed() {
        const char* text = std::getenv("ELVANE_FUZZ_SEED");
        return text ? std::strtoull(text, nullptr, 10) : 0;
    }

private:
    static uint64_t Mixed(uint64_t seed) {
        uint64_t run = RunSeed();
        if (run) {
            // splitmix64 of both, so neighbouring run seeds start far apart.
            uint64_t z = seed ^ (run * 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            seed = z ^ (z >> 31);
        }
        return seed ? seed : 0x9E3779B97F4A7C15ull;
    }

    void MutateOnce(std::vector<uint8_t>& bytes) {
        static const uint32_t edges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000u,
                                         0xFFFFFFFFu, 0x10000, 12, 80};
        size_t at = Below(bytes.size() + 1);
        switch (Below(7)) {
        case 0:
            if (at < bytes.size()) bytes[at] ^= static_cast<uint8_t>(1u << Below(8));
            break;
        case 1:
            if (at < bytes.size()) bytes[at] = static_cast<uint8_t>(edges[Below(sizeof edges / sizeof edges[0])]);
            break;
        case 2:
        case 3: {
            int width = Below(2) ? 4 : 2;
            uint32_t value = edges[Below(sizeof edges / sizeof edges[0])];
            for (int k = 0; k < width && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
            break;
        }
        case 4:
            if (at < bytes.size()) bytes.resize(at);   // cut short
            break;
        case 5: {
            size_t length = Below(16) + 1;
            if (at + length <= bytes.size()) bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            else bytes.insert(bytes.begin() + at, length, static_cast<uint8_t>(Next()));
            break;
        }
        default: {
            // A range repeated elsewhere: records and texts copied over their neighbours.
            if (bytes.size() < 2) break;
            size_t from = Below(bytes.size()), length = Below(32) + 1;
            if (from + length > bytes.size()) length = bytes.size() - from;
            std::vector<uint8_t> range(bytes.begin() + from, bytes.begin() + from + length);
            bytes.insert(bytes.begin() + (at > bytes.size() ? bytes.size() : at), range.begin(), range.end());
            break;
        }
        }
    }

    uint64_t state_;
    uint64_t made_ = 0;
};
