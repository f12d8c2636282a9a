// The built-ins keep their per-thread state (Err, Erl, Rnd, Print channels) in the Basic
// thread that calls them; the locator hands it to them through their context.
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include "BasicThread.h"
#include "BuiltinSupport.h"

namespace {

// The context's own thread: thread objects and their contexts lie where no code writes,
// so the thread a context names is the one it belongs to.
BuiltinThreadState* StateOfThread(zelContext* context) {
    zelThreadCore* core = context ? context->GetThread() : nullptr;
    return core && core->runsBasic ? static_cast<zelThread*>(core)->builtinState : nullptr;
}

struct LocatorInstaller {
    LocatorInstaller() { SetThreadStateLocator(StateOfThread); }
} g_locatorInstaller;

}  // namespace

namespace {
std::mutex g_listLock;
std::map<const zelThread*, BuiltinThreadState*>& Listed() {
    static std::map<const zelThread*, BuiltinThreadState*> listed;
    return listed;
}
}  // namespace

BuiltinThreadState* NewBuiltinThreadState(const zelThread* t) {
    auto* state = new (std::nothrow) BuiltinThreadState;
    if (!state) return nullptr;
    std::lock_guard<std::mutex> hold(g_listLock);
    try {
        Listed()[t] = state;
    } catch (const std::bad_alloc&) {
        delete state;
        return nullptr;
    }
    return state;
}

BuiltinThreadState* ListedBuiltinThreadState(const zelThread* t) {
    std::lock_guard<std::mutex> hold(g_listLock);
    auto found = Listed().find(t);
    return found == Listed().end() ? nullptr : found->second;
}

void DeleteBuiltinThreadState(const zelThread* t) {
    BuiltinThreadState* state = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_listLock);
        auto found = Listed().find(t);
        if (found == Listed().end()) return;
        state = found->second;
        Listed().erase(found);
    }
    delete state;
}
OutputChannels* OutputChannelsOf(BuiltinThreadState* state) { return &state->output; }

void ShareErrorWithBuiltins(zelThread* t) {
    t->builtinState->output.frameDepth = t->depth;
    t->builtinState->errorNumber = static_cast<int16_t>(t->error.code);
    t->builtinState->errorLine = t->error.line;
    // Error$ without an argument gives the text the error was raised with.
    size_t n = strnlen(t->errorText, sizeof t->builtinState->errorText - 1);
    memcpy(t->builtinState->errorText, t->errorText, n);
    t->builtinState->errorText[n] = 0;
}

void TakeErrorFromBuiltins(zelThread* t) {
    // A number set by Err = n carries no text of its own.
    if (t->error.code != static_cast<uint16_t>(t->builtinState->errorNumber)) t->errorText[0] = 0;
    t->error.code = static_cast<uint16_t>(t->builtinState->errorNumber);
    t->error.line = t->builtinState->errorLine;
}

void SetThreadCommandLine(zelThread* t, const char* text, size_t length) {
    t->builtinState->commandLine.assign(text ? text : "", length);
}

const char* ThreadCommandLine(zelThread* t) { return t->builtinState->commandLine.c_str(); }

void EndBuiltinRunState(zelThread* t) {
    t->builtinState->commandLine.clear();
    CloseFileSearch(&t->builtinState->dirSearch);
}
