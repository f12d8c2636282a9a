// The ODBC driver manager, loaded once per process on first need and kept loaded: the
// functions the SQL procedures call, looked up by name in ODBC32.DLL.
#pragma once
#include <windows.h>
#include <sql.h>
#include <sqlext.h>

namespace sql {

struct OdbcFunctions {
    decltype(&::SQLFreeEnv) FreeEnv;
    decltype(&::SQLAllocEnv) AllocEnv;
    decltype(&::SQLAllocConnect) AllocConnect;
    decltype(&::SQLDriverConnect) DriverConnect;
    decltype(&::SQLAllocStmt) AllocStmt;
    decltype(&::SQLFreeConnect) FreeConnect;
    decltype(&::SQLFreeStmt) FreeStmt;
    decltype(&::SQLDisconnect) Disconnect;
    decltype(&::SQLError) Error;
    decltype(&::SQLExecDirect) ExecDirect;
    decltype(&::SQLNumResultCols) NumResultCols;
    decltype(&::SQLTransact) Transact;
    decltype(&::SQLRowCount) RowCount;
    decltype(&::SQLDescribeCol) DescribeCol;
    decltype(&::SQLGetData) GetData;
    decltype(&::SQLExtendedFetch) ExtendedFetch;
    decltype(&::SQLFetch) Fetch;
    decltype(&::SQLDataSources) DataSources;
    decltype(&::SQLTables) Tables;
    decltype(&::SQLColumns) Columns;
    decltype(&::SQLGetInfo) GetInfo;
    decltype(&::SQLPrepare) Prepare;
    decltype(&::SQLBindParameter) BindParameter;
    decltype(&::SQLExecute) Execute;
};

// The driver manager's functions, or null when it is not installed (not tried again).
const OdbcFunctions* LoadOdbc();

inline bool Succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

}  // namespace sql
