// Hostile sizes in a .kvd file: every claim is checked against what the file can hold
// and against the documented limits before anything is allocated for it, the open
// fails with a message that says why, and the project opened before stays as it was.
#include <objbase.h>
#include <psapi.h>
#include "DepStorageFixture.h"
#include "KvdFormat.h"
#include "KvdReader.h"
#include "lh4/Lh4.h"

namespace {
// Bits most significant first, as the -lh4- stream packs them.
struct Bits {
    Bytes bytes;
    int used = 8;
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used == 8) { bytes.push_back(0); used = 0; }
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1u) << (7 - used++));
        }
    }
};

// A legal -lh4- stream of `blocks` blocks, each of 65535 codes of one symbol each, all
// of them coded in zero bits: a match of 256 bytes one byte back. 52 bits a block
// unpack to 16,776,960 bytes.
Bytes SingleSymbolBlocks(int blocks) {
    Bits bits;
    for (int b = 0; b < blocks; ++b) {
        bits.Put(0xFFFF, 16);                 // codes in the block
        bits.Put(0, 5); bits.Put(0, 5);       // temp table: one symbol
        bits.Put(0, 9); bits.Put(509, 9);     // literal/length table: one symbol, a 256-byte match
        bits.Put(0, 4); bits.Put(0, 4);       // position table: one symbol, distance 1
    }
    return bits.bytes;
}
constexpr uint32_t SingleSymbolBlockBytes = 65535u * 256u;

struct Section {
    std::string name;
    uint32_t unpacked;
    Bytes stored;
};

// A .kvd image of the sections, laid out as the format says.
Bytes KvdImage(const std::vector<Section>& sections) {
    Bytes image(kvd::HeaderSize, 0);
    std::vector<int32_t> offsets;
    for (const Section& s : sections) {
        offsets.push_back(static_cast<int32_t>(image.size()));
        image.insert(image.end(), s.stored.begin(), s.stored.end());
    }
    kvd::Header header{kvd::Version, static_cast<int32_t>(image.size()), static_cast<int32_t>(sections.size())};
    for (size_t i = 0; i < sections.size(); ++i) {
        uint8_t record[kvd::EntrySize] = {};
        kvd::PutInt32(record, static_cast<int32_t>(sections[i].unpacked));
        kvd::PutInt32(record + 4, static_cast<int32_t>(sections[i].stored.size()));
        for (size_t c = 0; c < sections[i].name.size(); ++c) record[8 + 2 * c] = static_cast<uint8_t>(sections[i].name[c]);
        kvd::PutInt32(record + 76, offsets[i]);
        image.insert(image.end(), record, record + kvd::EntrySize);
    }
    kvd::EncodeHeader(header, image.data());
    return image;
}

size_t PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}
}  // namespace

using KvdLimitsTest = DepStorageTest;

TEST(SingleSymbolBlocks, DecodeToTheirFullSizeAndBoundTheMethodsExpansion) {
    Bytes stream = SingleSymbolBlocks(1);
    ASSERT_EQ(stream.size(), 7u);
    Bytes out(SingleSymbolBlockBytes);
    ASSERT_EQ(lh4::Expand(stream.data(), out.data(), SingleSymbolBlockBytes, 7), 0);
    EXPECT_EQ(out.front(), 0x20);   // the history reads as spaces
    EXPECT_GE(lh4::MaxExpansion(7), SingleSymbolBlockBytes);
    EXPECT_LT(lh4::MaxExpansion(7), 2u * SingleSymbolBlockBytes);
}

// The 196-byte file: one section of 16 single-symbol blocks, 268,431,360 bytes unpacked.
TEST_F(KvdLimitsTest, DecompressionBombFailsBeforeTakingTheMemory) {
    Bytes bomb = KvdImage({{"Contents", 16 * SingleSymbolBlockBytes, SingleSymbolBlocks(16)}});
    ASSERT_EQ(bomb.size(), 196u);
    // The storage holds a project already; the failed open must leave it usable.
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    TakeLastError();

    size_t before = PeakWorkingSet();
    CompDesc* none = nullptr;
    EXPECT_EQ(OpenImage(storage, bomb, &none), KvFail);
    EXPECT_EQ(none, nullptr);
    EXPECT_LT(PeakWorkingSet() - before, 4u << 20);
    EXPECT_EQ(TakeLastError(), "3: The project file (OLE stream) holds a section that unpacks to more than 67108864 "
                               "bytes, more than a project may hold.");
    WriteFileBytes(PathOf("bomb.kvd"), bomb);
    EXPECT_EQ(storage->Load(PathOf("bomb.kvd").c_str(), &none), KvFail);
    EXPECT_LT(PeakWorkingSet() - before, 4u << 20);

    char* file = nullptr;
    storage->GetFileName(&file);
    EXPECT_EQ(std::string(file), path);
    CompDesc* form1 = Member(root, "Forms", "Form1");
    ASSERT_EQ(storage->LoadComponent(form1), KvOk);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetAttributeCount), 2);
}

TEST_F(KvdLimitsTest, ClaimedSizesAreCheckedAgainstTheFileAndTheLimits) {
    Bytes oneBlock = SingleSymbolBlocks(1), threeBlocks = SingleSymbolBlocks(3);
    struct Case {
        const char* what;
        std::vector<Section> sections;
        const char* error;
    } cases[] = {
        // 93 bytes: a raw section that claims 256 MB the file does not hold.
        {"raw section longer than the file", {{"Contents", 256u << 20, {}}}, "2: The project file (OLE stream) is damaged."},
        {"coded section beyond what its bytes can unpack to", {{"Contents", 4u << 20, Bytes{0x55}}},
         "2: The project file (OLE stream) is damaged."},
        {"coded section longer stored than unpacked", {{"Contents", 3, Bytes{1, 2, 3, 4}}},
         "2: The project file (OLE stream) is damaged."},
        {"sections beyond the project's limit in all",
         {{"Contents", 3 * SingleSymbolBlockBytes, threeBlocks},
          {"Demo", 3 * SingleSymbolBlockBytes, threeBlocks},
          {"Form1", 3 * SingleSymbolBlockBytes, threeBlocks}},
         "4: The project file (OLE stream) unpacks to more than 134217728 bytes in all, more than a project may hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = KvdImage(c.sections);
        if (c.sections[0].stored.empty()) {   // the raw claim: 12 + 1 byte of data + 80
            image.insert(image.begin() + kvd::HeaderSize, 0x41);
            kvd::PutInt32(image.data() + 4, kvd::GetInt32(image.data() + 4) + 1);
            kvd::PutInt32(image.data() + kvd::HeaderSize + 1 + 4, 256 << 20);
            ASSERT_EQ(image.size(), 93u);
        }
        size_t before = PeakWorkingSet();
        CompDesc* none = nullptr;
        EXPECT_EQ(OpenImage(NewStorage(), image, &none), KvFail);
        EXPECT_EQ(none, nullptr);
        EXPECT_LT(PeakWorkingSet() - before, 4u << 20);
        EXPECT_EQ(TakeLastError(), c.error);
    }
}

// One section below the limit: the reader expands it into the buffer that keeps it and
// the buffer holds no more than the section needs.
TEST_F(KvdLimitsTest, SectionsBelowTheLimitsUnpackIntoOneBufferOfTheirSize) {
    Bytes image = KvdImage({{"Contents", 3 * SingleSymbolBlockBytes, SingleSymbolBlocks(3)}});
    StorageStream source, plain, packed;
    source.Write(image.data(), static_cast<uint32_t>(image.size()), nullptr);
    KvdReader reader;
    ASSERT_EQ(reader.OpenImage(&source), KvOk);
    size_t before = PeakWorkingSet();
    ASSERT_EQ(reader.ReadSection("Contents", plain, packed), KvOk);
    uint32_t length = 0;
    plain.GetLength(&length);
    EXPECT_EQ(length, 3 * SingleSymbolBlockBytes);
    EXPECT_LE(plain.Capacity(), length + Stream::GrowthStep);
    EXPECT_LE(packed.Capacity(), Stream::GrowthStep);
    // One copy of the section at its peak, never two.
    EXPECT_LT(PeakWorkingSet() - before, length + (length / 2));
}

TEST_F(KvdLimitsTest, ProjectWithALargeEmbeddedStreamBelowTheLimitLoads) {
    constexpr uint32_t embedded = 24u << 20;
    std::string path = PathOf("large.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject(embedded)), KvOk);
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    CompDesc* form1 = Member(root, "Forms", "Form1");
    ASSERT_EQ(storage->LoadComponent(form1), KvOk);
    Stream* data = nullptr;
    ASSERT_EQ(form1->GetStream(&data), KvOk);
    uint32_t length = 0;
    data->GetLength(&length);
    EXPECT_EQ(length, embedded);
    EXPECT_EQ(data->Data()[embedded - 1], static_cast<uint8_t>((uint32_t{embedded - 1} * (embedded - 1)) >> 3));
    data->Release();
}

TEST_F(KvdLimitsTest, SavesBeyondTheLimitsAreRefusedWithTheReason) {
    std::string path = PathOf("huge.kvd");
    EXPECT_EQ(SaveProject(path, BuildProject(kvd::MaxSectionSize)), KvFail);
    EXPECT_EQ(TakeLastError(), "8: The project cannot be saved to " + path +
                                   ": a component unpacks to more than 67108864 bytes, more than a project may hold.");
    EXPECT_TRUE(FolderFiles().empty());
}
