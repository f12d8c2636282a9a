// The small instance-level exports and the class-record helpers hosts call.
#include <cstring>
#include "Engine.h"
#include "ToolWindows.h"

extern "C" KV_API const char* APIGetLanguageName(void);   // the script bridge

namespace {

// Returning TRUE keeps EnumThreadWindows going to the next window.
BOOL CALLBACK EnableTopLevel(HWND window, LPARAM enable) {
    EnableWindow(window, BOOL(enable));
    return TRUE;
}

// The copy includes the terminator. Null comes back both for a null text and when the allocation
// fails.
char* CopyText(const char* text) {
    if (!text) return nullptr;
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(MEMAlloc(0, UINT(length + 1)));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

// Grows a null-terminated list of record pointers by one entry.
template <typename Record>
bool AppendToList(TRLISTENTRY** list, UINT* count, Record* record) {
    // Two extra entries make room for the new record and the terminating zero. With a count of 3,
    // five entries are asked for, the record lands at index 3 and the zero at index 4. The
    // caller's list and count change only once the block has grown, so a failure leaves both as
    // they were.
    auto* grown = static_cast<TRLISTENTRY*>(MEMReAlloc(*list, UINT((*count + 2) * sizeof(TRLISTENTRY))));
    if (!grown) return false;
    grown[*count] = reinterpret_cast<TRLISTENTRY>(record);
    grown[*count + 1] = 0;
    *list = grown;
    ++*count;
    return true;
}

}  // namespace

extern "C" const char* APIGetLanguageName(void);

extern "C" {

int TRVersion(UINT* version) {
    *version = 0x00020005;
    return 0;
}

void TRVersionEx(UINT* major, UINT* minor, UINT* reserved, UINT* features, const char** date) {
    *major = 2;
    *minor = 50;
    *reserved = 0;
    *features = 6;
    *date = "Aug 20 1996";
}

// The script language's name, as the script bridge gives it.
int TRLanguage(char* buffer, UINT size) {
    MEMCopyStringN(buffer, APIGetLanguageName(), size);
    return 0;
}

int TRGetIniFileName(UINT handle, char* buffer, UINT size) {
    // An unknown handle leaves the buffer untouched, yet the result is still 0.
    if (TRInstance* instance = TRSystemFromHandle(handle)) MEMCopyStringN(buffer, instance->iniFile, size);
    return 0;
}

// One call changes one flag: the loop returns at the first listed bit found in mask, sets or
// clears it according to value, and gives back the whole flag word. 0xFFFF means an unknown handle
// or a mask with none of the three bits.
UINT TRObjectSetFlags(UINT handle, UINT mask, UINT value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return 0xFFFF;
    for (UINT bit : {TRF_DECLAREOBJECTS, TRF_DESIGN, TRF_RUN}) {
        if (!(mask & bit)) continue;
        instance->flags = (value & bit) ? instance->flags | bit : instance->flags & ~bit;
        return instance->flags;
    }
    return 0xFFFF;
}

int TREnableVBXSupport(LPARAM, LPARAM, LPARAM) {
    TRDebugString("EnableVBXSupport() Called!!!");
    return 0;
}

// The script editor's find and replace popup is modeless: the host's message loop hands
// its messages here so that Tab, Enter and Escape work in it.
int TRTranslateMessage(UINT handle, MSG* message) {
    TRInstance* instance = TRSystemFromHandle(handle);
    HWND popup = instance && message ? ScriptFindPopup(instance) : nullptr;
    // A nonzero result means the message has already been processed, and the host must not
    // translate or dispatch it again. Without a live popup the answer is 0 and the host carries on
    // as usual.
    return popup && IsWindow(popup) ? IsDialogMessageA(popup, message) : 0;
}

UINT TREnableTaskWindows(UINT handle, BOOL enable) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return 0xFFFF;
    instance->taskWindowsEnabled = UINT(enable);
    // Only top-level windows of the calling thread are reached, so the call has to come from the
    // thread that owns them.
    EnumThreadWindows(GetCurrentThreadId(), EnableTopLevel, enable);
    return 0;
}

UINT TRSetActiveSystem(UINT handle, UINT kind, LPARAM) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || kind < 1 || kind > 4) return 0xFFFF;
    UINT previous = instance->activeKind;
    instance->activeKind = kind;
    // The host hears of real changes only. The new kind is stored first, so a handler that calls
    // TRGetActiveSystem already sees it.
    if (previous != kind) TRRaiseMessage(handle, nullptr, 82, kind, 0, 0);
    return 0;
}

int16_t TRGetActiveSystem(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    return instance ? int16_t(instance->activeKind) : -1;
}

BOOL TRDisplayHelp(HWND window, UINT command, ULONG_PTR data) {
    char file[13];
    // The buffer holds 12 characters and the terminator; a longer resource string is cut there.
    LoadEngineString(5122, file, sizeof file);
    return WinHelpA(window, file, command, data);
}

HWND TRTopWindow(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    return instance ? instance->hostWindow : nullptr;
}

void* IDSGNGetMacroHandle(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    return instance ? instance->scriptSupport : nullptr;
}

// The event is copied with its name, parameter types and profile, so the caller may release its
// own record afterwards. If the first allocation fails, the class stays unchanged.
void TRAppendEvent(TRClass* cls, const EVENTINFO* event) {
    auto* copy = static_cast<EVENTINFO*>(MEMAlloc(0, sizeof(EVENTINFO)));
    if (!copy) return;
    copy->name = CopyText(event->name);
    copy->parameterCount = event->parameterCount;
    copy->blockSize = event->blockSize;
    if (event->parameterTypes && event->parameterCount) {
        auto* types = static_cast<uint16_t*>(MEMAlloc(0, event->parameterCount * sizeof(uint16_t)));
        if (types) memcpy(types, event->parameterTypes, event->parameterCount * sizeof(uint16_t));
        copy->parameterTypes = types;
    }
    copy->profile = CopyText(event->profile);
    copy->flags = event->flags;
    // The list may move when it grows, so the new address is stored back into the model. The
    // current list must be a block MEMReAlloc can resize, not a static table.
    auto* list = const_cast<TRLISTENTRY*>(cls->model.events);
    if (AppendToList(&list, &cls->eventCount, copy)) cls->model.events = list;
}

// Works like TRAppendEvent, but takes over just the name and the flags.
void TRAppendProperty(TRClass* cls, const PROPINFO* property) {
    auto* copy = static_cast<PROPINFO*>(MEMAlloc(0, sizeof(PROPINFO)));
    if (!copy) return;
    copy->name = CopyText(property->name);
    copy->flags = property->flags;
    auto* list = const_cast<TRLISTENTRY*>(cls->model.properties);
    if (AppendToList(&list, &cls->propertyCount, copy)) cls->model.properties = list;
}

int TRSubClassModel(TRClass* cls, TRCTLPROC hook) {
    cls->hook = hook;
    return 0;
}

int TRSetMacroClassHandle(TRClass* cls, UINT_PTR scriptClass) {
    cls->scriptClass = scriptClass;
    return 0;
}

// Calls the class's control procedure directly, without going through the window's message
// handling or the class's hook. An object whose class has no procedure answers 0.
LRESULT TRCallControlMsg(HCTL object, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!object || !object->cls->model.controlProc) return 0;
    return object->cls->model.controlProc(object, object->window, message, wParam, lParam);
}

}  // extern "C"
