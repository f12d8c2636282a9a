// The Basic instance of an engine instance: start, end, the module table, and the
// information the forms interface reports about it.
#include <csignal>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include "ScriptBridge.h"

namespace {

// Creates and tears down one Basic instance together with the record that describes it. APIInit
// stores the record's engine address as the client word of the Basic instance, and
// CurrentMacroEngine and MACROGetUserInstanceData follow that word back to the record. The record
// owns a heap and a growing table of modules, which APIAllocMacroSlot fills and APITerm empties.
// The exported functions are mostly small queries that answer null, 0 or an error code when their
// record, module or thread is absent.
constexpr int kModuleSlots = 100;

// A floating-point fault becomes the matching Basic error in the running Basic thread:
// division by zero 11, underflow -1009, any other 6 (overflow).
void APIFloatSignal(int) {
    ::signal(SIGFPE, APIFloatSignal);
    int code = *__fpecode();
    void* thread = nullptr;
    if (ZelGetCurrentThread(&thread) == 0 && thread)
        ZelThreadError(thread, int16_t(code == _FPE_ZERODIVIDE ? 11 : code == _FPE_UNDERFLOW ? -1009 : 6));
    // The floating-point package is in an undefined state after the fault and has to be reset
    // before further arithmetic.
    _fpreset();
}

// MsgBox and InputBox of scripts are the engine's own procedures, reached by ordinal.
void RegisterScriptProcedures(ZEL_INSTANCE basic) {
    // The count passed with each array is one less than its number of words: four words go with 3
    // here, six with 5 below.
    const uint32_t msgBox[] = {0x80, 7, 0x8007, 0x8007};
    ZelRegisterDLLProcEx2(basic, 11, "MsgBox", 3, msgBox, "kv.dll", 10057, nullptr);
    const uint32_t inputBox[] = {7, 7, 0x8007, 0x8007, 0x8007, 0x8007};
    ZelRegisterDLLProcEx2(basic, 11, "InputBox", 5, inputBox, "kv.dll", 10059, nullptr);
}

// Until a host installs a security callback of its own (the language component does), a
// script may not reach outside the forms: no DDE (1), Shell (8), automation objects (9),
// Declare'd libraries (10), SQL (11) or clock change (12). Files stay as the forms need them.
int16_t RefuseProtectedActions(ZEL_CONTEXT, int32_t code) {
    switch (code) {
    case 1: case 8: case 9: case 10: case 11: case 12: return 0;
    // Whatever is not listed is permitted, so a further action is refused only once its code is
    // added above.
    default: return 1;
    }
}

}  // namespace

// This and RecordOfEngineWord are inverses, with null and 0 standing for each other. They let a
// record travel through places that hold only 32 bits, such as client data and file names.
uint32_t EngineWordOf(const void* record) { return record ? ZelPointerToEngineAddress(record) : 0; }
void* RecordOfEngineWord(uint32_t word) { return word ? ZelEngineAddressToPointer(word) : nullptr; }

// Gives null when no Basic instance is current or its client word is 0, so callers have to test
// the result.
TRMacroEngine* CurrentMacroEngine() {
    ZEL_INSTANCE basic = nullptr;
    uint32_t word = 0;
    if (ZelGetCurrentInstance(&basic) != 0 || !basic || ZelGetClientInstanceData(basic, &word) != 0) return nullptr;
    return static_cast<TRMacroEngine*>(RecordOfEngineWord(word));
}

TRMacroEngine* MacroEngineOf(TRForm* form) {
    return form ? static_cast<TRMacroEngine*>(form->instanceRecord->scriptSupport) : nullptr;
}

// The steps build on each other: the heap holds the record, the record receives the Basic handle,
// and the callbacks need that handle. A failure after the heap exists gives up the heap as a
// whole, and the caller gets null.
TRMacroEngine* APIInit(HWND hostWindow, UINT instance, UINT creationWord) {
    if (signal(SIGFPE, APIFloatSignal) == SIG_ERR) {
        MessageBoxA(nullptr, "Signal Handler", "Did not load", MB_TASKMODAL);
        return nullptr;
    }
    UINT_PTR heap = 0;
    if (MEMCreateHeap(&heap) != 0) return nullptr;
    auto* record = static_cast<TRMacroEngine*>(MEMAlloc(heap, sizeof(TRMacroEngine)));
    auto** modules = static_cast<TRMacro**>(MEMAlloc(heap, kModuleSlots * sizeof(TRMacro*)));
    if (!record || !modules) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    record->heap = heap;
    record->instance = instance;
    record->modules = modules;
    record->capacity = kModuleSlots;
    if (ZelInitiateEx(&record->basic, hostWindow, creationWord) != 0) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    ZelSetSecurityCallBack(record->basic, &RefuseProtectedActions);
    // From here on the record can be found from the Basic instance alone.
    ZelSetClientInstanceData(record->basic, EngineWordOf(record));
    // The table lives inside the record, so it stays in place until APITerm frees the record,
    // which happens after ZelTerminate.
    APIFileSystemTable(&record->fileSystem);
    ZelSetFileSystem(record->basic, &record->fileSystem, sizeof record->fileSystem);
    APIInitMemberNames(record);
    RegisterScriptProcedures(record->basic);
    return record;
}

// Basic is ended first, while the module files it reads and writes still exist. A null record
// counts as success.
int APITerm(TRMacroEngine* record) {
    if (!record) return 0;
    ForgetFormatInstance(record->basic);
    ZelTerminate(record->basic);
    for (int i = 0; i < record->capacity; ++i)
        if (TRMacro* macro = record->modules[i]) {
            APIFreeMacroFile(&macro->source);
            APIFreeMacroFile(&macro->objectCode);
            // The form outlives its module here, so its pointer is cleared before the module is
            // freed.
            if (macro->form) macro->form->scriptModule = nullptr;
            MEMFree(macro->initText);
            MEMFree(macro);
        }
    MEMFree(record->modules);
    APIFreeMemberNames(record);
    // The heap handle is copied out because the record that holds it is freed before the heap is
    // deleted.
    UINT_PTR heap = record->heap;
    MEMFree(record);
    MEMDeleteHeap(heap);
    return 0;
}

// Reuses the first empty slot and doubles the table when none is left: with 100 slots full, it
// grows to 200 and the next pass takes slot 100. Null means no memory, and a failed allocation
// leaves the slot empty.
TRMacro* APIAllocMacroSlot(TRMacroEngine* record) {
    for (;;) {
        for (int i = 0; i < record->capacity; ++i)
            if (!record->modules[i]) {
                auto* macro = static_cast<TRMacro*>(MEMAlloc(record->heap, sizeof(TRMacro)));
                record->modules[i] = macro;
                return macro;
            }
        auto** grown = static_cast<TRMacro**>(MEMReAlloc(record->modules, UINT(2 * record->capacity * sizeof(TRMacro*))));
        if (!grown) return nullptr;
        // The scan takes null for free, so the new half must be zeroed before capacity covers it.
        memset(grown + record->capacity, 0, record->capacity * sizeof(TRMacro*));
        record->modules = grown;
        record->capacity *= 2;
    }
}

extern "C" {

ZEL_INSTANCE APIGetNativeHandle(TRMacroEngine* record) { return record ? record->basic : nullptr; }

ZEL_INSTANCE TRGetNativeMacroHandle(UINT instance) {
    TRInstance* record = TRSystemFromHandle(instance);
    return record ? APIGetNativeHandle(static_cast<TRMacroEngine*>(record->scriptSupport)) : nullptr;
}

const char* APIGetLanguageName(void) { return "Elvane Basic"; }

// The letters fill the word from the low byte up, giving 0x334C455A, which lies in little-endian
// memory as ZEL3.
UINT APIGetSignature(void) { return UINT('Z') | UINT('E') << 8 | UINT('L') << 16 | UINT('3') << 24; }

UINT APIGetModule(TRMacro* macro) { return macro ? macro->module : 0; }

void* APIGetModuleInfoWord(TRMacro* macro) { return macro ? macro->moduleObject : nullptr; }

// The name passes through a local array, so on failure the caller's buffer stays untouched.
int APIGetModuleName(TRMacro* macro, char* buffer, UINT size) {
    char name[256] = "";
    if (!macro || ZelGetModuleName(macro->engine->basic, macro->module, name) != 0) return -1016;
    MEMCopyStringN(buffer, name, size);
    return 0;
}

void* APIGetCurrentThread(TRMacroEngine* record) {
    void* thread = nullptr;
    if (!record || ZelGetCurrentThread(&thread) != 0) return nullptr;
    return thread;
}

// The thread's client word holds the engine address of its module's record; 0 means no thread, no
// word or no module.
UINT APIGetCurrentThreadData(TRMacroEngine* record) {
    void* thread = APIGetCurrentThread(record);
    uint32_t word = 0;
    if (!thread || ZelGetClientThreadData(thread, &word) != 0) return 0;
    auto* macro = static_cast<TRMacro*>(RecordOfEngineWord(word));
    return macro ? macro->module : 0;
}

UINT APIGetReservedInfo(void) { return 0; }

int MACROSetUserInstanceData(TRMacroEngine* record, UINT_PTR word) {
    if (!record) return 0xFFFF;
    record->userWord = word;
    return 0;
}

// Starts from the Basic handle instead of the record and reaches the record through the client
// word. On failure *word is not written.
int MACROGetUserInstanceData(ZEL_INSTANCE basic, UINT_PTR* word) {
    uint32_t engineWord = 0;
    if (!basic || ZelGetClientInstanceData(basic, &engineWord) != 0 || !engineWord) return 0xFFFF;
    *word = static_cast<TRMacroEngine*>(RecordOfEngineWord(engineWord))->userWord;
    return 0;
}

int MACROSetCoopRegFunction(TRMacroEngine* record, FARPROC function) {
    if (!record) return 1;
    record->coopRegistration = function;
    return 0;
}

UINT GUIDefaultHelpContext(void) { return 900202; }

int VBX_Bind(LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM, LPARAM) {
    DebugOutput(0x4000, "VBX_Bind called!!!");
    return 0;
}

// The message goes into the caption with the code, so "Load" and 7 show as "Load (7)", while text
// fills the box. The box belongs to the window of the object whose event is running, if there is
// one.
int APIError(const char* text, const char* message, int code) {
    char caption[128];
    snprintf(caption, sizeof caption, "%s (%d)", message ? message : "", code);
    TRMacroEngine* record = CurrentMacroEngine();
    HWND owner = record && record->currentEventObject ? record->currentEventObject->window : nullptr;
    MessageBoxA(owner, text ? text : "", caption, MB_SYSTEMMODAL);
    return 1;
}

}  // extern "C"
