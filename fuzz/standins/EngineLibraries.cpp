// The libraries an engine instance registers whose sources need the platform's ODBC,
// DDEML, OLE automation and clipboard declarations, which the native build leaves out.
// Natively they register nothing and succeed, as an instance without them would: no SQL
// and DDE procedures, OLE automation off (as its switch text turns it off: RequireOle
// answers 73), and no Clipboard object (as when the object cannot be made). What they
// would end at the instance's end is nothing. The user dialogs are left out too: no
// thread shows one or runs a dialog function, so a thread's report names none. And no
// native routine is called but a built-in's: a declared procedure's library cannot be
// loaded (48), and a registered class's member has no routine to call (438).
#include "ClipboardObject.h"
#include "DdeBuiltins.h"
#include "DialogLinks.h"
#include "Machine.h"
#include "RegisteredCalls.h"
#include "SqlBuiltins.h"

class zelInstance;
class zelContext;

namespace sql {
int16_t RegisterSqlLibrary(zelInstance*) { return 0; }
void StartSqlConnections(zelInstance*) {}
void CloseOpenConnections(zelInstance*) {}
void CloseSqlConnections(zelInstance*) {}
}  // namespace sql

namespace dde {
int16_t RegisterDdeLibrary(zelInstance*) { return 0; }
void EndDdeClient(zelInstance*) {}
}  // namespace dde

namespace ole {
struct OleState;
int16_t RegisterOleLibrary(zelInstance*) { return 0; }
int16_t RequireOle(zelInstance*) { return 73; }
void StartOle(OleState*) {}
void EndOle(zelInstance*) {}
OleState* StateOf(zelContext*) { return nullptr; }
}  // namespace ole

int16_t RegisterClipboardObject(zelInstanceCore*) { return 0; }

void FillDialogLinks(zelThreadCore*, ZEL_THREAD_INFO*) {}

int16_t CallDeclaredProcedure(zelThread*, uint16_t, uint16_t, uint8_t**) { return 48; }

int16_t CallRegisteredRecord(zelThread*, const ZelProcRecord*, const ZEL_VARIANT&, const std::vector<const ZEL_VARIANT*>&,
                             const ZEL_VARIANT*, ZEL_VARIANT*) {
    return 438;
}
