// The script bridge: the Basic instance of an engine instance, each form's script module
// (generated source and compiled image in memory files), event calls into it and the
// procedures Basic code calls back. Records are native; what the Basic engine keeps in
// its 32-bit client words (the engine record, a thread's module record) lives on engine
// heaps, so its engine address fits.
#pragma once
#include "Engine.h"
#include <oleauto.h>
#include <vector>
#include "kvvb.h"

struct TRMacro;

// A memory file: the generated source or the compiled image of a form's module, or a
// disk file the Basic engine was pointed at. The Basic engine names it by the decimal
// engine address of this record and holds it by a 16-bit handle of the file table.
struct TRMacroFile {
    HGLOBAL memory;        // movable, zero-initialised
    TRMacro* owner;
    char name[256];
    UINT length;
    BYTE* data;            // locked while open
    UINT readPosition;
    UINT writePosition;
    UINT inMemory;         // nonzero: the bytes are the block; zero: the name is a disk path
    HANDLE diskFile;       // open disk file, or null
    UINT capacity;         // bytes of the block
};

enum { kThreadSlots = 5 };

// The script module of one form.
struct TRMacro {
    struct TRMacroEngine* engine;
    void* haltedThread;
    void* threads[kThreadSlots];
    IObject* threadObjects[kThreadSlots];
    TRMacroFile objectCode;
    TRMacroFile source;
    int threadIndex;       // top of the thread stack, -1 when empty
    uint32_t module;       // loaded module, 0 when none
    int breakpointCount;
    UINT runFlag;
    TRForm* form;
    void* moduleObject;    // instance data of the module's class-module calls, or null
    char* initText;        // body of the generated init procedure, growable
    UINT initLength, initCapacity;
    UINT lineCounter;      // carriage returns written to the source so far
    char compileFlags[31];
    UINT generating;       // set while the host adds declarations and init code
    UINT compiles;         // compiles of the form's scripts run so far (form attribute 57 read)
};

// One entry of the member-name table.
struct TRMemberName {
    uint16_t word;
    char* name;
};

// The script-support record of one engine instance.
struct TRMacroEngine {
    ZEL_INSTANCE basic;
    UINT_PTR heap;
    TRMacro** modules;
    UINT reserved;
    int capacity;
    UINT instance;
    ZEL_FILE_SYSTEM fileSystem;
    FARPROC coopRegistration;
    IObject* currentEventObject;
    TRMemberName** memberNames;
    uint16_t memberCapacity;
    uint16_t memberCount;
    UINT_PTR userWord;
    UINT bindRegistered;   // the engine's own `bind` is registered in the Basic instance
};

// Engine start and end (MacroEngine.cpp).
TRMacroEngine* APIInit(HWND hostWindow, UINT instance, UINT creationWord);
int APITerm(TRMacroEngine* record);
TRMacro* APIAllocMacroSlot(TRMacroEngine* record);
TRMacroEngine* CurrentMacroEngine();
TRMacroEngine* MacroEngineOf(TRForm* form);
// The 32-bit word the Basic engine keeps for a record on an engine heap, and back.
uint32_t EngineWordOf(const void* record);
void* RecordOfEngineWord(uint32_t word);

// Host callbacks of the bridge (HostRequests.cpp).
typedef LPARAM (*TRMACROERRORCALLBACK)(TRForm* form, int kind, LPARAM a, LPARAM b, LPARAM c, LPARAM d);
typedef LPARAM (*TRMACROREQUESTCALLBACK)(TRForm* form, int code, LPARAM a, LPARAM b, LPARAM c, LPARAM d);
void APISetHostCallbacks(TRMACROERRORCALLBACK error, TRMACROREQUESTCALLBACK request);
// Exported by name, so that hosts and control modules reach the bridge's requests too.
extern "C" LPARAM APIHostRequest(TRMacro* macro, int code, LPARAM a = 0, LPARAM b = 0, LPARAM c = 0, LPARAM d = 0);
LPARAM APIHostError(TRMacro* macro, int kind, LPARAM a = 0, LPARAM b = 0, LPARAM c = 0, LPARAM d = 0);
void IDSGNInit();
TRForm* IDSGNFormMemberByName(TRForm* form, const char* name);

// Memory files and the Basic engine's file-system table (MacroFiles.cpp).
void APIFileSystemTable(ZEL_FILE_SYSTEM* table);
void APIFileName(const TRMacroFile* file, char* buffer, size_t size);
void APIFreeMacroFile(TRMacroFile* file);
bool APIMacroFileReserve(TRMacroFile* file, UINT size);
bool APIMacroFileAppend(TRMacroFile* file, const void* bytes, UINT count);

// Source generation, compile, load and unload (SourceGenerator.cpp, ModuleLife.cpp).
int APICompile(TRMacro* macro, const char* objectFile, UINT_PTR scriptClass);
int APILoad(void* moduleObject, TRMacro* macro);
int APIUnload(TRMacro* macro);
// Records in the loaded form the form whose script loaded it; 0, or 0xFFFF for a null argument.
int APIStoreLoadedForm(IObject* caller, IObject* loadedFormObject);
// Halts the module's innermost running thread (its call ends with -1005); true when one ran.
bool APIHaltRunningThread(TRMacro* macro);
int APIMarkForCompile(TRMacro* macro);
int IOBJGenerateCode(TRMacro* macro, IObject* object);

// Errors and line marks (ScriptErrors.cpp).
int IDSGNAddError(TRForm* form, int number, int line, const char* text);
int IDSGNAddRunError(TRForm* form, int line, const char* text);
int IDSGNClearMarks(TRForm* form, UINT bits);
void FreeFormErrors(TRForm* form);
// The rows of an event's script whose line marks hold any of the bits.
std::vector<int> MarkedRows(const SCRIPTENTRY& entry, UINT bits);

// Event firing (EventFiring.cpp, EventArguments.cpp).
int APIPushThread(IObject* object, TRMacro* macro);
int APIPopThread(TRMacro* macro);
void* APITopThread(TRMacro* macro);
// The module a Basic thread runs in and the object whose procedure it runs (null for the
// module's own procedures); null when the thread is none of the bridge's.
TRMacro* MacroOfThread(void* thread, IObject** object);
int16_t APIStatementCallback(int16_t code, ZEL_CONTEXT context);
int16_t APIUserOutput(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* reply, ZEL_CONTEXT context);
int16_t APIErrorText(int16_t number, char* buffer, uint16_t size);
ZEL_INSTANCE FormatInstance();
void ForgetFormatInstance(ZEL_INSTANCE instance);
void SetBreakRequest(bool on);
void APIReportUnhandledError(TRMacro* macro, int r);

struct EventArguments;
EventArguments* APIBuildEventArgs(TRMacro* macro, const EVENTINFO* event, void** parameters);
uintptr_t* EventArgumentBlock(EventArguments* arguments);
void APIFreeEventArgs(TRMacro* macro, const EVENTINFO* event, void** parameters, EventArguments* arguments);

// Values (ValueConversions.cpp).
void APIOleToZelVariant(ZEL_INSTANCE instance, const VARIANT* source, ZEL_VARIANT* target);
int APIZelToOleVariant(ZEL_VARIANT* variant, VARIANT* target);
void APIReleaseZelVariant(ZEL_INSTANCE instance, ZEL_VARIANT* variant);
void APIBstrToZelString(BSTR text, ZEL_BSTR* slot);
BSTR APIZelStringToBstr(ZEL_BSTR text);

// Member names (MemberNames.cpp).
void APIInitMemberNames(TRMacroEngine* record);
void APIFreeMemberNames(TRMacroEngine* record);

// Forms and controls as script objects when no host binds them (ScriptObjects.cpp).
bool HostBindsForm(TRForm* form);
void APIPrepareEngineObjects(TRForm* form);

// Debugger (Debugger.cpp).
int IDSGNSetBreakpoints(TRForm* form);
LPARAM DebuggerStop(TRForm* form, int line);
void APIClearBreakpoints(TRMacro* macro);
bool APIAtBreakpoint();

// The engine's own text of an error number, or false (ScriptErrors.cpp).
bool TRErrorString(int number, char* buffer, int size);

// The bridge's exported procedures that its own files call.
extern "C" {
int APIError(const char* text, const char* message, int code);
int IOBJMarkLine(HCTL object, const char* eventName, int line, UINT bits, int mode);
const char* APIGetMemberName(TRMacroEngine* record, int16_t index);
const char* APIGetLanguageName(void);
int APICreate(TRMacro** out, TRForm* form, TRMacroEngine* engine, LPARAM unused);
int APIDestroy(TRMacro* macro);
int IDSGNGenerateCode(void* form);
int IDSGNCompileCode(void* form);
int IDSGNLoadCode(void* form);
int IDSGNUnloadCode(void* form);
int APIFireEvent(TRMacro* macro, IObject* object, const char* objectName, const EVENTINFO* event, void** parameters,
                 BOOL debuggable);
int APIGetActiveThreadCount(TRMacro* macro);   // -1 without a loaded module
int APIRaiseRunError(TRMacro* macro, int number);
}
