// A form's script module through its life: created with the form, compiled from the
// generated source into the object-code memory file, loaded and bound, unloaded, and
// destroyed with the form's window.
#include <cstring>
#include "ScriptBridge.h"

namespace {

constexpr uint16_t kCompilerErrorKind = 30;
constexpr uint32_t kOrdinaryModule = 5;   // the compile's class word when no script class is known

TRMacro* g_compiling = nullptr;   // the module whose compile is running
TRMacro* g_loading = nullptr;     // the module whose init procedure may bind names

int g_compileErrors = 0;

// The compiler's message callback: each error of the module being compiled is counted
// and reported as a compile error; warnings are not errors.
int16_t APICompileError(uint16_t kind, int32_t number, uint32_t line, const char*, const char* text) {
    if (!g_compiling || kind != kCompilerErrorKind) return 0;
    ++g_compileErrors;
    APIHostError(g_compiling, 0, number, LPARAM(line), 0, LPARAM(text ? text : ""));
    return 0;
}

TRMacro* MacroOf(TRForm* form) { return form ? static_cast<TRMacro*>(form->scriptModule) : nullptr; }

void ClearSlot(TRMacro* macro) {
    TRMacroEngine* engine = macro->engine;
    for (int i = 0; i < engine->capacity; ++i)
        if (engine->modules[i] == macro) engine->modules[i] = nullptr;
}

}  // namespace

TRMacro* LoadingMacro() { return g_loading; }

int APIMarkForCompile(TRMacro* macro) {
    if (!macro) return -1;
    macro->source.inMemory = macro->objectCode.inMemory = 1;
    return 0;
}

int APICompile(TRMacro* macro, const char*, UINT_PTR scriptClass) {
    if (macro->objectCode.name[0]) APIFreeMacroFile(&macro->objectCode);
    char source[32], output[32];
    APIFileName(&macro->source, source, sizeof source);
    APIFileName(&macro->objectCode, output, sizeof output);
    strcpy(macro->objectCode.name, "ZEX");
    g_compileErrors = 0;
    g_compiling = macro;
    int16_t status = ZelCompileClass(macro->engine->basic, source, output, reinterpret_cast<void*>(APICompileError),
                                     nullptr, "", nullptr, scriptClass ? uint32_t(scriptClass) : kOrdinaryModule);
    g_compiling = nullptr;
    int errors = g_compileErrors;
    // A compile that ended without a message (an abort, a missing source) still failed.
    if (status != 0 && errors == 0) {
        char text[256] = "";
        ZelGetErrorText(status, text, sizeof text);
        APIHostError(macro, 0, status, 0, 0, LPARAM(text));
        errors = 1;
    }
    return errors;
}

int APILoad(void* moduleObject, TRMacro* macro) {
    TRMacroEngine* engine = macro->engine;
    ZEL_INSTANCE basic = engine->basic;
    macro->moduleObject = moduleObject;
    ZelSetInstanceFlags(basic, 1);
    ZelSetUserIOCallBack(basic, APIUserOutput);
    macro->threadIndex = -1;
    char name[32];
    APIFileName(&macro->objectCode, name, sizeof name);
    if (ZelLoad(basic, name, &macro->module) != 0) {
        macro->module = 0;
        APIUnload(macro);
        return 1;
    }
    int16_t status = ZelSetCallBackEx(basic, APIStatementCallback, 0, 1);
    if (status != 0) {
        APIError("APILoad", "ZelSetcallback", status);
        return 1;
    }
    ZelSetErrorTextCallBack(basic, APIErrorText);
    APIClearBreakpoints(macro);
    APIHostRequest(macro, 2);
    g_loading = macro;
    APIHostRequest(macro, 18);
    uint16_t init = 0;
    int result = 0;
    if (ZelFindProc(basic, macro->module, "init", &init) == 0) {
        if (!APIPushThread(nullptr, macro)) {
            result = 1;
        } else {
            uintptr_t arguments[1] = {0};
            // An init procedure that fails is reported like a failing event procedure.
            int r = ZelCallProcObject(APITopThread(macro), macro->module, init, arguments, macro->moduleObject);
            if (r == -1003 || r == -1098) APIReportUnhandledError(macro, r);
            result = r ? 1 : 0;
            APIPopThread(macro);
        }
    }
    g_loading = nullptr;   // names are bound only while the init procedure runs
    return result;
}

namespace {

bool IsRunning(void* thread) {
    ZEL_THREAD_INFO info{};
    return thread && ZelGetThreadInfo(thread, &info, sizeof info) == 0 && info.runState == 1;
}

// The halted call ends with -1005, which the event firing takes as this halt.
void Halt(TRMacro* macro, void* thread) {
    macro->haltedThread = thread;
    ZelThreadHalt(thread);
}

}  // namespace

bool APIHaltRunningThread(TRMacro* macro) {
    for (int i = macro ? macro->threadIndex : -1; i >= 0; --i)
        if (IsRunning(macro->threads[i])) return Halt(macro, macro->threads[i]), true;
    return false;
}

int APIUnload(TRMacro* macro) {
    if (!macro) return APIError("APIUnload", "Bad handle", 0);
    ZEL_INSTANCE basic = macro->engine->basic;
    if (!basic) return 0;
    ZelSetCallBackEx(basic, APIStatementCallback, 0, 1);
    if (!macro->module) return 0;
    while (macro->threadIndex >= 0) {
        void* thread = APITopThread(macro);
        if (IsRunning(thread)) {
            Halt(macro, thread);
            return -1;
        }
        APIPopThread(macro);
    }
    if (g_loading == macro) g_loading = nullptr;
    // The module's variables kept for its object go with it.
    ZelFreeObjectVars(basic, macro->module, macro->moduleObject);
    ZelUnload(basic, macro->module);
    macro->module = 0;
    return 0;
}

extern "C" {

int APICreate(TRMacro** out, TRForm* form, TRMacroEngine* engine, LPARAM) {
    *out = nullptr;
    TRMacro* macro = engine ? APIAllocMacroSlot(engine) : nullptr;
    if (!macro) return APIError("APICreate", "No more handles", 0);
    macro->engine = engine;
    macro->form = form;
    macro->threadIndex = -1;
    macro->source.owner = macro->objectCode.owner = macro;
    strcpy(macro->compileFlags, "-w1");
    *out = macro;
    return 0;
}

int APIDestroy(TRMacro* macro) {
    if (!macro) return 0;
    APIUnload(macro);
    if (macro->module) return -1;   // a procedure still runs: the record stays until it returns
    APIFreeMacroFile(&macro->source);
    APIFreeMacroFile(&macro->objectCode);
    MEMFree(macro->initText);
    if (macro->form) macro->form->scriptModule = nullptr;
    ClearSlot(macro);
    MEMFree(macro);
    return 0;
}

int APISetRunFlag(TRMacro* macro, UINT flag) {
    if (macro) macro->runFlag = flag;
    return 0;
}

UINT APIGetRunFlag(TRMacro* macro) { return macro ? macro->runFlag : 0; }

void MACROSetCompileFlags(TRMacro* macro, const char* text) {
    if (macro) MEMCopyStringN(macro->compileFlags, text ? text : "", sizeof macro->compileFlags);
}

int IDSGNCompileCode(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    TRMacro* macro = MacroOf(form);
    FreeFormErrors(form);
    IDSGNClearMarks(form, 2);
    if (!form->compileNeeded || !macro) return 0;
    HCURSOR saved = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    APIMarkForCompile(macro);
    ++macro->compiles;
    TRRaiseMessage(form->instance, form, 98, LPARAM(&form->scriptClass), 0, 0);
    int errors = APICompile(macro, form->objectFile, form->scriptClass);
    SetCursor(saved);
    if (errors) TRInternalCallback(form->instance, form, 406, 0);
    else form->compileNeeded = 0;
    return errors;
}

int IDSGNLoadCode(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    TRMacro* macro = MacroOf(form);
    if (!macro) return 1;
    APISetRunFlag(macro, 1);
    form->unloadRequested = 0;
    form->destroyedWhileStopped = 0;
    IObject* formObject = FormObject(form);
    void* moduleObject = nullptr;
    UINT_PTR classWord = 0;
    if (TRRaiseMessage(form->instance, form, 97, LPARAM(formObject ? IOBJGetName(formObject) : ""),
                       LPARAM(&moduleObject), LPARAM(&classWord)) != 0)
        moduleObject = nullptr;
    // A module compiled without a script class takes no object.
    if (!form->scriptClass) moduleObject = nullptr;
    if (APILoad(moduleObject, macro) != 0) {
        APISetRunFlag(macro, 0);
        return 1;
    }
    return 0;
}

int IDSGNUnloadCode(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    TRMacro* macro = MacroOf(form);
    if (!macro) return 0;
    if (APIUnload(macro) == -1) return -1;
    APISetRunFlag(macro, 0);
    return 0;
}

}  // extern "C"
