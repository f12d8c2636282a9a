// SQL statements of Basic over the ODBC driver manager: the procedures every instance
// registers (bound to the engine's own exports by ordinal) and their connection table.
#pragma once
#include <cstdint>

class zelInstance;

namespace sql {

// Registers SQLOpen ... SQLExecQuery for the instance; 0 or the status of the failing
// registration.
int16_t RegisterSqlLibrary(zelInstance* instance);
// Gives the instance its connection table (the first procedure that needs the driver
// manager does so).
void StartSqlConnections(zelInstance* instance);
// Closes every connection the instance has open (a reset); the instance keeps its table.
void CloseOpenConnections(zelInstance* instance);
// The instance ends: its connections close and its table goes; the last instance to end
// frees the driver manager's environment.
void CloseSqlConnections(zelInstance* instance);

}  // namespace sql
