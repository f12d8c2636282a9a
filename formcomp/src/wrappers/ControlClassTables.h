// The class description tables of the control wrappers: the `Control` base and one table
// per kind, whose members continue the base's (the kinds are built from a copy of it).
#pragma once
#include "kv/StaticClassDesc.h"

namespace formcomp {
extern const StaticClassDesc ControlClassTable;
extern const StaticClassDesc PushButtonClassTable;
extern const StaticClassDesc LabelClassTable;
extern const StaticClassDesc OptionButtonClassTable;
extern const StaticClassDesc CheckBoxClassTable;
extern const StaticClassDesc ListBoxClassTable;
extern const StaticClassDesc HScrollClassTable;
extern const StaticClassDesc VScrollClassTable;
extern const StaticClassDesc PictureClassTable;
extern const StaticClassDesc GroupBoxClassTable;
extern const StaticClassDesc EditClassTable;
extern const StaticClassDesc ComboBoxClassTable;
extern const StaticClassDesc OleCTClassTable;
}  // namespace formcomp
