// A member's BSTR argument as ANSI text for the environment.
#pragma once
#include <windows.h>
#include <string>

namespace kvapplic {
// The longest argument a member takes, in characters.
inline constexpr UINT MaxArgumentLength = 299;

// False for an argument longer than MaxArgumentLength or holding a null character (the
// environment's texts end at the first one, so a name would be cut silently); a null
// BSTR is the empty text.
bool ArgumentText(BSTR argument, std::string* out);
}
