// The compound-file writer against the platform's reader: streams on both sides of the
// mini-stream cutoff and of sector boundaries, empty streams, storages with many
// children in one tree, names that differ only in case, and a file large enough to
// need DIFAT sectors. The same tree is also built through the platform's own storage
// objects, and both files must hold the same elements and bytes.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include "CompoundBuilder.h"
#include "CompoundTrees.h"

namespace {
// STGM_CREATE makes a creation under a taken name replace the element instead of failing. Elements
// inside a storage accept no sharing mode but exclusive.
constexpr DWORD Create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// Byte i is the low eight bits of (i * 131 + seed * 7919) / 8: seed 0 gives 0, 16, 32, 49, and
// seed 1 starts at 221. The sequence repeats only after 2048 bytes, so neighbouring sectors of 512
// or 64 bytes differ and a swap of them shows.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>((i * 131 + seed * 7919) >> 3);
    return out;
}

void PutStream(IStorage* parent, const std::wstring& name, const std::vector<uint8_t>& bytes) {
    IStream* stream = nullptr;
    ASSERT_HRESULT_SUCCEEDED(parent->CreateStream(name.c_str(), Create, 0, 0, &stream));
    ULONG moved = 0;
    if (!bytes.empty()) ASSERT_HRESULT_SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &moved));
    stream->Release();
}

// The tree of the tests, built through any storage.
void BuildTree(IStorage* root, bool large) {
    // The sizes step over 64-byte mini sectors, 512-byte sectors and the 4096-byte cutoff: 4095
    // bytes still go to the mini stream, 4096 do not. 70000 bytes take 137 sectors, more than the
    // 128 entries of one FAT sector.
    const size_t sizes[] = {0, 1, 63, 64, 65, 511, 512, 4095, 4096, 4097, 70000};
    for (size_t i = 0; i < sizeof sizes / sizeof *sizes; ++i)
        PutStream(root, L"Stream" + std::to_wstring(sizes[i]), Pattern(sizes[i], uint32_t(i)));
    IStorage* members = nullptr;
    ASSERT_HRESULT_SUCCEEDED(root->CreateStorage(L"Members", Create, 0, 0, &members));
    for (int i = 0; i < 1000; ++i) {
        IStorage* member = nullptr;
        // 37 shares no factor with 1000, so each number comes up once, in scattered order, and no
        // name repeats: i = 1 gives m37, i = 2 Member.74, i = 28 Member.36.
        std::wstring name = (i % 2 ? L"m" : L"Member.") + std::to_wstring(i * 37 % 1000);
        ASSERT_HRESULT_SUCCEEDED(members->CreateStorage(name.c_str(), Create, 0, 0, &member));
        // Sizes run from 0 to 299 bytes, so these streams all stay under the cutoff.
        PutStream(member, L"Data", Pattern(size_t(i % 300), uint32_t(i)));
        member->Release();
    }
    IStorage* empty = nullptr;
    ASSERT_HRESULT_SUCCEEDED(members->CreateStorage(L"Empty", Create, 0, 0, &empty));
    empty->Release();
    members->Release();
    PutStream(root, L"Case", Pattern(10, 1));
    PutStream(root, L"CASE2", Pattern(10, 2));
    // 8 MiB is 16384 sectors; at 128 entries per FAT sector that needs at least 128 of them, while
    // the header has room to list 109.
    if (large) PutStream(root, L"Large", Pattern(8u << 20, 3));   // more than 109 FAT sectors
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "elvane-compound-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

struct CompoundFileWriter : ::testing::TestWithParam<bool> {};

TEST_P(CompoundFileWriter, WritesWhatThePlatformReadsAsItsOwnWriterWouldWrite) {
    bool large = GetParam();
    kvp::CompoundBuilder builder;
    IStorage* root = builder.Root();
    ASSERT_NE(root, nullptr);
    BuildTree(root, large);
    root->Release();
    std::vector<uint8_t> bytes;
    ASSERT_HRESULT_SUCCEEDED(builder.Write(&bytes));
    ASSERT_EQ(bytes.size() % 512, 0u);
    const std::string ours = TempPath(large ? "ours-large.cfb" : "ours.cfb");
    // The temporary closes the file at the end of this statement, before the platform opens it.
    std::ofstream(ours, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    const std::string theirs = TempPath(large ? "theirs-large.cfb" : "theirs.cfb");
    std::wstring wide(theirs.begin(), theirs.end());
    IStorage* platform = nullptr;
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(wide.c_str(), Create, 0, &platform));
    BuildTree(platform, large);
    ASSERT_HRESULT_SUCCEEDED(platform->Commit(STGC_DEFAULT));
    // The file was created for exclusive use, so it must be closed before OpenFile can open it.
    platform->Release();

    IStorage* a = compound::OpenFile(ours);
    IStorage* b = compound::OpenFile(theirs);
    ASSERT_NE(a, nullptr) << "the platform refuses the written file";
    ASSERT_NE(b, nullptr);
    // Eleven sized streams, Members, Case and CASE2 make 14; Large is the fifteenth. The count
    // also catches ElementsOf answering an empty map for both files, which would compare as equal.
    EXPECT_EQ(compound::ElementsOf(a).size(), large ? 15u : 14u);
    compound::ExpectSameTree(a, b);
    a->Release();
    b->Release();
    DeleteFileA(ours.c_str());
    DeleteFileA(theirs.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompoundFileWriter, ::testing::Values(false, true));

TEST(CompoundBuilder, ElementsAreCreatedReplacedAndRemovedByName) {
    kvp::CompoundBuilder builder;
    IStorage* root = builder.Root();
    IStream* stream = nullptr;
    ASSERT_HRESULT_SUCCEEDED(root->CreateStream(L"Data", Create, 0, 0, &stream));
    stream->Release();
    EXPECT_EQ(root->CreateStream(L"DATA", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), STG_E_FILEALREADYEXISTS);
    // A directory entry holds 32 UTF-16 units including the terminator, so 31 characters is the
    // longest name.
    EXPECT_EQ(root->CreateStream(std::wstring(32, L'x').c_str(), Create, 0, 0, &stream), STG_E_INVALIDNAME);
    ASSERT_HRESULT_SUCCEEDED(root->CreateStream(std::wstring(31, L'x').c_str(), Create, 0, 0, &stream));
    stream->Release();
    IStorage* child = nullptr;
    EXPECT_EQ(root->OpenStorage(L"data", nullptr, compound::ReadElement, nullptr, 0, &child), STG_E_FILENOTFOUND)
        << "a stream is not opened as a storage";
    EXPECT_HRESULT_SUCCEEDED(root->DestroyElement(L"data"));
    EXPECT_EQ(root->DestroyElement(L"Data"), STG_E_FILENOTFOUND);
    root->Release();
    std::vector<uint8_t> bytes;
    ASSERT_HRESULT_SUCCEEDED(builder.Write(&bytes));
    // Only the 31-character stream is left, and it has no data. Its entry and the root's fit in
    // one directory sector, which holds four, so the file is 1536 bytes.
    EXPECT_EQ(bytes.size(), 512u * 3) << "an empty stream needs no mini stream: header, directory and FAT";
}
}  // namespace
