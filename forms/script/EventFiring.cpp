// Event procedures of a form's module called on a Basic thread of their own, the
// reports of their run-time errors, the debugger's commands at a stop, and the
// callbacks the Basic engine calls while module code runs.
#include <cstdio>
#include <cstring>
#include <string>
#include "ScriptBridge.h"

namespace {

constexpr int16_t kErrHalted = -1005;
constexpr int16_t kErrInterrupted = -1083;
constexpr int16_t kErrAssertion = -1098;
constexpr int16_t kErrBreakPoint = -1100;
constexpr int16_t kErrUnhandled = -1003;
constexpr int16_t kErrResumeWithoutError = 20;

bool g_breakRequest = false;
ZEL_INSTANCE g_formatInstance = nullptr;

bool Fatal(int r) { return r == kErrAssertion || r == kErrUnhandled; }

void RenewBreakpoints(TRMacro* macro) {
    APIClearBreakpoints(macro);
    APIHostRequest(macro, 2);
}

// The message of a run-time error the procedure did not handle.
void ErrorMessage(int r, const ZEL_ERROR_INFO& info, char* buffer, int size) {
    int16_t number = int16_t(info.code);
    if (r == kErrAssertion) {
        MEMCopyStringN(buffer, "Assertion Error", UINT(size));
    } else if (TRErrorString(number, buffer, size)) {
    } else if ((number == 440 || number > 1000 || number < -5000) && info.text && *info.text) {
        MEMCopyStringN(buffer, info.text, UINT(size));
    } else {
        buffer[0] = 0;
        ZelGetErrorText(number, buffer, uint16_t(size));
    }
}

int Depth(TRMacro* macro) {
    ZEL_THREAD_INFO info{};
    return ZelGetThreadInfo(APITopThread(macro), &info, sizeof info) == 0 ? info.depth : 0;
}

// The module line a stop shows: the error's line, or for an interruption (a step), which
// records none, the statement the thread stands at.
int StopLine(TRMacro* macro, const ZEL_ERROR_INFO& error) {
    if (error.line) return int(error.line);
    ZEL_THREAD_INFO thread{};
    return ZelGetThreadInfo(APITopThread(macro), &thread, sizeof thread) == 0 ? int(thread.line) : 0;
}

// Runs the stopped procedure to its next statement, running any call it makes whole;
// the result is that of the last resume (the interruption at the statement reached, a
// breakpoint on the way, an error, or 0 when the procedure ended). Without a known call
// depth it steps as step into does.
int APIStepOver(TRMacro* macro) {
    ZEL_INSTANCE basic = macro->engine->basic;
    int depth = Depth(macro);
    g_breakRequest = true;
    ZelSetCallBackEx(basic, APIStatementCallback, 1, 1);
    if (depth <= 0) return ZelResumeThread(APITopThread(macro), 1);
    APIClearBreakpoints(macro);
    int r = ZelResumeThread(APITopThread(macro), 1);
    APIHostRequest(macro, 2);
    if (Fatal(r)) return r;
    while (r != 0 && Depth(macro) > depth) {
        g_breakRequest = true;
        r = ZelResumeThread(APITopThread(macro), 1);
        if (Fatal(r) || r == kErrBreakPoint) return r;
    }
    return r;
}

}  // namespace

// Reports the error a call on the module's top thread ended with (-1003 unhandled, -1098
// assertion) as a run-time error on its line.
void APIReportUnhandledError(TRMacro* macro, int r) {
    ZEL_ERROR_INFO info{};
    ZelGetErrorInfo(APITopThread(macro), &info, sizeof info);
    char message[256];
    ErrorMessage(r, info, message, sizeof message);
    APIHostError(macro, 1, 0, info.line, 0, LPARAM(message));
}

void SetBreakRequest(bool on) { g_breakRequest = on; }
ZEL_INSTANCE FormatInstance() { return g_formatInstance; }
void ForgetFormatInstance(ZEL_INSTANCE instance) {
    if (g_formatInstance == instance) g_formatInstance = nullptr;
}

void* APITopThread(TRMacro* macro) {
    return macro && macro->threadIndex >= 0 ? macro->threads[macro->threadIndex] : nullptr;
}

// A thread is pushed only when the Basic engine made one: a failed creation leaves the
// stack as it was.
int APIPushThread(IObject* object, TRMacro* macro) {
    if (macro->threadIndex >= kThreadSlots - 1) return 0;
    void* thread = nullptr;
    if (ZelCreateThread(macro->engine->basic, &thread) != 0 || !thread) return 0;
    int slot = ++macro->threadIndex;
    macro->threads[slot] = thread;
    macro->threadObjects[slot] = object;
    ZelSetClientThreadData(thread, EngineWordOf(macro));
    HWND window = nullptr;
    APIHostRequest(macro, 0, LPARAM(object), LPARAM(&window));
    HWND parent = window ? GetParent(window) : nullptr;
    ZelSetHwndParent(thread, parent ? parent : window);
    return 1;
}

TRMacro* MacroOfThread(void* thread, IObject** object) {
    *object = nullptr;
    uint32_t word = 0;
    if (!thread || ZelGetClientThreadData(thread, &word) != 0) return nullptr;
    auto* macro = static_cast<TRMacro*>(RecordOfEngineWord(word));
    for (int i = 0; macro && i <= macro->threadIndex; ++i)
        if (macro->threads[i] == thread) *object = macro->threadObjects[i];
    return macro;
}

int APIPopThread(TRMacro* macro) {
    if (macro->threadIndex < 0) return 0;
    int slot = macro->threadIndex--;
    int result = ZelKillThread(macro->threads[slot]);
    macro->threads[slot] = nullptr;
    macro->threadObjects[slot] = nullptr;
    return result;
}

// A requested break suspends the procedure; a breakpoint reached stops it there with
// "Break Point Interrupt", from which it resumes at the same statement. An error the
// script did not handle stops the run: the event reports it.
int16_t APIStatementCallback(int16_t code, ZEL_CONTEXT) {
    if (code != 0 && code != kErrBreakPoint && code != kErrInterrupted) return code;
    if (!g_breakRequest) return APIAtBreakpoint() ? kErrBreakPoint : 0;
    g_breakRequest = false;
    return kErrInterrupted;
}

int16_t APIUserOutput(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR*, ZEL_CONTEXT) {
    void* thread = nullptr;
    IObject* object = nullptr;
    TRMacro* macro = ZelGetCurrentThread(&thread) == 0 ? MacroOfThread(thread, &object) : nullptr;
    if (!macro) return 0;
    if (object) TRSendControlMsg(object, 0x1012, 0, 0);
    std::string shown = text && text->length ? std::string(ZelDescrText(*text), text->length) : std::string();
    APIHostRequest(macro, 13, LPARAM(shown.c_str()), LPARAM("KV Message"));
    return 0;
}

int16_t APIErrorText(int16_t number, char* buffer, uint16_t size) {
    const char* text = number == 1002 ? "Error in form execution"
                       : number == 1003 ? "Out of stack space"
                       : number == 1100 ? "No such value"
                                        : nullptr;
    if (text) MEMCopyStringN(buffer, text, size);
    else if (!TRErrorString(number, buffer, size)) MEMCopyStringN(buffer, "Unknown error in form", size);
    return int16_t(strlen(buffer));
}

extern "C" {

int APIFireEvent(TRMacro* macro, IObject* object, const char* objectName, const EVENTINFO* event, void** parameters,
                 BOOL debuggable) {
    if (!macro || !macro->engine || !macro->engine->basic || !macro->module || !event) return 0;
    ZEL_INSTANCE basic = macro->engine->basic;
    g_formatInstance = basic;
    char name[256];
    snprintf(name, sizeof name, "%s_%s", objectName ? objectName : "", event->name ? event->name : "");
    uint16_t procedure = 0;
    if (ZelFindProc(basic, macro->module, name, &procedure) != 0) return 0;
    if (!APIPushThread(object, macro)) return 0;
    EventArguments* arguments = APIBuildEventArgs(macro, event, parameters);
    g_breakRequest = false;
    ZelSetCallBackEx(basic, APIStatementCallback, 0, 1);
    RenewBreakpoints(macro);
    IObject* previous = macro->engine->currentEventObject;
    macro->engine->currentEventObject = object;
    int r = ZelCallProcObject(APITopThread(macro), macro->module, procedure, EventArgumentBlock(arguments),
                              macro->moduleObject);
    macro->engine->currentEventObject = previous;
    if (r == kErrHalted && macro->haltedThread) {
        macro->haltedThread = nullptr;
        APIFreeEventArgs(macro, event, parameters, arguments);
        APIPopThread(macro);
        return 3;
    }
    auto endWithout = [&](int result) {
        APIFreeEventArgs(macro, event, nullptr, arguments);
        APIPopThread(macro);
        return result;
    };
    while (r != 0) {
        ZEL_ERROR_INFO info{};
        ZelGetErrorInfo(APITopThread(macro), &info, sizeof info);
        if (Fatal(r)) {
            APIReportUnhandledError(macro, r);
            // The thread goes with the report, so later events of the form still run.
            return endWithout(1);
        }
        if (!debuggable) {
            APIHostError(macro, 1, 0, info.line, 0, LPARAM("Cannot debug event"));
            return endWithout(1);
        }
        g_breakRequest = false;
        LPARAM command = APIHostRequest(macro, 3, StopLine(macro, info));
        switch (command) {
        case 5:
            APIHostError(macro, 1, 0, info.line, 0, LPARAM("Cannot break into debugger"));
            APIClearBreakpoints(macro);
            return endWithout(1);
        case 1:
            // The step stops by itself where it ends: that place is the next stop.
            r = APIStepOver(macro);
            if (r == kErrResumeWithoutError) r = 0;
            continue;
        case 2:
            // Resuming at the statement passes its breakpoint once; no break request.
            ZelSetCallBackEx(basic, APIStatementCallback, 0, 1);
            break;
        case 3:
            g_breakRequest = true;
            return endWithout(-int(info.line));
        case 4:
            ZelSetCallBackEx(basic, APIStatementCallback, 1, 1);
            g_breakRequest = true;
            break;
        default: return endWithout(6);
        }
        if (command == 2 || command == 4) RenewBreakpoints(macro);
        // Step into keeps its break request: the next statement stops again. The stopped
        // statement runs on from where it stands without its marker served a second time,
        // so neither that request nor a breakpoint on the same line stops it there again
        // (a loop's `Next` stood still under F8, and Continue from a stepped-onto
        // breakpoint took two presses).
        if (command != 4) g_breakRequest = false;
        r = ZelResumeThread(APITopThread(macro), 1);
        if (r == kErrResumeWithoutError) break;
    }
    RenewBreakpoints(macro);
    APIFreeEventArgs(macro, event, parameters, arguments);
    APIPopThread(macro);
    return 0;
}

int APIGetActiveThreadCount(TRMacro* macro) {
    if (!macro || !macro->module) return -1;
    int running = 0;
    for (int i = 0; i <= macro->threadIndex; ++i) {
        ZEL_THREAD_INFO info{};
        if (ZelGetThreadInfo(macro->threads[i], &info, sizeof info) == 0 && info.runState == 1) ++running;
    }
    return running;
}

int APIRaiseRunError(TRMacro* macro, int number) {
    if (void* thread = APITopThread(macro)) ZelThreadError(thread, int16_t(number));
    return 0;
}

}  // extern "C"
