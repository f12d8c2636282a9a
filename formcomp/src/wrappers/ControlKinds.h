// The makers of the wrapper kinds that have methods of their own.
#pragma once

namespace formcomp {
class Control;
struct ControlKind;
Control* MakeListBox(const ControlKind* kind);
Control* MakeComboBox(const ControlKind* kind);
Control* MakeEdit(const ControlKind* kind);
Control* MakeOleCT(const ControlKind* kind);
}  // namespace formcomp
