// DepStorage with OLE streams as sources, and the load on demand that a description's
// relation getter asks of the project's storage.
#include <objbase.h>
#include "DepStorageFixture.h"
#include "kv/Project.h"

namespace {
IStream* NewMemoryStream() {
    IStream* stream = nullptr;
    return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ? stream : nullptr;
}

void Rewind(IStream* stream, LONGLONG to) {
    LARGE_INTEGER position;
    position.QuadPart = to;
    stream->Seek(position, STREAM_SEEK_SET, nullptr);
}
}

TEST_F(DepStorageTest, ImageWrittenToAStreamReadsBackFromItsPosition) {
    IStream* stream = NewMemoryStream();
    ASSERT_NE(stream, nullptr);
    ULONG moved = 0;
    stream->Write("prefix", 6, &moved);
    CompDesc* original = BuildProject();
    ProjectStorageSource source{ProjectStorageSource::KindStream, stream};
    ASSERT_EQ(NewStorage()->SaveToSource(&source, original), KvOk);

    Rewind(stream, 6);
    ProjectStorage* storage = NewStorage();
    CompDesc* loaded = nullptr;
    ASSERT_EQ(storage->LoadFromSource(&source, &loaded), KvOk);
    Own(loaded);
    // An image from a stream is read whole at once: no member waits for first use.
    for (const char* name : {"Form1", "Form2"}) EXPECT_TRUE(IsLoaded(Member(loaded, "Forms", name))) << name;
    EXPECT_TRUE(IsLoaded(Member(loaded, "Modules", "Module1")));
    EXPECT_EQ(Canonical(loaded), Canonical(original));
    // An image read from a stream can be saved to a file like any project.
    std::string path = PathOf("from-stream.kvd");
    EXPECT_EQ(storage->SaveAs(path.c_str(), loaded), KvOk);
    stream->Release();
}

TEST_F(DepStorageTest, OtherSourcesAreRefused) {
    IStream* stream = NewMemoryStream();
    ASSERT_NE(stream, nullptr);
    CompDesc* root = BuildProject(10);
    ProjectStorage* storage = NewStorage();
    ProjectStorageSource storageKind{ProjectStorageSource::KindStorage, stream};
    CompDesc* out = nullptr;
    EXPECT_EQ(storage->SaveToSource(&storageKind, root), KvFail);
    EXPECT_EQ(storage->LoadFromSource(&storageKind, &out), KvFail);
    EXPECT_EQ(storage->LoadFromSource(nullptr, &out), KvFail);
    // A stream that holds no project image.
    ULONG moved = 0;
    stream->Write("not a project at all", 20, &moved);
    Rewind(stream, 0);
    ProjectStorageSource garbage{ProjectStorageSource::KindStream, stream};
    EXPECT_EQ(storage->LoadFromSource(&garbage, &out), KvFail);
    EXPECT_EQ(out, nullptr);
    stream->Release();
}

namespace {
// The slots of a project that a description uses to reach the project's storage.
class StandInProject : public Project {
public:
    CompDesc* description = nullptr;
    KvObject* storage = nullptr;
    KvStatus GetDescriptionAndStorage(CompDesc** d, KvObject** s) override {
        *d = description;
        *s = storage;
        description->AddRef();
        storage->AddRef();
        return KvOk;
    }
    KvStatus GetLongName(const char**) override { return KvFail; }
    KvStatus SetLongName(const char*) override { return KvFail; }
    KvStatus SetDescriptionAndStorage(CompDesc*, KvObject*) override { return KvFail; }
    KvStatus AddComponentDesc(const char*, CompDesc*) override { return KvFail; }
    KvStatus GetMemberDesc(int16_t, int16_t, CompDesc**, int16_t) override { return KvFail; }
    KvStatus GetMemberDescByName(const char*, int16_t, CompDesc**, int16_t) override { return KvFail; }
    KvStatus FindByPath(const char*, KvComponent**, int16_t) override { return KvFail; }
    KvStatus RemoveComponentDesc(const char*) override { return KvFail; }
    KvStatus NewComponent(const char*) override { return KvFail; }
    KvStatus GetComponentName(int16_t, const char**) override { return KvFail; }
    KvStatus RenameComponent(const char*, const char*) override { return KvFail; }
    KvStatus DeleteComponent(const char*) override { return KvFail; }
    KvStatus GetComponentCount(int16_t*) override { return KvFail; }
    KvStatus GetChildCount(int16_t, int16_t*) override { return KvFail; }
    KvStatus GetChildCountByName(const char*, int16_t*) override { return KvFail; }
    KvStatus GetDefaultForm(const char**) override { return KvFail; }
    KvStatus SetDefaultForm(const char*) override { return KvFail; }
    KvStatus GetPath(const char**) override { return KvFail; }
    KvStatus SetPath(const char*) override { return KvFail; }
};

// Factories are static objects of their library; the project made here outlives the test body.
KvSimpleFactory<StandInProject> projectFactory("Project");
}

// A related description that was saved unread is read in full, through the project's
// storage, the first time the relation getter hands it out.
TEST_F(DepStorageTest, RelationGetterReadsTheRelatedMemberThroughTheStorage) {
    CompDesc* original = BuildProject(10);
    KvComponent* relation = nullptr;
    ASSERT_EQ(Member(original, "Forms", "Form1")->GetRelation(0, &relation, 0), KvOk);
    relation->SetFlag(FlagLoaded, 0);
    relation->Release();
    std::string path = PathOf("relations.kvd");
    ASSERT_EQ(SaveProject(path, original), KvOk);

    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    KvObject* object = nullptr;
    ASSERT_EQ(projectFactory.CreateInstance(nullptr, &object), KvOk);
    auto* project = static_cast<StandInProject*>(Own(object));
    project->description = root;
    project->storage = storage;
    root->SetOwner(project);

    CompDesc* form1 = Member(root, "Forms", "Form1");
    ASSERT_EQ(storage->LoadComponent(form1), KvOk);
    KvComponent* related = nullptr;
    ASSERT_EQ(form1->GetRelation(0, &related, 0), KvOk);
    Own(related);
    EXPECT_TRUE(IsLoaded(related));
    const char* text = nullptr;
    static_cast<CompDesc*>(related)->GetModuleText(&text);
    EXPECT_STREQ(text, "Global Counter As Integer\r\n");
    const char* comment = nullptr;
    static_cast<CompDesc*>(related)->GetComment(&comment);
    EXPECT_STREQ(comment, "shared code");
}

namespace {
// The directory entry of a section in a .kvd image: its stored bytes' offset and size.
bool FindSection(const Bytes& image, const char* name, uint32_t* offset, uint32_t* stored) {
    auto int32At = [&](size_t at) { return uint32_t(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24); };
    const uint32_t directory = int32At(4), count = int32At(8);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + size_t{80} * i;
        std::string entryName;
        for (size_t unit = entry + 8; image[unit]; unit += 2) entryName += char(image[unit]);
        if (entryName != name) continue;
        *stored = int32At(entry + 4);
        *offset = int32At(entry + 76);
        return true;
    }
    return false;
}
}

// An image from an OLE stream is the container's only copy: damage in a member that
// nothing asked for yet fails the open, as the file's own text says, and the storage
// keeps the project it had.
TEST_F(DepStorageTest, AnImageWithADamagedMemberFailsToOpen) {
    IStream* stream = NewMemoryStream();
    ASSERT_NE(stream, nullptr);
    ProjectStorageSource source{ProjectStorageSource::KindStream, stream};
    ASSERT_EQ(NewStorage()->SaveToSource(&source, BuildProject()), KvOk);
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    Bytes image(size_t(stat.cbSize.QuadPart));
    ULONG moved = 0;
    Rewind(stream, 0);
    stream->Read(image.data(), ULONG(image.size()), &moved);
    stream->Release();
    uint32_t offset = 0, stored = 0;
    ASSERT_TRUE(FindSection(image, "Module1", &offset, &stored));
    ASSERT_GT(stored, 4u);

    ProjectStorage* storage = NewStorage();
    CompDesc* first = nullptr;
    ASSERT_EQ(OpenImage(storage, image, &first), KvOk);
    Own(first);
    TakeErrors();
    Bytes damaged = image;
    for (uint32_t i = 0; i < stored; ++i) damaged[offset + i] = 0xFF;
    CompDesc* root = nullptr;
    EXPECT_EQ(OpenImage(storage, damaged, &root), KvFail);
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(TakeLastError(), "2: The project file (OLE stream) is damaged.");
    EXPECT_EQ(storage->LoadComponent(Member(first, "Modules", "Module1")), KvOk) << "the earlier project reads on";
}
