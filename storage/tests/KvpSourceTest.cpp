// Storage with OLE streams and storages as sources, as OLE hosts hand them in.
#include "KvpFixture.h"
#include "MemoryStorage.h"
#include "StorageStream.h"

namespace {
// The TRUE ties the global memory block to the stream, so the caller's last Release frees both. A
// failed creation comes back as null, which the tests assert against before use.
IStream* NewMemoryStream() {
    IStream* stream = nullptr;
    return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ? stream : nullptr;
}

// Seeks to an absolute offset from the start of the stream, whatever the current position is.
void Rewind(IStream* stream, LONGLONG to) {
    LARGE_INTEGER position;
    position.QuadPart = to;
    stream->Seek(position, STREAM_SEEK_SET, nullptr);
}
}

TEST_F(KvpTest, TreeSavedIntoAStreamReadsBackFromItsPosition) {
    IStream* stream = NewMemoryStream();
    ASSERT_NE(stream, nullptr);
    ULONG moved = 0;
    // Three bytes go in first, so the save starts at offset 3 and a load that went back to offset
    // 0 would meet "pre" instead of the tree.
    stream->Write("pre", 3, &moved);
    CompDesc* original = BuildProject(100);
    ProjectStorageSource source{ProjectStorageSource::KindStream, stream};
    ASSERT_EQ(NewKvpStorage()->SaveToSource(&source, original), KvOk);
    // Saving moved the position on from 3; the load reads from wherever the stream stands, so it
    // has to be put back just behind the prefix.
    Rewind(stream, 3);
    CompDesc* loaded = nullptr;
    ASSERT_EQ(NewKvpStorage()->LoadFromSource(&source, &loaded), KvOk);
    Own(loaded);
    EXPECT_EQ(Whole(loaded), Whole(original));
    stream->Release();
}

TEST_F(KvpTest, OpenFileSavedIntoAStorageCarriesUnreadMembers) {
    const std::string path = PathOf("demo.kvp");
    CompDesc* original = BuildProject(100);
    ASSERT_EQ(SaveKvp(path, original), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    IStorage* target = NewMemoryStorage();
    ASSERT_NE(target, nullptr);
    ProjectStorageSource source{ProjectStorageSource::KindStorage, target};
    // No member has been loaded through LoadComponent since the file was opened, so their elements
    // have to come out of demo.kvp during this save. The comparison with the original at the end
    // would show any that were dropped.
    ASSERT_EQ(storage->SaveToSource(&source, root), KvOk);

    ProjectStorage* reader = NewKvpStorage();
    CompDesc* loaded = nullptr;
    ASSERT_EQ(reader->LoadFromSource(&source, &loaded), KvOk);
    Own(loaded);
    int16_t modified = 0;
    loaded->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 1);   // a tree from a host's storage counts as changed
    auto* project = Make<Project>("Project");
    project->SetDescriptionAndStorage(loaded, reader);
    // Members are read from the target on demand, so it is released only after this call and the
    // comparison.
    LoadAll(reader, loaded);
    EXPECT_EQ(Whole(loaded), Whole(original));
    target->Release();
}

TEST_F(KvpTest, StorageHoldingARootStreamIsReadAsTheFallback) {
    IStorage* target = NewMemoryStorage();
    ASSERT_NE(target, nullptr);
    IStream* contents = nullptr;
    // In the usual layout "Contents" is a storage with the child components; here the same name
    // belongs to a stream that holds the whole tree.
    ASSERT_HRESULT_SUCCEEDED(target->CreateStream(L"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents));
    auto* original = Make<CompDesc>("CompDesc", "Whole");
    original->SetModuleText("kept");
    StorageStream buffer;   // the storages' own text layout
    original->Save(&buffer, 0xFFFFFFFF);
    uint32_t length = 0;
    buffer.GetLength(&length);
    ULONG moved = 0;
    // The load has to get past these two leading bytes to reach the component's data.
    contents->Write("\x01\x02", 2, &moved);
    contents->Write(buffer.Data(), length, &moved);
    // The stream was created share-exclusive, so it is let go before the load opens the same
    // element.
    contents->Release();
    ProjectStorageSource source{ProjectStorageSource::KindStorage, target};
    CompDesc* loaded = nullptr;
    ASSERT_EQ(NewKvpStorage()->LoadFromSource(&source, &loaded), KvOk);
    Own(loaded);
    const char* text = nullptr;
    loaded->GetModuleText(&text);
    EXPECT_STREQ(text, "kept");
    target->Release();
}

TEST_F(KvpTest, OtherSourcesAreRefused) {
    IStream* stream = NewMemoryStream();
    ASSERT_NE(stream, nullptr);
    ProjectStorage* storage = NewKvpStorage();
    // The non-null start value is never dereferenced; it lets the null check below prove that a
    // refused load clears the pointer.
    CompDesc* out = reinterpret_cast<CompDesc*>(1);
    // The object is a usable stream, so the kind alone causes the refusal, for loading and saving
    // alike.
    ProjectStorageSource wrongKind{3, stream};
    EXPECT_EQ(storage->LoadFromSource(&wrongKind, &out), KvFail);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(storage->SaveToSource(&wrongKind, BuildProject(1)), KvFail);
    // Here the kind is valid but the object behind it is a stream, not a storage.
    ProjectStorageSource streamAsStorage{ProjectStorageSource::KindStorage, stream};
    EXPECT_EQ(storage->LoadFromSource(&streamAsStorage, &out), KvFail);
    EXPECT_EQ(storage->LoadFromSource(nullptr, &out), KvFail);
    IStorage* empty = NewMemoryStorage();   // neither a tree nor a "Contents" stream
    ProjectStorageSource nothing{ProjectStorageSource::KindStorage, empty};
    // Any failure status will do here, whereas the cases above require KvFail itself.
    EXPECT_NE(storage->LoadFromSource(&nothing, &out), KvOk);
    EXPECT_EQ(out, nullptr);
    empty->Release();
    stream->Release();
}
