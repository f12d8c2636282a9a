// The file a project was opened from or last saved to, as its storage names it.
#pragma once
#include <string>

class KvComponent;

namespace kv {

// The storage's file name of the project (a Project component), or "" when the project
// came from no file (a stream, a new project).
std::string ProjectFileOf(KvComponent* project);

// The project of a described component (its CompDesc) or of the component itself when
// it is a project: its file, or "" when there is none.
std::string ProjectFileOfDescription(KvComponent* description);

}  // namespace kv
