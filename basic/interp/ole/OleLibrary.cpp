/*
 * Registers the two classes through which Basic handles automation objects, and keeps the
 * per-instance OLE state that StateOf looks up. RegisterOleLibrary attaches the state, StartOle
 * initialises OLE on demand, and EndOle destroys the class entries and then the state. The
 * registered members are callbacks: reference counting, conversion to another class's interface
 * and, for "object" alone, late-bound calls through DynamicInvoke. The exported functions at the
 * end manage handles that lead ConvertOleObject to a class entry instead of a type index.
 */
#include "OleLibrary.h"
#include <new>
#include <string>
#include "ClassRegistry.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "MemberIdCache.h"
#include "OleClassEntries.h"
#include "NameLookup.h"
#include "OleInvoke.h"
#include "ResString.h"
#include "TypeSymbols.h"

namespace ole {

namespace {

constexpr uint32_t kSwitchText = 252, kObjectClassText = 253, kUnknownClassText = 261;
constexpr uint32_t kConventionObjectAlone = 27;

// The object's engine reference: the cache counts it and its handle stays live.
void ObjectAddRef(IUnknown* object) {
    if (!object) return;
    engine::AddressOf(object);
    MemberIds().AddReference(object);
    object->AddRef();
}

// Undoes one ObjectAddRef in the member-id cache, the handle and the COM count. Release comes last
// because it may destroy the object, whose address the steps before it still use.
void ObjectDecRef(IUnknown* object) {
    if (!object) return;
    MemberIds().DropReference(object);
    ZelAddr handle = engine::AddressOf(object);
    // AddressOf just above takes a count of its own, so one release pays for that and the other
    // for the count ObjectAddRef left.
    engine::ReleaseHandle(handle);
    engine::ReleaseHandle(handle);
    object->Release();
}

ZEL_METHOD_DESC Reserved(const char* name, void* address, ZEL_DT result) {
    ZEL_METHOD_DESC d{};
    d.name = name;
    d.invokeKind = ZELINVOKE_FUNC;
    d.resultType = result;
    d.binding = 2;
    d.address = address;
    d.convention = kConventionObjectAlone;
    return d;
}

std::string EngineText(uint32_t id) {
    char text[64] = "";
    LoadEngineString(id, text, sizeof text);
    return text;
}

// A low word of kDtClass means success. Otherwise the high word is the error, or 5 when it is
// zero: a high word of 7 gives status 7. A member's error is passed on too. `*status` is not
// written on success, so the caller must start it at 0 and use the returned index only while it is
// still 0.
uint16_t RegisterClass(zelInstance* instance, const std::string& name, const ZEL_METHOD_DESC* members, uint16_t count,
                       int16_t* status) {
    uint16_t failed = 0;
    int16_t memberStatus = 0;
    uint32_t type = ZelRegisterClass(reinterpret_cast<ZEL_INSTANCE>(instance), name.c_str(), 1, 0, 0, nullptr, count,
                                     members, nullptr, nullptr, 0, &failed, &memberStatus);
    if ((type & 0xFFFF) != kDtClass) *status = static_cast<int16_t>(type >> 16 ? type >> 16 : 5);
    else if (memberStatus != 0) *status = memberStatus;
    return TypeIndexOf(type);
}

}  // namespace

namespace {

// The counts 3 and 4 must match the two arrays. The state takes the indexes only when both
// registrations succeeded, so it never holds just one of them.
int16_t RegisterOleClasses(zelInstance* instance, OleState* state) {
    const ZEL_METHOD_DESC unknownMembers[] = {
        Reserved("_addRef", reinterpret_cast<void*>(&ObjectAddRef), kDtVoid),
        Reserved("_decRef", reinterpret_cast<void*>(&ObjectDecRef), kDtVoid),
        Reserved("_cvtype", reinterpret_cast<void*>(&ConvertOleObject), kDtLong),
    };
    const ZEL_METHOD_DESC objectMembers[] = {
        Reserved("_dynamicInvoke", reinterpret_cast<void*>(&DynamicInvoke), kDtInteger),
        Reserved("_addRef", reinterpret_cast<void*>(&ObjectAddRef), kDtVoid),
        Reserved("_decRef", reinterpret_cast<void*>(&ObjectDecRef), kDtVoid),
        Reserved("_cvtype", reinterpret_cast<void*>(&ConvertOleObject), kDtLong),
    };
    int16_t status = 0;
    uint16_t unknownClass = RegisterClass(instance, EngineText(kUnknownClassText), unknownMembers, 3, &status);
    uint16_t objectClass = status == 0 ? RegisterClass(instance, EngineText(kObjectClassText), objectMembers, 4, &status) : 0;
    if (status != 0) return status;
    state->unknownClass = unknownClass;
    state->objectClass = objectClass;
    return 0;
}

}  // namespace

int16_t RegisterOleLibrary(zelInstance* instance) {
    std::string enabled = EngineText(kSwitchText);
    // Switching OLE off is no error: the result is 0 and no state is attached, which RequireOle
    // answers with 73.
    if (!enabled.empty() && (enabled[0] == 'n' || enabled[0] == 'N')) return 0;
    auto* state = new (std::nothrow) OleState;
    if (!state) return 7;
    state->enabled = true;
    // The instance owns the state from here on, so after a failed registration it is left for
    // EndOle to delete.
    instance->ole = state;
    return RegisterOleClasses(instance, state);
}

int16_t RequireOle(zelInstance* instance) { return instance && instance->ole ? 0 : 73; }

void StartOle(OleState* state) {
    if (!state || state->started) return;
    // Set before the attempt, so a failed OleInitialize is not tried again; `initialised` keeps
    // the outcome.
    state->started = true;
    state->initialised = SUCCEEDED(OleInitialize(nullptr));
}

void EndOle(zelInstance* instance) {
    // OLE stays initialised on the thread that started it: objects the host still holds may
    // need it after the instance is gone.
    if (instance->ole)
        for (OleClassEntry* entry : instance->ole->classEntries) DestroyClassEntry(entry);
    delete instance->ole;
    instance->ole = nullptr;
}

OleState* StateOf(zelContext* context) {
    auto* instance = context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
    return instance ? instance->ole : nullptr;
}

ZEL_VARIANT ObjectVariant(const OleState& state, IDispatch* object) {
    ZEL_VARIANT v{};
    v.type = kVtObject;
    v.classIndex = state.objectClass;
    v.value.ref = engine::AddressOf(object);
    engine::RecordObjectClass(v.value.ref, state.objectClass);
    return v;
}

bool IsOleClass(zelContext* context, uint16_t classIndex) {
    OleState* state = StateOf(context);
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    if (!state || !instance) return false;
    // Walking up the base classes makes a class derived from "object" or "IUnknown" count as well.
    // An index without a class ends the loop at once.
    for (zelClassTypeSymbol* c = ClassOfIndex(instance, classIndex); c; c = c->base)
        if (c->typeIndex == state->objectClass || c->typeIndex == state->unknownClass) return true;
    return false;
}

// An entry found for `toAppl` takes precedence, and `toType` is then not looked at. Otherwise a
// temporary entry stands for the two built-in classes: its iid is replaced for "IUnknown" and left
// at its default for "object".
void* ConvertOleObject(void* object, uint32_t, uint32_t toType, uint32_t, uint32_t toAppl, ZEL_CONTEXT context) {
    OleState* state = StateOf(context);
    if (!state || !object) return nullptr;
    auto* unknown = static_cast<IUnknown*>(object);
    if (const OleClassEntry* entry = EntryOfHandle(toAppl)) return InterfaceForEntry(*entry, unknown, context);
    OleClassEntry plain;
    if (TypeIndexOf(toType) == state->unknownClass) plain.iid = IID_IUnknown;
    else if (TypeIndexOf(toType) != state->objectClass) return nullptr;
    return InterfaceForEntry(plain, unknown, context);
}

}  // namespace ole

using namespace ole;

extern "C" {

// The result is 0 in every case, so the caller must test `*handle`, which stays 0 when an argument
// is missing or no entry could be made.
int16_t ZelCreateOleApplHandle(ZEL_INSTANCE instance, ZEL_OLE_APPL_ROUTINE routine, uint32_t data, uint32_t* handle) {
    if (!handle) return 0;
    *handle = 0;
    if (!instance || !routine) return 0;
    OleClassEntry* entry = NewClassEntry();
    if (!entry) return 0;
    entry->routine = routine;
    entry->data = data;
    *handle = entry->handle;
    return 0;
}

int16_t ZelDestroyOleApplHandle(uint32_t handle) {
    OleClassEntry* entry = EntryOfHandle(handle);
    // ZelCreateOleApplHandle gives each entry it makes a routine, so an entry without one came
    // from elsewhere and is kept.
    if (entry && entry->routine) DestroyClassEntry(entry);
    return 0;
}

int16_t ZelConvertHandleFromApplHandle(uint32_t handle, uint32_t* data) {
    const OleClassEntry* entry = EntryOfHandle(handle);
    // An unknown handle gives 0, which the caller cannot tell from data that was registered as 0.
    if (data) *data = entry && entry->routine ? entry->data : 0;
    return 0;
}

}  // extern "C"
