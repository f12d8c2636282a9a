/*
 * Turns a tree of CompoundNode objects into the bytes of a compound file. Layout flattens the tree
 * into directory entries and links each storage's children as a search tree; Sectors hands out
 * sector numbers by appending to the FAT. WriteCompoundFile settles starts and sizes first and
 * only then allocates the buffer and fills it, because the header, FAT and directory hold numbers
 * known only once allocation is complete. Each run of sectors is contiguous, so a stream is copied
 * in one piece. The nodes are borrowed and must not change during the call.
 */
#include "CompoundFileWriter.h"
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <new>

namespace kvp {
namespace {
constexpr uint32_t SectorSize = 512;
constexpr uint32_t MiniSectorSize = 64;
constexpr uint32_t MiniStreamCutoff = 4096;
constexpr uint32_t EntrySize = 128;
constexpr uint32_t IdsPerSector = SectorSize / 4;
constexpr uint32_t HeaderFatSlots = 109;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t DifatSector = 0xFFFFFFFC;
constexpr uint32_t NoEntry = 0xFFFFFFFF;
constexpr uint64_t MaxFileSize = 0x7FFFFFFF;
enum EntryType : uint8_t { EmptyEntry = 0, StorageEntry = 1, StreamEntry = 2, RootEntry = 5 };
enum EntryColour : uint8_t { Red = 0, Black = 1 };

// Rounds up: 100 bytes in 64-byte units take 2, and 0 bytes take none.
uint32_t SectorsFor(uint64_t bytes, uint32_t size) { return static_cast<uint32_t>((bytes + size - 1) / size); }

void Put16(uint8_t* at, uint16_t v) { at[0] = uint8_t(v); at[1] = uint8_t(v >> 8); }
void Put32(uint8_t* at, uint32_t v) { for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i)); }

// One directory entry: its node, its place in its parent's tree and where its data lies.
struct Entry {
    const CompoundNode* node;
    // Links are positions in the directory, not pointers, so they stay valid when the entry vector
    // grows and can be written to the file as they are.
    uint32_t left = NoEntry, right = NoEntry, child = NoEntry;
    EntryColour colour = Black;
    uint32_t start = EndOfChain;
    uint32_t size = 0;
};

// The position of an entry in entries_ is its number in the finished directory, so entries are
// appended and not moved afterwards. The root is entry 0.
class Layout {
public:
    explicit Layout(const CompoundNode& root) { entries_.push_back({&root}); }

    // Entries in depth-first order; every storage's children form a balanced tree whose
    // deepest level is red, which keeps every path's count of black entries equal.
    void AddChildren(uint32_t parent) {
        // The node pointer is copied out because the push_back calls below may move the entries;
        // for the same reason the parent is passed by index.
        const CompoundNode* node = entries_[parent].node;
        std::vector<const CompoundNode*> sorted;
        for (const auto& child : node->children) sorted.push_back(child.get());
        std::sort(sorted.begin(), sorted.end(), [](const CompoundNode* a, const CompoundNode* b) {
            return CompareCompoundNames(a->name, b->name) < 0;
        });
        // The children take consecutive slots in sorted order, so Balance can turn a position in
        // the sorted list into an entry number by adding first.
        uint32_t first = static_cast<uint32_t>(entries_.size());
        for (const CompoundNode* child : sorted) entries_.push_back({child});
        // With five children depth stops at 2, since levels holding 1 and 3 entries are too small
        // and 7 is enough. The sorted children 0 and 3 then land on level 2 and become red. With
        // no children Balance returns NoEntry.
        int depth = 0;
        while ((size_t(1) << (depth + 1)) - 1 < sorted.size()) ++depth;   // deepest level of a minimal tree
        entries_[parent].child = Balance(first, 0, static_cast<uint32_t>(sorted.size()), 0, depth);
        // Descends only after the whole sibling group is in place, as grandchildren appended
        // earlier would break up its consecutive slots.
        for (uint32_t i = first; i < first + sorted.size(); ++i)
            if (entries_[i].node->isStorage) AddChildren(i);
    }

    std::vector<Entry>& Entries() { return entries_; }

private:
    // Builds the subtree for the sorted range [begin, end) from its middle element and returns
    // that entry's number. It adds no entries, so references into entries_ hold throughout.
    uint32_t Balance(uint32_t first, uint32_t begin, uint32_t end, int level, int deepest) {
        if (begin >= end) return NoEntry;
        uint32_t middle = begin + (end - begin) / 2;
        Entry& e = entries_[first + middle];
        // A lone child is the top of its tree and also its deepest level; the test on deepest
        // keeps it black.
        e.colour = level == deepest && deepest > 0 ? Red : Black;
        uint32_t left = Balance(first, begin, middle, level + 1, deepest);
        uint32_t right = Balance(first, middle + 1, end, level + 1, deepest);
        entries_[first + middle].left = left;
        entries_[first + middle].right = right;
        return first + middle;
    }

    std::vector<Entry> entries_;
};

// Allocation of sectors in file order, with the chain of each run in the FAT.
class Sectors {
public:
    // Appending to the FAT is the allocation itself, since a sector's number is its FAT position.
    // If five sectors are taken, a count of 3 returns 5 and stores 6, 7 and EndOfChain.
    uint32_t Chain(uint32_t count) {
        if (count == 0) return EndOfChain;
        uint32_t start = static_cast<uint32_t>(fat_.size());
        for (uint32_t i = 0; i < count; ++i) fat_.push_back(i + 1 < count ? start + i + 1 : EndOfChain);
        return start;
    }
    // Takes sectors that belong to no chain: each cell gets the same marker, telling what the
    // sector is used for.
    uint32_t Mark(uint32_t count, uint32_t value) {
        uint32_t start = static_cast<uint32_t>(fat_.size());
        fat_.insert(fat_.end(), count, value);
        return start;
    }
    uint32_t Count() const { return static_cast<uint32_t>(fat_.size()); }
    std::vector<uint32_t>& Fat() { return fat_; }

private:
    std::vector<uint32_t> fat_;
};

// Expects a zeroed slot, as the fields it leaves out must read as zero. The name length is in
// bytes and includes the NUL, so "Root Entry" gives 22; a longer name is cut to 31 units, which
// with the NUL fill the 64 bytes before the length.
void WriteEntry(uint8_t* at, const Entry& e, uint8_t type) {
    const std::wstring& name = type == RootEntry ? L"Root Entry" : e.node->name;
    size_t length = std::min(name.size(), MaxCompoundName);
    for (size_t i = 0; i < length; ++i) Put16(at + 2 * i, static_cast<uint16_t>(name[i]));
    Put16(at + 64, static_cast<uint16_t>((length + 1) * 2));
    at[66] = type;
    at[67] = e.colour;
    Put32(at + 68, e.left);
    Put32(at + 72, e.right);
    Put32(at + 76, e.child);
    memcpy(at + 80, &e.node->classId, sizeof(CLSID));
    Put32(at + 116, e.start);
    Put32(at + 120, e.size);
}

// The rest of the slot is already zero, which is the empty type. The links need explicit values
// because 0 would name the root entry.
void WriteEmptyEntry(uint8_t* at) {
    Put32(at + 68, NoEntry);
    Put32(at + 72, NoEntry);
    Put32(at + 76, NoEntry);
}
}  // namespace

// Length decides before spelling, so "Z" sorts ahead of "AA". Layout sorts by this order, and a
// reader's search must follow the same one to find an element.
int CompareCompoundNames(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        wint_t x = std::towupper(a[i]), y = std::towupper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Uses the same towupper as CompareCompoundNames, so that names comparing as equal share one key;
// change the two together.
std::wstring CompoundNameKey(const std::wstring& name) {
    std::wstring key = name;
    for (wchar_t& c : key) c = static_cast<wchar_t>(std::towupper(c));
    return key;
}

HRESULT WriteCompoundFile(const CompoundNode& root, std::vector<uint8_t>* out) {
    try {
        Layout layout(root);
        layout.AddChildren(0);
        std::vector<Entry>& entries = layout.Entries();

        // Small streams go into the mini stream, 64 bytes a mini sector.
        std::vector<uint32_t> miniFat;
        // From here on entries must not grow: the loops hold references and recognise the root by
        // its address.
        for (Entry& e : entries) {
            if (e.node->isStorage || &e == &entries[0]) continue;
            e.size = static_cast<uint32_t>(e.node->data.size());
            // Empty streams keep EndOfChain as their start, and big ones get theirs below from the
            // main FAT. A stream of 200 bytes takes 4 mini sectors here.
            if (e.size == 0 || e.size >= MiniStreamCutoff) continue;
            uint32_t count = SectorsFor(e.size, MiniSectorSize);
            e.start = static_cast<uint32_t>(miniFat.size());
            for (uint32_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? e.start + i + 1 : EndOfChain);
        }
        uint64_t miniStreamBytes = uint64_t(miniFat.size()) * MiniSectorSize;

        // Sectors in file order: big streams, the mini stream, the mini FAT, the
        // directory, then the FAT and its DIFAT sectors sized to cover everything.
        Sectors sectors;
        for (Entry& e : entries)
            if (!e.node->isStorage && &e != &entries[0] && e.size >= MiniStreamCutoff)
                e.start = sectors.Chain(SectorsFor(e.size, SectorSize));
        // The root entry carries the mini stream as its data. Without small streams the count is 0
        // and the start is EndOfChain.
        entries[0].start = sectors.Chain(SectorsFor(miniStreamBytes, SectorSize));
        entries[0].size = static_cast<uint32_t>(miniStreamBytes);
        uint32_t miniFatSectors = SectorsFor(uint64_t(miniFat.size()) * 4, SectorSize);
        uint32_t miniFatStart = sectors.Chain(miniFatSectors);
        uint32_t directorySectors = SectorsFor(uint64_t(entries.size()) * EntrySize, SectorSize);
        uint32_t directoryStart = sectors.Chain(directorySectors);
        uint32_t fatSectors = 0, difatSectors = 0;
        // The FAT must also describe its own sectors and the DIFAT's, so the counts are raised
        // until they agree. With 128 sectors in use, one FAT sector makes 129, which needs two;
        // two make 130, which still needs two, and the loop stops.
        for (;;) {
            uint32_t total = sectors.Count() + fatSectors + difatSectors;
            uint32_t needFat = SectorsFor(total, IdsPerSector);
            uint32_t needDifat = needFat > HeaderFatSlots ? SectorsFor(needFat - HeaderFatSlots, IdsPerSector - 1) : 0;
            if (needFat == fatSectors && needDifat == difatSectors) break;
            fatSectors = needFat;
            difatSectors = needDifat;
        }
        // The markers go in only after the counts are final, and the FAT comes before the DIFAT,
        // as the header and the DIFAT sectors number FAT sectors upwards from fatStart.
        uint32_t fatStart = sectors.Mark(fatSectors, FatSector);
        uint32_t difatStart = sectors.Mark(difatSectors, DifatSector);
        uint64_t fileSize = SectorSize + uint64_t(sectors.Count()) * SectorSize;
        // Tested before the buffer is allocated; on this return *out is left as it was.
        if (fileSize > MaxFileSize) return STG_E_MEDIUMFULL;

        std::vector<uint8_t>& file = *out;
        // The zero fill is needed: name padding, unused entry fields and the tails of partly
        // filled sectors are not written later.
        file.assign(static_cast<size_t>(fileSize), 0);
        auto sector = [&](uint32_t n) { return file.data() + SectorSize + size_t(n) * SectorSize; };

        // Header.
        static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        uint8_t* h = file.data();
        memcpy(h, signature, 8);
        Put16(h + 24, 0x003E);
        Put16(h + 26, 3);
        Put16(h + 28, 0xFFFE);
        // The shifts must match the constants: 1 << 9 is SectorSize and 1 << 6 is MiniSectorSize.
        Put16(h + 30, 9);
        Put16(h + 32, 6);
        Put32(h + 44, fatSectors);
        Put32(h + 48, directoryStart);
        Put32(h + 56, MiniStreamCutoff);
        Put32(h + 60, miniFatSectors ? miniFatStart : EndOfChain);
        Put32(h + 64, miniFatSectors);
        Put32(h + 68, difatSectors ? difatStart : EndOfChain);
        Put32(h + 72, difatSectors);
        for (uint32_t i = 0; i < HeaderFatSlots; ++i) Put32(h + 76 + 4 * i, i < fatSectors ? fatStart + i : FreeSector);

        // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
        for (uint32_t d = 0; d < difatSectors; ++d) {
            uint8_t* at = sector(difatStart + d);
            for (uint32_t i = 0; i < IdsPerSector - 1; ++i) {
                // Continues after the header's 109 slots: the second DIFAT sector (d = 1) starts
                // at FAT sector 109 + 127 = 236.
                uint32_t n = HeaderFatSlots + d * (IdsPerSector - 1) + i;
                Put32(at + 4 * i, n < fatSectors ? fatStart + n : FreeSector);
            }
            Put32(at + SectorSize - 4, d + 1 < difatSectors ? difatStart + d + 1 : EndOfChain);
        }

        // FAT, with the free tail of its last sector.
        std::vector<uint32_t>& fat = sectors.Fat();
        for (uint32_t i = 0; i < fatSectors * IdsPerSector; ++i)
            Put32(sector(fatStart) + 4 * size_t(i), i < fat.size() ? fat[i] : FreeSector);

        // Mini FAT.
        for (uint32_t i = 0; i < miniFatSectors * IdsPerSector; ++i)
            Put32(sector(miniFatStart) + 4 * size_t(i), i < miniFat.size() ? miniFat[i] : FreeSector);

        // Stream data: big streams in their sectors, small ones in the mini stream.
        uint8_t* miniStream = miniStreamBytes ? sector(entries[0].start) : nullptr;
        // Starts at 1 because the root's data is the mini stream, which this loop fills. Empty
        // streams are skipped, as they have no start to copy to and miniStream may be null.
        for (size_t i = 1; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            if (e.node->isStorage || e.size == 0) continue;
            uint8_t* at = e.size >= MiniStreamCutoff ? sector(e.start) : miniStream + size_t(e.start) * MiniSectorSize;
            memcpy(at, e.node->data.data(), e.size);
        }

        // Directory, padded with empty entries to whole sectors.
        uint8_t* directory = sector(directoryStart);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            uint8_t type = i == 0 ? RootEntry : e.node->isStorage ? StorageEntry : StreamEntry;
            // A copy, so the start can be adjusted for the file without touching the layout.
            Entry written = e;
            if (type == StorageEntry) written.start = 0;
            if (type == StreamEntry && e.size == 0) written.start = EndOfChain;
            WriteEntry(directory + i * EntrySize, written, type);
        }
        // Five entries take 640 bytes, hence two sectors with eight slots, and the last three are
        // filled here.
        for (size_t i = entries.size(); i < size_t(directorySectors) * (SectorSize / EntrySize); ++i)
            WriteEmptyEntry(directory + i * EntrySize);
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Drops a partly built result, so the caller does not get half a file along with the
        // error.
        out->clear();
        return E_OUTOFMEMORY;
    }
}
}  // namespace kvp
