// The public class descriptions of the form library, as tables the framework's
// description builder turns into descriptions.
#pragma once
#include "kv/StaticClassDesc.h"

namespace formcomp {
extern const StaticClassDesc FormClassTable;
extern const StaticClassDesc ClipboardClassTable;
extern const StaticClassDesc FormEditorClassTable;
}
