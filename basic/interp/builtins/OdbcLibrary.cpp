/*
 * Fills a table of function pointers from the system's ODBC driver manager and hands out one
 * shared copy. LoadOdbc does this under a once flag, so concurrent first callers wait for the same
 * attempt, and a failure stays null from then on. The table is published only when Resolve has
 * found every name, so a caller with a non-null result may call through any member.
 */
#include "OdbcLibrary.h"
#include <mutex>

namespace sql {

namespace {

template <class F> bool Find(HMODULE library, const char* name, F* out) {
    *out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return *out != nullptr;
}

bool Resolve(HMODULE library, OdbcFunctions* f) {
    return Find(library, "SQLFreeEnv", &f->FreeEnv) && Find(library, "SQLAllocEnv", &f->AllocEnv) &&
           Find(library, "SQLAllocConnect", &f->AllocConnect) && Find(library, "SQLDriverConnect", &f->DriverConnect) &&
           Find(library, "SQLAllocStmt", &f->AllocStmt) && Find(library, "SQLFreeConnect", &f->FreeConnect) &&
           Find(library, "SQLFreeStmt", &f->FreeStmt) && Find(library, "SQLDisconnect", &f->Disconnect) &&
           Find(library, "SQLError", &f->Error) && Find(library, "SQLExecDirect", &f->ExecDirect) &&
           Find(library, "SQLNumResultCols", &f->NumResultCols) && Find(library, "SQLTransact", &f->Transact) &&
           Find(library, "SQLRowCount", &f->RowCount) && Find(library, "SQLDescribeCol", &f->DescribeCol) &&
           Find(library, "SQLGetData", &f->GetData) && Find(library, "SQLExtendedFetch", &f->ExtendedFetch) &&
           Find(library, "SQLFetch", &f->Fetch) && Find(library, "SQLDataSources", &f->DataSources) &&
           Find(library, "SQLTables", &f->Tables) && Find(library, "SQLColumns", &f->Columns) &&
           Find(library, "SQLGetInfo", &f->GetInfo) && Find(library, "SQLPrepare", &f->Prepare) &&
           Find(library, "SQLBindParameter", &f->BindParameter) && Find(library, "SQLExecute", &f->Execute);
}

}  // namespace

const OdbcFunctions* LoadOdbc() {
    static OdbcFunctions functions;
    static const OdbcFunctions* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Keeps Windows from showing its own error box when the library cannot be loaded; the
        // previous mode is put back right after.
        UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        HMODULE library = LoadLibraryA("ODBC32.DLL");
        SetErrorMode(previous);
        if (!library) return;
        // On success the handle is deliberately not freed: the pointers are valid only while the
        // library stays loaded.
        if (Resolve(library, &functions)) loaded = &functions;
        else FreeLibrary(library);
    });
    return loaded;
}

}  // namespace sql
