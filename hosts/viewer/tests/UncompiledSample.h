// The sample project with a Main form whose script no longer compiles: its Load
// procedure's third line calls a function the module does not have.
#pragma once
#include <string>
#include "kv/ProjectCache.h"

namespace viewertest {

// Opens the sample project `sample` in `cache` and saves it as `broken` with the text `from`
// in Main's script replaced by `to` (by default Main's Load calls QpenBook), its stored
// module marked as no longer matching the source, so that opening `broken` compiles the
// script and fails. Answers what went wrong, empty on success.
std::string SaveUncompiledSample(ProjectCache* cache, const std::string& sample, const std::string& broken,
                                 const std::string& from = "stored = OpenBook()",
                                 const std::string& to = "stored = QpenBook()");

}  // namespace viewertest
