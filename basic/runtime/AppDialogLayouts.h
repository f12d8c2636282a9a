// A compiled module keeps its own copy of each application dialog's record layout (the
// fields the host registered when the module was compiled). Its procedures read and write
// records by that copy, so the loader holds it against the registration in force.
#pragma once
#include <cstdint>
#include "ModuleImage.h"

class zelInstance;

namespace appdialogs {

constexpr uint8_t kRecordIsAppDialog = 1;   // byte 1 of a kind-0 type record
constexpr int16_t kErrLayoutMismatch = 905;   // "User-defined type '%s' mismatch"
constexpr int16_t kErrNotRegistered = 910;    // "Dialog box not declared"

// 0 when every application dialog the module uses is registered with the same field count
// and field types; else 910 (no such dialog type now) or 905 (other fields), reported
// with the dialog's name.
int16_t CheckAppDialogLayouts(zelInstance* instance, const image::ModuleImage& m);

}  // namespace appdialogs
