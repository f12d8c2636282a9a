// Where the environment is installed: the folder of the in-process server registered
// under the ProgID the plug-in looks for.
#pragma once
#include <string>

namespace npelvnx {

enum class FolderLookup { Found, NoClassId, NoServerKey };

FolderLookup FindServerFolder(const char* progId, std::string* folder);

}  // namespace npelvnx
