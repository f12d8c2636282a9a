// What the test workbench reports of its form when asked (Ctrl+Shift+W): one line per
// object with its place, tab index, selection, caption, colour and font, then each
// object's event scripts and the debugger's state, as the engine answers them, and whether
// the workbench takes input. The real-input session reads it beside its screenshots.
#pragma once
#include <string>
#include "kv/FormEditor.h"

bool WriteFormState(FormEditor* editor, const std::string& path);
