// The object tree: walks in every mode, early ends, z positions from the windows, parent
// links and the designated object.
#include <algorithm>
#include "EngineFixture.h"
#include "FileLayer.h"
#include "PictureFixtures.h"

namespace {

struct Visit {
    std::vector<std::string> names;
    std::string stopAt;
};

int CALLBACK Note(HCTL object, int, LPARAM first, LPARAM) {
    auto* visit = reinterpret_cast<Visit*>(first);
    visit->names.push_back(IOBJGetName(object));
    return visit->names.back() == visit->stopAt ? 0 : 1;
}

// form: a (z1), frame (z2) { b (z1), c (z2) }, d (z3); frame and c selected.
class TreeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = NewForm();
        root = TRGetFormControl(instance, form);
        Named(Add(form, "TestLabel"), "a");
        frame = Named(Add(form, "KVTestFrame"), "frame");
        Named(Add(form, "TestLabel", frame), "b");
        c = Named(Add(form, "TestLabel", frame), "c");
        Named(Add(form, "TestLabel"), "d");
        frame->flags |= OBJ_SELECTED;
        c->flags |= OBJ_SELECTED;
    }
    void TearDown() override {
        frame->flags &= ~OBJ_SELECTED;
        c->flags &= ~OBJ_SELECTED;
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    static HCTL Named(HCTL object, const char* name) {
        IOBJSetName(object, name);
        return object;
    }
    std::vector<std::string> Walk(int mode, BOOL recursive, const std::string& stopAt = "") {
        Visit visit{{}, stopAt};
        IOBJForEachObject(root, mode, Note, recursive, 0, reinterpret_cast<LPARAM>(&visit), 0);
        return visit.names;
    }
    UINT form = 0;
    HCTL root = nullptr, frame = nullptr, c = nullptr;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(TreeTest, EveryModeVisitsAsItSays) {
    struct Case {
        int mode;
        BOOL recursive;
        Names expected;
    } cases[] = {
        {0, TRUE, {"a", "frame", "b", "c", "d"}},
        {2, FALSE, {"a", "frame", "d"}},
        {1, TRUE, {}},
        {3, TRUE, {}},
        {4, TRUE, {}},
        {5, TRUE, {"frame", "b", "c"}},  // selected ones, then every descent in mode 0
        {5, FALSE, {"frame"}},
        {6, TRUE, {}},                    // no run copy: the saved design table is empty
        {7, TRUE, {"frame", "b", "c", "c"}},
        {7, FALSE, {"frame", "c"}},
        {8, TRUE, {"a", "b", "c", "frame", "d"}},
        {9, TRUE, {"d", "c", "b", "frame", "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.mode, c.recursive), c.expected) << "mode " << c.mode << " recursive " << c.recursive;
}

TEST_F(TreeTest, AZeroEndsOnlyTheListBeingWalked) {
    EXPECT_EQ(Walk(0, TRUE, "frame"), (Names{"a", "frame"}));
    EXPECT_EQ(Walk(0, TRUE, "b"), (Names{"a", "frame", "b", "d"}));
    EXPECT_EQ(Walk(8, TRUE, "b"), (Names{"a", "b", "frame", "d"}));
    EXPECT_EQ(Walk(9, TRUE, "c"), (Names{"d", "c", "frame", "a"}));
}

TEST_F(TreeTest, ZPositionsFollowTheWindowsAndStayAPermutation) {
    HCTL a = IDSGNFindObjectByName(Record(form), "a");
    IOBJZOrder(a, FALSE);  // to the top
    EXPECT_EQ(a->zPosition, 3);
    EXPECT_EQ(Walk(2, FALSE), (Names{"frame", "d", "a"}));
    TRZOrder(a, 1);  // to the bottom
    EXPECT_EQ(a->zPosition, 1);
    IOBJForEachObject(root, 0, IOBJObjectAction, FALSE, 7, 0, 34);  // everything to the top in turn
    std::vector<int> positions;
    for (int i = 1; i < Record(form)->objectCount; ++i)
        if (Record(form)->objects[i]->parent == root) positions.push_back(Record(form)->objects[i]->zPosition);
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
}

TEST_F(TreeTest, ConnectingAReadObjectFollowsItsContainerId) {
    HCTL b = IDSGNFindObjectByName(Record(form), "b");
    HCTL d = IDSGNFindObjectByName(Record(form), "d");
    b->containerId = d->objectId;  // names a label, which holds nothing
    EXPECT_EQ(IOBJConnectParent(b, root, nullptr), 0);
    EXPECT_EQ(b->parent, frame);
    b->containerId = frame->objectId;
    EXPECT_EQ(IOBJConnectParent(b, root, nullptr), 1);
    EXPECT_EQ(b->container, frame);
    b->containerId = 9999;  // unknown: the default parent, the form object, keeps the container
    EXPECT_EQ(IOBJConnectParent(b, root, nullptr), 1);
    EXPECT_EQ(b->parent, root);
    EXPECT_EQ(b->container, frame);
    b->parent = frame;
    EXPECT_EQ(IOBJFindParentById(Record(form), frame->objectId, nullptr), frame);
    EXPECT_EQ(IOBJFindParentById(Record(form), d->objectId, nullptr), nullptr);
}

TEST_F(TreeTest, TheDesignatedObjectIsTheTopmostFlaggedOneAndGetsTheActivationNotice) {
    HCTL a = IDSGNFindObjectByName(Record(form), "a");
    HCTL b = IDSGNFindObjectByName(Record(form), "b");
    a->controlFlags |= 0x01;
    frame->controlFlags |= 0x01;
    b->controlFlags |= 0x01;
    EXPECT_EQ(IOBJFindDesignatedObject(root, FALSE), frame);
    EXPECT_EQ(IOBJFindDesignatedObject(root, TRUE), b);
    auto clear = reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), "TestControlsClearMessages"));
    auto read = reinterpret_cast<int (*)(UINT*, int)>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), "TestControlsMessages"));
    clear();
    IOBJSendActivation(root, Record(form)->surface, FALSE);
    EXPECT_EQ(Record(form)->designatedObject, b);
    UINT seen[16];
    int count = read(seen, 16);
    // One realize-palette notice per flagged object; the default handling of each asks the
    // control for its palette (0x101C).
    EXPECT_EQ(std::count(seen, seen + count, 0x101Bu), 3);
    EXPECT_EQ(std::count(seen, seen + count, 0x101Cu), 3);
    EXPECT_EQ(seen[0], 0x101Bu);
}

// The action callback as a caller walks it: actions 1 and 4 write each object's record as
// the flat form file holds it (the walk's order is the file's); action 2 makes the run copy
// of a design object while the form runs on one, and nothing for a form in design.
extern "C" __declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);

TEST_F(TreeTest, TheActionCallbackWritesFormFileRecordsAndMakesRunCopies) {
    HCTL d = IDSGNFindObjectByName(Record(form), "d");
    int designCount = Record(form)->objectCount;
    EXPECT_EQ(IOBJObjectAction(d, 2, LPARAM(Record(form)), 0), 1);
    EXPECT_EQ(Record(form)->objectCount, designCount);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);
    ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
    // The run copy itself is made by the walk with action 2: every design object has its copy.
    for (const char* name : {"a", "frame", "b", "c", "d"}) {
        HCTL copy = IDSGNFindObjectByName(Record(form), name);
        ASSERT_TRUE(copy) << name;
        ASSERT_TRUE(copy->designCounterpart) << name;
        EXPECT_STREQ(IOBJGetName(copy->designCounterpart), name);
        EXPECT_TRUE(copy->window && copy->window != copy->designCounterpart->window);
    }
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(Record(form)->objectCount, designCount);

    ASSERT_EQ(IOBJSetScript(c, "Click", "x = 1", FALSE), 0);
    const std::string saved = TempPath("kv_actions.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), saved.c_str(), 1), 0);
    Bytes whole = ReadAll(saved.c_str());
    Bytes first;
    for (int action : {1, 4}) {
        SCOPED_TRACE(action);
        const std::string path = TempPath("kv_action_records.bin");
        TRFile* file = TRFileCreate(0, 0, path.c_str());
        ASSERT_FALSE(TRFileFailed(file));
        IOBJForEachObject(root, 0, IOBJObjectAction, TRUE, action, LPARAM(Record(form)), LPARAM(file));
        ASSERT_EQ(TRFileClose(file), 0);
        Bytes records = ReadAll(path.c_str());
        ASSERT_GT(records.size(), 5 * 40u);
        EXPECT_NE(std::search(whole.begin(), whole.end(), records.begin(), records.end()), whole.end());
        if (action == 1) first = records;
        else EXPECT_EQ(records, first);
        DeleteFileA(path.c_str());
    }
    DeleteFileA(saved.c_str());
}

// In compound-document mode the same walk writes object storages into the document's
// form storage, numbered in the walk's order, and the compound reader takes the document
// back; a storage outside that mode and a flat file inside it are refused.
TEST_F(TreeTest, InCompoundModeTheActionCallbackWritesObjectStorages) {
    ASSERT_EQ(IOBJSetScript(c, "Click", "x = 1", FALSE), 0);
    const std::string path = TempPath("kv_action_storages.frm");
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    IStorage *document = nullptr, *formStorage = nullptr;
    const DWORD create = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ASSERT_EQ(StgCreateDocfile(wide, create, 0, &document), S_OK);
    ASSERT_EQ(document->CreateStorage(L"KV Form", create, 0, 0, &formStorage), S_OK);

    EXPECT_EQ(IDSGNWriteRecord(formStorage, Record(form), root), -1) << "the form is not in compound mode";
    ASSERT_EQ(TRFormAttrSet(instance, form, 47, 1), 0);
    const std::string flat = TempPath("kv_action_flat.bin");
    TRFile* file = TRFileCreate(0, 0, flat.c_str());
    ASSERT_FALSE(TRFileFailed(file));
    EXPECT_EQ(IDSGNWriteRecord(file, Record(form), root), -1) << "a flat file in compound mode";
    TRFileClose(file);
    DeleteFileA(flat.c_str());

    ASSERT_EQ(IDSGNWriteRecord(formStorage, Record(form), nullptr), 0);
    EXPECT_EQ(IOBJObjectAction(root, 1, LPARAM(Record(form)), LPARAM(formStorage)), 1);
    IOBJForEachObject(root, 0, IOBJObjectAction, TRUE, 4, LPARAM(Record(form)), LPARAM(formStorage));
    EXPECT_EQ(IDSGNWriteRecord(formStorage, nullptr, nullptr), 0) << "no end record in a document";
    ASSERT_EQ(TRFormAttrSet(instance, form, 47, 0), 0);
    formStorage->Release();
    ASSERT_EQ(document->Commit(STGC_DEFAULT), S_OK);
    document->Release();

    UINT other = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, other, path.c_str()), 0);
    TRForm* read = Record(other);
    EXPECT_EQ(read->objectCount, Record(form)->objectCount);
    const Names names = {"a", "frame", "b", "c", "d"};
    for (const std::string& name : names) {
        HCTL object = IDSGNFindObjectByName(read, name.c_str());
        ASSERT_TRUE(object) << name;
        const char* parent = IOBJGetName(object->parent);
        EXPECT_STREQ(parent, name == "b" || name == "c" ? "frame" : IOBJGetName(TRGetFormControl(instance, other)))
            << name;
    }
    const char* script = IOBJGetScript(IDSGNFindObjectByName(read, "c"), "Click");
    ASSERT_TRUE(script);
    EXPECT_NE(std::string(script).find("x = 1"), std::string::npos);
    TRDeleteForm(instance, other);
    DeleteFileA(path.c_str());
}
