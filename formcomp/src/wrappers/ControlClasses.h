// The control wrapper kinds: their names, their class descriptions (built once when the
// FormManager factory initialises and released when it terminates) and the making of a
// wrapper from a kind name.
#pragma once
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/StaticClassDesc.h"

namespace formcomp {

class Control;

// One class description, built from a table (for a kind: on a copy of the base's).
class ControlClassHolder {
public:
    explicit ControlClassHolder(const StaticClassDesc* table) : table_(table) {}
    KvStatus Init(KvFactory* factory, CompDesc* base);
    KvStatus Terminate();
    // The description with one reference; -1 (and null) when it is not built.
    KvStatus GetDescription(CompDesc** out);

private:
    const StaticClassDesc* table_;
    CompDesc* description_ = nullptr;
};

struct ControlKind {
    const char* name;          // what CreateControlComponent compares
    const char* objectName;    // the wrapper's name until the Form names it after its control
    ControlClassHolder* holder;
    Control* (*make)(const ControlKind* kind);
};

// Builds the `Control` description, then every kind's; a second call only counts.
KvStatus InitControlClasses(KvFactory* factory);
// Releases what InitControlClasses built once its calls are all matched.
KvStatus TerminateControlClasses();

// The factory the descriptions were built through (the FormManager's), or null before.
KvFactory* ControlFactory();

// A new wrapper of the kind named (without regard to case), with one reference for the
// caller; -1 and null for a name no kind has.
KvStatus CreateControlComponent(const char* kindName, Control** out);

// Adds the component members `Cursor`, `DragCursor` (class `_KvCursor`) and `Picture`
// (class `_KvPicture`) to a class description.
void AddPictureAndCursorMembers(KvFactory* factory, CompDesc* description);

}  // namespace formcomp
