/*
 * Validates the link structure of a compound file with plain file reads, changing nothing.
 * CheckCompoundFile opens the file and hands it to a Checker, whose Run takes the geometry from
 * the header, loads the allocation table, uses that table to find the directory and the mini
 * table, and last walks the directory tree. Each stage relies on members filled by the earlier
 * ones, so their order is fixed. The first failure ends the run, and its code goes back to the
 * caller.
 */
#include "CompoundFileCheck.h"
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvp {
namespace {
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t NoEntry = 0xFFFFFFFF;
constexpr uint32_t HeaderSize = 512;
constexpr uint32_t HeaderTableEntries = 109;   // allocation-table sectors listed in the header
constexpr uint32_t EntrySize = 128;
constexpr uint8_t StorageEntry = 1;
constexpr uint8_t StreamEntry = 2;
constexpr uint8_t RootEntry = 5;
const uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The top byte is widened to unsigned before its shift, because a byte of 0x80 or more moved up 24
// bits would not fit a signed int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

class File {
public:
    // The constructor cannot report a failure, so the handle may be invalid until Open looks at
    // it.
    explicit File(const char* path)
        : handle_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~File() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Reports the constructor's failure as well as its own through GetLastError, so call it
    // directly after construction, before another system call can replace that error.
    HRESULT Open(uint64_t* size) const {
        LARGE_INTEGER length = {};
        if (handle_ == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle_, &length)) return HRESULT_FROM_WIN32(GetLastError());
        *size = static_cast<uint64_t>(length.QuadPart);
        return S_OK;
    }
    // Bytes at `offset`; what lies past the end of the file reads as zeros.
    HRESULT ReadAt(uint64_t offset, uint8_t* out, uint32_t count) const {
        // Clearing the buffer first is what makes a short read come out as zeros. The position
        // travels in the OVERLAPPED structure, so no separate seek is needed.
        std::memset(out, 0, count);
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD moved = 0;
        if (!ReadFile(handle_, out, count, &moved, &at) && GetLastError() != ERROR_HANDLE_EOF)
            return HRESULT_FROM_WIN32(GetLastError());
        return S_OK;
    }

private:
    HANDLE handle_;
};

// One Checker serves one Run: directory_ and miniTable_ are appended to and not cleared, so a
// second run would mix two sets of data.
class Checker {
public:
    explicit Checker(const File& file) : file_(file) {}

    HRESULT Run(uint64_t fileSize) {
        uint8_t header[HeaderSize];
        // Must come before the sector count below, where subtracting HeaderSize from a smaller
        // unsigned size would wrap round.
        if (fileSize < HeaderSize) return STG_E_DOCFILECORRUPT;
        HRESULT result = file_.ReadAt(0, header, HeaderSize);
        if (FAILED(result)) return result;
        if (std::memcmp(header, Signature, sizeof Signature) != 0) return STG_E_DOCFILECORRUPT;
        uint16_t sectorShift = U16(header + 0x1E);
        uint16_t miniShift = U16(header + 0x20);
        if ((sectorShift != 9 && sectorShift != 12) || miniShift >= sectorShift) return STG_E_DOCFILECORRUPT;
        // A shift of 9 gives 512-byte sectors, 12 gives 4096. With 512, a file of 1100 bytes
        // counts (1100 - 512 + 511) / 512 = 2 sectors, the partial last one included.
        sectorSize_ = 1u << sectorShift;
        version4_ = sectorShift == 12;
        // Every sector the file can hold; no chain or table is longer.
        sectorCount_ = (fileSize - HeaderSize + sectorSize_ - 1) / sectorSize_;
        miniCutoff_ = U32(header + 0x38);

        result = ReadAllocationTable(header);
        if (SUCCEEDED(result)) result = ReadDirectory(U32(header + 0x30));
        if (SUCCEEDED(result)) result = ReadMiniTable(U32(header + 0x3C));
        if (SUCCEEDED(result)) result = CheckTree();
        return result;
    }

private:
    // The header takes up the space of one whole sector, hence the + 1: with 512-byte sectors,
    // sector 2 starts at byte 1536.
    HRESULT ReadSector(uint32_t sector, std::vector<uint8_t>& out) const {
        if (sector >= sectorCount_) return STG_E_DOCFILECORRUPT;
        out.resize(sectorSize_);
        return file_.ReadAt(static_cast<uint64_t>(sector + 1) * sectorSize_, out.data(), sectorSize_);
    }

    // The sectors of the allocation table, from the header's list and the chain of
    // further list sectors, then the table itself.
    HRESULT ReadAllocationTable(const uint8_t* header) {
        uint32_t tableSectors = U32(header + 0x2C);
        // This count comes from the file, so it is bounded before it drives the loops and the size
        // of the table.
        if (tableSectors > sectorCount_) return STG_E_DOCFILECORRUPT;
        std::vector<uint32_t> where;
        for (uint32_t i = 0; i < HeaderTableEntries && where.size() < tableSectors; ++i) where.push_back(U32(header + 0x4C + 4 * i));
        uint32_t listSector = U32(header + 0x44);
        std::vector<bool> seen(sectorCount_, false);
        std::vector<uint8_t> bytes;
        const uint32_t perList = sectorSize_ / 4 - 1;   // the last slot links to the next list sector
        while (where.size() < tableSectors) {
            // List sectors are linked through their own last slot and not through the table, which
            // is not loaded yet, so Chain cannot be used and the range and repeat tests are made
            // here.
            if (listSector >= sectorCount_ || seen[listSector]) return STG_E_DOCFILECORRUPT;
            seen[listSector] = true;
            HRESULT result = ReadSector(listSector, bytes);
            if (FAILED(result)) return result;
            for (uint32_t i = 0; i < perList && where.size() < tableSectors; ++i) where.push_back(U32(bytes.data() + 4 * i));
            listSector = U32(bytes.data() + 4 * perList);
        }
        table_.clear();
        for (uint32_t sector : where) {
            HRESULT result = ReadSector(sector, bytes);
            if (FAILED(result)) return result;
            for (uint32_t i = 0; i < sectorSize_ / 4; ++i) table_.push_back(U32(bytes.data() + 4 * i));
        }
        return S_OK;
    }

    // The chain from `first` through `links`, each link in range and visited once.
    static HRESULT Chain(const std::vector<uint32_t>& links, uint32_t first, std::vector<uint32_t>* out) {
        // Each pass marks a new slot, so the walk takes at most links.size() steps. With links {1,
        // 2, EndOfChain} and first 0 it collects 0, 1, 2; with {1, 0} it fails on coming back to
        // 0. A first of EndOfChain is a valid, empty chain. With a null out the chain is only
        // checked.
        std::vector<bool> seen(links.size(), false);
        for (uint32_t at = first; at != EndOfChain; at = links[at]) {
            if (at >= links.size() || seen[at]) return STG_E_DOCFILECORRUPT;
            seen[at] = true;
            if (out) out->push_back(at);
        }
        return S_OK;
    }

    // Joins the directory's sectors into one buffer so that entries can be reached by index. An
    // empty chain gives an entry count of 0, which is tested first so that Entry(0) is not read
    // from an empty buffer.
    HRESULT ReadDirectory(uint32_t first) {
        std::vector<uint32_t> sectors;
        HRESULT result = Chain(table_, first, &sectors);
        if (FAILED(result)) return result;
        std::vector<uint8_t> bytes;
        for (uint32_t sector : sectors) {
            result = ReadSector(sector, bytes);
            if (FAILED(result)) return result;
            directory_.insert(directory_.end(), bytes.begin(), bytes.end());
        }
        entryCount_ = static_cast<uint32_t>(directory_.size() / EntrySize);
        if (entryCount_ == 0 || Entry(0)[0x42] != RootEntry) return STG_E_DOCFILECORRUPT;
        return S_OK;
    }

    // Unlike the directory, this table may be absent: a first of EndOfChain leaves miniTable_
    // empty and succeeds. Its own sectors are chained through the main table.
    HRESULT ReadMiniTable(uint32_t first) {
        std::vector<uint32_t> sectors;
        HRESULT result = first == EndOfChain ? S_OK : Chain(table_, first, &sectors);
        std::vector<uint8_t> bytes;
        for (size_t i = 0; SUCCEEDED(result) && i < sectors.size(); ++i) {
            result = ReadSector(sectors[i], bytes);
            for (uint32_t j = 0; SUCCEEDED(result) && j < sectorSize_ / 4; ++j) miniTable_.push_back(U32(bytes.data() + 4 * j));
        }
        return result;
    }

    const uint8_t* Entry(uint32_t index) const { return directory_.data() + static_cast<size_t>(index) * EntrySize; }

    // The upper half counts only with 4096-byte sectors; otherwise those four bytes are ignored,
    // whatever they hold.
    uint64_t SizeOf(const uint8_t* entry) const {
        uint64_t low = U32(entry + 0x78);
        return version4_ ? low | static_cast<uint64_t>(U32(entry + 0x7C)) << 32 : low;
    }

    // A stream's chain: in the mini table below the cut-off, in the main table above it
    // (the root entry's chain is the mini stream, always in the main table).
    HRESULT CheckData(const uint8_t* entry) const {
        uint64_t size = SizeOf(entry);
        uint32_t first = U32(entry + 0x74);
        // An empty stream owns no sectors, so its start field is not examined.
        if (size == 0) return S_OK;
        // With a cut-off of 4096, a stream of 4095 bytes is followed in the mini table and one of
        // 4096 in the main table.
        bool mini = entry[0x42] == StreamEntry && size < miniCutoff_;
        return Chain(mini ? miniTable_ : table_, first, nullptr);
    }

    // Every entry reached from the root through sibling and child links, each once.
    HRESULT CheckTree() const {
        // A stack of indices replaces recursion, so a long one-sided tree cannot exhaust the call
        // stack. No entry is expanded twice and each adds at most three links, so the loop ends.
        std::vector<bool> seen(entryCount_, false);
        std::vector<uint32_t> pending{0};
        while (!pending.empty()) {
            uint32_t index = pending.back();
            pending.pop_back();
            if (index == NoEntry) continue;
            if (index >= entryCount_ || seen[index]) return STG_E_DOCFILECORRUPT;
            seen[index] = true;
            const uint8_t* entry = Entry(index);
            uint8_t type = entry[0x42];
            if (type != StorageEntry && type != StreamEntry && type != RootEntry) return STG_E_DOCFILECORRUPT;
            // The root type and index 0 must go together: another root further down is refused,
            // and so is a first entry of another type.
            if ((type == RootEntry) != (index == 0)) return STG_E_DOCFILECORRUPT;
            if (type != StorageEntry) {
                HRESULT result = CheckData(entry);
                if (FAILED(result)) return result;
            }
            // The root has no siblings, so its two sibling links are not followed; likewise a
            // stream's child link is ignored below.
            if (index != 0) {
                pending.push_back(U32(entry + 0x44));
                pending.push_back(U32(entry + 0x48));
            }
            if (type != StreamEntry) pending.push_back(U32(entry + 0x4C));
        }
        return S_OK;
    }

    // Borrowed: the File must outlive the Checker.
    const File& file_;
    uint32_t sectorSize_ = 512;
    bool version4_ = false;
    uint64_t sectorCount_ = 0;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> table_;
    std::vector<uint32_t> miniTable_;
    std::vector<uint8_t> directory_;
    uint32_t entryCount_ = 0;
};
}

HRESULT CheckCompoundFile(const char* path) {
    File file(path);
    uint64_t size = 0;
    HRESULT result = file.Open(&size);
    return FAILED(result) ? result : Checker(file).Run(size);
}
}
