// The one bridge between the paths a script sees and the paths an ODBC driver opens.
#pragma once
#include <string>

namespace sql {

// The connection string as the driver must see it. Under Wine a native (Unix) driver
// such as SQLite's cannot open "Z:\...": a Database= value that is a Windows path
// (drive letter or UNC, bare or in braces) becomes the Unix path Wine maps it to, bare
// unless it holds a ";". Everywhere else, and for every other attribute, the text is
// unchanged.
std::string WithDriverPaths(const std::string& connection);

}  // namespace sql
