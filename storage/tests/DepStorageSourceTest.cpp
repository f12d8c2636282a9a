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
    for (const char* name : {"Form1", "Form2"}) ASSERT_EQ(storage->LoadComponent(Member(loaded, "Forms", name)), KvOk);
    ASSERT_EQ(storage->LoadComponent(Member(loaded, "Modules", "Module1")), KvOk);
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
