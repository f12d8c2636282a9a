// DepStorage through its shared interface: a project saves to .kvd and reads back the
// same, members are read on first use, and the file's sections are the ones expected.
#include "DepStorageFixture.h"
#include <algorithm>
#include "KvdReader.h"

namespace {
// The names come back sorted, so an expected list is written in alphabetical order whatever order
// the directory has. A file that does not open gives an empty list, which then fails the caller's
// comparison instead of stopping the test.
std::vector<std::string> SectionNames(const std::string& path) {
    KvdReader reader;
    std::vector<std::string> names;
    if (reader.OpenFile(path.c_str()) != KvOk) return names;
    reader.Sections().ForEach([&](KvdDirectoryEntry* entry) { names.push_back(entry->Name()); });
    std::sort(names.begin(), names.end());
    return names;
}
}

// The library's entry point gives the same factory for its own name, for null and for an unknown
// name. GetModuleHandleA finds a module only if the process has loaded it already, so this relies
// on the fixture having loaded the DLL.
TEST_F(DepStorageTest, FactoryAnswersEveryNameAndMakesStorages) {
    HMODULE module = GetModuleHandleA("KVDEPSTG.dll");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(module, "GetDllFactory"));
    KvFactory* factory = entry("DepStorage");
    EXPECT_EQ(entry(nullptr), factory);
    EXPECT_EQ(entry("Anything"), factory);
    const char* name = nullptr;
    factory->GetName(&name, 0);
    EXPECT_STREQ(name, "DepStorage");
    // The factory is stopped and started again before NewStorage runs below, so the storage also
    // shows that a factory works after a full Terminate and Initialize cycle.
    EXPECT_EQ(factory->Terminate(), KvOk);
    EXPECT_EQ(factory->Initialize(), KvOk);
    ProjectStorage* storage = NewStorage();
    ASSERT_NE(storage, nullptr);
    char* file = nullptr;
    EXPECT_EQ(storage->GetFileName(&file), KvOk);
    // With nothing opened yet the call still succeeds and gives an empty string, so callers can
    // tell a new storage by its text and not by a failure status.
    EXPECT_STREQ(file, "");
}

TEST_F(DepStorageTest, ProjectSavesAndReadsBackIdentical) {
    CompDesc* original = BuildProject();
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, original), KvOk);
    // There is one section for the skeleton, one for the root "Demo" and one for each member. The
    // groups "Forms" and "Modules" have none of their own, so a name from that level appearing
    // here would mean that the layout changed.
    EXPECT_EQ(SectionNames(path), (std::vector<std::string>{"Contents", "Demo", "Form1", "Form2", "Module1"}));

    ProjectStorage* storage = NewStorage();
    CompDesc* loaded = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &loaded), KvOk);
    Own(loaded);
    char* file = nullptr;
    storage->GetFileName(&file);
    EXPECT_EQ(std::string(file), path);
    // After Load the members are still unread and lack their attributes, methods and relations.
    // Each one has to be read before the two trees are compared, or the loaded side would be
    // missing content that the original has.
    for (const char* name : {"Form1", "Form2"}) ASSERT_EQ(storage->LoadComponent(Member(loaded, "Forms", name)), KvOk);
    ASSERT_EQ(storage->LoadComponent(Member(loaded, "Modules", "Module1")), KvOk);
    EXPECT_EQ(Canonical(loaded), Canonical(original));
}

TEST_F(DepStorageTest, OpeningReadsTheSkeletonAndTheRootOnly) {
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    // The root's own section is read: its attribute and comment are there.
    EXPECT_EQ(CountOf(root, &CompDesc::GetAttributeCount), 1);
    const char* comment = nullptr;
    root->GetComment(&comment);
    EXPECT_STREQ(comment, "a demonstration");
    EXPECT_TRUE(IsLoaded(root));
    // Members hold what "Contents" gave them: names, texts and children, nothing more.
    CompDesc* form1 = Member(root, "Forms", "Form1");
    ASSERT_NE(form1, nullptr);
    EXPECT_FALSE(IsLoaded(form1));
    EXPECT_FALSE(IsLoaded(Member(root, "Modules", "Module1")));
    // The two children are known before the form is read because they come from "Contents". The
    // attributes and relations checked next stay at 0 until LoadComponent reads the form's own
    // section, and then become 2 and 1.
    EXPECT_EQ(CountOf(form1, &CompDesc::GetComponentCount), 2);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetAttributeCount), 0);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetRelationCount), 0);

    ASSERT_EQ(storage->LoadComponent(form1), KvOk);
    EXPECT_TRUE(IsLoaded(form1));
    EXPECT_EQ(CountOf(form1, &CompDesc::GetAttributeCount), 2);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetMethodCount), 1);
    EXPECT_EQ(CountOf(form1, &CompDesc::GetRelationCount), 1);
    Stream* data = nullptr;
    ASSERT_EQ(form1->GetStream(&data), KvOk);
    uint32_t length = 0;
    data->GetLength(&length);
    // GetStream hands out a reference that the caller has to release; the length was copied into a
    // local before that.
    data->Release();
    EXPECT_EQ(length, 5000u);
}

TEST_F(DepStorageTest, RootWithoutChildrenGivesTwoSections) {
    auto* root = Make<CompDesc>("CompDesc", "Lonely");
    std::string path = PathOf("lonely.kvd");
    ASSERT_EQ(SaveProject(path, root), KvOk);
    Bytes file = ReadFileBytes(path);
    // The three header fields read below take 4 bytes each, at offsets 0, 4 and 8, so a file
    // shorter than 12 bytes must stop the test here.
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(kvd::GetInt32(file.data()), 1);
    EXPECT_EQ(kvd::GetInt32(file.data() + 8), 2);
    // The field at offset 4 is where the directory starts. Two entries of 80 bytes take 160 bytes,
    // and the sum has to meet the end of the file exactly, so nothing may follow the directory.
    EXPECT_EQ(static_cast<size_t>(kvd::GetInt32(file.data() + 4)) + 2 * 80, file.size());
    EXPECT_EQ(SectionNames(path), (std::vector<std::string>{"Contents", "Lonely"}));
}

TEST_F(DepStorageTest, IncompressibleSectionIsStoredRawAndReadBack) {
    CompDesc* root = BuildProject(0);
    CompDesc* form2 = Member(root, "Forms", "Form2");
    Stream* data = nullptr;
    form2->GetStream(&data);
    // A fixed seed gives the same bytes on each run, so the choice between raw and compressed
    // storage cannot vary from run to run.
    uint32_t state = 99;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The state wraps modulo 2^32, and the low bits of such a generator repeat after short
        // periods. Taking the top byte gives data with no pattern that a compressor could use.
        data->WriteUChar(static_cast<uint8_t>(state >> 24));
    }
    data->Release();
    std::string path = PathOf("raw.kvd");
    ASSERT_EQ(SaveProject(path, root), KvOk);
    KvdReader reader;
    ASSERT_EQ(reader.OpenFile(path.c_str()), KvOk);
    EXPECT_TRUE(reader.Sections().Find("Form2")->IsRaw());
    // Form1 in the same file is still compressed, which shows that the raw form is chosen section
    // by section and not for the file as a whole.
    EXPECT_FALSE(reader.Sections().Find("Form1")->IsRaw());
    reader.Close();

    ProjectStorage* storage = NewStorage();
    CompDesc* loaded = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &loaded), KvOk);
    Own(loaded);
    CompDesc* copy = Member(loaded, "Forms", "Form2");
    ASSERT_EQ(storage->LoadComponent(copy), KvOk);
    form2->SetFlag(FlagModified, 0);   // as a member just read
    EXPECT_EQ(SaveAll(copy), SaveAll(form2));
}

TEST_F(DepStorageTest, NamesWithHighCharactersSurvive) {
    CompDesc* root = BuildProject(10);
    // Each hex escape ends where the next character is not a hex digit, here at a "t". Putting a
    // letter from a to f straight after an escape would make it part of the number and change the
    // name.
    const char* name = "Fen\xEAtre\xC9t\xE9";
    auto* member = Make<CompDesc>("CompDesc", name);
    member->SetModuleText("x");
    Group(root, "Forms")->AddComponent(member);
    std::string path = PathOf("high.kvd");
    ASSERT_EQ(SaveProject(path, root), KvOk);
    Bytes file = ReadFileBytes(path);
    // The name's units in the directory: 0xEA written as 0xFFEA.
    const uint8_t units[] = {'F', 0, 'e', 0, 'n', 0, 0xEA, 0xFF, 't', 0};
    // As a signed char 0xEA is -22, and -22 widened to 16 bits is 0xFFEA, which is stored low byte
    // first as EA FF. The search covers the whole file, so it does not depend on where the
    // directory starts.
    EXPECT_NE(std::search(file.begin(), file.end(), std::begin(units), std::end(units)), file.end());

    ProjectStorage* storage = NewStorage();
    CompDesc* loaded = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &loaded), KvOk);
    Own(loaded);
    CompDesc* copy = Member(loaded, "Forms", name);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(storage->LoadComponent(copy), KvOk);
    const char* text = nullptr;
    copy->GetModuleText(&text);
    EXPECT_STREQ(text, "x");
}

TEST_F(DepStorageTest, ReloadedMemberIsNotReadAgainOverEdits) {
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    CompDesc* module1 = Member(root, "Modules", "Module1");
    ASSERT_EQ(storage->LoadComponent(module1), KvOk);
    EXPECT_TRUE(IsLoaded(module1));
    // The variable starts at 1 so that a TestFlag that wrote nothing would fail the check below.
    int16_t modified = 1;
    module1->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 0);
    // A save reads only members still unread, so an edit made after reading survives.
    module1->SetModuleText("edited");
    std::string second = PathOf("second.kvd");
    // Form1 and Form2 are still unread here, so this save has to fetch them from the first file,
    // while Module1 must be written from memory. Saving to a second path and reading it with a new
    // storage proves that "edited" came from the file and not from the object edited above.
    ASSERT_EQ(storage->SaveAs(second.c_str(), root), KvOk);
    CompDesc* again = nullptr;
    ProjectStorage* reader = NewStorage();
    ASSERT_EQ(reader->Load(second.c_str(), &again), KvOk);
    Own(again);
    CompDesc* copy = Member(again, "Modules", "Module1");
    ASSERT_EQ(reader->LoadComponent(copy), KvOk);
    const char* text = nullptr;
    copy->GetModuleText(&text);
    EXPECT_STREQ(text, "edited");
}

// A project just read is unchanged, whether its members are read as they are used (a
// file) or all at once (an image): reading a member once marked its group and the root
// modified, so a mere open made the project look edited and asked for a save on close.
TEST_F(DepStorageTest, ReadingAProjectLeavesItUnmodified) {
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
    // The names of the root, groups and members that are marked modified.
    auto modified = [&](CompDesc* root) {
        std::vector<std::string> names;
        // The walk notes the root, then each group followed by its members, and goes no deeper:
        // the children of a form are not visited. The order of the names in the result is the
        // order of this walk.
        auto note = [&](KvComponent* component) {
            const char* name = nullptr;
            component->GetName(&name, 0);
            // A component may report a null name, and building a std::string from null is
            // undefined, so null is noted as an empty string.
            if (component->Flags() & FlagModified) names.push_back(name ? name : "");
        };
        note(root);
        for (int16_t g = 0; g < CountOf(root, &CompDesc::GetComponentCount); ++g) {
            KvComponent* group = nullptr;
            root->GetComponent(g, &group, 0);
            note(Own(group));
            for (int16_t m = 0; m < CountOf(static_cast<CompDesc*>(group), &CompDesc::GetComponentCount); ++m) {
                KvComponent* member = nullptr;
                static_cast<CompDesc*>(group)->GetComponent(m, &member, 0);
                note(Own(member));
            }
        }
        return names;
    };
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    // The whole flag word is compared, so a stray flag other than FlagModified would fail this
    // too.
    EXPECT_EQ(root->Flags(), uint32_t(FlagLoaded));
    EXPECT_EQ(modified(root), std::vector<std::string>{});
    ASSERT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvOk);
    ASSERT_EQ(storage->LoadComponent(Member(root, "Modules", "Module1")), KvOk);
    EXPECT_EQ(root->Flags(), uint32_t(FlagLoaded));
    EXPECT_EQ(modified(root), std::vector<std::string>{}) << "after reading members";

    CompDesc* fromImage = nullptr;
    ASSERT_EQ(OpenImage(NewStorage(), ReadFileBytes(path), &fromImage), KvOk);
    Own(fromImage);
    EXPECT_EQ(fromImage->Flags(), uint32_t(FlagLoaded));
    EXPECT_EQ(modified(fromImage), std::vector<std::string>{}) << "an image";
    // An edit after reading still marks the project.
    Member(fromImage, "Forms", "Form2")->SetFlag(FlagModified, 1);
    // Marking Form2 also marks its group and the root above it, but not its sibling Form1 nor the
    // "Modules" branch. The root comes first because the walk starts there.
    EXPECT_EQ(modified(fromImage), (std::vector<std::string>{"Demo", "Forms", "Form2"}));
}

TEST_F(DepStorageTest, MissingSectionFailsLoadComponentAndKeepsTheComponent) {
    std::string path = PathOf("demo.kvd");
    ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
    Own(root);
    auto* stranger = Make<CompDesc>("CompDesc", "Stranger");
    stranger->SetModuleText("mine");
    // The open file has no section named "Stranger". The text set before the call must still be
    // there afterwards, so a failed read may not clear the component first.
    EXPECT_EQ(storage->LoadComponent(stranger), KvFail);
    const char* text = nullptr;
    stranger->GetModuleText(&text);
    EXPECT_STREQ(text, "mine");
    EXPECT_EQ(NewStorage()->LoadComponent(stranger), KvFail);   // nothing open
    EXPECT_EQ(storage->LoadComponent(nullptr), KvFail);
}

// The file that kvd_lhasa_check.py reads with a reader of its own and lhasa.
TEST_F(DepStorageTest, WritesTheSampleForOutsideReaders) {
    ASSERT_EQ(SaveProject(KVD_SAMPLE_PATH, BuildProject()), KvOk);
    // Reading the sample back here separates a badly written file from a fault in the outside
    // reader.
    ProjectStorage* storage = NewStorage();
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(KVD_SAMPLE_PATH, &root), KvOk);
    Own(root);
    EXPECT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvOk);
}
