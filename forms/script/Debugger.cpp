// The engine side of the script debugger: the breakpoint marks of a form's scripts become
// breakpoints of the Basic engine while an event of the form runs, the stop at which the
// script editor chooses how a suspended event procedure goes on, and the variables of the
// stopped procedure listed for the variable window and changed from it.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "ScriptBridge.h"

namespace {

constexpr UINT kBreakpointMark = 1;
constexpr int16_t kNoSuchBreakpoint = -1101, kUnusedBreakpoint = -1103;
constexpr uint32_t kAllScopes = 63;
constexpr uint32_t kDtInteger = 0x80, kDtLong = 0x81, kDtSingle = 0x82, kDtDouble = 0x83, kDtCurrency = 0x84,
                   kDtString = 4, kDtFixedString = 6, kDtVariant = 7;
constexpr uint32_t kArrayBits = 0x4000 | 0x400;
constexpr uint16_t kVtInteger = 2, kVtLong = 3, kVtSingle = 4, kVtDouble = 5, kVtString = 8, kVtBoolean = 11;

// The breakpoint marks of one object's scripts, each handed to `mark` with its module line.
template <typename Mark> int ForEachMark(IObject* object, Mark mark) {
    int count = 0;
    for (UINT e = 0; object && object->scripts && e < IOBJGetEventCount(object); ++e)
        for (int row : MarkedRows(object->scripts[e], kBreakpointMark)) {
            mark(object->scripts[e].firstLine + row);
            ++count;
        }
    return count;
}

bool IsObjectType(uint32_t type) {
    uint32_t kind = type & 0xFFFF;
    return kind == 0x2003 || kind == 0x2005 || kind == 0x2008;
}

template <typename T> std::string Formatted(const char* format, T value) {
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string DescriptorText(const ZEL_STRING_DESCR* d) {
    return d && d->length ? std::string(ZelDescrText(*d), d->length) : std::string();
}

std::string Whole(int32_t value, bool hex) { return Formatted(hex ? "&H%x" : "%d", value); }

// A variable's value text and type mark as the variable window lists them; false for a
// variable it does not list. The window takes the last character before the tab for the
// mark, so every mark is one character: a Variant shows "v" whatever it holds (its value
// tells the rest), an object "o".
bool Describe(const ZEL_VAR_INFO& v, bool hex, std::string* value, std::string* suffix) {
    const void* place = ZelEngineAddressToPointer(v.address);
    uint32_t type = v.dataType;
    if (type & kArrayBits) {
        *value = "Arrays cannot be watched", *suffix = "(";
        return true;
    }
    if (IsObjectType(type)) {
        *value = "object", *suffix = "o";
        return true;
    }
    if (!place) return false;
    switch (type & 0xFFFF) {
    case kDtInteger: *value = Whole(*static_cast<const int16_t*>(place), hex), *suffix = "%"; return true;
    case kDtLong: *value = Whole(*static_cast<const int32_t*>(place), hex), *suffix = "&"; return true;
    case kDtSingle: *value = Formatted("%f", double(*static_cast<const float*>(place))), *suffix = "!"; return true;
    case kDtDouble: *value = Formatted("%f", *static_cast<const double*>(place)), *suffix = "#"; return true;
    case kDtCurrency:
        *value = Formatted("%.2f", double(*static_cast<const int64_t*>(place)) / 10000.0), *suffix = "$";
        return true;
    case kDtString: *value = DescriptorText(static_cast<const ZEL_STRING_DESCR*>(place)), *suffix = "$"; return true;
    case kDtFixedString: {
        const char* text = static_cast<const char*>(place);
        *value = std::string(text, strnlen(text, type >> 16)), *suffix = "$";
        return true;
    }
    case kDtVariant: {
        const auto* variant = static_cast<const ZEL_VARIANT*>(place);
        *suffix = "v";
        switch (variant->type) {
        case kVtInteger: *value = Whole(variant->value.i2, hex); return true;
        case kVtLong: *value = Whole(variant->value.i4, hex); return true;
        case kVtSingle: *value = Formatted("%f", double(variant->value.r4)); return true;
        case kVtDouble: *value = Formatted("%f", variant->value.r8); return true;
        case kVtString: {
            auto text = static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant->value.bstr));
            *value = text ? std::string(text, ZelStringLen(text)) : std::string();
            return true;
        }
        default: *value = "<empty>"; return true;
        }
    }
    default: return false;
    }
}

// Every variable the stopped procedure sees, from its own to the module's, handed to
// `visit` until it answers false; false when they cannot be enumerated.
template <typename Visit> bool ForEachVariable(TRMacro* macro, Visit visit) {
    void* thread = APITopThread(macro);
    void* handle = nullptr;
    if (!thread || ZelBeginEnumVarObject(thread, macro->module, kAllScopes, 0, &handle, macro->moduleObject) != 0)
        return false;
    ZEL_VAR_INFO info{};
    while (ZelGetNextVar(handle, &info, sizeof info) == 0)
        if (!visit(info)) break;
    ZelEndEnumVar(handle);
    return true;
}

bool HexMode(TRMacro* macro) {
    const char* path = nullptr;
    APIHostRequest(macro, 16, LPARAM(macro->form ? macro->form->instance : 0), LPARAM(&path));
    return path && GetPrivateProfileIntA("Trellimore", "HexMode", 0, path) != 0;
}

// The whole text as one number: blanks around it are allowed, nothing else after it. An
// integer may be written in hex ("&H" and up to eight digits, the form the window lists
// in hex mode, read as a 32-bit word) so that a listed value can be entered again.
bool WholeInteger(const char* text, int64_t low, int64_t high, int64_t* out) {
    while (*text == ' ' || *text == '\t') ++text;
    char* end = nullptr;
    int64_t value = 0;
    errno = 0;
    if (text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        const char* digits = text + 2;
        if (!isxdigit(static_cast<unsigned char>(*digits)) || digits[1] == 'x' || digits[1] == 'X') return false;
        unsigned long long word = strtoull(digits, &end, 16);
        if (end - digits > 8) return false;
        value = int32_t(uint32_t(word));
    } else {
        const char* digits = text + (*text == '+' || *text == '-');
        if (!isdigit(static_cast<unsigned char>(*digits))) return false;
        value = strtoll(text, &end, 10);
    }
    while (*end == ' ' || *end == '\t') ++end;
    if (*end || errno == ERANGE || value < low || value > high) return false;
    *out = value;
    return true;
}

// A decimal number with an optional fraction and exponent, finite and at most `largest`
// in size; no hex floats, infinities or NaNs, which the C library would take.
bool WholeReal(const char* text, double largest, double* out) {
    while (*text == ' ' || *text == '\t') ++text;
    if (strspn(text, "0123456789.eE+- \t") != strlen(text) || !strpbrk(text, "0123456789")) return false;
    char* end = nullptr;
    errno = 0;
    double value = strtod(text, &end);
    while (*end == ' ' || *end == '\t') ++end;
    if (*end || !std::isfinite(value) || std::fabs(value) > largest) return false;
    *out = value;
    return true;
}

// A Variant takes the text as the number it reads as (an Integer, else a Long, else a
// Double) and otherwise as a String. One that holds an object, an array or a reference
// keeps it: only plain values are replaced.
bool StoreVariant(TRMacro* macro, ZEL_VARIANT* variant, const char* text, std::string* shown) {
    uint16_t held = variant->type;
    if (held > kVtString && held != kVtBoolean) return false;
    ZEL_VARIANT made{};
    int64_t whole = 0;
    double real = 0;
    if (WholeInteger(text, INT16_MIN, INT16_MAX, &whole)) {
        made.type = kVtInteger, made.value.i2 = int16_t(whole);
        *shown = Formatted("%d", int(whole));
    } else if (WholeInteger(text, INT32_MIN, INT32_MAX, &whole)) {
        made.type = kVtLong, made.value.i4 = int32_t(whole);
        *shown = Formatted("%ld", long(whole));
    } else if (WholeReal(text, DBL_MAX, &real)) {
        made.type = kVtDouble, made.value.r8 = real;
        *shown = Formatted("%f", real);
    } else {
        size_t length = strlen(text);
        if (length > 0xFFFF) return false;
        ZEL_BSTR copy = length ? ZelAllocStringLen(text, uint16_t(length)) : nullptr;
        if (length && !copy) return false;
        made.type = kVtString, made.value.bstr = copy ? ZelPointerToEngineAddress(copy) : 0;
        *shown = text;
    }
    ZelVariantClearEx(macro->engine->basic, variant);
    *variant = made;
    return true;
}

// Stores the text into the variable by its type and gives the text it now shows; false
// for a type the variable window does not change and for a text that is not wholly a
// value of the variable's type (the variable keeps its value).
bool Store(TRMacro* macro, const ZEL_VAR_INFO& v, const char* text, std::string* shown) {
    void* place = ZelEngineAddressToPointer(v.address);
    if (!place || (v.dataType & kArrayBits)) return false;
    int64_t whole = 0;
    double real = 0;
    switch (v.dataType & 0xFFFF) {
    case kDtString: {
        size_t length = strlen(text);
        if (length > 0xFFFF) return false;
        if (ZelSetStringDescr(APITopThread(macro), static_cast<ZEL_STRING_DESCR*>(place), text, uint16_t(length)) != 0)
            return false;
        *shown = text;
        return true;
    }
    case kDtInteger:
        if (!WholeInteger(text, INT16_MIN, INT16_MAX, &whole)) return false;
        *static_cast<int16_t*>(place) = int16_t(whole);
        *shown = Formatted("%d", int(whole));
        return true;
    case kDtLong:
        if (!WholeInteger(text, INT32_MIN, INT32_MAX, &whole)) return false;
        *static_cast<int32_t*>(place) = int32_t(whole);
        *shown = Formatted("%ld", long(whole));
        return true;
    case kDtSingle: {
        if (!WholeReal(text, FLT_MAX, &real)) return false;
        auto value = float(real);
        *static_cast<float*>(place) = value;
        *shown = Formatted("%.2f", double(value));
        return true;
    }
    case kDtDouble:
        if (!WholeReal(text, DBL_MAX, &real)) return false;
        *static_cast<double*>(place) = real;
        *shown = Formatted("%f", real);
        return true;
    case kDtCurrency:
        // The whole 64-bit scaled value, so that large and negative amounts stay whole.
        if (!WholeReal(text, 922337203685477.0, &real)) return false;
        *static_cast<int64_t*>(place) = int64_t(std::llround(real * 10000.0));
        *shown = Formatted("%.2f", real);
        return true;
    case kDtVariant: return StoreVariant(macro, static_cast<ZEL_VARIANT*>(place), text, shown);
    default: return false;
    }
}

}  // namespace

extern "C" {

int APISetBreakpoint(TRMacro* macro, int line) {
    if (!macro) return APIError("APISetBreakpoint", "Bad handle", 0);
    ZEL_BP_LOCATION location = {macro->module, uint16_t(line + 1)};
    int16_t slot = int16_t(macro->breakpointCount++);
    if (ZelSetBreakPoint(macro->engine->basic, slot, &location, sizeof location, 0) == 0) return 0;
    --macro->breakpointCount;
    APIHostError(macro, 0, 0, line + 1, 0, LPARAM("Invalid breakpoint"));
    return 1;
}

// Fills the variable window's list: a header line before each procedure's variables
// ("*GLOBALS" for the module's), then one "name mark <tab> value" line per variable.
int APIEnumVariables(TRMacro* macro, HWND list, LPARAM) {
    if (!macro || !macro->module) return 0;
    bool hex = HexMode(macro);
    std::string procedure = "\x01";   // no procedure's name
    ForEachVariable(macro, [&](const ZEL_VAR_INFO& v) {
        std::string value, suffix;
        if (!Describe(v, hex, &value, &suffix)) return true;
        if (procedure != v.procedureName) {
            procedure = v.procedureName;
            std::string header = "*" + (procedure.empty() ? std::string("GLOBALS") : procedure);
            SendMessageA(list, LB_ADDSTRING, 0, LPARAM(header.c_str()));
        }
        std::string line = std::string(v.variableName) + suffix + "\t" + value;
        SendMessageA(list, LB_ADDSTRING, 0, LPARAM(line.c_str()));
        return true;
    });
    return 0;
}

// Sets the first variable of that name (compared with case) whose type the window
// changes; 0 when one was set (its new text in `shown`, cut to `size`), 1 otherwise, also
// when the variables cannot be enumerated.
int APISetVariable(TRMacro* macro, const char* name, const char* text, char* shown, UINT size) {
    if (!macro || !macro->module || !name || !text) return 1;
    bool set = false;
    std::string display;
    ForEachVariable(macro, [&](const ZEL_VAR_INFO& v) {
        if (strcmp(v.variableName, name) == 0 && Store(macro, v, text, &display)) set = true;
        return !set;
    });
    if (set && shown && size) MEMCopyStringN(shown, display.c_str(), size);
    return set ? 0 : 1;
}

}  // extern "C"

int IDSGNSetBreakpoints(TRForm* form) {
    auto* macro = static_cast<TRMacro*>(form->scriptModule);
    auto set = [macro](int line) {
        if (macro) APISetBreakpoint(macro, line);
    };
    int count = 0;
    for (int i = 0; i < form->objectCount; ++i) count += ForEachMark(form->objects[i], set);
    return count + ForEachMark(form->menuBar, set);
}

void APIClearBreakpoints(TRMacro* macro) {
    if (!macro || !macro->engine || !macro->engine->basic) return;
    ZEL_INSTANCE basic = macro->engine->basic;
    for (int slot = 0; slot < macro->breakpointCount; ++slot) {
        ZEL_BP_LOCATION location{};
        int16_t status = ZelGetBreakPoint(basic, int16_t(slot), &location);
        if (status == kNoSuchBreakpoint) break;
        if (status != kUnusedBreakpoint) ZelSetBreakPoint(basic, int16_t(slot), &location, sizeof location, 1);
    }
    macro->breakpointCount = 0;
}

// Whether the running Basic thread stands at one of its module's breakpoints: the Basic
// engine asks the statement callback there.
bool APIAtBreakpoint() {
    void* thread = nullptr;
    uint32_t word = 0;
    ZEL_THREAD_INFO info{};
    if (ZelGetCurrentThread(&thread) != 0 || ZelGetClientThreadData(thread, &word) != 0 ||
        ZelGetThreadInfo(thread, &info, sizeof info) != 0)
        return false;
    auto* macro = static_cast<TRMacro*>(RecordOfEngineWord(word));
    for (int slot = 0; macro && slot < macro->breakpointCount; ++slot) {
        ZEL_BP_LOCATION location{};
        if (ZelGetBreakPoint(macro->engine->basic, int16_t(slot), &location) == 0 && location.module == info.module &&
            location.line == info.line)
            return true;
    }
    return false;
}

LPARAM DebuggerStop(TRForm* form, int line) {
    form->stopped = 1;
    form->debugFlag = 1;
    for (int i = 1; i < form->objectCount; ++i)
        if (IObject* object = form->objects[i]; object->window && IOBJHasWindow(object))
            SendMessageA(object->window, WM_CANCELMODE, 0, 0);
    TRInternalCallback(form->instance, form, 409, line);
    while (form->stopped) TRInternalCallback(form->instance, form, 412, line);
    TRInternalCallback(form->instance, form, 410, 0);
    return form->destroyedWhileStopped ? 100 : form->resumeCommand;
}
