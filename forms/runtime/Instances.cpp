// The instance table and the life cycle of an engine instance.
#include <cstring>
#include "Engine.h"
#include "ToolWindows.h"
#include "PaintInfo.h"

namespace {

// Slot 0 is never handed out, so handle 0 can mean "no instance" and 31 instances fit at once.
constexpr int kInstanceSlots = 32;
constexpr int kFormTableStep = 128;
constexpr int kClassTableStep = 16;

TRInstance* g_instances[kInstanceSlots];
UINT_PTR g_engineHeap = 0;
HMODULE g_module = nullptr;

void ReadHandleSettings(TRInstance* instance) {
    // The ini file name must already be in the instance, which is why TRCreateEx loads it before
    // calling here. The mask keeps each colour part within a byte: a setting of 300 becomes 44.
    const char* ini = instance->iniFile;
    int red = GetPrivateProfileIntA("Trellimore", "RedHandle", 255, ini) & 0xFF;
    int green = GetPrivateProfileIntA("Trellimore", "GreenHandle", 0, ini) & 0xFF;
    int blue = GetPrivateProfileIntA("Trellimore", "BlueHandle", 0, ini) & 0xFF;
    instance->handleColour = RGB(red, green, blue);
    instance->handleSize = GetPrivateProfileIntA("Trellimore", "HandleSize", 8, ini);
}


// The result 0 means the table is full, as slot 0 is never searched.
int FreeSlot() {
    for (int slot = 1; slot < kInstanceSlots; ++slot)
        if (!g_instances[slot]) return slot;
    return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = module;
    return TRUE;
}

HMODULE EngineModule() { return g_module; }
UINT_PTR EngineHeap() { return g_engineHeap; }

int InstanceCount() {
    int count = 0;
    for (TRInstance* instance : g_instances) count += instance != nullptr;
    return count;
}

// A missing string gives an empty, terminated buffer, so size must be at least 1.
void LoadEngineString(UINT id, char* buffer, int size) {
    if (LoadStringA(g_module, id, buffer, size) <= 0) buffer[0] = 0;
}

TRInstance* FirstInstance() {
    for (TRInstance* instance : g_instances)
        if (instance) return instance;
    return nullptr;
}

// Handle 0 passes the range check but gives null, because no instance is ever stored there.
TRInstance* TRSystemFromHandle(UINT handle) { return handle < kInstanceSlots ? g_instances[handle] : nullptr; }

// A null instance is accepted, so the result of TRSystemFromHandle can be passed in unchecked.
TRForm* TRFormFromHandle(TRInstance* instance, UINT form) {
    if (!instance || form >= UINT(instance->formCapacity)) return nullptr;
    return instance->forms[form];
}

// Returns the class's index counted from 1, leaving 0 to signal failure. The first empty slot is
// taken. When all 16 slots of a new table are used, it grows to 32 and the class gets slot 16,
// index 17.
UINT TRClassTableAdd(UINT handle, TRClass* cls) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return 0;
    int slot = 0;
    while (slot < instance->classCapacity && instance->classes[slot]) ++slot;
    if (slot == instance->classCapacity) {
        auto** grown = static_cast<TRClass**>(
            MEMReAlloc(instance->classes, UINT((instance->classCapacity + kClassTableStep) * sizeof(TRClass*))));
        if (!grown) return 0;
        // The search above takes a null entry as free, so the added part must be cleared before it
        // is used.
        memset(grown + instance->classCapacity, 0, kClassTableStep * sizeof(TRClass*));
        instance->classes = grown;
        instance->classCapacity += kClassTableStep;
    }
    // The used count counts slots in use; a freed slot below it is reused without growth.
    if (slot >= instance->classCount) instance->classCount = slot + 1;
    instance->classes[slot] = cls;
    cls->classIndex = UINT(slot + 1);
    // Raised last, so a host that handles the message finds the table entry and classIndex already
    // in place.
    TRRaiseMessage(handle, nullptr, 40, reinterpret_cast<LPARAM>(cls), slot + 1, 0);
    return UINT(slot + 1);
}

void GUIStartProcess(UINT_PTR* heap);

extern "C" {

HINSTANCE GUIGetInstance(void) { return g_module; }

int TRCreateEx(UINT* handle, HWND hostWindow, HMODULE controlModule, UINT flags, UINT scriptOption) {
    DebugOutput(0x0008, "TRCreate");
    // This has to come before anything else: for the first instance it creates the engine heap and
    // clears the instance table that FreeSlot searches. Every failing return below undoes it with
    // GUITermClasses, or the user count would never fall back to zero.
    GUIInitClasses();
    *handle = 0;
    int slot = FreeSlot();
    if (!slot) {
        DebugOutput(0x0008, "Form Creation NOT successful - TRE_MAXTROBJECTS");
        GUITermClasses();
        return TRE_MAXINSTANCES;
    }
    auto* instance = static_cast<TRInstance*>(MEMAlloc(g_engineHeap, sizeof(TRInstance)));
    if (!instance) {
        DebugOutput(0x0008, "Form Creation NOT successful");
        DebugOutput(0x0008, "Form Creation NOT successful - TRE_NOMEMORY");
        GUITermClasses();
        return TRE_NOMEMORY;
    }
    instance->handle = UINT(slot);
    instance->forms = static_cast<TRForm**>(MEMAlloc(g_engineHeap, kFormTableStep * sizeof(TRForm*)));
    instance->classes = static_cast<TRClass**>(MEMAlloc(g_engineHeap, kClassTableStep * sizeof(TRClass*)));
    if (!instance->forms || !instance->classes) {
        for (void* block : {static_cast<void*>(instance->forms), static_cast<void*>(instance->classes)})
            MEMFree(block);
        MEMFree(instance);
        GUITermClasses();
        return TRE_NOMEMORY;
    }
    instance->formCapacity = kFormTableStep;
    LoadEngineString(5124, instance->iniFile, 256);
    // A failure here is reported but doesn't stop the creation. oleInitialised records the outcome
    // so that TRDestroy calls OleUninitialize only to match a successful start.
    if (SUCCEEDED(OleInitialize(nullptr))) {
        instance->oleInitialised = 1;
    } else {
        MessageBoxA(hostWindow, "OLE 2.x Did Not Initialize Properly", "KV - Load Error", MB_OK | MB_ICONSTOP);
    }
    instance->flags = flags;
    // The instance enters the table before the calls below, since those that take the handle, such
    // as TRObjectSetFlags, look it up there.
    g_instances[slot] = instance;
    if (!(flags & TRF_EVENTS)) TRObjectSetFlags(UINT(slot), TRF_DECLAREOBJECTS, 0);
    instance->activeKind = 1;
    instance->scriptClosed = instance->propertyClosed = instance->variableClosed = 1;
    instance->classCapacity = kClassTableStep;
    IWNDPAINTInit(UINT(slot), &instance->paint, nullptr);
    TOOLSTYLEInit(instance);
    INFOInit();
    instance->scriptSupport = SCRIPTStartInstance(hostWindow, UINT(slot), scriptOption);
    if (!(flags & TRF_NOBUILTINCLASSES)) {
        TRInitializeObjectClasses(UINT(slot), nullptr, instance);
        TRCommitAllClasses();
    }
    DebugOutput(0x0008, "Form Creation successful");
    instance->hostWindow = hostWindow;
    instance->controlModule = controlModule;
    ReadHandleSettings(instance);
    *handle = UINT(slot);
    return TRE_OK;
}

int TRCreate(UINT* handle, HWND hostWindow, HMODULE controlModule, UINT flags) {
    return TRCreateEx(handle, hostWindow, controlModule, flags, 0);
}

int TRDestroy(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || handle == 0) return TRE_BADINSTANCE;
    // The property window goes first: it still shows a form.
    INFODelete(static_cast<INFOWINDOW*>(instance->propertyWindow));
    instance->propertyWindow = nullptr;
    // Forms go before the classes, because the objects on them point to their class records.
    for (int form = 1; form < instance->formCapacity; ++form)
        if (instance->forms[form]) TRDeleteForm(handle, UINT(form));
    for (int slot = 1; slot < instance->classCount; ++slot)
        if (TRClass* cls = instance->classes[slot])
            if (cls->moduleMark == 123) {
                char title[sizeof cls->fileTitle];
                // The title is copied out of the class record first, so the name passed on stays
                // valid whatever unregistering does to that record.
                memcpy(title, cls->fileTitle, sizeof title);
                TRUnRegisterModelFile(handle, title);
            }
    TRVBX_Terminate(handle);
    SCRIPTEndInstance(instance->scriptSupport);
    instance->scriptSupport = nullptr;
    TOOLSTYLETerm(instance);
    TRFreeObjectClasses(instance);
    IWNDPAINTTerm(handle, &instance->paint);
    if (instance->oleInitialised) OleUninitialize();
    if (instance->clipboardFile[0]) DeleteFileA(instance->clipboardFile);
    MEMFree(instance->forms);
    MEMFree(instance);
    g_instances[handle] = nullptr;
    // Must stay last: for the final instance it deletes the engine heap, from which the blocks
    // freed above were allocated.
    GUITermClasses();
    DebugOutput(0x0008, "TRDestroy");
    return TRE_OK;
}

}  // extern "C"

// First-instance start-up and last-instance shutdown of the process-wide state.
namespace {
// Counts the instances that hold the shared state. With two instances it goes 1, 2; the first
// TRDestroy brings it to 1 and changes nothing else, and the second reaches 0 and shuts everything
// down.
int g_classUsers = 0;
}

void GUIRegisterWindowClasses();
void GUIUnregisterWindowClasses();

void GUIInitClasses() {
    if (++g_classUsers != 1) return;
    MEMInit();
    MEMCreateHeap(&g_engineHeap);
    memset(g_instances, 0, sizeof g_instances);
    GUIRegisterWindowClasses();
}

void GUITermClasses() {
    // A call at zero is ignored, so the count can't drop below zero and spoil the next start-up.
    if (g_classUsers == 0 || --g_classUsers != 0) return;
    // The heap goes before MEMTerm, mirroring start-up, where MEMInit runs before the heap is
    // created.
    MEMDeleteHeap(g_engineHeap);
    g_engineHeap = 0;
    MEMTerm();
    GUIUnregisterWindowClasses();
}
