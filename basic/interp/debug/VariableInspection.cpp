// Variables of a suspended Basic thread's frames, of its modules and of the instance:
// ZelBeginEnumVar(Object) / ZelGetNextVar / ZelEndEnumVar and ZelGetVarInfo(Object).
// Both walk the same list, in the order parameters (the function result first), locals,
// the callers' parameters and locals, module-level variables, the module's globals, the
// instance's globals.
#include <cstring>
#include <functional>
#include <new>
#include <vector>
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "FrameLayout.h"
#include "GlobalStore.h"
#include "Machine.h"
#include "EnumerationHandle.h"
#include "ObjectModuleData.h"
#include "ThreadFrames.h"

namespace {

constexpr int16_t kErrVarInfoSize = -1046;
constexpr int16_t kErrVariableNotFound = -1045;
constexpr int16_t kErrModuleDataMissing = -1057;
constexpr int16_t kErrNullPointer = -1021;

constexpr uint32_t kLocals = ZEL_SCOPE_LOCALS, kCallerLocals = ZEL_SCOPE_CALLER_LOCALS, kModule = ZEL_SCOPE_MODULE,
                   kInstanceGlobals = ZEL_SCOPE_INSTANCE_GLOBALS, kParameters = ZEL_SCOPE_PARAMETERS,
                   kCallerParameters = ZEL_SCOPE_CALLER_PARAMETERS, kStatics = ZEL_SCOPE_STATICS,
                   kModuleGlobals = ZEL_SCOPE_MODULE_GLOBALS;
constexpr uint16_t kLayoutLockProtected = 0x100;
constexpr uint16_t kLayoutInvisible = 0x200;

// A variable found by the walk, with what tells whether it is still there.
struct FoundVariable {
    // This is the block copied whole to the host; fp stays behind in the engine and is used by
    // StillThere to recognise the frame again.
    ZEL_VAR_INFO info;
    uint8_t* fp;          // its frame (null for module and instance variables)
};

// What the walk needs: the thread, the frame it starts at and the module of the
// module-level scopes.
struct Walk {
    zelThread* thread = nullptr;
    uint32_t scopes = 0;
    // False when the request needs no frame: instance globals alone, or module scopes answered
    // from the module the host named. VisitVariables tests it before it touches frame, which is
    // unset in that case.
    bool haveFrame = false;
    inspection::Frame frame;
    // Null when instance globals alone were asked for, so VisitVariables skips the module step
    // then.
    LoadedModule* module = nullptr;
    uint8_t* data = nullptr;          // the module's variables (an object's, for a class that keeps them)
    uint8_t* descriptors = nullptr;   // ... and their String slots
};

uint32_t ReportedType(uint32_t type) {
    // The generic object is reported as an object of the generic class.
    if ((type & 0xFFFF) == kDtObject) return (type & 0xFFFF0000u) | kDtClass;
    return type;
}

// A single String keeps its descriptor in a separate slot area, while arrays of String are
// addressed like other variables. The visitors use this test to pick the base that a layout offset
// is added to.
bool IsPlainString(uint32_t type) { return !(type & (kDtArray | kDtDynamicArray)) && (type & 0xFFFF) == kDtString; }

// Builds the host's view of one variable from a zeroed record. Instance globals pass no module,
// which gives an empty module name and handle 0, and StillThere takes 0 to mean there is no module
// to check. A null fp likewise marks a variable that belongs to no frame.
FoundVariable Describe(const LoadedModule* module, const char* procedure, const std::string& name, uint32_t type,
                       uint16_t scope, uint16_t layoutFlags, uint16_t level, uint32_t address, uint8_t* fp) {
    FoundVariable v{};
    inspection::CopyName(v.info.moduleName, sizeof v.info.moduleName, module ? module->name : "");
    inspection::CopyName(v.info.procedureName, sizeof v.info.procedureName, procedure ? procedure : "");
    inspection::CopyName(v.info.variableName, sizeof v.info.variableName, name.c_str());
    v.info.module = module ? module->handle : 0;
    v.info.dataType = ReportedType(type);
    v.info.scope = scope;
    v.info.lockProtected = (layoutFlags & kLayoutLockProtected) ? 1 : 0;
    v.info.frameLevel = level;
    v.info.address = address;
    v.fp = fp;
    return v;
}

using Visit = std::function<bool(const FoundVariable&)>;   // false stops the walk

// Parameters (and a function's result) and locals of one frame.
bool VisitFrame(zelThread* t, const inspection::Frame& f, bool parameters, bool locals, bool statics,
                const Visit& visit) {
    // A frame whose module or procedure can't be resolved is passed over with true, because false
    // is reserved for a visitor that wants no more variables. Returning false here would cut off
    // the callers and the module scopes.
    LoadedModule* module = modules::ByHandle(t->Inst(), f.module);
    if (!module || f.procedure >= module->image.procedures.size()) return true;
    const image::ModuleImage& m = module->image;
    const image::Procedure& p = m.procedures[f.procedure];
    const char* procName = f.procedure < m.procedureNames.size() ? m.procedureNames[f.procedure].c_str() : "";
    auto describe = [&](const std::string& name, uint32_t type, uint16_t scope, uint16_t flags, uint32_t address) {
        FoundVariable v = Describe(module, procName, name, type, scope, flags, f.level, address, f.fp);
        v.info.procedure = f.procedure;
        return v;
    };
    // types[0] is the function's result and the parameters start at types[1]. A function with two
    // parameters has three types, so count is 2 and parameter i takes its type from types[i + 1].
    if (parameters && f.procedure < m.signatures.size() && m.signatures[f.procedure].present &&
        !m.signatures[f.procedure].types.empty()) {
        const image::Signature& sig = m.signatures[f.procedure];
        uint32_t count = static_cast<uint32_t>(sig.types.size() - 1);
        uint32_t result = sig.types[0];
        // A procedure without a result has type 0 or void here and lists its parameters alone. The
        // result is otherwise reported under the procedure's own name, as a parameter.
        if (result != 0 && (result & 0xFFFF) != kDtVoid) {
            uint8_t* slot = f.fp + frame_layout::ResultOffset(count, result);
            // Depending on its type, the result slot either holds the address of the value or is
            // the value itself, so the address is read from the slot in one case and taken of the
            // slot in the other.
            uint32_t address = frame_layout::ResultSlotHoldsAddress(result) ? Get<uint32_t>(slot) : engine::AddressOf(slot);
            if (!visit(describe(procName, result, kParameters, 0, address))) return false;
        }
        for (uint32_t i = 0; i < count && i < sig.parameterNames.size(); ++i) {
            // The parameter's slot holds the address of the argument, so that stored address is
            // reported and not the address of the slot. The optional mark is stripped from the
            // type below, since it describes the declaration and not the value.
            uint32_t address = Get<uint32_t>(f.fp + frame_layout::ParameterOffset(i));
            if (!visit(describe(sig.parameterNames[i], sig.types[i + 1] & ~kDtOptional, kParameters, 0, address)))
                return false;
        }
    }
    if (locals && p.hasLocals) {
        // The frame's String slots lie directly below its evaluation base, 8 bytes apiece. With 3
        // slots the area starts 24 bytes below the base, and a String local's offset counts from
        // there.
        uint8_t* descriptors = PtrOf(Get<uint32_t>(f.fp + frame::kEvalBase)) - Get<uint16_t>(f.fp + frame::kDescrSlots) * 8u;
        for (size_t i = 0; i < p.locals.size() && i < p.localNames.size(); ++i) {
            const image::Variable& v = p.locals[i];
            if (v.flags & kLayoutInvisible) continue;
            // A static local outlives its frame, so its offset counts from the module's storage
            // and not from fp. Using the frame base for it would give the address of unrelated
            // stack data.
            bool isStatic = (v.flags & image::kVariableStatic) != 0;
            uint8_t* base = IsPlainString(v.type) ? descriptors : f.fp;
            if (isStatic) {
                // Kept in the module's own data (a class module's statics are not reached).
                if (!statics) continue;
                base = static_cast<uint8_t*>(IsPlainString(v.type) ? module->descriptorArea : module->moduleData);
                if (!base) continue;
            }
            // A static carries both scope bits, so the host can tell it from an ordinary local and
            // still see that it is one.
            uint16_t scope = static_cast<uint16_t>(isStatic ? kLocals | kStatics : kLocals);
            if (!visit(describe(p.localNames[i], v.type, scope, v.flags, engine::AddressOf(base + v.offset)))) return false;
        }
    }
    return true;
}

bool VisitModule(const Walk& w, bool variables, bool globals, const Visit& visit) {
    LoadedModule* module = w.module;
    const image::ModuleImage& m = module->image;
    if (variables) {
        uint8_t* data = w.data;
        uint8_t* descriptors = w.descriptors;
        for (size_t i = 0; i < m.moduleVariables.size() && i < m.moduleVariableNames.size(); ++i) {
            const image::Variable& v = m.moduleVariables[i];
            uint8_t* base = IsPlainString(v.type) ? descriptors : data;
            // The base is tested per variable because the two areas can be absent independently:
            // without a descriptor area the plain Strings are left out and the others are still
            // visited.
            if ((v.flags & kLayoutInvisible) || !base) continue;
            if (!visit(Describe(module, nullptr, m.moduleVariableNames[i], v.type, kModule, v.flags, 0,
                                engine::AddressOf(base + v.offset), nullptr)))
                return false;
        }
    }
    if (globals) {
        for (size_t i = 0; i < m.globals.size() && i < m.globalNames.size() && i < module->globalData.size(); ++i) {
            // Globals have no common base: each entry of globalData is the variable's own
            // location, and a null entry has none to report.
            if (!module->globalData[i]) continue;
            if (!visit(Describe(module, nullptr, m.globalNames[i], m.globals[i].type, kModuleGlobals, m.globals[i].flags, 0,
                                engine::AddressOf(module->globalData[i]), nullptr)))
                return false;
        }
    }
    return true;
}

// Drives both the listing and the lookup by name. As the walk goes from the innermost scope
// outwards, a lookup that stops at its first match finds a local before a module variable of the
// same name. Caller scopes are walked for a listing and ignored for a lookup.
void VisitVariables(const Walk& w, bool listing, const Visit& visit) {
    zelThread* t = w.thread;
    if (w.haveFrame) {
        // The enumeration lists Static locals only when asked; a lookup by name finds them.
        bool statics = !listing || (w.scopes & kStatics);
        if (!VisitFrame(t, w.frame, w.scopes & kParameters, w.scopes & kLocals, statics, visit)) return;
        bool parameters = listing && (w.scopes & kCallerParameters), locals = listing && (w.scopes & kCallerLocals);
        inspection::Frame f = w.frame;
        // CallerFrame reads f and then replaces it with the frame above, so the loop climbs one
        // level per round until there is no caller left or neither caller scope was asked for.
        while ((parameters || locals) && inspection::CallerFrame(t, f, &f))
            if (!VisitFrame(t, f, parameters, locals, statics, visit)) return;
    }
    if (w.module && !VisitModule(w, w.scopes & kModule, w.scopes & kModuleGlobals, visit)) return;
    if (w.scopes & kInstanceGlobals) {
        // The callback given to ForEachGlobal returns nothing and so can't end the iteration. This
        // flag remembers that the visitor has had enough; without it a lookup would go on after
        // its match and could overwrite the result.
        bool going = true;
        globals::ForEachGlobal(t->Inst(), [&](const std::string& name, uint32_t type, uint8_t* data) {
            if (going) going = visit(Describe(nullptr, nullptr, name, type, kInstanceGlobals, 0, 0, engine::AddressOf(data),
                                              nullptr));
        });
    }
}

// Checks the arguments and prepares the walk. `moduleScopes` are the scopes that may use
// the given module without a frame.
int16_t PrepareWalk(void* thread, uint32_t moduleHandle, uint32_t scopes, int16_t level, void* object,
                    uint32_t moduleScopes, Walk* w) {
    zelThread* t = zelThread::FromHandle(thread);
    if (!t) return kErrBadThread;
    w->thread = t;
    w->scopes = scopes;
    // The instance's globals alone need no frame.
    if ((scopes & ~kStatics) == kInstanceGlobals) return 0;
    // The host's module handle counts only if a module scope is asked for and no scope lies
    // outside moduleScopes. Asking for kModule alone uses the handle, while kModule with kLocals
    // ignores it and takes the module of the selected frame. ZelGetVarInfo doesn't pass
    // kModuleGlobals in moduleScopes, so a lookup of those goes by the frame.
    bool givenModule = (scopes & (kModule | kModuleGlobals) & moduleScopes) && !(scopes & ~moduleScopes);
    if (!givenModule || (scopes & (kParameters | kLocals | kCallerParameters | kCallerLocals))) {
        if (int16_t status = inspection::SelectFrame(t, level, &w->frame)) return status;
        w->haveFrame = true;
    }
    uint32_t handle = givenModule ? moduleHandle : w->frame.module;
    w->module = modules::ByHandle(t->Inst(), handle);
    if (!w->module) return kErrBadModuleHandle;
    if (givenModule) {
        bool isClass = w->module->image.classIndex != 0;
        // A class module's variables need an object to read them from, and a plain module has no
        // use for one, so a mismatch either way is refused. This applies to a module the host
        // named; for a frame the object comes from the frame.
        if (isClass && !object) return kErrNeedsObject;
        if (!isClass && object) return kErrRefusesObject;
    }
    // These are the module's shared areas. They stay in use unless the variables turn out to be
    // kept per object, when both are replaced below.
    w->data = static_cast<uint8_t*>(w->module->moduleData);
    w->descriptors = static_cast<uint8_t*>(w->module->descriptorArea);
    uint32_t owner = givenModule ? engine::AddressOf(object) : w->frame.object;
    // A class module's variables are read through the object the host hands over: it is
    // recorded under the module's class, so the instance-data members below accept it.
    if (givenModule) RecordObjectOfClass(t->Inst(), owner, w->module->image.classIndex & 0x7FFF);
    if ((scopes & kModule) && owner && objectdata::KeepsObjectBlocks(t->Inst(), w->module)) {
        int16_t status = objectdata::GetObjectModuleData(t->Inst(), &t->context, w->module, owner, &w->data);
        // The host's object was turned into an engine address for this call alone, so it is given
        // back before the status is looked at; otherwise a failed call would leave it registered.
        // An owner taken from the frame is not ours to release.
        if (givenModule) engine::ReleaseHandle(owner);
        if (status != 0) return status;
        w->descriptors = objectdata::DescriptorsOf(w->module, w->data);
        return 0;
    }
    if (givenModule) engine::ReleaseHandle(owner);
    // Missing data is an error only if the module scope was asked for and the module really has
    // variables; a module without any simply yields none.
    if ((scopes & kModule) && !w->module->image.moduleVariables.empty() && !w->data) return kErrModuleDataMissing;
    return 0;
}

// A snapshot taken when the enumeration begins, with next as the read position. The thread is kept
// as the host's handle and resolved again on each read, because it may have ended in between.
struct VariableEnumeration {
    static constexpr uint32_t kSignature = 0x56415245;   // "VARE"
    uint32_t signature = kSignature;
    void* thread = nullptr;
    std::vector<FoundVariable> variables;
    size_t next = 0;
};


// A listed variable is handed out only while its frame or module is still in place.
int16_t StillThere(zelThread* t, const FoundVariable& v) {
    if (v.fp) {
        inspection::Frame f;
        // The level alone is not enough: after the thread has moved on, another call may occupy
        // the same level. Comparing fp catches this, and the stored address is not handed out for
        // a frame that is no longer there.
        if (inspection::SelectFrame(t, static_cast<int16_t>(v.info.frameLevel), &f) != 0 || f.fp != v.fp)
            return inspection::kErrBadLevel;
    }
    if (v.info.module && !modules::ByHandle(t->Inst(), v.info.module)) return kErrBadModuleHandle;
    return 0;
}

}  // namespace

extern "C" {

// Collects all matching variables at once and hands the list to the caller, who ends it with
// ZelEndEnumVar. On failure *out is left untouched.
ZEL_STATUS ZelBeginEnumVarObject(void* thread, uint32_t module, uint32_t scopes, int16_t level, void** out,
                                 void* object) {
    if (!out) return kErrNullPointer;
    Walk w;
    int16_t status = PrepareWalk(thread, module, scopes, level, object,
                                 kModule | kInstanceGlobals | kStatics | kModuleGlobals, &w);
    if (status != 0) return status;
    auto* state = new (std::nothrow) VariableEnumeration;
    if (!state) return 7;
    state->thread = thread;
    VisitVariables(w, true, [&](const FoundVariable& v) {
        // Names that begin with an underscore are left out of the listing, yet ZelGetVarInfo still
        // finds them when asked by name.
        if (v.info.variableName[0] != '_') state->variables.push_back(v);
        return true;
    });
    *out = state;
    return 0;
}

ZEL_STATUS ZelBeginEnumVar(void* thread, uint32_t module, uint32_t scopes, int16_t level, void** out) {
    return ZelBeginEnumVarObject(thread, module, scopes, level, out, nullptr);
}

ZEL_STATUS ZelGetNextVar(void* handle, ZEL_VAR_INFO* info, uint16_t size) {
    VariableEnumeration* state = inspection::EnumerationOf<VariableEnumeration>(handle);
    if (!state) return kErrBadThread;
    if (size != sizeof(ZEL_VAR_INFO) || !info) return kErrVarInfoSize;
    if (state->next >= state->variables.size()) return kErrEnumerationCompleted;
    zelThread* t = zelThread::FromHandle(state->thread);
    if (!t) return kErrBadThread;
    const FoundVariable& v = state->variables[state->next];
    // The position moves on only after a successful copy. When this check fails, the next call
    // tries the same variable again and does not skip it.
    if (int16_t status = StillThere(t, v)) return status;
    *info = v.info;
    state->next++;
    return 0;
}

ZEL_STATUS ZelEndEnumVar(void* handle) {
    return inspection::EndEnumeration<VariableEnumeration>(handle, kErrBadThread);
}

ZEL_STATUS ZelGetVarInfoObject(void* thread, uint32_t module, const char* name, uint32_t scopes, int16_t level,
                               ZEL_VAR_INFO* info, uint16_t size, void* object) {
    if (size != sizeof(ZEL_VAR_INFO) || !info) return kErrVarInfoSize;
    if (!name) return kErrNullPointer;
    Walk w;
    int16_t status = PrepareWalk(thread, module, scopes, level, object, kModule | kInstanceGlobals, &w);
    if (status != 0) return status;
    bool found = false;
    VisitVariables(w, false, [&](const FoundVariable& v) {
        // The comparison ignores case. info is written on a match only, so it keeps its old
        // contents when the variable isn't found.
        if (_stricmp(v.info.variableName, name) != 0) return true;
        *info = v.info;
        found = true;
        return false;
    });
    return found ? 0 : kErrVariableNotFound;
}

ZEL_STATUS ZelGetVarInfo(void* thread, uint32_t module, const char* name, uint32_t scopes, int16_t level,
                         ZEL_VAR_INFO* info, uint16_t size) {
    return ZelGetVarInfoObject(thread, module, name, scopes, level, info, size, nullptr);
}

}  // extern "C"
