// Environ, Command, Shell, AppActivate, DoEvents, Beep and ZelOS: the machine around the
// Basic code.
#include <windows.h>
#include <cstring>
#include <string>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineLibrary.h"
#include "EngineObjects.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "VariantArguments.h"

namespace {

// Longest Shell command accepted: 123 characters pass, 124 raise kErrIllegalCall.
constexpr size_t kShellCommandMax = 123;
constexpr DWORD kIdleSleep = 100;

// An unset variable gives an empty string without an error; only an empty name raises one.
std::string EnvironByName(zelContext* context, const std::string& name) {
    if (name.empty()) { RaiseError(context, kErrIllegalCall); return {}; }
    // With no buffer the call returns the size needed including the terminator, so a value of
    // "C:\" gives 4 here and 3 from the second call.
    DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::string value(size, '\0');
    DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), size);
    // Success returns a length below size. A value that grew between the two calls returns the
    // larger size it needs instead, and the result becomes empty.
    value.resize(length < size ? length : 0);
    return value;
}

// The entry of that number (0 and 1 both the first), counting from the first entry that
// does not begin with "="; empty past the end.
std::string EnvironByNumber(zelContext* context, int32_t widened) {
    // Only the low 16 bits count: 65537 becomes 1, while 40000 becomes -25536 and raises the
    // error.
    auto number = static_cast<int16_t>(widened);
    if (number < 0) { RaiseError(context, kErrIllegalCall); return {}; }
    char* block = GetEnvironmentStringsA();
    if (!block) return {};
    const char* entry = block;
    while (*entry == '=') entry += strlen(entry) + 1;
    // Entries lie end to end, each closed by a null, and an empty one ends the block. Number 3
    // steps twice; a number past the end stops on the empty entry.
    for (int i = 1; i < number && *entry; ++i) entry += strlen(entry) + 1;
    // An "=" entry further along still uses up a number but reads as empty. The text is copied
    // because the block is freed next.
    std::string result = *entry == '=' ? std::string() : std::string(entry);
    FreeEnvironmentStringsA(block);
    return result;
}

// Numeric types narrow to Integer and select by position, while a String selects by name, so the
// string "3" looks for a variable called 3.
std::string EnvironOf(zelContext* context, ZEL_VARIANT* argument) {
    ZEL_VARIANT v = ValueOf(argument);
    switch (v.type) {
    case kVtInteger: return EnvironByNumber(context, v.value.i2);
    case kVtLong: case kVtSingle: case kVtDouble: case kVtCurrency: case kVtDate: {
        ZEL_VARIANT number{};
        if (!CoerceVariant(context, &number, &v, kVtInteger)) return {};
        return EnvironByNumber(context, number.value.i2);
    }
    case kVtString: return EnvironByName(context, std::string(BstrText(v.value.bstr)));
    default: RaiseError(context, kErrIllegalCall); return {};
    }
}

// An empty text may mean an unset variable or a failure, so the context decides which. The text
// argument is computed before the body runs, so its error is already recorded here.
ZEL_STRING_DESCR StringOrNothing(zelContext* c, const std::string& text) {
    return ErrorRaised(c) ? ZEL_STRING_DESCR{} : StringResult(c, text);
}
ZEL_VARIANT* VariantOrEmpty(ZEL_VARIANT* result, zelContext* c, const std::string& text) {
    return ErrorRaised(c) ? VariantResult(result, kVtEmpty) : VariantStringResult(c, result, text);
}

// Event procedures run during message dispatch may make another thread current.
void MakeCurrentAgain(zelContext* context) { engine::SetCurrent(context->GetInstance(), context->GetThread()); }

}  // namespace

// The six Environ entry points pair an argument kind (number, name or Variant) with a result kind
// (string or Variant); the lookup itself is shared.
ZEL_STRING_DESCR EnvironNumberString(zelContext* c, int32_t n) { return StringOrNothing(c, EnvironByNumber(c, n)); }
ZEL_VARIANT* EnvironNumberVariant(ZEL_VARIANT* r, zelContext* c, int32_t n) { return VariantOrEmpty(r, c, EnvironByNumber(c, n)); }
ZEL_STRING_DESCR EnvironNameString(zelContext* c, ZEL_STRING_DESCR* name) {
    return StringOrNothing(c, EnvironByName(c, std::string(TextOf(name))));
}
ZEL_VARIANT* EnvironNameVariant(ZEL_VARIANT* r, zelContext* c, ZEL_STRING_DESCR* name) {
    return VariantOrEmpty(r, c, EnvironByName(c, std::string(TextOf(name))));
}
ZEL_STRING_DESCR EnvironVariantString(zelContext* c, ZEL_VARIANT* v) { return StringOrNothing(c, EnvironOf(c, v)); }
ZEL_VARIANT* EnvironVariantVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantOrEmpty(r, c, EnvironOf(c, v)); }

ZEL_STRING_DESCR CommandString(zelContext* c) { return StringResult(c, ThreadStateOf(c).commandLine); }
ZEL_VARIANT* CommandVariant(ZEL_VARIANT* r, zelContext* c) { return VariantStringResult(c, r, ThreadStateOf(c).commandLine); }

// WinExec starts the program itself (CreateProcess); no command interpreter sees the text.
int16_t ShellFunction(zelContext* context, ZEL_VARIANT* pathname, ZEL_VARIANT* windowStyle) {
    int16_t style = 1;
    // The style is converted before the path is checked, so a bad style argument is the first to
    // stop the call. Its range is tested last.
    if (!IsMissingArg(windowStyle)) {
        ZEL_VARIANT converted{};
        if (!CoerceVariant(context, &converted, windowStyle, kVtInteger)) return 0;
        style = converted.value.i2;
    }
    ZEL_VARIANT path = ValueOf(pathname);
    if (path.type != kVtString) { RaiseError(context, kErrIllegalCall); return 0; }
    std::string command(BstrText(path.value.bstr));
    if (command.size() > kShellCommandMax) { RaiseError(context, kErrIllegalCall); return 0; }
    if (style != 1 && style != 2 && style != 3 && style != 4 && style != 7) { RaiseError(context, kErrIllegalCall); return 0; }
    UINT started = WinExec(command.c_str(), static_cast<UINT>(style));
    // Done before the result is examined, so the error paths and the normal return both run with
    // this context's thread current.
    MakeCurrentAgain(context);
    // WinExec reports failure with values below 32. Only a missing file gets its own error, which
    // carries the command text.
    if (started < 32) {
        if (started == ERROR_FILE_NOT_FOUND) RaiseNotFound(context, command);
        else RaiseError(context, kErrOperatingSystem);
        return 0;
    }
    // This is WinExec's own success value, not a process id.
    return static_cast<int16_t>(started);
}

void AppActivateStatement(zelContext* context, ZEL_STRING_DESCR* titleText) {
    std::string title(TextOf(titleText));
    // FindWindowA compares the whole title, ignoring case, so a leading part does not match. An
    // empty title is never searched for, since it could match an untitled window.
    HWND found = title.empty() ? nullptr : FindWindowA(nullptr, title.c_str());
    if (!found) { RaiseError(context, kErrIllegalCall); return; }
    SetForegroundWindow(found);
    // A disabled window usually has a modal dialog open, so the search below looks for an enabled
    // window that belongs to it.
    if (IsWindowEnabled(found)) return;
    struct Search { HWND owner; HWND enabled; } search{found, nullptr};
    // EnumWindows returns only after the last callback, so the callback can safely write to the
    // local search struct through the LPARAM.
    EnumWindows([](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (!IsWindowEnabled(w)) return TRUE;
        // For an owned top-level window GetParent gives the owner, so a dialog opened from another
        // dialog reaches the found window in two steps.
        for (HWND up = GetParent(w); up; up = GetParent(up))
            if (up == s->owner) { s->enabled = w; return FALSE; }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    SetActiveWindow(search.enabled ? search.enabled : found);
}

int16_t DoEventsFunction(zelContext* context) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Gives up the processor when the queue is empty, so a Basic loop around DoEvents does not
        // spin.
        Sleep(kIdleSleep);
        return 0;
    }
    // The test above has already removed the first message, so it must be dispatched before
    // peeking again.
    do {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        // A halt (or an error) stored for the thread while the message was handled stops
        // the pump; on a Basic thread the machine raises it when DoEvents returns.
        if (context->code != 0) break;
        context->RaisePendingError();
    } while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    // Reached both when the queue runs dry and when a stored error breaks the loop.
    MakeCurrentAgain(context);
    return 0;
}

void BeepStatement(zelContext*) { MessageBeep(0); }

ZEL_STRING_DESCR ZelOsString(zelContext* context) {
    // Any other platform value gives an empty string without an error.
    switch (engine::Library().platform) {
    case 1: return StringResult(context, "NT");
    case 2: return StringResult(context, "WIN95");
    case 3: return StringResult(context, "WIN32S");
    default: return StringResult(context, "");
    }
}
