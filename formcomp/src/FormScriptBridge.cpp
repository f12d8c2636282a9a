// The script bridge: a form's Basic procedures published as methods of its component
// description, and called with component values on a Basic thread of their own.
#include <cstdlib>
#include <cstring>
#include "FormImpl.h"
#include "kv/Instance.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/Language.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/ProjectCache.h"
#include "kv/Variant.h"
#include "kvmacro.h"
#include "kvvb.h"
#include "FormCallbacks.h"
#include "FormStrings.h"
#include "ScriptArrays.h"
#include "ScriptHaltRequest.h"
#include "ScriptTypes.h"
#include "ValueConversion.h"

namespace formcomp {

// The form's module and the instance's Basic instance, read afresh for every use.
struct ScriptModule {
    // ReadModuleInfo fails when this or basic is zero. A null moduleObject is not checked there
    // and goes on to ZelCallProcObject as it is.
    uint32_t module = 0;
    void* moduleObject = nullptr;
    ZEL_INSTANCE basic = nullptr;
};

namespace {
// Sizes the type and argument arrays alike, so parameter i of a method sits at entry i + 1 in
// both, and index 31 is the last one usable.
constexpr int kMaxArguments = 32;            // entry 0 the result, then 31 parameters
constexpr uint16_t kNamesCapacity = 1313;
// From ZelBeginEnumProc this means the module has no procedures, which EnumerateScriptProcs counts
// as success.
constexpr int16_t kNoMoreProcedures = -1072;
// Compared with the low 16 bits of a parameter's type; the whole value is still needed to look up
// the class name.
constexpr uint16_t kObjectType = 0x2008;
constexpr int16_t kNoSignature = -1017;     // compiled without one: a Sub without parameters
constexpr uint32_t kVoidType = 5;

// The procedure's parameter count and types; a procedure without a signature is a Sub
// without parameters, as the engine calls it.
int16_t ReadPrototype(ZEL_INSTANCE basic, uint32_t module, uint16_t number, uint32_t* types) {
    // Negative counts other than kNoSignature are handed on unchanged: PublishScriptProc then
    // publishes a method without parameters or result, and CallScriptEventProc refuses the call.
    int16_t count = ZelGetProcPrototype(basic, module, number, types, kMaxArguments);
    if (count != kNoSignature) return count;
    types[0] = kVoidType;
    return 0;
}

// The form supplies the module and its object, the engine instance the Basic instance. On false,
// out may be partly filled, so callers must not use it.
bool ReadModuleInfo(UINT engine, UINT form, ScriptModule* out) {
    char name[16] = "";
    TRFORMMACROINFO formInfo{};
    formInfo.size = sizeof formInfo;
    formInfo.nameBuffer = name;
    formInfo.nameCapacity = sizeof name - 1;
    TRMACROINFO engineInfo{};
    engineInfo.size = sizeof engineInfo;
    if (TRFormGetMacroInfo(engine, form, &formInfo) != 0 || TRGetMacroInfo(engine, &engineInfo) != 0) return false;
    out->module = formInfo.module;
    out->moduleObject = formInfo.moduleObject;
    out->basic = static_cast<ZEL_INSTANCE>(engineInfo.basic);
    return out->module && out->basic;
}

// Builds a heap copy of the component's variant, or null when it holds no typed value or the type
// has no Basic counterpart. The type tag is set first, then the value. TakeBackVariant releases
// the result.
ZEL_VARIANT* NewScriptVariant(void* element) {
    auto* value = static_cast<Variant*>(ImplementationOf(element, ValueKind::Variant));
    TypeDesc* valueType = nullptr;
    void* address = nullptr;
    if (!value || value->GetValue(&valueType, &address) != KvOk || !valueType) return nullptr;
    auto* variant = static_cast<ZEL_VARIANT*>(calloc(1, sizeof(ZEL_VARIANT)));
    if (!variant) return nullptr;
    ZelVariantInit(variant);
    ZelVariantClear(variant);
    bool ok = zelvar::TypeDescToScriptVariantType(valueType, variant) == KvOk;
    if (ok && valueType->kind == KvKindScalar && valueType->value == KvTypeString) {
        variant->value.bstr = kvlang::NewCountedString(static_cast<const char*>(address));
    } else if (ok) {
        ok = kvlang::TypedToScriptVariant(valueType, address, variant) == KvOk;
    }
    if (!ok) {
        free(variant);
        return nullptr;
    }
    return variant;
}

// Copies the procedure's value back, then clears and frees the variant whether or not anything was
// copied. The type is judged by its low byte alone, and a value that does not map to a scalar type
// leaves the component unchanged.
void TakeBackVariant(void* element, ZEL_VARIANT* variant) {
    auto* value = static_cast<Variant*>(ImplementationOf(element, ValueKind::Variant));
    TypeDesc* type = nullptr;
    if (value && zelvar::ScriptVariantTypeToTypeDesc(&type, variant->type & 0xFF) == KvOk && type) {
        if (type->kind == KvKindScalar) {
            // The string must live in this scope until SetValue has returned, because address
            // points into it. Other scalars are read straight from the variant's value field.
            std::string text = type->value == KvTypeString ? kvlang::CountedText(*variant) : std::string();
            const void* address = type->value == KvTypeString ? static_cast<const void*>(text.c_str())
                                                              : static_cast<const void*>(&variant->value);
            value->SetValue(type, address);
        }
        zelvar::FreeTypedValue(type);
    }
    ZelVariantClear(variant);
    free(variant);
}

bool IsString(const TypeDesc* type) { return type->kind == KvKindScalar && type->value == KvTypeString; }
}  // namespace

// The Basic value of one argument, or null when it cannot be built.
void* MakeScriptArgument(const TypeDesc* type, void* element, void* thread, ProjectCache* environment) {
    // Strings, variants and arrays get a separate Basic value that TakeBackScriptValue must
    // release. Any other type is passed as the element itself, so the procedure works on the
    // caller's storage. Null makes RunScriptProc give up the call.
    if (!type || !element || !thread) return nullptr;
    if (IsString(type)) {
        char* text = nullptr;
        static_cast<KvStringBase*>(element)->GetText(&text);
        auto* descriptor = static_cast<ZEL_STRING_DESCR*>(calloc(1, sizeof(ZEL_STRING_DESCR)));
        if (descriptor) *descriptor = ZelCreateSzDescr(thread, text ? text : "");
        return descriptor;
    }
    if (type->kind == KvKindVariant) return NewScriptVariant(element);
    if (type->kind == KvKindLocalComponent) return NewScriptArray(type, element, thread, environment);
    return element;
}

// The counterpart for entry 0 of the argument vector. Strings and variants get an empty slot to be
// copied out later, while a scalar is written directly into the caller's holder.
void* MakeScriptResultSlot(const TypeDesc* type, void* holder, void* thread) {
    if (IsString(type)) {
        auto* descriptor = static_cast<ZEL_STRING_DESCR*>(calloc(1, sizeof(ZEL_STRING_DESCR)));
        if (descriptor) *descriptor = ZelCreateSzDescr(thread, nullptr);
        return descriptor;
    }
    // This also covers a Sub, whose result type is a scalar of type KvTypeNone: the holder may
    // then be null, and RunScriptProc accepts that.
    if (type->kind == KvKindScalar) return holder;
    if (type->kind == KvKindVariant) {
        auto* variant = static_cast<ZEL_VARIANT*>(calloc(1, sizeof(ZEL_VARIANT)));
        if (variant) ZelVariantInit(variant);
        return variant;
    }
    // Arrays and other kinds have no result slot, so RunScriptProc refuses to call a procedure
    // that returns one.
    return nullptr;
}

// Copies a Basic value back into its component-side element and frees it; -1 only when
// an array could not take the shape the procedure left, which the caller must hear of.
KvStatus TakeBackScriptValue(const TypeDesc* type, void* element, void* value, void* thread,
                             ProjectCache* environment) {
    // Plain scalars match none of the branches below, since the procedure wrote them in place. A
    // null element asks for a string to be released without being copied.
    if (!type || !value) return KvOk;
    if (IsString(type)) {
        auto* descriptor = static_cast<ZEL_STRING_DESCR*>(value);
        if (element) {
            // An empty string is not looked up by its engine address; the element simply receives
            // "".
            const char* text = descriptor->length ? static_cast<const char*>(ZelEngineAddressToPointer(descriptor->text)) : "";
            static_cast<KvStringBase*>(element)->SetText(text ? text : "");
        }
        // Two releases are needed: ZelFreeDescr gives up the Basic string, free the descriptor
        // block that calloc made. The text above must be read before either.
        ZelFreeDescr(descriptor);
        free(descriptor);
    } else if (type->kind == KvKindVariant) {
        TakeBackVariant(element, static_cast<ZEL_VARIANT*>(value));
    } else if (type->kind == KvKindLocalComponent) {
        if (!TakeBackScriptArray(element, static_cast<ZEL_ARRAY_DESCR*>(value), thread, environment)) return KvFail;
    }
    return KvOk;
}

KvStatus FormImpl::EnumerateScriptProcs() {
    if (!description_) return KvFail;
    int16_t count = 0;
    description_->GetMethodCount(&count);
    // Removes at the same index each time, relying on later methods moving down. If the first
    // script method were 10 and the count 12, index 10 would be removed twice. The form's own
    // methods below that index stay.
    for (int16_t i = FormFirstScriptMethod; i < count; ++i) description_->RemoveMethodAt(FormFirstScriptMethod);
    ScriptModule info;
    // The old script methods are already gone here, so a form whose module cannot be read is left
    // with none instead of stale ones.
    if (!ReadModuleInfo(engineInstance_, engineForm_, &info)) return KvFail;
    void* enumeration = nullptr;
    ZEL_STATUS status = ZelBeginEnumProc(info.basic, info.module, &enumeration);
    if (status == kNoMoreProcedures) {
        ZelEndEnumProc(enumeration);
        return KvOk;
    }
    if (status != 0) return KvFail;
    ZEL_PROC_INFO procedure{};
    while (ZelGetNextProc(enumeration, &procedure, sizeof procedure) == 0)
        PublishScriptProc(info.basic, procedure.module, procedure.number, procedure.name);
    ZelEndEnumProc(enumeration);
    return KvOk;
}

// One procedure as a method: its typed parameters (a parameter that cannot be typed is
// left out) and its result type, marked as a script method.
void FormImpl::PublishScriptProc(void* basic, uint32_t module, uint16_t number, const char* name) {
    // A procedure for which no Method can be made is skipped silently, and the enumeration goes on
    // with the next.
    KvObject* made = nullptr;
    if (!GetFactory() || GetFactory()->CreateComponent("Method", &made) != KvOk || !made) return;
    auto* method = static_cast<Method*>(made);
    method->SetName(name, 0);
    uint32_t types[kMaxArguments] = {};
    auto instance = static_cast<ZEL_INSTANCE>(basic);
    int16_t count = ReadPrototype(instance, module, number, types);
    // The names lie one after another, each ended by a zero byte. With "a" followed by "count",
    // the pointer moves on by 2 to reach "count". The zero fill makes the names empty if the
    // engine writes nothing.
    char names[kNamesCapacity] = {};
    ZelGetParameterNames(instance, module, number, names, kNamesCapacity);
    const char* parameterName = names;
    for (int16_t i = 1; i <= count && i < kMaxArguments; ++i) {
        AddScriptParameter(method, types[i], parameterName);
        parameterName += strlen(parameterName) + 1;
        // Keeps the pointer inside the buffer when there are more parameters than names fit: it
        // then rests on the last byte, index 1312.
        if (parameterName >= names + kNamesCapacity) parameterName = names + kNamesCapacity - 1;
    }
    // A negative count means types[0] was not validly filled, so the method is published without a
    // result.
    TypeDesc result = count >= 0 ? ScriptResultTypeToTypeDesc(types[0]) : TypeDesc{KvKindScalar, KvTypeNone};
    method->SetReturnType(&result);
    method->SetFlag(0x4000, 1);
    description_->AddMethod(method);
    method->Release();
}

void FormImpl::AddScriptParameter(Method* method, uint32_t type, const char* name) {
    KvObject* made = nullptr;
    if (GetFactory()->CreateComponent("Parameter", &made) != KvOk || !made) return;
    auto* parameter = static_cast<Parameter*>(made);
    TypeDesc typed;
    bool ok;
    // The upper bits tell classes apart: 0x32008 masks to 0x2008 and counts as an object, while
    // GetObjectName gets the full value.
    if ((type & 0xFFFF) == kObjectType) {
        // A class object names its script class, which the Language knows.
        const char* className = "";
        KvComponent* language = nullptr;
        if (formManager_ && formManager_->GetLanguage(&language) == KvOk && language) {
            static_cast<Language*>(language)->GetObjectName(&className, int32_t(type));
            language->Release();
        }
        // Without a Language or a name the class is an empty text, but the parameter is still
        // added, which keeps the method's parameter count equal to the procedure's.
        typed = {KvKindNamedText, reinterpret_cast<intptr_t>(className ? className : "")};
        ok = true;
    } else {
        ok = ScriptTypeToTypeDesc(type, GetFactory(), &typed) == KvOk;
    }
    if (ok) {
        parameter->SetName(name, 0);
        parameter->SetType(&typed);
        parameter->SetPassing(1, 1);
        method->AddParameter(parameter);
        // ScriptTypeToTypeDesc made the other descriptions, so they are freed here; a class name
        // is borrowed from the Language or a literal and must not be.
        if (typed.kind != KvKindNamedText) FreeScriptTypeDesc(&typed);
    }
    parameter->Release();
}

// Calls the procedure behind a published method. The method holds no procedure number, so the
// procedure is found by name in the module as it is now. In the design state the call is refused
// without a report.
KvStatus FormImpl::CallScriptEventProc(int16_t methodIndex, KvPtrList* arguments, void* resultHolder) {
    if (!engineInstance_ || !engineForm_ || runState_ == RunStateDesign || !description_) return KvFail;
    KvComponent* member = nullptr;
    if (description_->GetMethod(methodIndex, &member, 0) != KvOk || !member) return KvFail;
    auto* method = static_cast<Method*>(member);
    const char* name = nullptr;
    method->GetName(&name, 0);
    KvString procedureName(name ? name : "");
    ScriptModule info;
    uint16_t procedure = 0;
    if (!ReadModuleInfo(engineInstance_, engineForm_, &info) ||
        ZelFindProc(info.basic, info.module, procedureName, &procedure) != 0) {
        GetFactory()->ReportError(0, MsgScriptProcNotFound, static_cast<const char*>(procedureName));
        method->Release();
        return KvFail;
    }
    uint32_t types[kMaxArguments] = {};
    int16_t count = ReadPrototype(info.basic, info.module, procedure, types);
    int16_t given = arguments ? arguments->GetCount() : 0;
    // A parameter the publishing could not type is missing from the method: the method's
    // parameters then no longer line up with the procedure's, and nothing can be passed.
    int16_t published = -1;
    // The start value of -1 can match no valid count, so a failed query leads to refusal.
    method->GetParameterCount(&published);
    // Surplus arguments are allowed: with 4 given and 2 declared, the last two go unused. With 3
    // declared but 2 published, the call is refused.
    if (count < 0 || count > given || published != count) {
        GetFactory()->ReportError(0, MsgTooFewArguments);
        method->Release();
        return KvFail;
    }
    void* thread = nullptr;
    if (ZelCreateThread(info.basic, &thread) != 0 || !thread) {
        method->Release();
        return KvFail;
    }
    // The thread must outlast this call, because the Basic strings and arrays are made on it and
    // released through it, and the error information is read from it.
    KvStatus status = RunScriptProc(method, info, procedure, count, arguments, resultHolder, thread);
    method->Release();
    ZelKillThread(thread);
    return status;
}

KvStatus FormImpl::RunScriptProc(Method* method, const ScriptModule& module, uint16_t procedure, int16_t count,
                                 KvPtrList* arguments, void* resultHolder, void* thread) {
    auto* environment = static_cast<ProjectCache*>(Environment());
    // Zeroed so that the clean-up below can tell entries that were never built. When count is
    // above zero, arguments is not null, as the caller has checked count against the number given.
    uintptr_t vector[kMaxArguments] = {};
    TypeDesc types[kMaxArguments] = {};
    bool built = true;
    for (int16_t i = 0; i < count && built; ++i) {
        KvComponent* parameter = nullptr;
        const TypeDesc* type = nullptr;
        built = method->GetParameter(i, &parameter) == KvOk && parameter &&
                static_cast<Parameter*>(parameter)->GetType(&type) == KvOk && type;
        // Copied by value because taking the values back needs the type after this parameter has
        // been released.
        if (built) types[i + 1] = *type;
        if (parameter) parameter->Release();
        void* value = built ? MakeScriptArgument(type, arguments->GetAt(i), thread, environment) : nullptr;
        built = value != nullptr;
        vector[i + 1] = reinterpret_cast<uintptr_t>(value);
    }
    const TypeDesc* returnType = nullptr;
    if (built && method->GetReturnType(&returnType) == KvOk && returnType) {
        types[0] = *returnType;
        vector[0] = reinterpret_cast<uintptr_t>(MakeScriptResultSlot(returnType, resultHolder, thread));
        // A scalar result needs somewhere to go: the engine writes it through the slot.
        bool noResult = types[0].kind == KvKindScalar && types[0].value == KvTypeNone;
        if (!vector[0] && !noResult) built = false;
    } else {
        built = false;
    }
    bool ran = false;
    if (built) ran = CallOnThread(module, procedure, vector, thread);
    // A scalar's slot is the caller's own holder, so after a failed call it is left alone. String
    // and variant slots were allocated here and are released with a null element.
    auto* slot = reinterpret_cast<void*>(vector[0]);
    // A result of a procedure that did not end is only freed.
    if (ran) TakeBackScriptValue(&types[0], resultHolder, slot, thread, environment);
    else if (slot && slot != resultHolder) TakeBackScriptValue(&types[0], nullptr, slot, thread, environment);
    bool takenBack = true;
    // Runs after a failed build or call too, so whatever was built is released and changes made
    // before an error still reach the caller. Arguments passed as their own element are skipped.
    // The take-back stands before takenBack in the condition, so one array that fails does not
    // keep later values from being released.
    for (int16_t i = 0; i < count; ++i)
        if (vector[i + 1] && vector[i + 1] != reinterpret_cast<uintptr_t>(arguments->GetAt(i)))
            takenBack = TakeBackScriptValue(&types[i + 1], arguments->GetAt(i), reinterpret_cast<void*>(vector[i + 1]),
                                            thread, environment) == KvOk && takenBack;
    // A procedure that ended normally still counts as failed if an array argument could not take
    // its new shape.
    return ran && takenBack ? KvOk : KvFail;
}

// The call itself, with a halt request registered for the new thread while it runs.
bool FormImpl::CallOnThread(const ScriptModule& module, uint16_t procedure, uintptr_t* vector, void* thread) {
    auto* environment = static_cast<ProjectCache*>(Environment());
    auto* request = new ScriptHaltRequest(thread);
    request->AddRef();
    RegisterHaltRequest(environment, request);
    // While this is above zero StopRun refuses to unload the module. It is a counter because calls
    // can nest: an inner call goes from 1 to 2 and back, and the outer one still holds the module.
    ++scriptCalls_;
    ZEL_STATUS status = ZelCallProcObject(thread, module.module, procedure, vector, module.moduleObject);
    --scriptCalls_;
    // Read before unregistering, which needs the answer to pass the halt on to whatever was
    // registered earlier.
    bool halted = request->Halted();
    UnregisterHaltRequest(environment, request, halted);
    request->Release();
    if (status == 0) return true;
    // A halt is asked for, not an error: it is passed outward, not reported.
    if (halted) return false;
    ZEL_ERROR_INFO error{};
    // The error belongs to the thread, so it must be fetched here, before CallScriptEventProc
    // kills the thread.
    if (ZelGetErrorInfo(thread, &error, sizeof error) == 0) {
        FormSystemCallback(engineInstance_, engineForm_, 33, 0, 0, 0);
        TRAddRunError(engineInstance_, engineForm_, error.line, error.text ? error.text : "");
    }
    return false;
}

}  // namespace formcomp
