// The insert-component wizard and the relations editor, driven as a user would, over a
// real environment holding a project built in memory.
#include <windows.h>
#include <commctrl.h>
#include "DialogDriver.h"
#include "EnvironmentFixture.h"
#include "../src/DialogIds.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectStorage.h"

namespace {
using Rows = std::vector<std::string>;
// Drives the component wizard and the relations editor over projects in a real cache. The Wizard
// fixture builds its project in memory, while WizardWithProjectFile saves one to disk for the
// wizard to open. Steps are queued on the driver first, then the modal call runs them, one per
// pane or message box that comes up. The helpers below find the visible pane or tree and read it
// through window messages; the returned CompDesc and its relations are checked after the call.
const char* const WizardCaption = "Insert Elvane Component";

// EnumChildWindows goes through all windows below the frame, not just its direct children, and
// FALSE stops it at the first match. The callback cannot capture, so the result travels through
// its LPARAM. Gives null when no tree is shown.
HWND FindTree(HWND frame) {
    HWND found = nullptr;
    EnumChildWindows(frame, [](HWND child, LPARAM out) {
        char name[32] = "";
        GetClassNameA(child, name, sizeof name);
        // Window class names ignore case, so the comparison does too. A tree inside a hidden pane
        // counts as not visible, which keeps the trees of other panes out.
        if (lstrcmpiA(name, "PCTREE") != 0 || !IsWindowVisible(child)) return TRUE;
        *reinterpret_cast<HWND*>(out) = child;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Gives an empty text for an item that cannot be read, and cuts a text that does not fit the 256
// bytes.
std::string ItemText(HWND tree, HTREEITEM item) {
    char text[256] = "";
    TVITEMA record{};
    record.mask = TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &record);
    return text;
}

// Texts one level below `parent`, or of the top level when it is null, in the order of the tree.
// Deeper levels are left out.
Rows Children(HWND tree, HTREEITEM parent) {
    Rows texts;
    for (HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); item;
         item = TreeView_GetNextSibling(tree, item))
        texts.push_back(ItemText(tree, item));
    return texts;
}

// Searches the same single level as Children and gives null when no text matches, so a deep item
// is reached by one call per level.
HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::string& text) {
    for (HTREEITEM item = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); item;
         item = TreeView_GetNextSibling(tree, item))
        if (ItemText(tree, item) == text) return item;
    return nullptr;
}

// Acts as a double-click without the mouse: selects the item, then sends the parent the
// notification a tree sends for it. The message is sent and not posted, so its effects can be
// checked on the next line.
void Activate(HWND tree, HTREEITEM item) {
    TreeView_SelectItem(tree, item);
    NMHDR header{tree, static_cast<UINT_PTR>(GetDlgCtrlID(tree)), static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(GetParent(tree), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

// GetDlgItem looks at direct children only, so a control inside a pane needs the pane here and not
// the frame. A control that is not found counts as disabled.
bool Enabled(HWND frame, int id) { return IsWindowEnabled(GetDlgItem(frame, id)) != FALSE; }

// The shown pane of the frame that holds the control `id`.
HWND PaneWith(HWND frame, int id) {
    // The callback gets a single value, so this carries the id in and the pane out.
    struct Search { int id; HWND pane; } search{id, nullptr};
    EnumChildWindows(frame, [](HWND child, LPARAM context) {
        auto* search = reinterpret_cast<Search*>(context);
        // Controls in hidden panes are skipped, so the result also tells which pane the wizard is
        // showing.
        if (GetDlgCtrlID(child) != search->id || !IsWindowVisible(child)) return TRUE;
        search->pane = GetParent(child);
        return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.pane;
}

// The text a message box shows.
std::string BoxText(HWND box) {
    // Goes through all children and keeps the last Static that has a text; an icon is a Static as
    // well, but an empty text is passed over.
    std::string text;
    EnumChildWindows(box, [](HWND child, LPARAM out) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof name);
        std::string shown = DialogDriver::Text(child);
        if (lstrcmpiA(name, "Static") == 0 && !shown.empty()) *reinterpret_cast<std::string*>(out) = shown;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&text));
    return text;
}

// The step on a message box: keeps what it says and acknowledges it.
DialogDriver::Action ReadAndAcknowledge(std::string* text) {
    // The step keeps only the pointer and writes when the box comes up, so the string must live
    // until the modal call has returned.
    return [text](HWND box) {
        *text = BoxText(box);
        DialogDriver::Press(box, IDOK);
    };
}

// A null object and an object without a name both give an empty string, so a failed lookup shows
// up as a failed comparison and not as a crash.
std::string NameOf(KvObject* object) {
    const char* name = nullptr;
    return object && object->GetName(&name, 0) == 0 && name ? name : "";
}

// Each relation as "class name comment".
Rows RelationsOf(CompDesc* description) {
    Rows relations;
    int16_t count = 0;
    description->GetRelationCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        // Stops with the relations read so far, so a list that cannot be read in full fails the
        // comparison.
        if (description->GetRelation(i, &relation, 0) != 0 || !relation) return relations;
        const char* classText = nullptr;
        const char* comment = nullptr;
        static_cast<CompDesc*>(relation)->GetClassText(&classText);
        static_cast<CompDesc*>(relation)->GetComment(&comment);
        // A link to Basket reads "Relation Basket Shop|Basket". With an empty comment the
        // separator stays, so the text ends in a blank, as in "Relation Basket ".
        relations.push_back(std::string(classText ? classText : "") + " " + NameOf(relation) + " " + (comment ? comment : ""));
        relation->Release();
    }
    return relations;
}

// The caller owns the returned reference and releases it once the description was added to its
// owner. Null when the component cannot be created.
CompDesc* NewDescription(ProjectCache* cache, const char* name, const char* classText, const char* comment) {
    KvObject* object = nullptr;
    if (cache->CreateComponent("CompDesc", &object) != 0 || !object) return nullptr;
    auto* description = static_cast<CompDesc*>(object);
    description->SetName(name, 0);
    description->SetClassText(classText);
    description->SetComment(comment, 0);
    return description;
}

// A project storage whose members are read again at every lookup (it never marks them
// loaded) and that refuses once told to, as when a project's file goes away.
class FailingStorage : public ProjectStorage {
public:
    // A test sets this while a dialog is open, so lookups work while the tree is built and fail
    // when the relations are written.
    bool refuse = false;
    KvStatus LoadFromSource(ProjectStorageSource*, CompDesc**) override { return -1; }
    KvStatus Load(const char*, CompDesc**) override { return -1; }
    KvStatus SaveToSource(ProjectStorageSource*, CompDesc*) override { return -1; }
    KvStatus SaveAs(const char*, CompDesc*) override { return -1; }
    // The only operation here that can succeed. The others refuse, since nothing in the test is
    // meant to load or save through them.
    KvStatus LoadComponent(KvComponent*) override { return refuse ? -1 : 0; }
    KvStatus GetFileName(char**) override { return -1; }
};

// Gives each test the project "Shop" with two groups, Forms and Code, each holding one Form and
// one Module. That mix lets a test see which members a pane leaves out. The project is in the
// cache, so paths such as "Shop|Main" can be looked up.
struct Wizard : ::testing::Test {
    RealEnvironment environment{""};
    Project* project = nullptr;
    DialogDriver driver;

    void SetUp() override {
        ASSERT_TRUE(environment.Ready());
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("Project", &object), 0);
        project = static_cast<Project*>(object);
        project->SetName("Shop", 0);
        ASSERT_EQ(project->NewComponent("Forms"), 0);
        ASSERT_EQ(project->NewComponent("Code"), 0);
        AddMember("Forms", "Main", "Form", "The main form");
        AddMember("Forms", "Helper", "Module", "");
        AddMember("Code", "Basket", "Form", "");
        AddMember("Code", "Prices", "Module", "");
        ASSERT_EQ(environment.cache->AddProject(project), 0);
    }
    void TearDown() override {
        // The pointer is still null when SetUp stopped early. Otherwise the project leaves the
        // cache before the fixture gives up its own reference.
        if (project) {
            environment.cache->RemoveProject(project);
            project->Release();
        }
    }
    // Returns nothing because the ASSERT macros need a void function. After the project has taken
    // the member in, the reference from creating it is released.
    void AddMember(const char* group, const char* name, const char* classText, const char* comment) {
        CompDesc* member = NewDescription(environment.cache, name, classText, comment);
        ASSERT_NE(member, nullptr);
        ASSERT_EQ(project->AddComponentDesc(group, member), 0);
        member->Release();
    }
    // The user's steps on the relations editor end with Finished; writing the relations
    // fails, the user acknowledges the error box, and the description keeps what it had.
    void ExpectFailedEditKeepsTheRelations(CompDesc* description, DialogDriver::Action onWizard) {
        // Taken before the dialog opens; the relations after the failed edit must match it in
        // text, order and number.
        const Rows before = RelationsOf(description);
        std::string shownError;
        driver.Then(WizardCaption, std::move(onWizard));
        driver.Then("", ReadAndAcknowledge(&shownError));
        // Both steps, the user's and the one for the error box, are queued by now, because
        // EditRelations returns only after the last window is closed.
        driver.Start();
        EXPECT_EQ(environment.ui->EditRelations(nullptr, description), -1);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(shownError, "Error building relation information");
        EXPECT_EQ(RelationsOf(description), before);
    }
    // Hands the caller a reference to release, or null when the path leads nowhere.
    CompDesc* Member(const char* path) {
        KvComponent* found = nullptr;
        environment.cache->FindByPath(path, &found, 1);
        return static_cast<CompDesc*>(found);
    }
    // A link is itself a description, with the class "Relation", the target's name and the
    // target's path as comment. The path may be empty, which leaves only the name to find the
    // target by.
    void Relate(const char* from, const char* name, const char* comment) {
        CompDesc* link = NewDescription(environment.cache, name, "Relation", comment);
        ASSERT_NE(link, nullptr);
        CompDesc* owner = Member(from);
        ASSERT_NE(owner, nullptr);
        owner->AddRelation(link);
        owner->Release();
        link->Release();
    }
};
}

// With a project given and 0 as the last argument, the wizard is the picker pane alone, so
// choosing a member enables Finished and never Next.
TEST_F(Wizard, PickerAloneListsOnlyFormsAndFinishesWithTheChosenMember) {
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Forms", "Code"}));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_FINISHED));
        HTREEITEM forms = ChildNamed(tree, nullptr, "Forms");
        // Opens the group as a user would; its members are read from the tree after this.
        Activate(tree, forms);
        EXPECT_EQ(Children(tree, forms), (Rows{"Main"}));   // Helper is no form
        TreeView_SelectItem(tree, ChildNamed(tree, forms, "Main"));
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(GetParent(tree), IDC_PICKER_DESCRIPTION)), "The main form");
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(GetParent(tree), IDC_PICKER_PROJECT_NAME)), "Shop");
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_FINISHED));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT));
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    driver.Start();
    CompDesc* chosen = nullptr;
    // Starts at 7 so that the 0 checked below must have been written by the call.
    int16_t linkRoot = 7;
    ASSERT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, project, 0), 0);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(NameOf(chosen), "Main");
    EXPECT_EQ(linkRoot, 0);
    // The chosen member comes with a reference that the caller has to release.
    if (chosen) chosen->Release();
}

TEST_F(Wizard, EscapeCancelsAndHandsOutNothing) {
    driver.Then(WizardCaption, [](HWND frame) { DialogDriver::Press(frame, IDCANCEL); });
    driver.Start();
    // A junk pointer that a cancelled wizard must replace by null, so a caller cannot take it for
    // a result.
    CompDesc* chosen = reinterpret_cast<CompDesc*>(1);
    int16_t linkRoot = 7;
    EXPECT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, project, 0), -1);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(linkRoot, 0);
}

TEST_F(Wizard, ADefaultFormThatResolvesEndsTheWizardAtOnce) {
    project->SetDefaultForm("Basket");
    // This step is not meant to run. If a wizard did open, it would be cancelled and the test
    // would fail on its checks instead of waiting for a user.
    driver.Then(WizardCaption, [](HWND frame) { DialogDriver::Press(frame, IDCANCEL); });
    driver.Start();
    CompDesc* chosen = nullptr;
    int16_t linkRoot = 0;
    ASSERT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, project, 0), 0);
    EXPECT_EQ(driver.StepsDone(), 0u);   // nothing was shown
    EXPECT_EQ(NameOf(chosen), "Basket");
    if (chosen) chosen->Release();
}

// Main is the root, with links to Basket and Prices, and Basket links back to Main before it links
// to Prices. The order matters: the walk of Basket ends at the link to the root, so its Prices is
// not listed there and Basket has no children in the tree.
TEST_F(Wizard, RelationsEditorShowsEachRelationOnceAndWritesLinksAndEmbeddedCopies) {
    Relate("Shop|Main", "Basket", "Shop|Basket");
    Relate("Shop|Main", "Prices", "");
    Relate("Shop|Basket", "Main", "Shop|Main");      // back to the root: ends that level
    Relate("Shop|Basket", "Prices", "Shop|Prices");  // reached twice: shown, not walked again
    CompDesc* main = Member("Shop|Main");
    ASSERT_NE(main, nullptr);
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Basket", "Prices"}));
        HTREEITEM basket = ChildNamed(tree, nullptr, "Basket");
        EXPECT_EQ(Children(tree, basket), Rows{});   // Main is the root: the walk stops there
        HWND pane = GetParent(tree);
        Activate(tree, ChildNamed(tree, nullptr, "Prices"));
        // The second double-click must not list Prices again.
        Activate(tree, ChildNamed(tree, nullptr, "Prices"));
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), (Rows{"Prices"}));
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_FINISHED));
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    driver.Start();
    ASSERT_EQ(environment.ui->EditRelations(nullptr, main), 0);
    EXPECT_TRUE(driver.Finished());
    int16_t count = 0;
    main->GetRelationCount(&count);
    // One result per component in the tree, in its order: Basket was not chosen and stays a link,
    // Prices was chosen and is embedded.
    ASSERT_EQ(count, 2);
    KvComponent* relation = nullptr;
    ASSERT_EQ(main->GetRelation(0, &relation, 0), 0);
    const char* text = nullptr;
    static_cast<CompDesc*>(relation)->GetClassText(&text);
    EXPECT_STREQ(text, "Relation");
    static_cast<CompDesc*>(relation)->GetComment(&text);
    EXPECT_STREQ(text, "Shop|Basket");
    EXPECT_EQ(NameOf(relation), "Basket");
    // The same pointer takes the next relation, so this reference has to be released first.
    relation->Release();
    ASSERT_EQ(main->GetRelation(1, &relation, 0), 0);
    static_cast<CompDesc*>(relation)->GetClassText(&text);
    EXPECT_STREQ(text, "Module");                    // an embedded copy of Prices
    EXPECT_EQ(NameOf(relation), "Prices");
    relation->Release();
    main->Release();
}

TEST_F(Wizard, CancelledRelationsEditorLeavesTheRelationsAsTheyWere) {
    Relate("Shop|Main", "Basket", "Shop|Basket");
    CompDesc* main = Member("Shop|Main");
    ASSERT_NE(main, nullptr);
    // Cancel is pressed without a change, and the editor answers -1 with the one relation still in
    // place.
    driver.Then(WizardCaption, [](HWND frame) { DialogDriver::Press(frame, IDC_WIZARD_CANCEL); });
    driver.Start();
    EXPECT_EQ(environment.ui->EditRelations(nullptr, main), -1);
    int16_t count = 0;
    main->GetRelationCount(&count);
    EXPECT_EQ(count, 1);
    main->Release();
}

// The store's file goes away after the user chose to embed its shelf: the relations
// cannot all be written, and the description keeps every one it had.
TEST_F(Wizard, RelationsThatCannotAllBeWrittenStayAsTheyWere) {
    auto* storage = new FailingStorage;
    // The test's own reference keeps the storage alive while the step below switches it over; it
    // is released at the end of the test.
    storage->AddRef();
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Project", &object), 0);
    auto* store = static_cast<Project*>(object);
    CompDesc* root = nullptr;
    // Fetches the project's own root description to hand it back together with the storage, since
    // the two are set in one call.
    ASSERT_EQ(store->GetDescription(&root), 0);
    ASSERT_EQ(store->SetDescriptionAndStorage(root, storage), 0);
    root->Release();
    store->SetName("Store", 0);
    ASSERT_EQ(store->NewComponent("Stock"), 0);
    CompDesc* shelf = NewDescription(environment.cache, "Shelf", "Module", "");
    ASSERT_EQ(store->AddComponentDesc("Stock", shelf), 0);
    shelf->SetFlag(FlagLoaded, 0);   // read through the storage
    shelf->Release();
    ASSERT_EQ(environment.cache->AddProject(store), 0);
    Relate("Shop|Main", "Basket", "Shop|Basket");
    Relate("Shop|Main", "Shelf", "Store|Shelf");
    CompDesc* main = Member("Shop|Main");
    ASSERT_NE(main, nullptr);
    // Checks the starting point, so that the comparison after the failed edit is not made between
    // two empty lists.
    ASSERT_EQ(RelationsOf(main), (Rows{"Relation Basket Shop|Basket", "Relation Shelf Store|Shelf"}));
    ExpectFailedEditKeepsTheRelations(main, [storage](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Basket", "Shelf"}));
        Activate(tree, ChildNamed(tree, nullptr, "Shelf"));
        EXPECT_EQ(DialogDriver::Rows(GetParent(tree), IDC_EMBED_LIST), (Rows{"Shelf"}));
        // Set after Shelf was shown and listed, but before Finished: the tree is complete, and
        // only the writing meets the refusal. Set any earlier, the test would check the building
        // of the tree instead.
        storage->refuse = true;
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    main->Release();
    // Main's reference goes first, then the store leaves the cache, and the storage is released
    // last, after the project that uses it.
    environment.cache->RemoveProject(store);
    store->Release();
    storage->Release();
}

// Basket is reached from Main and again through Helper: the second entry of the same name
// is refused by the description, which then gets back the relations it had.
TEST_F(Wizard, ARefusedRelationEntryBringsBackTheOldList) {
    // This link has no path while the one from Helper has one, and the tree shows Basket in both
    // places.
    Relate("Shop|Main", "Basket", "");
    Relate("Shop|Main", "Helper", "Shop|Helper");
    Relate("Shop|Helper", "Basket", "Shop|Basket");
    CompDesc* main = Member("Shop|Main");
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(RelationsOf(main), (Rows{"Relation Basket ", "Relation Helper Shop|Helper"}));
    ExpectFailedEditKeepsTheRelations(main, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Basket", "Helper"}));
        EXPECT_EQ(Children(tree, ChildNamed(tree, nullptr, "Helper")), (Rows{"Basket"}));
        // Nothing is chosen for embedding. The entries to write are Basket, Helper and Basket
        // again, and the third fails on its name after two were already accepted, so putting the
        // old list back is what is tested.
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    main->Release();
}

// The full wizard as a user meets it: a project file typed in, a member chosen in the
// picker, a related component embedded.
struct WizardWithProjectFile : ::testing::Test {
    // The extra library is the storage one, which a project needs to be saved to a file and opened
    // again.
    RealEnvironment environment{"", {"KVDEPSTG.dll"}};
    std::string path;
    DialogDriver driver;

    // "Depot.kvd": group Forms with Order (related to Stock), Plain, Stock and Invoice
    // (related to Plain and to Gone, which is nowhere).
    void SetUp() override {
        ASSERT_TRUE(environment.Ready());
        path = environment.Folder().Path("Depot.kvd");
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("Project", &object), 0);
        auto* project = static_cast<Project*>(object);
        KvObject* storage = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("DepStorage", &storage), 0);
        CompDesc* root = nullptr;
        project->GetDescription(&root);
        // The storage is attached before SaveProject is called; the local references to both
        // objects can go right after.
        ASSERT_EQ(project->SetDescriptionAndStorage(root, storage), 0);
        root->Release();
        storage->Release();
        ASSERT_EQ(project->NewComponent("Forms"), 0);
        CompDesc* order = NewDescription(environment.cache, "Order", "Form", "Takes orders");
        CompDesc* link = NewDescription(environment.cache, "Stock", "Relation", "Depot|Stock");
        ASSERT_EQ(order->AddRelation(link), 0);
        link->Release();
        CompDesc* invoice = NewDescription(environment.cache, "Invoice", "Form", "");
        for (const char* related : {"Plain", "Gone"}) {
            // The joined string is a temporary that lives until the end of this statement, long
            // enough for the call that reads its text.
            link = NewDescription(environment.cache, related, "Relation", (std::string("Depot|") + related).c_str());
            ASSERT_EQ(invoice->AddRelation(link), 0);
            link->Release();
        }
        // The order in this list is the order in which the picker shows the members. Each
        // description, whether made above or in the list, is released once the project has it.
        for (CompDesc* member : {order, NewDescription(environment.cache, "Plain", "Form", ""),
                                 NewDescription(environment.cache, "Stock", "Module", "Counts the stock"), invoice}) {
            ASSERT_EQ(project->AddComponentDesc("Forms", member), 0);
            member->Release();
        }
        // The project is saved and released without being added to the cache, so the wizard has to
        // open it from the file.
        ASSERT_EQ(environment.cache->SaveProject(path.c_str(), project), 0);
        project->Release();
    }
    // A finished wizard leaves the project it opened in the cache, so it is closed here. After a
    // cancelled one the lookup may find nothing, and then there is nothing to do. The cache is
    // null when the environment did not start.
    void TearDown() override {
        KvComponent* opened = nullptr;
        if (environment.cache && environment.cache->GetProjectByName("Depot", &opened) == 0 && opened) {
            environment.cache->RemoveProject(opened);
            opened->Release();
        }
    }
};

// Passes through the three panes in turn. They share one frame and caption, so each pane gets its
// own step, and pressing Next ends the step before it.
TEST_F(WizardWithProjectFile, PathThenMemberThenRelatedComponents) {
    const std::string file = path;
    driver.Then(WizardCaption, [file](HWND frame) {
        HWND pane = PaneWith(frame, IDC_PROJECT_PATH);
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_BACK));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT));
        // A path without a file keeps Next off; the real path typed next turns it on. Finished
        // stays off, because a member is still to be chosen.
        DialogDriver::Type(pane, IDC_PROJECT_PATH, (file + ".gone").c_str());
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT)) << "no such file";
        DialogDriver::Type(pane, IDC_PROJECT_PATH, file.c_str());
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_NEXT));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_FINISHED));
        for (UINT state : {BST_CHECKED, BST_UNCHECKED, BST_UNCHECKED}) {   // the related pane out, in, still once
            // Setting the mark sends the dialog no notification, so the click after it is what
            // lets the pane react to the state.
            CheckDlgButton(pane, IDC_LINK_ROOT, state);
            DialogDriver::Click(pane, IDC_LINK_ROOT);
        }
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        HWND picker = GetParent(tree);
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(picker, IDC_PICKER_PROJECT_NAME)), "Depot");
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Forms"}));
        HTREEITEM forms = ChildNamed(tree, nullptr, "Forms");
        Activate(tree, forms);
        EXPECT_EQ(Children(tree, forms), (Rows{"Order", "Plain", "Stock", "Invoice"})) << "every member with the related pane on";
        TreeView_SelectItem(tree, ChildNamed(tree, forms, "Plain"));   // no relations: the picker is last
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_FINISHED));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT));
        // The selected member decides what the last pane is: Plain has no relations and can be
        // finished with here, while Order has one and needs the related pane first.
        TreeView_SelectItem(tree, ChildNamed(tree, forms, "Order"));
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(picker, IDC_PICKER_DESCRIPTION)), "Takes orders");
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_NEXT));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_FINISHED));
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(PaneWith(frame, IDC_EMBED_LIST), nullptr) << "the related components are shown";
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Stock"}));
        Activate(tree, ChildNamed(tree, nullptr, "Stock"));
        EXPECT_EQ(DialogDriver::Rows(GetParent(tree), IDC_EMBED_LIST), (Rows{"Stock"}));
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_FINISHED)) << "the related pane is the last one";
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT));
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    driver.Start();
    CompDesc* chosen = nullptr;
    int16_t linkRoot = 7;
    // With no project given and 1 as the last argument, the wizard starts by asking for the
    // project file.
    ASSERT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, nullptr, 1), 0);
    EXPECT_TRUE(driver.Finished());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(NameOf(chosen), "Order");
    EXPECT_EQ(linkRoot, 0);
    // Order was saved with the link "Relation Stock Depot|Stock". Embedding replaces it by the
    // component itself, with its own class and comment.
    EXPECT_EQ(RelationsOf(chosen), (Rows{"Module Stock Counts the stock"})) << "an embedded copy of Stock";
    chosen->Release();
}


namespace {
// Chooses a member of Depot's Forms in the picker shown in the frame.
void PickMember(HWND frame, const char* name) {
    // Expects the picker to be shown. A failed check ends only this helper, so the steps that call
    // it go on to their next press.
    HWND tree = FindTree(frame);
    ASSERT_NE(tree, nullptr);
    HTREEITEM forms = ChildNamed(tree, nullptr, "Forms");
    ASSERT_NE(forms, nullptr);
    // After going back the group may already be filled, and then it is not activated a second
    // time.
    if (!TreeView_GetChild(tree, forms)) Activate(tree, forms);
    HTREEITEM member = ChildNamed(tree, forms, name);
    ASSERT_NE(member, nullptr) << name;
    TreeView_SelectItem(tree, member);
}

// Sets the selected state on the item itself and sends no double-click, so a test can show that
// Add takes what is highlighted.
void Highlight(HWND tree, HTREEITEM item) { TreeView_SetItemState(tree, item, TVIS_SELECTED, TVIS_SELECTED); }

void DoubleClickRow(HWND pane, int listId, int row) {
    // The double-click message names the list but not the row, so the caret is put on the row
    // first for the pane to find.
    SendDlgItemMessageA(pane, listId, LB_SETCARETINDEX, row, 0);
    SendMessageA(pane, WM_COMMAND, MAKEWPARAM(listId, LBN_DBLCLK), reinterpret_cast<LPARAM>(GetDlgItem(pane, listId)));
}
}

// Browse picks the file and moves on; going back to choose another member rebuilds the
// related pane, which reports the relation it cannot find; the list of components to
// embed fills by Add and by double-click and empties by Remove and by double-click.
TEST_F(WizardWithProjectFile, BrowseThenAnotherMemberRebuildsTheRelatedPane) {
    const std::string file = path;
    std::string missing;
    driver.Then(WizardCaption, [](HWND frame) {
        // Opens the file dialog on top of the wizard, so the next window to handle is "Open" and
        // not a wizard pane.
        DialogDriver::Press(PaneWith(frame, IDC_PROJECT_PATH), IDC_PROJECT_BROWSE);
    });
    driver.Then("Open", [file](HWND open) {
        for (int nameBox : {0x47C, 0x480})   // the file name box, combo or edit
            if (GetDlgItem(open, nameBox)) DialogDriver::Type(open, nameBox, file.c_str());
        DialogDriver::Press(open, IDOK);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr) << "a confirmed file moves the wizard on to the picker";
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(GetParent(tree), IDC_PICKER_PROJECT_NAME)), "Depot");
        PickMember(frame, "Order");
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Stock"}));
        Activate(tree, ChildNamed(tree, nullptr, "Stock"));
        EXPECT_EQ(DialogDriver::Rows(GetParent(tree), IDC_EMBED_LIST), (Rows{"Stock"}));
        // Leaves the related pane with Stock in its list; the later steps check that nothing of it
        // is carried over to Invoice.
        DialogDriver::Press(frame, IDC_WIZARD_BACK);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        PickMember(frame, "Invoice");
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    // The box comes up while the related pane for Invoice is being made, before the step for that
    // pane. Its text is the path of the missing target.
    driver.Then("Could not find relation", ReadAndAcknowledge(&missing));
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        HWND pane = GetParent(tree);
        EXPECT_EQ(Children(tree, nullptr), (Rows{"Plain"})) << "Invoice's relations, not Order's";
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), Rows{}) << "the list of the member before is gone";
        HTREEITEM plain = ChildNamed(tree, nullptr, "Plain");
        Highlight(tree, plain);
        DialogDriver::Click(pane, IDC_EMBED_ADD);
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), (Rows{"Plain"}));
        // Adding does not highlight the new row, so Remove stays off until the row is highlighted
        // and goes off again when the row is gone.
        EXPECT_FALSE(Enabled(pane, IDC_EMBED_REMOVE));
        DialogDriver::Highlight(pane, IDC_EMBED_LIST, 0, true);
        EXPECT_TRUE(Enabled(pane, IDC_EMBED_REMOVE));
        DialogDriver::Click(pane, IDC_EMBED_REMOVE);
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), Rows{});
        EXPECT_FALSE(Enabled(pane, IDC_EMBED_REMOVE));
        Activate(tree, plain);
        Activate(tree, plain);   // listed once
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), (Rows{"Plain"}));
        // In this list a double-click takes the row out, the reverse of a double-click in the
        // tree.
        DoubleClickRow(pane, IDC_EMBED_LIST, 0);
        EXPECT_EQ(DialogDriver::Rows(pane, IDC_EMBED_LIST), Rows{});
        // The list was just emptied, so Plain is added once more to have something to embed when
        // the wizard finishes.
        Highlight(tree, plain);
        DialogDriver::Click(pane, IDC_EMBED_ADD);
        DialogDriver::Press(frame, IDC_WIZARD_FINISHED);
    });
    driver.Start();
    CompDesc* chosen = nullptr;
    int16_t linkRoot = 7;
    ASSERT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, nullptr, 1), 0);
    EXPECT_TRUE(driver.Finished()) << driver.StepsDone();
    EXPECT_EQ(missing, "Depot|Gone");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(NameOf(chosen), "Invoice");
    EXPECT_EQ(linkRoot, 0);
    // Plain changes from a link to a copy of class Form with an empty comment, hence the blank at
    // the end. Gone keeps its place and its path as a link.
    EXPECT_EQ(RelationsOf(chosen), (Rows{"Form Plain ", "Relation Gone Depot|Gone"}))
        << "an embedded copy of Plain; the relation that could not be found is kept";
    chosen->Release();
}

// After Depot was shown, a file that is there but holds no project: the box reports it,
// and the picker comes up empty (Depot, which the wizard had opened, is closed again)
// with nothing to finish with.
TEST_F(WizardWithProjectFile, ProjectThatCannotBeLoadedIsReportedAndLeavesThePickerEmpty) {
    const std::string broken = environment.Folder().Path("Broken.kvd");
    FILE* out = fopen(broken.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // The file only has to exist: the path pane lets such a path through, and the failure comes
    // when the project is loaded.
    fputs("no project in here", out);
    fclose(out);
    std::string shown;
    const std::string file = path;
    // Opens the good project first, so that there is one to close when the broken file takes its
    // place.
    driver.Then(WizardCaption, [file](HWND frame) {
        DialogDriver::Type(PaneWith(frame, IDC_PROJECT_PATH), IDC_PROJECT_PATH, file.c_str());
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    driver.Then(WizardCaption, [](HWND frame) {
        PickMember(frame, "Plain");
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_FINISHED));
        DialogDriver::Press(frame, IDC_WIZARD_BACK);
    });
    driver.Then(WizardCaption, [broken](HWND frame) {
        HWND pane = PaneWith(frame, IDC_PROJECT_PATH);
        DialogDriver::Type(pane, IDC_PROJECT_PATH, broken.c_str());
        // Next is on for the broken file, because this pane checks that the file is there and not
        // what it holds.
        EXPECT_TRUE(Enabled(frame, IDC_WIZARD_NEXT));
        DialogDriver::Press(frame, IDC_WIZARD_NEXT);
    });
    driver.Then("Error", ReadAndAcknowledge(&shown));
    driver.Then(WizardCaption, [](HWND frame) {
        HWND tree = FindTree(frame);
        ASSERT_NE(tree, nullptr);
        // No item of Depot may remain, and with nothing to select neither Finished nor Next can be
        // used; only cancelling is left.
        EXPECT_EQ(TreeView_GetCount(tree), 0u);
        EXPECT_EQ(DialogDriver::Text(GetDlgItem(GetParent(tree), IDC_PICKER_PROJECT_NAME)), "");
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_FINISHED));
        EXPECT_FALSE(Enabled(frame, IDC_WIZARD_NEXT));
        DialogDriver::Press(frame, IDCANCEL);
    });
    driver.Start();
    CompDesc* chosen = reinterpret_cast<CompDesc*>(1);
    int16_t linkRoot = 7;
    EXPECT_EQ(environment.ui->InsertComponent(nullptr, &chosen, &linkRoot, nullptr, 1), -1);
    EXPECT_TRUE(driver.Finished()) << driver.StepsDone();
    EXPECT_EQ(shown, "The project could not be loaded");
    EXPECT_EQ(chosen, nullptr);
    KvComponent* depot = nullptr;
    // The lookup must fail: the project the wizard opened itself is no longer in the cache, even
    // though the wizard ended by a cancel.
    EXPECT_NE(environment.cache->GetProjectByName("Depot", &depot), 0);
}
