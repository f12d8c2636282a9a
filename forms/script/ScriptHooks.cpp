// Where the engine's run time meets the script bridge: instance start and end, a form's
// module record, the switch of a form to run and back, and event firing.
#include "ScriptBridge.h"


namespace {
bool g_callbacksInstalled = false;
}

void* SCRIPTStartInstance(HWND hostWindow, UINT instance, UINT creationWord) {
    if (!g_callbacksInstalled) {
        IDSGNInit();
        g_callbacksInstalled = true;
    }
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

int SCRIPTPrepareRun(TRForm* form) {
    if (!form->scriptModule) return 1;
    IDSGNGenerateCode(form);
    return IDSGNCompileCode(form);
}

int SCRIPTLoad(TRForm* form) { return IDSGNLoadCode(form); }

int SCRIPTUnload(TRForm* form) { return IDSGNUnloadCode(form); }

int SCRIPTFireEvent(HCTL object, UINT eventIndex, void** parameters) {
    TRForm* form = object->form;
    auto* macro = static_cast<TRMacro*>(form->scriptModule);
    const EVENTINFO* event = IOBJGetEvent(object, eventIndex);
    if (!macro || !event) return 0;
    return APIFireEvent(macro, object, IOBJGetName(object), event, parameters, form->debugFlag != 0);
}
