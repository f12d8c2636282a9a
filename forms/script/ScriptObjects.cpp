// Forms and controls as objects of a form's script when no host binds them. A host with
// a language of its own registers a script class per control class and binds the names
// a module declares; run by the engine alone, each control class a form declares gets a
// script class of the engine's own, whose members are the class's properties (through
// its property table) and methods, found by name when the script runs, and the module's
// `bind` calls reach the engine's own binding.
#include <cstring>
#include <string>
#include "ScriptBridge.h"
#include "kvscriptnames.h"

namespace {

constexpr uint32_t kFailedType = 15;
constexpr uint16_t kVtInteger = 2, kVtLong = 3, kVtSingle = 4, kVtDouble = 5, kVtString = 8,
                   kVtVariant = 12, kVtByRef = 0x4000;
constexpr uint32_t kAnswerDone = 1, kAnswerNotApplied = 4;
constexpr uint32_t kRequestCall = 1, kRequestGet = 3, kRequestLet = 8, kRequestSet = 24;
constexpr int16_t kErrIllegalCall = 5, kErrTypeMismatch = 13;
constexpr uint32_t kPropertyArray = 0x100;
constexpr uint16_t kParamInteger = 1, kParamText = 20, kParamIntegerByReference = 22;
// The most arguments a control method's export takes (the standard methods take up to
// four; a control module's own may take more).
constexpr int kMaxMethodArguments = 12;

bool Failed(uint32_t type) { return (type & 0xFFFF) == kFailedType; }

void RaiseError(int16_t code) {
    void* thread = nullptr;
    if (ZelGetCurrentThread(&thread) == 0 && thread) ZelThreadError(thread, code);
}

// An argument as a plain value of its own (a variable passed by reference is read); the
// caller clears it.
bool PlainValue(const ZEL_VARIANT& argument, ZEL_VARIANT* out) {
    ZelVariantInit(out);
    if (!(argument.type & kVtByRef)) return ZelVariantCopy(out, &argument) == 0;
    auto* place = static_cast<const uint8_t*>(ZelEngineAddressToPointer(argument.value.ref));
    if (!place) return false;
    switch (uint16_t type = uint16_t(argument.type & ~kVtByRef)) {
    case kVtVariant: return ZelVariantCopy(out, reinterpret_cast<const ZEL_VARIANT*>(place)) == 0;
    case kVtString: {
        auto* text = reinterpret_cast<const ZEL_STRING_DESCR*>(place);
        out->type = kVtString;
        ZEL_BSTR copy = ZelAllocStringLen(text->length ? ZelDescrText(*text) : "", text->length);
        out->value.bstr = copy ? ZelPointerToEngineAddress(copy) : 0;
        return true;
    }
    case kVtInteger: memcpy(&out->value.i2, place, 2); out->type = type; return true;
    case kVtLong: case kVtSingle: memcpy(&out->value.i4, place, 4); out->type = type; return true;
    case kVtDouble: memcpy(&out->value.r8, place, 8); out->type = type; return true;
    default: return false;
    }
}

// The argument converted to the variant type; false (and the error raised) when it cannot be.
bool Converted(const ZEL_VARIANT& argument, uint16_t type, ZEL_VARIANT* out) {
    ZEL_VARIANT plain;
    ZelVariantInit(out);
    bool ok = PlainValue(argument, &plain) && ZelVariantChangeType(out, &plain, 0, type) == 0 && out->type == type;
    ZelVariantClear(&plain);
    if (!ok) {
        ZelVariantClear(out);
        RaiseError(kErrTypeMismatch);
    }
    return ok;
}

std::string TextOf(const ZEL_VARIANT& variant) {
    auto text = static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant.value.bstr));
    return text ? std::string(text, ZelStringLen(text)) : std::string();
}

void StringResult(ZEL_VARIANT* out, const char* text, UINT length) {
    ZelVariantInit(out);
    out->type = kVtString;
    if (length > 0xFFFF) length = 0xFFFF;
    ZEL_BSTR copy = ZelAllocStringLen(text ? text : "", uint16_t(length));
    out->value.bstr = copy ? ZelPointerToEngineAddress(copy) : 0;
}

void NumberResult(ZEL_VARIANT* out, uint16_t type, int32_t value) {
    ZelVariantInit(out);
    out->type = type;
    if (type == kVtInteger) out->value.i2 = int16_t(value);
    else out->value.i4 = value;
}

UINT DataType(const PROPINFO* property) { return property->flags & 0xFF; }

// The script's view of a property's value: texts as String, the 16-bit kinds as Integer
// (a BOOL as True or False), REAL as Single, everything else as Long.
void ReadProperty(HCTL object, UINT index, const PROPINFO* property, int element, ZEL_VARIANT* out) {
    bool array = (property->flags & kPropertyArray) != 0;
    switch (DataType(property)) {
    case TRDATA_HSZ: {
        TRHSZ text = array ? PropertyGetHSZArray(object, index, element) : PropertyGetHSZ(object, index);
        const char* chars = text ? TRDerefHsz(text) : "";
        StringResult(out, chars, UINT(strlen(chars)));
        if (text) TRDestroyHsz(text);
        return;
    }
    case TRDATA_HLSTR: {
        HLSTR text = array ? PropertyGetHLSTRArray(object, index, element) : PropertyGetHLSTR(object, index);
        UINT length = 0;
        const char* chars = text ? TRDerefHlstrLen(text, &length) : "";
        StringResult(out, chars, text ? length : 0);
        if (text) TRDestroyHlstr(text);
        return;
    }
    case TRDATA_SHORT: case TRDATA_ENUM:
        NumberResult(out, kVtInteger, array ? PropertyGetWordArray(object, index, element) : PropertyGetWord(object, index));
        return;
    case TRDATA_BOOL: {
        int16_t on = array ? PropertyGetWordArray(object, index, element) : PropertyGetWord(object, index);
        NumberResult(out, kVtInteger, on ? -1 : 0);
        return;
    }
    case TRDATA_REAL:
        ZelVariantInit(out);
        out->type = kVtSingle;
        out->value.r4 = float(array ? PropertyGetFloatArray(object, index, element) : PropertyGetFloat(object, index));
        return;
    default:
        NumberResult(out, kVtLong, array ? PropertyGetLongArray(object, index, element) : PropertyGetLong(object, index));
        return;
    }
}

// Stores a script value into a property; a value the control refuses raises its error
// into the running script on the way.
void WriteProperty(HCTL object, UINT index, const PROPINFO* property, int element, const ZEL_VARIANT& value) {
    bool array = (property->flags & kPropertyArray) != 0;
    UINT type = DataType(property);
    ZEL_VARIANT v;
    if (type == TRDATA_HSZ || type == TRDATA_HLSTR) {
        if (!Converted(value, kVtString, &v)) return;
        std::string text = TextOf(v);
        if (type == TRDATA_HSZ) {
            TRHSZ handle = TRCreateHsz(nullptr, text.c_str());
            if (array) PropertySetHSZArray(object, index, handle, element);
            else PropertySetHSZ(object, index, handle);
            TRDestroyHsz(handle);
        } else {
            HLSTR handle = TRCreateHlstr(text.data(), UINT(text.size()));
            if (array) PropertySetHLSTRArray(object, index, handle, element);
            else PropertySetHLSTR(object, index, handle);
            TRDestroyHlstr(handle);
        }
    } else if (type == TRDATA_REAL) {
        if (!Converted(value, kVtSingle, &v)) return;
        if (array) PropertySetFloatArray(object, index, v.value.r4, element);
        else PropertySetFloat(object, index, v.value.r4);
    } else {
        if (!Converted(value, kVtLong, &v)) return;
        int32_t number = type == TRDATA_BOOL ? (v.value.i4 != 0) : v.value.i4;
        if (array) PropertySetLongArray(object, index, number, element);
        else PropertySetLong(object, index, number);
    }
    ZelVariantClear(&v);
}

// The element an array property's access names (its one argument); false when it has none.
bool ElementOf(const ZEL_VARIANT* arguments, uint32_t given, int* element) {
    if (given != 1) {
        RaiseError(kErrIllegalCall);
        return false;
    }
    ZEL_VARIANT v;
    if (!Converted(arguments[0], kVtLong, &v)) return false;
    *element = v.value.i4;
    return true;
}

uint32_t PropertyAccess(HCTL object, UINT index, const PROPINFO* property, const ZEL_VARIANT* arguments,
                        uint32_t given, uint32_t request, ZEL_VARIANT* value) {
    bool array = (property->flags & kPropertyArray) != 0;
    int element = 0;
    if (array ? !ElementOf(arguments, given, &element) : given != 0) {
        if (!array) RaiseError(kErrIllegalCall);
        return kAnswerDone;
    }
    if (request == kRequestGet && value) ReadProperty(object, index, property, element, value);
    else if ((request == kRequestLet || request == kRequestSet) && value) WriteProperty(object, index, property, element, *value);
    else return kAnswerNotApplied;
    return kAnswerDone;
}

// Where the words of one call point: texts and the 16-bit cells of by-reference Integer
// parameters, alive for the call.
struct MethodCells {
    std::string texts[kMaxMethodArguments];
    int16_t integers[kMaxMethodArguments] = {};
};

// The arguments of a method as the words its export takes: numbers as 32-bit values,
// texts as zero-terminated text, a by-reference Integer as the address of a cell that
// holds the argument's value (the export writes its answer there).
bool MethodWords(const METHODINFO& method, const ZEL_VARIANT* arguments, uint32_t given, intptr_t* words,
                 MethodCells* cells) {
    if (given != method.parameterCount || given > kMaxMethodArguments) {
        RaiseError(kErrIllegalCall);
        return false;
    }
    for (uint32_t i = 0; i < given; ++i) {
        uint16_t kind = method.parameterTypes ? method.parameterTypes[i] : kParamInteger;
        ZEL_VARIANT v;
        if (!Converted(arguments[i], kind == kParamText ? kVtString : kVtLong, &v)) return false;
        if (kind == kParamText) {
            cells->texts[i] = TextOf(v);
            words[i] = reinterpret_cast<intptr_t>(cells->texts[i].c_str());
        } else if (kind == kParamIntegerByReference) {
            cells->integers[i] = int16_t(v.value.i4);
            words[i] = reinterpret_cast<intptr_t>(&cells->integers[i]);
        } else {
            words[i] = v.value.i4;
        }
        ZelVariantClear(&v);
    }
    return true;
}

// What the export left in a by-reference Integer's cell goes back into the script's
// variable (a value that is no variable keeps nothing).
void WriteBackIntegers(const METHODINFO& method, const ZEL_VARIANT* arguments, uint32_t given,
                       const MethodCells& cells) {
    for (uint32_t i = 0; i < given && method.parameterTypes; ++i) {
        if (method.parameterTypes[i] != kParamIntegerByReference || !(arguments[i].type & kVtByRef)) continue;
        auto* place = static_cast<uint8_t*>(ZelEngineAddressToPointer(arguments[i].value.ref));
        int16_t answer = cells.integers[i];
        if (!place) continue;
        switch (uint16_t(arguments[i].type & ~kVtByRef)) {
        case kVtInteger: memcpy(place, &answer, 2); break;
        case kVtLong: { int32_t wide = answer; memcpy(place, &wide, 4); break; }
        case kVtSingle: { float real = answer; memcpy(place, &real, 4); break; }
        case kVtDouble: { double real = answer; memcpy(place, &real, 8); break; }
        case kVtVariant: {
            auto* variable = reinterpret_cast<ZEL_VARIANT*>(place);
            ZelVariantClear(variable);
            NumberResult(variable, kVtInteger, answer);
            break;
        }
        default: break;
        }
    }
}

const METHODINFO* FindClassMethod(HCTL object, const char* name) {
    for (const METHODINFO* m = object->cls->methods; m && m->name; ++m)
        if (_stricmp(m->name, name) == 0) return m;
    return nullptr;
}

// A method of the class's own table: its export, called with the object and its words.
uint32_t CallClassMethod(HCTL object, const METHODINFO& method, const ZEL_VARIANT* arguments, uint32_t given,
                         ZEL_VARIANT* value) {
    HMODULE module = method.fileName ? GetModuleHandleA(method.fileName) : nullptr;
    if (!module) module = object->cls->module;
    FARPROC entry = module ? GetProcAddress(module, method.exportName ? method.exportName
                                                                      : MAKEINTRESOURCEA(method.ordinal))
                           : nullptr;
    if (!entry) return kAnswerNotApplied;
    intptr_t words[kMaxMethodArguments] = {};
    MethodCells cells;
    if (!MethodWords(method, arguments, given, words, &cells)) return kAnswerDone;
    // Every export is called with the full row of words; it reads the ones it declares.
    using Export = intptr_t(WINAPI*)(HCTL, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                     intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
    intptr_t result = reinterpret_cast<Export>(entry)(object, words[0], words[1], words[2], words[3], words[4], words[5],
                                                      words[6], words[7], words[8], words[9], words[10], words[11]);
    WriteBackIntegers(method, arguments, given, cells);
    if (value && method.returnsValue) NumberResult(value, kVtLong, int32_t(result));
    return kAnswerDone;
}

// The standard methods every control answers through its control procedure: the base
// method table binds them by ordinal of the engine library.
uint32_t CallStandardMethod(HCTL object, const char* name, const ZEL_VARIANT* arguments, uint32_t given) {
    for (const METHODINFO* m = TRGetBaseMethods(); m->name; ++m)
        if (_stricmp(m->name, name) == 0) return CallClassMethod(object, *m, arguments, given, nullptr);
    return kAnswerNotApplied;
}

// The member dispatcher of the engine's script classes (the Basic engine's
// `_dynamicInvoke` contract): `arguments` holds the object, then the member's arguments.
uint32_t InvokeEngineObject(void* target, uint32_t, const char* name, uint32_t count, ZEL_VARIANT* arguments,
                            uint32_t namedCount, const char**, uint32_t request, ZEL_VARIANT* value, uint32_t,
                            ZEL_CONTEXT) {
    auto* object = static_cast<HCTL>(target);
    if (!object || !object->cls || !name || namedCount != 0 || count == 0) return kAnswerNotApplied;
    const ZEL_VARIANT* given = arguments + 1;
    uint32_t givenCount = count - 1;
    int index = -1;
    const PROPINFO* property = IOBJFindPropertyByName(object, name, &index);
    if (!property && StoredPropertyName(name)) property = IOBJFindPropertyByName(object, StoredPropertyName(name), &index);
    if (property && index >= 0) return PropertyAccess(object, UINT(index), property, given, givenCount, request, value);
    if (request != kRequestCall && request != kRequestGet) return kAnswerNotApplied;
    if (const METHODINFO* method = FindClassMethod(object, name))
        return CallClassMethod(object, *method, given, givenCount, request == kRequestGet ? value : nullptr);
    return CallStandardMethod(object, name, given, givenCount);
}

ZEL_METHOD_DESC DynamicInvokeMember() {
    ZEL_METHOD_DESC d{};
    d.name = "_dynamicInvoke";
    d.invokeKind = ZELINVOKE_FUNC;
    d.resultType = 0x80;
    d.binding = 2;
    d.address = reinterpret_cast<void*>(&InvokeEngineObject);
    d.convention = 27;   // the reserved member takes the object alone
    return d;
}

// The engine's script class of a control class, registered on first use; 0 when the
// Basic instance refuses it.
UINT_PTR EngineScriptClass(ZEL_INSTANCE basic, TRClass* cls) {
    const char* name = cls->scriptClassName;
    if (!name || !*name) return 0;
    uint32_t type = ZelGetClass(basic, name);
    if (Failed(type)) {
        const ZEL_METHOD_DESC member = DynamicInvokeMember();
        uint16_t failedIndex = 0;
        int16_t memberStatus = 0;
        type = ZelRegisterClass(basic, name, 1, 0, 0, nullptr, 1, &member, nullptr, nullptr, 1, &failedIndex,
                                &memberStatus);
        if (Failed(type) || memberStatus != 0) return 0;
    }
    return UINT_PTR(type);
}

// `bind(name)` of the generated init procedure, answered by the engine's own binding.
void RegisterBind(ZEL_INSTANCE basic) {
    const uint32_t types[] = {7, 4};   // Variant result, String name
    ZelRegisterDLLProcEx2(basic, 11, "bind", 1, types, "kv.dll", 10009, nullptr);
}

}  // namespace

// Whether a host binds the module's names itself: it gives the form's module a script
// class, or its language already registered the component classes (the base class
// "Control" of every control's script class) in the Basic instance.
bool HostBindsForm(TRForm* form) {
    UINT_PTR hostClass = 0;
    TRRaiseMessage(form->instance, form, 98, LPARAM(&hostClass), 0, 0);
    TRMacroEngine* engine = MacroEngineOf(form);
    return hostClass != 0 || (engine && engine->basic && !Failed(ZelGetClass(engine->basic, "Control")));
}

// Before a module that declares its objects is generated without a host that binds
// them: every declared object's class gets the engine's script class (a class the host
// already gave one keeps it) and `bind` is registered once per Basic instance.
void APIPrepareEngineObjects(TRForm* form) {
    TRMacroEngine* engine = MacroEngineOf(form);
    if (!engine || !engine->basic) return;
    for (int i = 0; i < form->objectCount; ++i) {
        TRClass* cls = form->objects[i]->cls;
        if (cls && !cls->scriptClass) cls->scriptClass = EngineScriptClass(engine->basic, cls);
    }
    if (!engine->bindRegistered) {
        RegisterBind(engine->basic);
        engine->bindRegistered = 1;
    }
}
