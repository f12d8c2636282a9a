// The security preferences of every host kind, read from kv.ini, and the permission
// check that components ask before sensitive actions.
#include "ProjectCacheImpl.h"
#include "PermissionAnswers.h"
#include "kv/ProjectFile.h"
#include "kv/SecurityPreferences.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"
#include "kv/Loader.h"
#include "kv/Project.h"

// One entry of a section list. Entry 0 of each list is a header: its key is the section's own name
// and its value is empty. Entries from 1 on pair an action with its value. A nonzero flag lets
// CheckPermission offer the user an override for that entry.
struct ProjectCacheImpl::PreferenceEntry {
    KvString key;
    KvString value;
    int16_t flag;
};

namespace {
// The members must be text components, since the cast is unchecked. The text belongs to the
// member, so callers use it before they release the member. A failed read gives "", not null.
const char* TextOf(KvComponent* member) {
    char* text = nullptr;
    return static_cast<KvStringBase*>(member)->GetText(&text) == KvOk && text ? text : "";
}
}

// The lists hold untyped pointers, so entries are deleted through their real type, and before the
// list that leads to them. sections_ and trustedHosts_ keep the stale pointers, so no lookup may
// follow this call.
void ProjectCacheImpl::FreePreferences() {
    for (int16_t s = 0; s < sections_.GetCount(); ++s) {
        auto* section = static_cast<KvPtrList*>(sections_.GetAt(s));
        for (int16_t e = 0; e < section->GetCount(); ++e) delete static_cast<PreferenceEntry*>(section->GetAt(e));
        delete section;
    }
    for (int16_t h = 0; h < trustedHosts_.GetCount(); ++h) delete static_cast<KvString*>(trustedHosts_.GetAt(h));
}

// Appends one section list named after an environment, with an entry per action
// that has a value in kv.ini.
void ProjectCacheImpl::LoadSection(const char* name) {
    auto* section = new KvPtrList(10);
    // The header goes in and the list is added before any key is read. An environment without keys
    // therefore still exists as a section, and FindSection can read entry 0 without checking the
    // count.
    section->Add(new PreferenceEntry{name, "", 1});
    sections_.Add(section);
    Collection* actions = nullptr;
    if (loader_->GetSectionKeys(name, &actions) != KvOk || !actions) return;
    int16_t count = 0;
    actions->GetCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* action = nullptr;
        if (actions->GetItem(i, &action) != KvOk) continue;
        char value[4] = {0};
        if (loader_->ReadProfileString(name, TextOf(action), value, 0) == KvOk)
            section->Add(new PreferenceEntry{TextOf(action), value, 1});
        action->Release();
    }
    actions->Release();
}

// Only a missing loader is a failure; an absent section in kv.ini just leaves its list empty, and
// CheckPermission then refuses untrusted requesters for want of an entry. Each key under "prefs"
// names a further section, which LoadSection reads. Nothing is cleared first, so a repeated call
// appends, and lookups still meet the earlier entries first.
KvStatus ProjectCacheImpl::LoadSecurityPreferences() {
    if (!loader_) return KvFail;
    Collection* environments = nullptr;
    if (loader_->GetSectionKeys("prefs", &environments) == KvOk && environments) {
        int16_t count = 0;
        environments->GetCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* key = nullptr;
            if (environments->GetItem(i, &key) != KvOk) continue;
            LoadSection(TextOf(key));
            key->Release();
        }
        environments->Release();
    }
    Collection* hosts = nullptr;
    if (loader_->GetSectionKeys("Trusted Hosts", &hosts) == KvOk && hosts) {
        int16_t count = 0;
        hosts->GetCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* host = nullptr;
            if (hosts->GetItem(i, &host) != KvOk) continue;
            trustedHosts_.Add(new KvString(TextOf(host)));
            host->Release();
        }
        hosts->Release();
    }
    return KvOk;
}

KvPtrList* ProjectCacheImpl::FindSection(const char* section) {
    for (int16_t s = 0; s < sections_.GetCount(); ++s) {
        auto* list = static_cast<KvPtrList*>(sections_.GetAt(s));
        if (static_cast<PreferenceEntry*>(list->GetAt(0))->key == section) return list;
    }
    return nullptr;
}

// The scan goes on past a matching section that lacks the key, so a later list of the same name is
// searched too. It starts at entry 1 because a key equal to the section name would otherwise match
// the header.
ProjectCacheImpl::PreferenceEntry* ProjectCacheImpl::FindPreference(const char* section, const char* key) {
    if (!section || !key) return nullptr;
    for (int16_t s = 0; s < sections_.GetCount(); ++s) {
        auto* list = static_cast<KvPtrList*>(sections_.GetAt(s));
        if (static_cast<PreferenceEntry*>(list->GetAt(0))->key != section) continue;
        for (int16_t e = 1; e < list->GetCount(); ++e) {
            auto* entry = static_cast<PreferenceEntry*>(list->GetAt(e));
            if (entry->key == key) return entry;
        }
    }
    return nullptr;
}

// On failure neither output is written. The text handed out is the entry's own, so callers should
// not hold it across a later change of that preference.
KvStatus ProjectCacheImpl::GetPreference(const char* section, const char* key, const char** value, int16_t* flag) {
    PreferenceEntry* entry = FindPreference(section, key);
    if (!entry) return KvFail;
    *value = entry->value;
    *flag = entry->flag;
    return KvOk;
}

// Changes an existing entry and never creates one; AddPreference relies on the failure to learn
// that the key is new.
KvStatus ProjectCacheImpl::SetPreference(const char* section, const char* key, const char* value, int16_t flag) {
    PreferenceEntry* entry = FindPreference(section, key);
    if (!entry) return KvFail;
    entry->value = value;
    entry->flag = flag;
    return KvOk;
}

// Updates or inserts. The first add to a new section makes a list of two entries, the header and
// the key; a second add of the same key is settled by SetPreference and the list stays at two.
KvStatus ProjectCacheImpl::AddPreference(const char* section, const char* key, const char* value, int16_t flag) {
    if (!section || !key) return KvFail;
    if (SetPreference(section, key, value, flag) == KvOk) return KvOk;
    KvPtrList* list = FindSection(section);
    if (!list) {
        list = new KvPtrList(10);
        list->Add(new PreferenceEntry{section, "", 1});
        sections_.Add(list);
    }
    list->Add(new PreferenceEntry{key, value, flag});
    return KvOk;
}

KvStatus ProjectCacheImpl::GetPromptForOverride(int16_t* out) { *out = promptForOverride_; return KvOk; }
KvStatus ProjectCacheImpl::SetPromptForOverride(int16_t value) { promptForOverride_ = value; return KvOk; }

// A requester passes without a check when its project was loaded from a trusted host,
// or, outside any project, when it carries the trust mark given to it on attachment.
bool ProjectCacheImpl::RequesterIsTrusted(KvComponent* requester) {
    if (!requester) return false;
    KvComponent* project = nullptr;
    if (static_cast<CompDesc*>(requester)->GetProjectDesc(&project) == KvOk && project) {
        const char* path = nullptr;
        bool trusted = false;
        if (static_cast<Project*>(project)->GetPath(&path) == KvOk && path) {
            for (int16_t h = 0; h < trustedHosts_.GetCount() && !trusted; ++h)
                trusted = *static_cast<KvString*>(trustedHosts_.GetAt(h)) == path;
        }
        project->Release();
        // Inside a project the path alone decides: this returns even when no host matched, so the
        // mark tested below cannot rescue such a requester.
        return trusted;
    }
    int16_t marked = 0;
    requester->TestFlag(FlagTrustedRequester, &marked);
    return marked != 0;
}

// The answers given for the requester's project live in one preference entry per project
// file, for the session; a requester outside any project file has none.
std::string ProjectCacheImpl::AnswersKeyOf(KvComponent* requester) {
    std::string file = kv::ProjectFileOfDescription(requester);
    if (file.empty()) return file;
    // The full path makes different spellings of one file share one key: with C:\work as the
    // current folder, "demo" and "C:\work\demo" both give "C:\work\demo". The call returns 0 on
    // failure and the needed size when the buffer is too small; in both cases the name is used as
    // it stands.
    char full[MAX_PATH * 4] = {0};
    DWORD length = GetFullPathNameA(file.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full) : file;
}

// Only the exact value "1" turns a switch on; a missing entry counts as off.
bool ProjectCacheImpl::SessionSwitch(const char* key) {
    PreferenceEntry* entry = FindPreference(kv::kSessionSection, key);
    return entry && entry->value == "1";
}

bool ProjectCacheImpl::Unattended() { return SessionSwitch(kv::kUnattendedKey); }

// All answers for one project share a single entry's text. The old text is read, the new answer is
// merged in and the whole is written back, so answers for other actions survive.
void ProjectCacheImpl::RememberAnswer(const std::string& project, const char* section, const char* key, bool allowed) {
    PreferenceEntry* entry = FindPreference(kv::kProjectAnswersSection, project.c_str());
    std::string answers = entry ? std::string(entry->value.GetBuffer()) : std::string();
    AddPreference(kv::kProjectAnswersSection, project.c_str(),
                  permission::WithAnswer(answers, section, key, allowed).c_str(), 0);
}

// A refused action is allowed where the user allowed it for the requester's project
// this session, in a host that remembers answers. Otherwise the user is asked (when the
// preferences allow asking) and, in such a host, the answer is kept for that project;
// or the user is told of the refusal. With nobody to answer (unattended) the refusal is
// silent.
KvStatus ProjectCacheImpl::CheckPermission(const char* section, const char* key, const char* message,
                                           KvComponent* requester) {
    // Trust is tested first, so a trusted requester passes even for an action that has no
    // preference entry.
    if (RequesterIsTrusted(requester)) return KvOk;
    PreferenceEntry* entry = FindPreference(section, key);
    // An action that no section lists is refused without any dialog.
    if (!entry) return KvFail;
    // Only the first character counts: "0" goes on to the checks below, while "1" or an empty
    // value allows the action at once.
    if (entry->value.GetLength() == 0 || entry->value.GetBuffer()[0] != '0') return KvOk;
    // An empty key, from a host that does not remember answers or a requester outside any project
    // file, switches off both the lookup below and the storing after the question.
    const std::string project = SessionSwitch(kv::kRememberAnswersKey) ? AnswersKeyOf(requester) : std::string();
    if (!project.empty()) {
        if (PreferenceEntry* answers = FindPreference(kv::kProjectAnswersSection, project.c_str()))
            if (std::optional<bool> allowed = permission::RememberedAnswer(answers->value.GetBuffer(), section, key))
                return *allowed ? KvOk : KvFail;
    }
    // This comes after the remembered answers, so an earlier answer still decides when nobody is
    // there to ask.
    if (!commonUI_ || Unattended()) return KvFail;
    auto* dialogs = static_cast<CommonUI*>(commonUI_);
    KvString text(message ? message : "");
    // Both the entry's flag and the cache-wide setting must be nonzero for a question; otherwise
    // the user only gets a message and the action stays refused.
    if (entry->flag && promptForOverride_) {
        text += "  Do you want to allow this operation?";
        KvStatus answer = dialogs->ValidateAction(text, "Client Security Violation");
        // Any result other than KvOk is remembered as a refusal, so a dialog that fails is stored
        // the same way as a "no".
        if (!project.empty()) RememberAnswer(project, section, key, answer == KvOk);
        return answer;
    }
    dialogs->MessageBoxFlags(text, "Client Security Violation", 0);
    return KvFail;
}
