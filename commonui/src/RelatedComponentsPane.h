// The wizard pane that shows the relations of the chosen description as a tree, lets
// the user pick the related components to embed, and afterwards rewrites the
// description's relation list: an embedded component is copied in, every other one is
// kept as a "Relation" link that names its path.
#pragma once
#include "DialogIds.h"
#include "KvTreeBase.h"
#include "WizardPane.h"
#include "kv/KvTypes.h"

class CompDesc;
class KvComponent;

namespace commonui {
class RelationList;
class ComponentPickerPane;
class RelatedComponentsPane;

class RelatedComponentsTree : public KvTreeBase {
public:
    explicit RelatedComponentsTree(RelatedComponentsPane* pane) : pane_(pane) {}
protected:
    int OnItemActivated() override;
    int OnCurrentItemChanged() override;
private:
    RelatedComponentsPane* pane_;
};

class RelatedComponentsPane : public WizardPane {
public:
    RelatedComponentsPane(ProjectCache* environment, ComponentPickerPane* picker, CompDesc* description);

    void OnActivate() override;
    int32_t GetHelpContext() override { return 900323; }
    void SetInitialFocus() override { SetFocus(tree_.Window()); }
    KvStatus BuildRelations();

    void CurrentItemChanged();
    void ItemActivated();

private:
    void OnInitialise() override;
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR* header) override { return tree_.HandleNotify(header); }
    void BuildRelationTree(HTREEITEM parent, CompDesc* description, CompDesc* root);
    CompDesc* ResolveRelation(CompDesc* description, const std::string& name, const std::string& comment);
    HTREEITEM AddRelationItem(HTREEITEM parent, const std::string& name, const std::string& path);
    void AddToEmbedList(const std::string& name);
    bool IsEmbedded(const std::string& name);
    void RemoveHighlighted();
    KvStatus MakeRelationEntry(const std::string& name, const std::string& path, KvComponent** out);
    KvStatus HoldUnresolved(CompDesc* target, RelationList* into);

    ProjectCache* environment_;
    ComponentPickerPane* picker_;
    CompDesc* description_;
    RelatedComponentsTree tree_;
};

// The path text that resolves a component through the project cache: "project|member",
// or the name alone outside a project.
std::string ComponentPathText(CompDesc* description);
}
