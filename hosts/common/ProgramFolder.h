// Where a host program lives: the folder of its own file, in which the loader library
// and the component libraries sit beside it.
#pragma once
#include <windows.h>
#include <string>

std::string ProgramFolder();
// The folder of a loaded module's file (the program's for null), without a trailing
// separator; "." when the name cannot be had. No length cap: long paths are read whole.
std::string ModuleFolder(HMODULE module);
