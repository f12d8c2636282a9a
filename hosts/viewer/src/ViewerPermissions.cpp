/*
 * Sets the session's security preferences in the loader's project cache at start, and later clears
 * one project's remembered answers, keyed by its path.
 */
#include "ViewerPermissions.h"
#include "kv/SecurityPreferences.h"

namespace viewer {

void StartSecuritySession(Loader* loader, bool unattended) {
    KvComponent* held = nullptr;
    if (!loader || loader->GetProjectCache(&held) != KvOk || !held) return;
    auto* cache = static_cast<ProjectCache*>(held);
    // The viewer keeps each project's answers for the session; File > Revoke forgets them.
    cache->AddPreference(kv::kSessionSection, kv::kRememberAnswersKey, "1", 0);
    if (unattended) {
        cache->AddPreference(kv::kSessionSection, kv::kUnattendedKey, "1", 0);
    } else {
        // Only the read's success counts, not the value read: prompting is switched on when kv.ini
        // gives no setting; otherwise the cache is left as it is.
        char written[4] = "";
        if (loader->ReadProfileString("prefs", "PromptForOverride", written, sizeof written) != KvOk)
            cache->SetPromptForOverride(1);
    }
    held->Release();
}

void RevokePermissions(ProjectCache* cache, const std::string& projectPath) {
    if (cache && !projectPath.empty()) cache->SetPreference(kv::kProjectAnswersSection, projectPath.c_str(), "", 0);
}

}  // namespace viewer
