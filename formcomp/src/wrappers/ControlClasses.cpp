/*
 * Keeps one class description per control kind and makes wrappers from kind names. Each row of
 * kKinds ties a name to a holder and a maker: InitControlClasses fills the holders,
 * CreateControlComponent searches the rows and TerminateControlClasses empties the holders again.
 * A shared count of the Init calls decides when building and releasing really happen.
 */
#include "ControlClasses.h"
#include <windows.h>
#include "kv/CompDescBuilder.h"
#include "Control.h"
#include "ControlClassTables.h"
#include "ControlKinds.h"

namespace formcomp {
namespace {

// Gives null instead of throwing when memory runs out, which CreateControlComponent turns into
// KvFail.
Control* MakePlain(const ControlKind* kind) { return new (std::nothrow) Control(kind); }

ControlClassHolder controlHolder(&ControlClassTable);
ControlClassHolder pushButtonHolder(&PushButtonClassTable);
ControlClassHolder editHolder(&EditClassTable);
ControlClassHolder vScrollHolder(&VScrollClassTable);
ControlClassHolder hScrollHolder(&HScrollClassTable);
ControlClassHolder listBoxHolder(&ListBoxClassTable);
ControlClassHolder oleCTHolder(&OleCTClassTable);
ControlClassHolder comboBoxHolder(&ComboBoxClassTable);
ControlClassHolder groupBoxHolder(&GroupBoxClassTable);
ControlClassHolder pictureHolder(&PictureClassTable);
ControlClassHolder optionButtonHolder(&OptionButtonClassTable);
ControlClassHolder checkBoxHolder(&CheckBoxClassTable);
ControlClassHolder labelHolder(&LabelClassTable);

// Control has a row so that it can be created by name like the others, which is why the loops that
// build and release the kinds have to skip its holder.
const ControlKind kKinds[] = {
    {"PushButton", "PushButton", &pushButtonHolder, MakePlain},
    {"Edit", "Edit", &editHolder, MakeEdit},
    {"VScroll", "VScroll", &vScrollHolder, MakePlain},
    {"HScroll", "HScroll", &hScrollHolder, MakePlain},
    {"ListBox", "ListBox", &listBoxHolder, MakeListBox},
    {"OleCT", "OleCT", &oleCTHolder, MakeOleCT},
    {"ComboBox", "ComboBox", &comboBoxHolder, MakeComboBox},
    {"GroupBox", "GroupBox", &groupBoxHolder, MakePlain},
    {"Picture", "PictureHandle", &pictureHolder, MakePlain},
    {"OptionButton", "OptionButton", &optionButtonHolder, MakePlain},
    {"CheckBox", "CheckBox", &checkBoxHolder, MakePlain},
    {"Label", "Label", &labelHolder, MakePlain},
    {"Control", "Control", &controlHolder, MakePlain},
};

int initCount = 0;
// A plain pointer on which no reference is taken here, so the factory has to stay alive until the
// last Terminate.
KvFactory* classFactory = nullptr;

}  // namespace

KvStatus ControlClassHolder::Init(KvFactory* factory, CompDesc* base) {
    // An existing description is kept, so a repeated call does not overwrite the pointer and lose
    // its reference.
    if (description_ || !factory) return KvOk;
    description_ = base ? CompDescBuilder(factory).Build(base, table_) : CompDescBuilder(factory).Build(table_);
    return description_ ? KvOk : KvFail;
}

KvStatus ControlClassHolder::Terminate() {
    if (description_) description_->Release();
    // Cleared so that a later Init builds afresh and a second Terminate releases nothing.
    description_ = nullptr;
    return KvOk;
}

KvStatus ControlClassHolder::GetDescription(CompDesc** out) {
    *out = description_;
    if (!description_) return KvFail;
    // This reference is the caller's to release; the holder keeps its own.
    description_->AddRef();
    return KvOk;
}

void AddPictureAndCursorMembers(KvFactory* factory, CompDesc* description) {
    const struct {
        const char* name;
        const char* classText;
    } members[] = {{"Cursor", "_KvCursor"}, {"DragCursor", "_KvCursor"}, {"Picture", "_KvPicture"}};
    for (const auto& member : members) {
        CompDesc* child = nullptr;
        // A member that cannot be created is left out, and the remaining ones are still added.
        if (factory->Create("CompDesc", &child) != KvOk || !child) continue;
        child->SetName(member.name, 0);
        child->SetClassText(member.classText);
        description->AddComponent(child);
        child->SetFlag(FlagModified, 1);
        // The reference from Create is given up only after the last use of child.
        child->Release();
    }
}

// The base first, with its three component members, so that every kind's copy has them.
KvStatus InitControlClasses(KvFactory* factory) {
    // Only the call that finds the count at 0 builds; a nested one raises it and ignores its
    // factory argument.
    if (initCount++ > 0) return KvOk;
    classFactory = factory;
    if (controlHolder.Init(factory, nullptr) != KvOk) return KvFail;
    CompDesc* base = nullptr;
    controlHolder.GetDescription(&base);
    AddPictureAndCursorMembers(factory, base);
    KvStatus status = KvOk;
    // One kind's failure is remembered in status but does not keep the rest from being built.
    for (const ControlKind& kind : kKinds)
        if (kind.holder != &controlHolder && kind.holder->Init(factory, base) != KvOk) status = KvFail;
    base->Release();
    return status;
}

KvStatus TerminateControlClasses() {
    // After two Init calls, the first Terminate lowers the count to 1 and stops here, and the
    // second reaches 0 and releases. A surplus call finds 0 and changes nothing.
    if (initCount == 0 || --initCount > 0) return KvOk;
    for (const ControlKind& kind : kKinds)
        if (kind.holder != &controlHolder) kind.holder->Terminate();
    classFactory = nullptr;
    return controlHolder.Terminate();
}

// Every name is compared and the last match wins, so that a later row may stand in for
// an earlier one of the same name.
KvStatus CreateControlComponent(const char* kindName, Control** out) {
    *out = nullptr;
    const ControlKind* match = nullptr;
    // A null name matches no row and so ends in KvFail.
    for (const ControlKind& kind : kKinds)
        if (kindName && lstrcmpiA(kindName, kind.name) == 0) match = &kind;
    if (!match) return KvFail;
    // The maker is handed the matched row because one maker, such as MakePlain, serves several
    // kinds.
    Control* wrapper = match->make(match);
    if (!wrapper) return KvFail;
    wrapper->SetFactory(classFactory);
    wrapper->AddRef();
    *out = wrapper;
    return KvOk;
}

KvFactory* ControlFactory() { return classFactory; }

}  // namespace formcomp
