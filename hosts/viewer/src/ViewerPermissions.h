// The viewer's part in the security check of the projects it shows: whether anybody
// can answer a question, and forgetting what the user answered for a project.
#pragma once
#include <string>
#include "kv/Loader.h"
#include "kv/ProjectCache.h"

namespace viewer {

// For this run: unattended (no screen, a test) every refusal is silent; otherwise a
// refused action is asked of the user, whose answer holds for that project for the rest
// of the session, unless kv.ini says the user wants no questions (PromptForOverride=0).
void StartSecuritySession(Loader* loader, bool unattended);

// Forgets the answers given for the project of that file: its refused actions are asked
// again.
void RevokePermissions(ProjectCache* cache, const std::string& projectPath);

}  // namespace viewer
