// The -lh4- codec on a corpus of text, source code and binaries (about 32 MB gathered
// from the machine at run time): coding and decoding speed in MB/s, the ratio, and the
// round trip. The whole corpus is also left as lh4_bench.lzh (one LHA member) and
// lh4_bench.bin beside the benchmark, with our decoding speed in lh4_bench.txt, so
// lh4_bench.sh can time the lhasa reference decoder on the same stream. The checksum
// is that of the coded stream; a failed round trip fails the benchmark.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "Lh4Archive.h"
#include "lh4/Lh4.h"

namespace {
// Measures the codec on three kinds of files and then on all of them joined. Gather fills one
// buffer per kind, Measure codes and expands a buffer and keeps the fastest times, and main prints
// a row for each and writes out the joined corpus with its coded stream. Quotas count in units of
// 2^20 bytes, but speeds in units of 10^6. A corpus that is too small, a failed round trip or a
// failed write gives exit code 1.
double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool EndsWith(const std::string& text, const char* end) {
    size_t n = std::strlen(end);
    // The length test must come first: for "a.h" and ".txt" the unsigned 3 - 4 would wrap to a
    // huge position and compare would throw.
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// Files below folder (sorted, depth first) whose names pass `wanted`, appended to out
// until it holds `quota` bytes.
template <class Wanted> void Gather(const std::string& folder, Wanted wanted, size_t quota, std::vector<uint8_t>& out,
                                    int depth = 0) {
    // The folder passed by main is depth 0, so files up to 12 folders below it are taken.
    if (out.size() >= quota || depth > 12) return;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    // The names are collected and the search handle closed before any recursion, so only one
    // search is open at a time however deep the folders go.
    std::vector<std::pair<std::string, bool>> entries;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;   // no links: each file once
        entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileA(find, &found));
    FindClose(find);
    // The order in which the system lists files can vary; sorting makes the corpus, and so the
    // checksum, repeatable for the same files.
    std::sort(entries.begin(), entries.end());
    for (const auto& [name, isFolder] : entries) {
        if (out.size() >= quota) return;
        std::string path = folder + "\\" + name;
        if (isFolder) { Gather(path, wanted, quota, out, depth + 1); continue; }
        if (!wanted(name)) continue;
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        LARGE_INTEGER size;
        // Empty files and those of 64 MiB or more are passed over, which also keeps the size
        // within a DWORD for ReadFile.
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
            // The last file is cut to fit: with a quota of 11,534,336 bytes and 11,500,000 held,
            // at most 34,336 are taken. The quota check at the top of the loop keeps this
            // subtraction from wrapping.
            size_t take = std::min<size_t>(static_cast<size_t>(size.QuadPart), quota - out.size());
            size_t at = out.size();
            out.resize(at + take);
            DWORD moved = 0;
            // After a failed or short read the buffer shrinks back, so no zero filler enters the
            // corpus.
            if (!ReadFile(file, out.data() + at, static_cast<DWORD>(take), &moved, nullptr) || moved != take) out.resize(at);
        }
        CloseHandle(file);
    }
}

// 64-bit FNV-1a: each byte is XORed in before the multiplication, so the order of the bytes
// matters.
uint64_t Fnv(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

bool WriteWhole(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// The times are seconds of the fastest run; ratio is coded size over plain size, so smaller is
// better.
struct Result {
    double encode, decode, ratio;
    bool roundTrip;
    std::vector<uint8_t> coded;
};

Result Measure(const std::vector<uint8_t>& input) {
    // The times start at 1e9 seconds so that the first run always replaces them.
    Result r{1e9, 1e9, 0, false, {}};
    for (int run = 0; run < 2; ++run) {
        double start = Now();
        r.coded = lh4::Encode(input.data(), input.size());
        r.encode = std::min(r.encode, Now() - start);
    }
    // Allocated once, outside the timed span, so that decoding is not charged for it.
    std::vector<uint8_t> output(input.size());
    for (int run = 0; run < 3; ++run) {
        double start = Now();
        int32_t answer = lh4::Expand(r.coded.data(), output.data(), static_cast<uint32_t>(input.size()),
                                     static_cast<uint32_t>(r.coded.size()));
        r.decode = std::min(r.decode, Now() - start);
        // The comparison with the input comes after the clock is read and does not count as
        // decoding time.
        r.roundTrip = answer == 0 && output == input;
    }
    r.ratio = static_cast<double>(r.coded.size()) / static_cast<double>(input.size());
    return r;
}
}  // namespace

int main() {
    struct Kind {
        const char* name;
        std::vector<uint8_t> bytes;
    } kinds[] = {{"text", {}}, {"source", {}}, {"binary", {}}};
    Gather("Z:\\usr\\share\\doc", [](const std::string& n) { return n == "copyright" || EndsWith(n, ".txt") || EndsWith(n, ".md"); },
           11u << 20, kinds[0].bytes);
    Gather("Z:\\usr\\share\\mingw-w64\\include", [](const std::string& n) { return EndsWith(n, ".h"); }, 11u << 20,
           kinds[1].bytes);
    Gather("Z:\\usr\\bin", [](const std::string&) { return true; }, 10u << 20, kinds[2].bytes);
    std::vector<uint8_t> all;
    for (const Kind& kind : kinds) all.insert(all.end(), kind.bytes.begin(), kind.bytes.end());
    // The quotas add up to 32 MiB, so a corpus of at least 30 MiB lacks at most 2 MiB of any kind.
    // No kind is empty, then, and the division by the input size in Measure is sound.
    if (all.size() < (30u << 20)) {
        std::printf("corpus of %zu bytes is below 30 MB\n", all.size());
        return 1;
    }
    std::printf("%-8s %10s %10s %12s %12s  %s\n", "corpus", "bytes", "ratio", "encode MB/s", "decode MB/s", "checksum");
    bool good = true;
    Result whole{};
    // Rounds 0 to 2 take one kind each, round 3 the joined corpus.
    for (int k = 0; k <= 3; ++k) {
        const std::vector<uint8_t>& input = k < 3 ? kinds[k].bytes : all;
        Result r = Measure(input);
        double mb = static_cast<double>(input.size()) / 1e6;
        std::printf("%-8s %10zu %10.4f %12.1f %12.1f  %016llx %s\n", k < 3 ? kinds[k].name : "all", input.size(), r.ratio,
                    mb / r.encode, mb / r.decode, static_cast<unsigned long long>(Fnv(r.coded)),
                    r.roundTrip ? "ok" : "ROUND TRIP FAILED");
        good = good && r.roundTrip;
        // The move empties r.coded, so it has to follow the checksum in the printed row.
        if (k == 3) whole = std::move(r);
    }
    // For the lhasa comparison.
    char speed[64];
    std::snprintf(speed, sizeof speed, "%.1f\n", static_cast<double>(all.size()) / 1e6 / whole.decode);
    // The chain stops at the first failure: after a bad round trip none of the three files is
    // written.
    good = good && WriteWhole("lh4_bench.bin", all) && WriteWhole("lh4_bench.lzh", lh4test::Archive("corpus.bin", all, whole.coded)) &&
           WriteWhole("lh4_bench.txt", std::vector<uint8_t>(speed, speed + std::strlen(speed)));
    return good ? 0 : 1;
}
