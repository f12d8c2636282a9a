// Call frames of the machine: selecting a procedure's verified code, building and
// leaving frames, calls inside a module and to other modules, the temporaries list.
#include <algorithm>
#include <cstring>
#include <utility>
#include "BasicStrings.h"
#include "CodeVerifier.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "FrameStatements.h"
#include "FusedInstructions.h"
#include "ArrayValues.h"
#include "Machine.h"
#include "ObjectModuleData.h"
#include "PlainRecordCopy.h"
#include "Variant.h"
#include "pcode/OpcodeTables.h"

void ReleaseTemporary(zelThread* t, uint32_t pointer, uint16_t aux, uint16_t kind) {
    switch (kind) {
    case 0: if (ObjectReferenceSound(pointer, aux)) ClassDecRef(t, pointer, aux); break;
    case 1: ReleaseAdtTemporary(t, pointer, aux); break;
    // The entry lies in frame memory code (or a routine that faulted) may have written.
    case 4:
        if (auto* v = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, pointer, sizeof(ZEL_VARIANT))); v && VariantReleasable(t, v))
            ClearVariant(t, v);
        break;
    case 16: ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(pointer))); break;
    default: break;
    }
}

namespace {

uint16_t U16At(uint8_t* fp, int offset) { return Get<uint16_t>(fp + offset); }
uint32_t U32At(uint8_t* fp, int offset) { return Get<uint32_t>(fp + offset); }

void FreeDescriptorSlots(uint8_t* fp) {
    uint16_t slots = U16At(fp, frame::kDescrSlots);
    uint8_t* area = DescriptorSlots(fp);
    for (uint16_t i = 0; i < slots; ++i) ZelFreeDescr(reinterpret_cast<ZEL_STRING_DESCR*>(area + i * 8u));
}

// A call or return inside the running module with the same module data: only the code
// changes, so a procedure whose code is loaded and verified is selected without the
// module and data checks of SelectProcedure. False when the full selection is needed.
bool SelectLoadedCode(zelThread* t, uint16_t proc) {
    LoadedModule* m = t->moduleRecord;
    if (!m || proc >= m->code.size() || proc >= m->frameShapes.size() || !m->frameShapes[proc].checked || !m->code[proc])
        return false;
    t->procedure = proc;
    t->codeBase = static_cast<const uint8_t*>(m->code[proc]);
    t->codeSize = static_cast<uint32_t>(m->image.procedures[proc].code.size());
    return true;
}

// Verified code of a procedure whose frame the dispatch loop may build and leave itself.
bool HasLeanFrame(const image::Procedure& p, const uint8_t* code) {
    EnterOperands e = EnterOperandsAt(code);
    bool tempsFit = e.tempBytes == 0 || (e.tempBytes >= 4 && e.tempBytes <= e.dataBytes);
    return e.descrSlots == 0 && tempsFit && !(p.hasLocals && NeedsLayoutWalk(p.locals));
}

}  // namespace

uint8_t* CheckedPointerSlow(zelThread* t, uint32_t address, uint32_t size) {
    uint8_t* p = PtrOf(address);
    if (engine::IsHandle(address)) return static_cast<uint8_t*>(engine::MemoryAtHandle(address));
    if (address == 0 || !engine::InEngineRange(p)) return nullptr;
    if (engine::InHeapChunkRange(t->chunkSeenBefore, address, size)) {
        std::swap(t->chunkSeen, t->chunkSeenBefore);
    } else {
        engine::HeapChunkRange found;
        if (!engine::FindHeapChunk(p, size, &found)) return nullptr;
        t->chunkSeenBefore = t->chunkSeen;
        t->chunkSeen = found;
    }
    return engine::ClearOfHeapRecords(t->chunkSeen, address, size) ? p : nullptr;
}

namespace {

// A counted text: its length word and then length + 1 bytes. The String-text check
// answers for both parts (as the length word's range and the whole), so a text read again
// is known from the range the thread remembers for its block.
bool TextSound(zelThread* t, uint32_t text) {
    if (text == 0) return true;
    constexpr uint32_t kLengthWord = 4;
    uint32_t start = text - kLengthWord;
    if (text < kLengthWord || engine::IsHandle(start) || engine::IsHandle(text)) return false;
    ZEL_STRING_DESCR head{0, kLengthWord - 1, start};
    if (!DescrTextSound(t, head)) return false;
    uint32_t length = Get<uint32_t>(PtrOf(start));
    if (length > kBstrMaxLength) return false;
    if (kLengthWord + length > 0xFFFF) return CheckedPointer(t, start, kLengthWord + length + 1) != nullptr;
    ZEL_STRING_DESCR whole{0, static_cast<uint16_t>(kLengthWord + length), start};
    return DescrTextSound(t, whole);
}

// The bytes a reference to a variable of the type reads: 0 for a type no variable has.
uint32_t ReferencedBytes(uint16_t base) {
    switch (base) {
    case kVtInteger: return 2;
    case kVtLong: case kVtSingle: return 4;
    case kVtObject: return 6;   // {u32 object, u16 class}
    case kVtString: return sizeof(ZEL_STRING_DESCR);
    case kVtDouble: case kVtCurrency: case kVtDate: return 8;
    case kVtVariant: return sizeof(ZEL_VARIANT);
    default: return 0;
    }
}

bool ClaimsSound(zelThread* t, const ZEL_VARIANT& v, int depth) {
    if (IsArrayValue(v)) return false;
    if (!(v.type & kVtByRef)) {
        if (v.type == kVtString) return TextSound(t, v.value.bstr);
        if (v.type == kVtObject) return ObjectReferenceSound(v.value.ref, v.classIndex);
        return true;
    }
    // A reference names a variable: a Variant (followed a few levels deep), a String's
    // descriptor and its text, an object and its class, a number, or a whole array's
    // descriptor.
    uint16_t base = static_cast<uint16_t>(v.type & ~kVtByRef);
    if (v.value.ref == 0 || base < kVtInteger) return true;
    uint32_t bytes = (base & kVtArrayValue) ? sizeof(ZEL_ARRAY_DESCR) : ReferencedBytes(base);
    if (bytes == 0) return base < kVariantTypes;
    const uint8_t* data = CheckedPointer(t, v.value.ref, bytes);
    if (!data) return false;
    if (base == kVtVariant) return depth < 4 && ClaimsSound(t, Get<ZEL_VARIANT>(data), depth + 1);
    if (base == kVtObject) return ObjectReferenceSound(Get<uint32_t>(data), Get<uint16_t>(data + 4) & 0x7FFF);
    if (base == kVtString) {
        return DescrTextSound(t, Get<ZEL_STRING_DESCR>(data));
    }
    return true;
}

}  // namespace

bool VariantClaimsSound(zelThread* t, const ZEL_VARIANT& v) { return ClaimsSound(t, v, 0); }

bool ReleasableElseEmptied(zelThread* t, ZEL_VARIANT* v) {
    if (v->type != kVtObject && !IsArrayValue(*v)) return true;   // owns nothing
    if (v->type == kVtObject && ObjectReferenceSound(v->value.ref, v->classIndex)) return true;
    *v = ZEL_VARIANT{};
    return false;
}

int16_t SelectProcedure(zelThread* t, LoadedModule* module, uint16_t proc) {
    if (proc >= module->image.procedures.size()) return kErrProcNotFound;
    const uint8_t* code = nullptr;
    int16_t status = modules::LoadProcedureCode(t->Inst(), module, proc, &code);
    if (status != 0) return status;
    uint32_t size = static_cast<uint32_t>(module->image.procedures[proc].code.size());
    if (module->frameShapes.size() != module->image.procedures.size()) {
        module->frameShapes.assign(module->image.procedures.size(), {});
        module->recordCopyPlans = PlanRecordCopies(module->image);
    }
    if (!module->frameShapes[proc].checked) {
        // The image's bytes are what is checked: the loaded copy differs from them only by
        // what the engine itself writes there (breakpoint forms of statement markers, and
        // the fused opcodes written here before the code first runs).
        const image::Procedure& p = module->image.procedures[proc];
        if ((status = VerifyProcedureCode(p.code.data(), size)) != 0) return status;
        {
            // A host may set or clear a breakpoint in this code meanwhile.
            Sema4Scope lock(&t->Inst()->breakPointLock);
            FuseInstructions(p.code.data(), size, const_cast<uint8_t*>(code));
        }
        EnterOperands e = EnterOperandsAt(code);
        uint8_t checked = kCodeVerified | (HasLeanFrame(p, code) ? kCodeLeanFrame : 0);
        module->frameShapes[proc] = {code, size, e.dataBytes, e.argBytes, e.tempBytes, e.descrSlots, e.length, checked};
    }
    t->moduleRecord = module;
    t->module = module->handle;
    t->procedure = proc;
    t->codeBase = code;
    t->codeSize = size;
    return PrepareModuleData(t, module);
}

int16_t PrepareModuleData(zelThread* t, LoadedModule* module) {
    const image::ModuleImage& m = module->image;
    if (!module->constants && !m.constantData.empty()) {
        if (!module->codeHeap && !(module->codeHeap = ZelCreateHeap(7))) return 7;
        void* block = ZelAllocMem(module->codeHeap, static_cast<uint32_t>(m.constantData.size()));
        if (!block) return 7;
        memcpy(block, m.constantData.data(), m.constantData.size());
        module->constants = block;
    }
    if (!module->descriptorArea && m.descriptorSlots != 0) {
        module->descriptorArea = ZelAllocMem(t->GetHeap(), m.descriptorSlots * 8u);
        if (!module->descriptorArea) return 7;
    }
    if (objectdata::KeepsObjectBlocks(t->Inst(), module) && t->objectData) {
        uint8_t* block = nullptr;
        int16_t status = objectdata::GetObjectModuleData(t->Inst(), &t->context, module, t->objectData, &block);
        if (status != 0) return status;
        t->moduleData = block;
        t->moduleDescriptors = objectdata::DescriptorsOf(module, block);
        return 0;
    }
    if (!module->moduleData && m.moduleStorageSize != 0) {
        module->moduleData = ZelAllocMem(t->GetHeap(), m.moduleStorageSize);
        if (!module->moduleData) return 7;
        int16_t status = modules::InitialiseModuleVariables(t->Inst(), module);
        if (status != 0) return status;
    }
    t->moduleData = static_cast<uint8_t*>(module->moduleData);
    t->moduleDescriptors = static_cast<uint8_t*>(module->descriptorArea);
    return 0;
}

namespace {

// A call whose frame could not be built goes back to its caller before the error is
// raised: the error then belongs to the calling statement, and the caller's handler and
// resume offsets are read in the caller's code, not in the callee's that was selected.
int16_t ReturnFromUnbuiltFrame(zelThread* t, uint16_t argumentBytes, int16_t error) {
    if (t->depth == 0 || t->sp - t->stackBase < int64_t(argumentBytes) + frame::kRecord) return error;
    uint8_t* record = t->sp - frame::kRecord;
    uint32_t callerObject = Get<uint32_t>(record + 0), callerModule = Get<uint32_t>(record + 4);
    uint16_t callerProc = Get<uint16_t>(record + 8), returnOffset = Get<uint16_t>(record + 10);
    LoadedModule* caller = modules::ByHandle(t->Inst(), callerModule);
    t->objectData = callerObject;
    if (!caller || SelectProcedure(t, caller, callerProc) != 0 || returnOffset > t->codeSize)
        return kErrCannotReloadCode;
    t->line = Get<uint16_t>(record + 12);
    t->sp = record - argumentBytes;
    t->pc = t->codeBase + returnOffset;
    return error;
}

}  // namespace

int16_t EnterFrame(zelThread* t, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    uint64_t need = uint64_t(b) + frame::kHeader + frame::kStackReserve;
    if (t->sp + need > t->stackLimit) return ReturnFromUnbuiltFrame(t, c, kErrOutOfStack);
    // The descriptor slots and the temporaries list lie inside the frame data.
    if (uint32_t(a) * 8 + d > b || (d != 0 && d < 4)) return ReturnFromUnbuiltFrame(t, c, image::kErrBadFormat);
    uint32_t argumentBytes = c;
    if (t->sp - t->stackBase < int64_t(argumentBytes) + frame::kRecord) return image::kErrBadFormat;
    uint8_t* header = t->sp;
    memset(header, 0, frame::kHeader + b);
    uint8_t* fp = header + frame::kHeader;
    Put<uint16_t>(fp + frame::kHandler, frame::kNoHandler);
    Put<uint32_t>(fp + frame::kEvalBase, AddrOf(fp + b));
    Put<uint32_t>(fp + frame::kPrevFrame, t->depth ? AddrOf(t->fp) : 0);
    Put<uint16_t>(fp + frame::kArgBytes, c);
    Put<uint16_t>(fp + frame::kDescrSlots, a);
    Put<uint16_t>(fp + frame::kTempBytes, d);
    if (t->pendingLockTable) TakePendingLockTable(t, fp);   // else the table word stays 0
    // Whatever the two bytes above the caller's line hold (a record built elsewhere, or
    // stack words an ENTER run again finds there), the frame is not one the lean call built.
    Put<uint16_t>(fp + frame::kLeanCallMark, 0);
    t->fp = fp;
    t->sp = fp + b;
    t->depth++;
    SealFrame(t, fp);
    t->moduleRecord->busy++;
    t->statementOffset = static_cast<uint16_t>(t->pc - t->codeBase);
    const image::Procedure& p = t->moduleRecord->image.procedures[t->procedure];
    if (b != 0 && p.hasLocals) return WalkVariables(t->Instance(), p.locals, fp, b, VariableWalk::Initialise, &t->moduleRecord->image);
    return 0;
}

// Out of line, so the inline seal stays a handful of stores: a thread starts with room
// for the usual depths and grows by whole steps.
void GrowFrameSeals(zelThread* t) { t->frameSeals.resize(t->depth + 64u); }

bool FrameSealHolds(zelThread* t, uint8_t* fp, uint16_t depth) {
    const zelThread::FrameSeal* seal = SealAt(t, depth);
    if (FrameMatchesSeal(fp, seal)) return true;
    memcpy(fp + frame::kCallRecord, seal->record, sizeof seal->record);
    memcpy(fp + frame::kEvalBase, seal->header, sizeof seal->header);
    return false;
}

int16_t EnterFrameAt(zelThread* t) {
    EnterOperands e = EnterOperandsAt(t->pc);
    t->pc += e.length;
    return EnterFrame(t, e.descrSlots, e.dataBytes, e.argBytes, e.tempBytes);
}

int16_t ReleaseTemporaries(zelThread* t) {
    // The list is found through the header: code that wrote there has it put back, the
    // entries are still released, and the statement fails.
    int16_t status = FrameSealHolds(t, t->fp, t->depth) ? 0 : kErrBadAddress;
    uint8_t* list = TemporariesList(t->fp);
    if (!list) return status;
    // The count is frame data: no more entries than the list has room for are read.
    uint32_t room = (Get<uint16_t>(t->fp + frame::kTempBytes) - 4u) / 8u;
    uint32_t count = std::min(Get<uint32_t>(list), room);
    Put<uint32_t>(list, 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* entry = list + 4 + i * 8;
        ReleaseTemporary(t, Get<uint32_t>(entry), Get<uint16_t>(entry + 4), Get<uint16_t>(entry + 6));
    }
    return status;
}

namespace {

int16_t AddEntry(zelThread* t, uint32_t pointer, uint16_t aux, uint16_t kind, bool whereRoomOnly) {
    // The list is found through the header, and the entry is written where it points: code
    // that wrote there has it put back, and the statement fails before anything is written.
    if (!FrameSealHolds(t, t->fp, t->depth)) return kErrBadAddress;   // the caller still owns the value
    uint16_t bytes = Get<uint16_t>(t->fp + frame::kTempBytes);
    uint8_t* list = TemporariesList(t->fp);
    if (!list) return kErrBadAddress;   // the caller still owns the value
    // The count is frame data: compared with the room, so no count the code wrote makes
    // the entry's place wrap.
    uint32_t count = Get<uint32_t>(list), room = (bytes - 4u) / 8u;
    // A Variant's place entered again (a built-in run again when its suspended thread
    // resumes fills the same place) is cleared once: it keeps its one entry.
    if (kind == 4)
        for (uint32_t i = 0; i < std::min(count, room); ++i)
            if (Get<uint32_t>(list + 4 + i * 8) == pointer && Get<uint16_t>(list + 4 + i * 8 + 6) == kind) return 0;
    if (count >= room) return whereRoomOnly ? 0 : kErrBadAddress;   // the caller still owns the value
    uint8_t* entry = list + 4 + count * 8;
    Put<uint32_t>(entry, pointer);
    Put<uint16_t>(entry + 4, aux);
    Put<uint16_t>(entry + 6, kind);
    Put<uint32_t>(list, count + 1);
    t->CloseMarkerGate();   // released at the next statement marker
    return 0;
}

}  // namespace

int16_t AddTemporary(zelThread* t, uint32_t pointer, uint16_t aux, uint16_t kind) {
    return AddEntry(t, pointer, aux, kind, false);
}

int16_t ClearWithStatement(zelThread* t, uint32_t place) { return AddEntry(t, place, 0, 4, true); }

int16_t LeaveCallFrame(zelThread* t, bool reload, bool* last) {
    uint8_t* fp = t->fp;
    *last = false;
    // Everything below trusts the record and header: code that wrote there has them put
    // back, and the run fails once the frame is left.
    bool sealed = FrameSealHolds(t, fp, t->depth);
    // Read from the machine's record: code the frame's release runs may write the frame.
    bool leanCall = LeanCallBuilt(SealAt(t, t->depth));
    EndFrameStatements(t);
    if (ReleaseTemporaries(t) != 0) sealed = false;
    LoadedModule* module = t->moduleRecord;
    int16_t status = 0;
    if (module) {
        const image::Procedure& p = module->image.procedures[t->procedure];
        uint32_t dataBytes = PtrOf(U32At(fp, frame::kEvalBase)) - fp;
        if (p.hasLocals) status = WalkVariables(t->Instance(), p.locals, fp, dataBytes, VariableWalk::Free, &module->image);
        // A frame the lean call built took no busy count (its caller's frame holds one).
        if (module->busy && !leanCall) module->busy--;
    }
    if (!sealed && status == 0) status = kErrBadAddress;
    {
        // The slots lie in the frame, which the code writes: a text there that names a
        // damaged block is the code's doing, left alone quietly, as for module variables.
        engine::HeapFaultWatch quiet(nullptr, nullptr);
        FreeDescriptorSlots(fp);
    }
    if (SealedLockTable(t)) FreeFrameLockTable(t, fp);
    if (reload && U16At(fp, frame::kHandlerActive)) {
        t->error.code = 0;
        t->error.line = 0;
    }
    uint32_t callerModule = U32At(fp, frame::kCallerModule);
    uint16_t callerProc = U16At(fp, frame::kCallerProc);
    uint16_t returnOffset = U16At(fp, frame::kReturnOffset);
    uint32_t calleeObject = t->objectData;
    t->line = U16At(fp, frame::kCallerLine);
    t->objectData = U32At(fp, frame::kCallerObject);
    if (!t->savedCommands.empty()) RestoreCommandOfFrame(t);
    t->depth--;
    t->sp = fp + frame::kCallRecord - U16At(fp, frame::kArgBytes);
    if (t->depth == 0) {
        t->fp = t->stackBase;
        ReleaseUnheldBlocks(t, nullptr);
        *last = true;
        return status;
    }
    // Code can write its own frame record: a caller's frame that is not below this one
    // inside the stack ends the run rather than being followed.
    uint8_t* caller = PtrOf(U32At(fp, frame::kPrevFrame));
    if (caller < t->stackBase + frame::kHeader + frame::kRecord || caller >= fp) {
        t->sp = t->fp = t->stackBase;
        t->depth = 0;
        *last = true;
        return kErrBadAddress;
    }
    t->fp = caller;
    if (!FrameSealHolds(t, caller, t->depth) && status == 0) status = kErrBadAddress;
    t->statementOffset = U16At(t->fp, frame::kStatement);
    bool sameData = module && callerModule == module->handle && t->objectData == calleeObject;
    if (!sameData || !SelectLoadedCode(t, callerProc)) {
        LoadedModule* caller = modules::ByHandle(t->Inst(), callerModule);
        if (!caller) return kErrCannotReloadCode;
        int16_t selected = SelectProcedure(t, caller, callerProc);
        if (selected != 0) return kErrCannotReloadCode;
    }
    if (returnOffset > t->codeSize) return kErrCannotReloadCode;
    t->pc = t->codeBase + returnOffset;
    return status;
}

void LeaveAllFrames(zelThread* t) {
    bool last = t->depth == 0;
    while (!last) LeaveCallFrame(t, false, &last);
    t->sp = t->fp = t->stackBase;
    t->depth = 0;
    ReleaseUnheldBlocks(t, nullptr);
}

int16_t CallProcedure(zelThread* t, LoadedModule* target, uint16_t proc, uint32_t object) {
    if (proc >= target->image.procedures.size()) return kErrProcNotFound;
    if (t->sp + frame::kRecord + frame::kHeader + frame::kStackReserve > t->stackLimit) return kErrOutOfStack;
    Put<uint16_t>(t->fp + frame::kStatement, t->statementOffset);
    uint8_t* record = t->sp;
    Put<uint32_t>(record + 0, t->objectData);
    Put<uint32_t>(record + 4, t->module);
    Put<uint16_t>(record + 8, t->procedure);
    Put<uint16_t>(record + 10, static_cast<uint16_t>(t->pc - t->codeBase));
    Put<uint16_t>(record + 12, t->line);
    Put<uint16_t>(record + 14, 0);
    t->sp += frame::kRecord;
    LoadedModule* caller = t->moduleRecord;
    uint16_t callerProc = t->procedure;
    uint32_t callerObject = t->objectData;
    t->objectData = object;   // the callee's module data may be the object's
    bool sameData = target == caller && object == callerObject;
    int16_t status = sameData && SelectLoadedCode(t, proc) ? 0 : SelectProcedure(t, target, proc);
    if (status != 0) {
        t->sp -= frame::kRecord;
        t->objectData = callerObject;
        SelectProcedure(t, caller, callerProc);
        return status;
    }
    t->pc = t->codeBase;
    t->line = 0;
    return 0;
}

namespace {

// The module and procedure an external-procedure reference names, loading the module on
// first use and checking the interface the caller was compiled against.
int16_t ResolveExternal(zelThread* t, uint16_t reference, LoadedModule** out, uint16_t* number) {
    LoadedModule* module = t->moduleRecord;
    const image::ModuleImage& m = module->image;
    constexpr int16_t kErrExternalNotFound = 903;
    constexpr int16_t kErrInterfaceMismatch = 906;
    if (reference >= m.externalProcedures.size() || reference >= m.externalProcedureNames.size())
        return kErrExternalNotFound;
    const image::ExternalProcedure& ref = m.externalProcedures[reference];
    if (ref.moduleIndex >= m.externalModuleNames.size()) return kErrExternalNotFound;
    if (module->externalHandles.size() != m.externalModuleNames.size())
        module->externalHandles.assign(m.externalModuleNames.size(), 0xFFFFFFFF);
    zelInstance* instance = t->Inst();
    uint32_t& handle = module->externalHandles[ref.moduleIndex];
    LoadedModule* target = handle != 0xFFFFFFFF ? modules::ByHandle(instance, handle) : nullptr;
    if (!target) {
        const char* name = m.externalModuleNames[ref.moduleIndex].c_str();
        target = modules::ByName(instance, name);
        if (!target) {
            uint32_t loaded = 0;
            int16_t status = modules::LoadByName(instance, name, name, &loaded);
            if (status != 0) return status;
            target = modules::ByHandle(instance, loaded);
            if (!target) return kErrExternalNotFound;
        }
        handle = target->handle;
    }
    const std::string& procName = m.externalProcedureNames[reference];
    *number = 0xFFFF;
    for (size_t i = 0; i < target->image.procedureNames.size(); ++i)
        if (_stricmp(target->image.procedureNames[i].c_str(), procName.c_str()) == 0) { *number = uint16_t(i); break; }
    if (*number == 0xFFFF) return kErrExternalNotFound;
    if (target->image.procedures[*number].prototypeCrc != ref.prototypeCrc) return kErrInterfaceMismatch;
    *out = target;
    return 0;
}

}  // namespace

int16_t CallExternal(zelThread* t, uint16_t reference) {
    LoadedModule* target = nullptr;
    uint16_t number = 0;
    if (int16_t status = ResolveExternal(t, reference, &target, &number)) return status;
    return CallProcedure(t, target, number, 0);
}

int16_t CallExternalMethod(zelThread* t, uint16_t reference, uint16_t classOperand, uint32_t object) {
    constexpr int16_t kErrExternalNotFound = 903;
    uint16_t cls = ClassOfOperand(t, classOperand);
    LoadedModule* target = nullptr;
    uint16_t number = 0;
    if (int16_t status = ResolveExternal(t, reference, &target, &number)) return status;
    // Only the module of the object's class serves its methods.
    if (target->image.classIndex == 0 || modules::InstanceClassIndex(target, target->image.classIndex) != cls)
        return kErrExternalNotFound;
    if (!object) return kErrObjectNothing;
    return CallProcedure(t, target, number, object);
}
