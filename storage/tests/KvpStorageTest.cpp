// Storage through the shared storage interface: a project saves to .kvp and reads back
// the same, members are read on first use, the file holds the storages and streams
// expected, and saving again copies what did not change.
#include "KvpFixture.h"

using Names = std::vector<std::string>;

TEST_F(KvpTest, FactoryAnswersEveryNameAndHoldsNoFileAtFirst) {
    auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(GetModuleHandleA("KVSTORE.dll"), "GetDllFactory"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry("Storage"), entry("Anything"));
    ProjectStorage* storage = NewKvpStorage();
    ASSERT_NE(storage, nullptr);
    char* file = reinterpret_cast<char*>(1);
    EXPECT_EQ(storage->GetFileName(&file), KvFail);
    EXPECT_EQ(file, nullptr);
    CompDesc* root = nullptr;
    EXPECT_EQ(storage->SaveAs(nullptr, BuildProject(1)), KvFail);   // no path and no file
    EXPECT_EQ(storage->SaveAs(PathOf("x.kvp").c_str(), nullptr), KvFail);
    EXPECT_EQ(storage->Load(nullptr, &root), KvFail);
    EXPECT_EQ(storage->LoadComponent(BuildProject(1)), KvFail);
}

TEST_F(KvpTest, ProjectSavesAndReadsBackIdentical) {
    CompDesc* original = BuildProject();
    std::string path = PathOf("demo.kvp");
    ASSERT_EQ(SaveKvp(path, original), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* loaded = OpenKvp(path, &storage);
    ASSERT_NE(loaded, nullptr);
    char* file = nullptr;
    ASSERT_EQ(storage->GetFileName(&file), KvOk);
    EXPECT_EQ(std::string(file), path);
    LoadAll(storage, loaded);
    EXPECT_EQ(Whole(loaded), Whole(original));
    EXPECT_EQ(FolderFiles(), Names{"demo.kvp"});   // no temporary file left beside it
}

TEST_F(KvpTest, FileHoldsOneStoragePerComponent) {
    std::string path = PathOf("demo.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject()), KvOk);
    EXPECT_EQ(ElementNames(path, {}), (Names{"Attribute", "ComponentData", "ComponentOrdering", "Contents", "Relation"}));
    EXPECT_EQ(ElementNames(path, {"Contents"}), (Names{"Forms", "Modules"}));
    EXPECT_EQ(ElementNames(path, {"Contents", "Forms", "Contents", "Form1"}),
              (Names{"Attribute", "ComponentData", "ComponentOrdering", "ConnectInfo", "Contents", "Event", "Method",
                     "Relation"}));
    EXPECT_EQ(ElementNames(path, {"Contents", "Forms", "Contents", "Form1", "Relation"}), Names{"Module1"});
    // A component without attributes, methods, events or links has no such streams, but
    // its two containers are there, empty.
    EXPECT_EQ(ElementNames(path, {"Contents", "Forms", "Contents", "Form2"}),
              (Names{"ComponentData", "ComponentOrdering", "Contents", "Relation"}));
    EXPECT_EQ(ElementNames(path, {"Contents", "Forms", "Contents", "Form2", "Contents"}), Names{});
    EXPECT_EQ(ElementNames(path, {"Contents", "Forms", "Contents", "Form2", "Relation"}), Names{});
    // The ordering record: marker, children, relations and the four counts.
    const Bytes ordering = StreamBytes(path, {"Contents", "Forms"}, "ComponentOrdering");
    const Bytes expected = {0xFF, 0x05, 0x01, 0xFF, 2, 0, 5, 0, 'F', 0, 'o', 0, 'r', 0, 'm', 0, '1', 0,
                            5, 0, 'F', 0, 'o', 0, 'r', 0, 'm', 0, '2', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ordering, expected);
}

TEST_F(KvpTest, OpeningReadsTheTreeAndTheRootsElementsOnly) {
    std::string path = PathOf("demo.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject()), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(CountOf(root, &CompDesc::GetAttributeCount), 1);
    EXPECT_TRUE(IsLoaded(root));
    CompDesc* form1 = Member(root, "Forms", "Form1");
    ASSERT_NE(form1, nullptr);
    EXPECT_FALSE(IsLoaded(form1));
    EXPECT_EQ(CountOf(form1, &CompDesc::GetComponentCount), 2);    // the tree is all there
    EXPECT_EQ(CountOf(form1, &CompDesc::GetRelationCount), 1);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetAttributeCount), 0);    // its elements are not
    Stream* data = nullptr;
    ASSERT_EQ(form1->GetStream(&data), KvOk);                      // the embedded stream is
    uint32_t length = 0;
    data->GetLength(&length);
    data->Release();
    EXPECT_EQ(length, 5000u);
    int16_t modified = 1;
    form1->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 0);

    ASSERT_EQ(storage->LoadComponent(form1), KvOk);
    EXPECT_TRUE(IsLoaded(form1));
    EXPECT_EQ(CountOf(form1, &CompDesc::GetAttributeCount), 2);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetMethodCount), 1);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetEventCount), 1);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetLinkCount), 1);
    form1->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 0);                                         // reading changed nothing
    root->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 0);
    // A relation is read when it is asked for.
    KvComponent* relation = nullptr;
    ASSERT_EQ(form1->GetRelation(0, &relation, 0), KvOk);
    EXPECT_TRUE(IsLoaded(Own(relation)));
}

TEST_F(KvpTest, SavingAgainToItsOwnNameKeepsUnreadMembersAndTakesEdits) {
    std::string path = PathOf("demo.kvp");
    CompDesc* original = BuildProject();
    ASSERT_EQ(SaveKvp(path, original), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    CompDesc* module1 = Member(root, "Modules", "Module1");
    ASSERT_EQ(storage->LoadComponent(module1), KvOk);
    module1->SetModuleText("edited");
    module1->SetFlag(FlagModified, 1);
    auto* added = Make<CompDesc>("CompDesc", "Module2");
    Group(root, "Modules")->AddComponent(added);
    ASSERT_EQ(storage->SaveAs(path.c_str(), root), KvOk);
    EXPECT_EQ(FolderFiles(), Names{"demo.kvp"});
    // The same storage goes on reading members from the replaced file.
    ASSERT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvOk);
    EXPECT_EQ(CountOf(Member(root, "Forms", "Form1"), &CompDesc::GetAttributeCount), 2);

    ProjectStorage* reader = nullptr;
    CompDesc* again = OpenKvp(path, &reader);
    ASSERT_NE(again, nullptr);
    LoadAll(reader, again);
    const char* text = nullptr;
    Member(again, "Modules", "Module1")->GetModuleText(&text);
    EXPECT_STREQ(text, "edited");
    EXPECT_NE(Member(again, "Modules", "Module2"), nullptr);
    // Form1 was never read before the save: copied from the old file, it is whole.
    EXPECT_EQ(Whole(Member(again, "Forms", "Form1")), Whole(Member(original, "Forms", "Form1")));
}

TEST_F(KvpTest, SavingToAnotherNameCopiesAndMovesToTheNewFile) {
    std::string first = PathOf("first.kvp"), second = PathOf("second.kvp");
    CompDesc* original = BuildProject();
    ASSERT_EQ(SaveKvp(first, original), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(first, &storage);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(storage->SaveAs(second.c_str(), root), KvOk);
    char* file = nullptr;
    storage->GetFileName(&file);
    EXPECT_EQ(std::string(file), second);
    ASSERT_EQ(DeleteFileA(first.c_str()), TRUE);   // the storage no longer holds the first file
    LoadAll(storage, root);
    EXPECT_EQ(Whole(root), Whole(original));
}

TEST_F(KvpTest, NamesHoldingSeparatorsAreFollowedToTheirOwnStorage) {
    CompDesc* root = BuildProject(1);
    auto* dotted = Make<CompDesc>("CompDesc", "Form.A-1");
    dotted->SetModuleText("dotted");
    auto* plain = Make<CompDesc>("CompDesc", "Form");
    plain->SetModuleText("plain");
    dotted->AddAttribute(Make<Attribute>("Attribute", "X"));
    Group(root, "Forms")->AddComponent(plain);
    Group(root, "Forms")->AddComponent(dotted);
    std::string path = PathOf("dots.kvp");
    ASSERT_EQ(SaveKvp(path, root), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* loaded = OpenKvp(path, &storage);
    ASSERT_NE(loaded, nullptr);
    CompDesc* copy = Member(loaded, "Forms", "Form.A-1");
    ASSERT_EQ(storage->LoadComponent(copy), KvOk);
    EXPECT_EQ(CountOf(copy, &CompDesc::GetAttributeCount), 1);
}

// The file that kvp_olefile_check.py reads with an independent compound-file reader.
TEST_F(KvpTest, WritesTheSampleForOutsideReaders) {
    ASSERT_EQ(SaveKvp(KVP_SAMPLE_PATH, BuildProject(300)), KvOk);
}
