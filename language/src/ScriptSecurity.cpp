// The security check of protected script actions: the host kind chooses the security
// section of kv.ini, the action is the key, and the environment's permission check
// reads the preference and asks the user where the preferences say so.
#include <string>
#include "LanguageImpl.h"
#include "kv/Instance.h"
#include "kv/ProjectCache.h"

namespace kvlang {
namespace {

struct ProtectedAction {
    const char* verb;
    const char* action;   // the preference key and the prompt's words
};

// Indexed by the permission code.
constexpr ProtectedAction kActions[] = {
    {"", "None"},
    {"use ", "Dynamic Data Exchange"},
    {"", "Access Files"},
    {"", "Modify Files"},
    {"", "Access Directories"},
    {"", "Activate Running Applications"},
    {"", "Access Environment Variables"},
    {"", "Send Keystrokes to Running Applications"},
    {"", "Start Applications"},
    {"", "Create OLE Automation Objects"},
    {"", "Call External DLL Routines"},
    {"", "Access ODBC Data Sources"},
    {"", "Transfer Files"},
    {"", "Register OLE Controls"},
};
constexpr int16_t kActionCount = static_cast<int16_t>(sizeof kActions / sizeof kActions[0]);

const char* SectionOf(int32_t hostKind) {
    switch (hostKind) {
    case 0: return "sec-Workbench";
    case 1: case 2: return "sec-OLE";
    case 3: return "sec-Web Browser";
    default: return nullptr;   // the engine-only and automation hosts have none
    }
}

}  // namespace

KvStatus CheckScriptPermission(LanguageImpl* language, ZEL_CONTEXT context, int16_t code) {
    if (code == 0) return KvOk;
    // Nothing protected runs without a Language, an environment to ask, a host kind
    // with a security section, or a code this table knows.
    if (!language || code < 0 || code >= kActionCount) return KvFail;
    const char* section = SectionOf(language->HostKind());
    ProjectCache* cache = language->Cache();
    if (!section || !cache) return KvFail;
    std::string message = std::string("An Elvane form has attempted to ") + kActions[code].verb + kActions[code].action + ".";
    KvComponent* requester = nullptr;
    if (KvComponent* running = language->GetThreadObject(context)) {
        if (static_cast<Instance*>(running)->GetAttached(&requester, 0) != KvOk) requester = nullptr;
        running->Release();
    }
    KvStatus status = cache->CheckPermission(section, kActions[code].action, message.c_str(), requester);
    if (requester) requester->Release();
    return status;
}

int16_t OnEngineSecurityQuery(ZEL_CONTEXT context, int32_t code) {
    if (code < 0 || code > 0x7FFF) return 0;
    return CheckScriptPermission(LanguageImpl::OfContext(context), context, static_cast<int16_t>(code)) == KvOk ? 1 : 0;
}

}  // namespace kvlang
