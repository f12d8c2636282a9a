// A .kvp file laid out element by element as the format's own writer lays it out opens,
// and Storage's failures reach the user as error entries that name the file or the
// component concerned.
#include "KvpFixture.h"
#include "CompoundTrees.h"
#include "StorageStream.h"

namespace {
constexpr DWORD Create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

void PutStream(IStorage* parent, const wchar_t* name, const StorageStream& bytes) {
    IStream* stream = nullptr;
    ASSERT_HRESULT_SUCCEEDED(parent->CreateStream(name, Create, 0, 0, &stream));
    uint32_t length = 0;
    const_cast<StorageStream&>(bytes).GetLength(&length);
    ULONG moved = 0;
    if (length) ASSERT_HRESULT_SUCCEEDED(stream->Write(bytes.Data(), length, &moved));
    stream->Release();
}

// One component storage as the writer makes it: its data, both containers (empty ones
// too), the attribute stream when there are attributes, and the ordering record with
// the marker first.
void WriteComponent(IStorage* storage, CompDesc* component) {
    StorageStream data;
    ASSERT_EQ(component->Save(&data, 0x40), KvOk);
    PutStream(storage, L"ComponentData", data);
    int16_t children = 0, attributes = 0;
    component->GetComponentCount(&children);
    component->GetAttributeCount(&attributes);
    StorageStream ordering;
    ordering.WriteULong(0xFF0105FF);
    ordering.WriteShort(children);
    IStorage* contents = nullptr;
    ASSERT_HRESULT_SUCCEEDED(storage->CreateStorage(L"Contents", Create, 0, 0, &contents));
    for (int16_t i = 0; i < children; ++i) {
        KvComponent* child = nullptr;
        ASSERT_EQ(component->GetComponent(i, &child, 0), KvOk);
        const char* name = nullptr;
        child->GetName(&name, 0);
        ordering.WriteString(name);
        IStorage* own = nullptr;
        ASSERT_HRESULT_SUCCEEDED(contents->CreateStorage(KvpTest::Wide(name).c_str(), Create, 0, 0, &own));
        WriteComponent(own, static_cast<CompDesc*>(child));
        own->Release();
        child->Release();
    }
    contents->Release();
    ordering.WriteShort(0);   // relations
    IStorage* relations = nullptr;
    ASSERT_HRESULT_SUCCEEDED(storage->CreateStorage(L"Relation", Create, 0, 0, &relations));
    relations->Release();
    for (int16_t count : {attributes, int16_t{0}, int16_t{0}, int16_t{0}}) ordering.WriteShort(count);
    if (attributes > 0) {
        StorageStream elements;
        for (int16_t i = 0; i < attributes; ++i) {
            KvComponent* attribute = nullptr;
            ASSERT_EQ(component->GetAttribute(i, &attribute, 0), KvOk);
            ASSERT_EQ(attribute->Save(&elements, 0xFFFFFFFF), KvOk);
            attribute->Release();
        }
        PutStream(storage, L"Attribute", elements);
    }
    PutStream(storage, L"ComponentOrdering", ordering);
}
}  // namespace

TEST_F(KvpTest, FileLaidOutAsTheFormatsWriterMakesItOpens) {
    auto* root = Make<CompDesc>("CompDesc", "Demo");
    auto* forms = Make<CompDesc>("CompDesc", "Forms");
    auto* form1 = Make<CompDesc>("CompDesc", "Form1");
    auto* caption = Make<Attribute>("Attribute", "Caption");
    caption->SetType(KvTypeString);
    caption->SetValue("Hello");
    form1->AddAttribute(caption);
    forms->AddComponent(form1);
    root->AddComponent(forms);
    std::string path = PathOf("written.kvp");
    IStorage* file = nullptr;
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(Wide(path).c_str(), Create, 0, &file));
    WriteComponent(file, root);
    ASSERT_HRESULT_SUCCEEDED(file->Commit(STGC_DEFAULT));
    file->Release();

    ProjectStorage* storage = nullptr;
    CompDesc* loaded = OpenKvp(path, &storage);
    ASSERT_NE(loaded, nullptr);
    CompDesc* member = Member(loaded, "Forms", "Form1");
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(storage->LoadComponent(member), KvOk);
    KvComponent* attribute = nullptr;
    ASSERT_EQ(member->GetAttribute(0, &attribute, 0), KvOk);
    const char* name = nullptr;
    attribute->GetName(&name, 0);
    EXPECT_STREQ(name, "Caption");
    attribute->Release();
}

TEST_F(KvpTest, FailedOpenIsReportedWithTheCodeAndThePath) {
    std::string path = PathOf("absent.kvp");
    CompDesc* root = nullptr;
    EXPECT_NE(NewKvpStorage()->Load(path.c_str(), &root), KvOk);
    std::string error = TakeLastError();
    EXPECT_EQ(error.rfind("2: " + path + ": the file cannot be found (error 0x80", 0), 0u) << error;

    std::string damaged = PathOf("damaged.kvp");
    WriteFileBytes(damaged, Bytes(600, 0x41));   // neither a compound file nor a compressed one
    EXPECT_NE(NewKvpStorage()->Load(damaged.c_str(), &root), KvOk);
    error = TakeLastError();
    EXPECT_NE(error.find(damaged + ": "), std::string::npos) << error;
    EXPECT_NE(error.find("(error 0x8003"), std::string::npos) << error;
}

TEST_F(KvpTest, ComponentThatCannotBeSavedIsNamedByItsStoragePath) {
    CompDesc* root = BuildProject(10);
    std::string tooLong(40, 'N');   // longer than a compound file's element names may be
    Group(root, "Forms")->AddComponent(Make<CompDesc>("CompDesc", tooLong.c_str()));
    EXPECT_NE(SaveKvp(PathOf("demo.kvp"), root), KvOk);
    std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("252: " + tooLong + ": the name is not valid (error 0x800300FC).", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "7: The component .Forms cannot be saved.");
    EXPECT_EQ(errors[2], "7: The component Demo cannot be saved.");
    EXPECT_TRUE(FolderFiles().empty());
}

// A project file is laid out by the storage's own compound-file writer; what it holds,
// element by element and byte by byte, is what the platform's storage objects hold
// when the same tree is saved into them.
TEST_F(KvpTest, SavedFileHoldsWhatThePlatformsStorageHolds) {
    const std::string path = PathOf("written.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject(300)), KvOk);
    IStorage* expected = nullptr;
    std::wstring wide = Wide(PathOf("platform.kvp"));
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(wide.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &expected));
    ProjectStorageSource source{ProjectStorageSource::KindStorage, expected};
    ASSERT_EQ(NewKvpStorage()->SaveToSource(&source, BuildProject(300)), KvOk);

    IStorage* written = compound::OpenFile(path);
    ASSERT_NE(written, nullptr);
    EXPECT_GT(compound::ElementsOf(written).size(), 3u);
    compound::ExpectSameTree(written, expected);
    written->Release();
    expected->Release();
}
