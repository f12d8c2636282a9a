// Where a host program lives: the folder of its own file, in which the loader library
// and the component libraries sit beside it.
#pragma once
#include <string>

std::string ProgramFolder();
