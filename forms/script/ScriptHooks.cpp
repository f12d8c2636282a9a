// Where the engine's run time meets the script bridge: instance start and end, a form's
// module record, and the bridge's entries (events, run-time errors, running threads, the
// switch of a form to run and back) registered with the engine as its TRScriptBridge.
#include "ScriptBridge.h"

namespace {
bool g_callbacksInstalled = false;

TRMacro* MacroOf(TRForm* form) { return form ? static_cast<TRMacro*>(form->scriptModule) : nullptr; }

int FireEvent(TRForm* form, IObject* object, const char* objectName, const EVENTINFO* event, UINT,
              void** parameters, BOOL debuggable) {
    TRMacro* macro = MacroOf(form);
    if (!macro || !macro->module || !event) return 0;   // a form without scripts loads no module
    return APIFireEvent(macro, object, objectName, event, parameters, debuggable != 0);
}

void RaiseError(TRForm* form, int errorId) {
    if (TRMacro* macro = MacroOf(form)) APIRaiseRunError(macro, errorId);
}

UINT ActiveThreadCount(TRForm* form) {
    int running = APIGetActiveThreadCount(MacroOf(form));   // -1 without a loaded module
    return running > 0 ? static_cast<UINT>(running) : 0;
}

void HaltScripts(TRForm* form) {
    if (TRMacro* macro = MacroOf(form)) APIHaltRunningThread(macro);
}

// Generates, compiles and loads the form's module; compile errors keep the form in design.
// A form whose instance has no script support runs only when it has no scripts.
int LoadScripts(TRForm* form) {
    if (!form->scriptModule) return FormHasScripts(form) ? 1 : 0;
    IDSGNGenerateCode(form);
    if (IDSGNCompileCode(form) != 0) return 1;
    return IDSGNLoadCode(form);
}

int UnloadScripts(TRForm* form) { return IDSGNUnloadCode(form); }

// Breakpoints (0x01), compile errors (0x02) and the line of a run-time error (0x08).
constexpr UINT kErrorAndBreakpointMarks = 0x01 | 0x02 | 0x08;

int CompileScripts(TRForm* form, bool compile) {
    if (!compile) FreeFormErrors(form);
    if (!compile || !form->scriptModule) return form->errorCount;
    IDSGNGenerateCode(form);
    IDSGNCompileCode(form);
    IDSGNUnloadCode(form);
    return form->errorCount;
}

void ClearMarks(TRForm* form) { IDSGNClearMarks(form, kErrorAndBreakpointMarks); }

const TRScriptBridge kBridge = {FireEvent,     RaiseError,     ActiveThreadCount, HaltScripts,
                                LoadScripts,   UnloadScripts,  CompileScripts,    ClearMarks};
}  // namespace

void* SCRIPTStartInstance(HWND hostWindow, UINT instance, UINT creationWord) {
    if (!g_callbacksInstalled) {
        IDSGNInit();
        g_callbacksInstalled = true;
    }
    // The engine's own bridge serves every instance made while no other is set: one that
    // was set and taken away again (TRSetScriptBridge(nullptr)) leaves no later instance
    // without scripts.
    if (!ScriptBridge()) TRSetScriptBridge(&kBridge);
    return APIInit(hostWindow, instance, creationWord);
}

void SCRIPTEndInstance(void* support) { APITerm(static_cast<TRMacroEngine*>(support)); }

void SCRIPTCreateForm(TRForm* form) {
    TRMacro* macro = nullptr;
    if (APICreate(&macro, form, MacroEngineOf(form), 0) == 0) form->scriptModule = macro;
}

void SCRIPTDestroyForm(TRForm* form) {
    auto* macro = static_cast<TRMacro*>(form->scriptModule);
    if (!macro) return;
    form->scriptModule = nullptr;
    if (APIDestroy(macro) != 0) macro->form = nullptr;   // a procedure still runs; the record outlives the form
}
