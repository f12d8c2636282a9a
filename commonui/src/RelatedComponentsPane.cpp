/*
 * Shows the relations of a description as a tree, collects the names to embed in a list box and
 * writes the result back as the new relation list. The tree is filled once in OnInitialise for a
 * description given at construction, or in OnActivate from the picker's choice. Each item carries
 * a component's name as its text and its path as its data. BuildRelations later turns these pairs
 * into entries, asking the embed list by name whether to copy or to link.
 */
#include "RelatedComponentsPane.h"
#include <vector>
#include "CommonUIStrings.h"
#include "ComponentPickerPane.h"
#include "DialogSupport.h"
#include "LibraryModule.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace commonui {
namespace {
std::string NameOf(KvObject* object) {
    const char* name = nullptr;
    return object && object->GetName(&name, 0) == KvOk && name ? name : "";
}

// Hands the caller a reference to release, or null when the description has no project or nothing
// was found under that name.
CompDesc* FindInProjectOf(CompDesc* description, const std::string& name) {
    KvComponent* project = nullptr;
    if (description->GetProjectDesc(&project) != KvOk || !project) return nullptr;
    KvComponent* found = nullptr;
    static_cast<Project*>(project)->FindByPath(name.c_str(), &found, 1);
    project->Release();
    return static_cast<CompDesc*>(found);
}

void RelationNotFound(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), LibraryString(IDS_RELATION_NOT_FOUND), MB_TASKMODAL);
}
}

// Relation entries held with one reference each, in order.
class RelationList {
public:
    // Spelled out because the deleted copy constructor suppresses the implicit default one.
    // Copying is barred since two lists would release the same references twice.
    RelationList() = default;
    RelationList(const RelationList&) = delete;
    RelationList& operator=(const RelationList&) = delete;
    ~RelationList() {
        for (KvComponent* entry : entries_) entry->Release();
    }

    // Takes over the caller's reference, so the caller must not release the entry afterwards.
    void Hold(KvComponent* entry) { entries_.push_back(entry); }

    // Every relation is fetched before the first one is taken out, so a failure leaves
    // the description's list whole.
    KvStatus TakeFrom(CompDesc* target) {
        int16_t count = 0;
        if (target->GetRelationCount(&count) != KvOk) return KvFail;
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* relation = nullptr;
            if (target->GetRelation(i, &relation, 0) != KvOk || !relation) return KvFail;
            Hold(relation);
        }
        // The entries outlive their removal because this list already holds a reference to each,
        // which is what makes putting them back possible.
        RemoveAll(target);
        return KvOk;
    }

    // Stops at the first refusal with the earlier entries already added, so the target has to be
    // cleared before another list is put into it.
    KvStatus PutInto(CompDesc* target) const {
        for (KvComponent* entry : entries_)
            if (target->AddRelation(entry) != KvOk) return KvFail;
        return KvOk;
    }

    static void RemoveAll(CompDesc* target) {
        // The count stays 0 when it cannot be read, and nothing is removed then. Otherwise the
        // front entry is taken out count times, as the rest move up after each removal.
        int16_t count = 0;
        target->GetRelationCount(&count);
        while (count-- > 0) target->RemoveRelationAt(0);
    }

private:
    std::vector<KvComponent*> entries_;
};

// A component "Pump" in project "Plant" gives "Plant|Pump"; without a project the result is just
// "Pump".
std::string ComponentPathText(CompDesc* description) {
    KvComponent* project = nullptr;
    std::string name = NameOf(description);
    if (description->GetProjectDesc(&project) != KvOk || !project) return name;
    std::string path = NameOf(project) + "|" + name;
    project->Release();
    return path;
}

int RelatedComponentsTree::OnItemActivated() {
    KvTreeBase::OnItemActivated();
    pane_->ItemActivated();
    return 0;
}

int RelatedComponentsTree::OnCurrentItemChanged() {
    KvTreeBase::OnCurrentItemChanged();
    pane_->CurrentItemChanged();
    return 0;
}

// The tree receives this while the pane is still being built, which works because its constructor
// only stores the pointer.
RelatedComponentsPane::RelatedComponentsPane(ProjectCache* environment, ComponentPickerPane* picker,
                                             CompDesc* description)
    : WizardPane(IDD_RELATED_PANE), environment_(environment), picker_(picker), description_(description),
      tree_(this) {}

void RelatedComponentsPane::OnInitialise() {
    tree_.SetPictureIds(IDB_FOLDER_OPEN, IDB_LEAF, IDB_FOLDER_CLOSED);
    if (!tree_.AttachToDialogItem(window_, IDC_TREE)) return;
    // A pane with a picker stays empty here and is filled in OnActivate, once there is a choice to
    // follow.
    if (!picker_ && description_) {
        BuildRelationTree(nullptr, description_, description_);
        tree_.SelectFirstItem();
    }
}

// The tree follows the picker's choice each time that choice changed.
void RelatedComponentsPane::OnActivate() {
    if (!picker_ || !picker_->changed) return;
    tree_.RemoveAllItems();
    SendDlgItemMessageA(window_, IDC_EMBED_LIST, LB_RESETCONTENT, 0, 0);
    KvComponent* found = nullptr;
    if (environment_->FindByPath(picker_->ComponentPath().c_str(), &found, 1) != KvOk || !found) return;
    auto* description = static_cast<CompDesc*>(found);
    BuildRelationTree(nullptr, description, description);
    description->Release();
    // Cleared only after the tree has been built: when the component was not found, the return
    // above leaves the flag set and the next activation tries again.
    picker_->changed = false;
    changed = true;
    tree_.SelectFirstItem();
}

// The comment of a relation holds its path. Without one, only the description's own project is
// searched. With one, the path is tried first, then the name within that project, and last the
// name through the environment. The caller must release the component returned; null means that no
// lookup succeeded.
CompDesc* RelatedComponentsPane::ResolveRelation(CompDesc* description, const std::string& name,
                                                 const std::string& comment) {
    if (comment.empty()) return FindInProjectOf(description, name);
    KvComponent* found = nullptr;
    if (environment_->FindByPath(comment.c_str(), &found, 1) == KvOk && found) return static_cast<CompDesc*>(found);
    if (CompDesc* inProject = FindInProjectOf(description, name)) return inProject;
    if (environment_->FindByPath(name.c_str(), &found, 1) == KvOk && found) return static_cast<CompDesc*>(found);
    return nullptr;
}

// Walks the relations depth first; the root itself ends its level, and a component met
// a second time is shown but not walked again, which also ends cycles.
void RelatedComponentsPane::BuildRelationTree(HTREEITEM parent, CompDesc* description, CompDesc* root) {
    int16_t count = 0;
    if (description->GetRelationCount(&count) != KvOk) return;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        const char* comment = nullptr;
        if (description->GetRelation(i, &relation, 0) != KvOk || !relation) return;
        std::string name = NameOf(relation);
        bool read = static_cast<CompDesc*>(relation)->GetComment(&comment) == KvOk;
        std::string path = comment ? comment : "";
        // Name and path have been copied into strings by now, so they remain usable after the
        // relation is released.
        relation->Release();
        if (!read) return;
        CompDesc* found = ResolveRelation(description, name, path);
        if (!found) {
            RelationNotFound(path.empty() ? name : path);
            continue;
        }
        if (found == root) { found->Release(); return; }
        if (path.empty()) path = ComponentPathText(found);
        // No item comes back for a path already in the tree, so only its first appearance is
        // walked. If the root relates to B and C, and both relate to D, then D is shown under
        // each, but its own relations appear only below the D under B.
        if (HTREEITEM item = AddRelationItem(parent, name, path)) BuildRelationTree(item, found, root);
        found->Release();
    }
}

// Looks for the path, ignoring case, among the items of all levels before adding the new one;
// searching afterwards would find the new item itself. Null means either that the path was there
// already or that the item could not be added, and in both cases the caller does not descend.
HTREEITEM RelatedComponentsPane::AddRelationItem(HTREEITEM parent, const std::string& name, const std::string& path) {
    bool seen = false;
    for (int i = 0; i < tree_.ItemCount() && !seen; ++i)
        seen = lstrcmpiA(tree_.ItemData(tree_.ItemAt(i)).c_str(), path.c_str()) == 0;
    HTREEITEM item = tree_.AddItem(parent, name, path);
    return seen ? nullptr : item;
}

void RelatedComponentsPane::CurrentItemChanged() {
    EnableWindow(Item(IDC_EMBED_ADD), tree_.FirstSelected() != nullptr);
}

void RelatedComponentsPane::ItemActivated() {
    HTREEITEM item = tree_.CurrentItem();
    if (!item) return;
    AddToEmbedList(tree_.ItemText(item));
    tree_.SetSelected(item, false);
}

// Compares names without regard to case, and knows nothing of paths. AddToEmbedList uses it to
// keep duplicates out, MakeRelationEntry to choose between a copy and a link.
bool RelatedComponentsPane::IsEmbedded(const std::string& name) {
    HWND list = Item(IDC_EMBED_LIST);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        if (lstrcmpiA(ListRowText(list, row).c_str(), name.c_str()) == 0) return true;
    return false;
}

void RelatedComponentsPane::AddToEmbedList(const std::string& name) {
    if (!IsEmbedded(name)) SendDlgItemMessageA(window_, IDC_EMBED_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void RelatedComponentsPane::RemoveHighlighted() {
    HWND list = Item(IDC_EMBED_LIST);
    // The row advances only past entries that stay, because a deletion moves the next entry into
    // the same row. With A, B and C listed and A and B highlighted, row 0 is deleted twice, then C
    // is passed and the loop ends.
    for (int row = 0; row < SendMessageA(list, LB_GETCOUNT, 0, 0);) {
        if (SendMessageA(list, LB_GETSEL, row, 0) > 0)
            SendMessageA(list, LB_DELETESTRING, row, 0);
        else
            ++row;
    }
}

void RelatedComponentsPane::OnCommand(int id, int code) {
    HWND list = Item(IDC_EMBED_LIST);
    if (id == IDC_EMBED_ADD) {
        changed = true;
        HTREEITEM item = tree_.FirstSelected();
        while (item) {
            // Fetched before the item is deselected, so the walk does not depend on a selection
            // that has just been cleared.
            HTREEITEM next = tree_.NextSelected(item);
            AddToEmbedList(tree_.ItemText(item));
            tree_.SetSelected(item, false);
            item = next;
        }
    } else if (id == IDC_EMBED_REMOVE) {
        changed = true;
        RemoveHighlighted();
        // No highlighted row is left after the removal, so there is nothing more for the button to
        // act on.
        EnableWindow(Item(IDC_EMBED_REMOVE), FALSE);
    } else if (id == IDC_EMBED_LIST && code == LBN_SELCHANGE) {
        EnableWindow(Item(IDC_EMBED_REMOVE), SendMessageA(list, LB_GETSELCOUNT, 0, 0) > 0);
    } else if (id == IDC_EMBED_LIST && code == LBN_DBLCLK) {
        // The caret marks the row that was clicked, whichever other rows are highlighted.
        SendMessageA(list, LB_DELETESTRING, SendMessageA(list, LB_GETCARETINDEX, 0, 0), 0);
    }
}

// The entry one tree item becomes: a copy of an embedded component, else a "Relation"
// link that names the component's path.
KvStatus RelatedComponentsPane::MakeRelationEntry(const std::string& name, const std::string& path, KvComponent** out) {
    *out = nullptr;
    if (IsEmbedded(name)) {
        KvComponent* found = nullptr;
        if (environment_->FindByPath(path.c_str(), &found, 1) != KvOk || !found) return KvFail;
        // On success the caller owns the clone's reference; the looked-up original is released
        // either way.
        KvStatus status = found->Clone(out);
        found->Release();
        return status == KvOk && *out ? KvOk : KvFail;
    }
    KvObject* entry = nullptr;
    if (environment_->CreateComponent("CompDesc", &entry) != KvOk || !entry) return KvFail;
    auto* link = static_cast<CompDesc*>(entry);
    // Name and comment are the two fields BuildRelationTree reads back, so a link written here can
    // be resolved by its path the next time.
    link->SetClassText("Relation");
    link->SetName(name.c_str(), 0);
    link->SetComment(path.c_str(), 0);
    *out = link;
    return KvOk;
}

// A relation the tree could not show (its component is not reachable now, say in a
// project that is not open) is kept as it is rather than dropped unseen.
KvStatus RelatedComponentsPane::HoldUnresolved(CompDesc* target, RelationList* into) {
    int16_t count = 0;
    if (target->GetRelationCount(&count) != KvOk) return KvFail;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* relation = nullptr;
        if (target->GetRelation(i, &relation, 0) != KvOk || !relation) return KvFail;
        const char* comment = nullptr;
        static_cast<CompDesc*>(relation)->GetComment(&comment);
        // Uses the same lookup as the tree. A resolved relation gives its reference back, while an
        // unresolved one passes it on to the list.
        CompDesc* found = ResolveRelation(target, NameOf(relation), comment ? comment : "");
        if (found) {
            found->Release();
            relation->Release();
        } else {
            into->Hold(relation);
        }
    }
    return KvOk;
}

// Every relation found at any depth becomes a direct relation of the description, with
// the unresolved ones it had. The new entries are all made before the old ones go, and a
// description that refuses one of them gets its old relations back: a failure never
// leaves part of a list.
KvStatus RelatedComponentsPane::BuildRelations() {
    if (!IsWindow(tree_.Window())) return KvFail;   // never shown: keep the relations as they are
    CompDesc* target = description_;
    if (!target) {
        KvComponent* found = nullptr;
        if (!picker_ || environment_->FindByPath(picker_->ComponentPath().c_str(), &found, 1) != KvOk || !found)
            return KvFail;
        found->Release();   // the project holds it
        target = static_cast<CompDesc*>(found);
    }
    RelationList fresh;
    // Counting over all levels flattens the tree: B with D below it yields two entries, B and then
    // D. The target is still untouched here, so a failure needs no undoing, and the entries made
    // so far are released with the list.
    for (int i = 0; i < tree_.ItemCount(); ++i) {
        HTREEITEM item = tree_.ItemAt(i);
        KvComponent* entry = nullptr;
        if (MakeRelationEntry(tree_.ItemText(item), tree_.ItemData(item), &entry) != KvOk) return KvFail;
        fresh.Hold(entry);
    }
    if (HoldUnresolved(target, &fresh) != KvOk) return KvFail;
    RelationList old;
    if (old.TakeFrom(target) != KvOk) return KvFail;
    if (fresh.PutInto(target) == KvOk) return KvOk;
    // Some new entries may already be in, so they are cleared first; otherwise the old relations
    // would be added behind them.
    RelationList::RemoveAll(target);
    old.PutInto(target);
    return KvFail;
}
}
