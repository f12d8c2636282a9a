// A look at a compound file's own structure before the platform's storage code opens it.
// That code follows the directory's sibling and child links and the allocation chains
// as the file states them; in a damaged file they can form a cycle, and a lookup or a
// read then never ends. This reader walks every chain and the whole directory tree once,
// with each sector and each entry allowed only once, and refuses the file when a link
// leads out of range or back to where it has been.
#pragma once
#include <objbase.h>

namespace kvp {
// S_OK for a file whose links are sound, STG_E_DOCFILECORRUPT when they are not, or the
// error of opening or reading the file.
HRESULT CheckCompoundFile(const char* path);
}
