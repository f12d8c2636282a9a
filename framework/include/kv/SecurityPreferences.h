// Preferences of the security check that hosts set and read through the environment's
// preference services (they live for the session only; kv.ini never holds them).
#pragma once

namespace kv {

// One entry per project: the key is the project file's full path, the value the answers
// the user gave to refused actions of that project, one line "section|action|1" (allowed)
// or "section|action|0" (refused) each. An empty value forgets them all.
inline constexpr const char* kProjectAnswersSection = "Project Answers";

// "1" under this section and key when nobody can answer a box (a picture made without a
// screen, a test): a refused action is then refused without any box.
inline constexpr const char* kSessionSection = "Session";
inline constexpr const char* kUnattendedKey = "Unattended";
// "1" under the session section when the host remembers the user's answers for each
// project (and offers to revoke them); without it every refused action asks again.
inline constexpr const char* kRememberAnswersKey = "RememberAnswers";

}  // namespace kv
