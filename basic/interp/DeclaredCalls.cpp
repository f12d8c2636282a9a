// OP_CALL, CALL_FS, OP_CALL_NOARGS and CALL_NOARGS_FS: calls of the procedures of Declare
// statements. The descriptor codes the compiler wrote say how each argument lies on the
// interpreter stack (first argument on top) and what the routine receives in its 64-bit
// slot of the x64 Windows convention; every code the engine knows collapses onto that one
// convention (see docs/decisions.md). A procedure whose convention the instance maps to
// one of the OLE-string codes takes its Strings as BSTRs and its Variants as OLE VARIANTs
// and gives a String result as a BSTR.
#include <float.h>
#include <cstring>
#include <string>
#include "BasicStrings.h"
#include "DeclaredArgumentCodes.h"
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Instance.h"
#include "Machine.h"
#include "NativeCall.h"
#include "OleStringArguments.h"
#include "Variant.h"
#include "RegisteredCalls.h"
#include "pcode/OpcodeTables.h"

namespace {

using namespace declared;

constexpr uint32_t kMaxDeclaredArguments = 32;

uint32_t ReferencedBytes(uint8_t code) {
    switch (code) {
    case kCodeVariantRef: return 16;
    case kCodeStringRef: return 8;
    case kCodeDoubleRef: case kCodeCurrencyRef: return 8;
    default: return 1;
    }
}

// What one call hands the routine and keeps for afterwards: the ByVal Strings' texts,
// which are written back into their descriptors, and the copies of Variants by value.
struct DeclaredArguments {
    uint64_t slots[kMaxDeclaredArguments + 1] = {};
    uint32_t count = 0;
    struct Text { ZEL_STRING_DESCR* descriptor; std::string copy; };
    std::vector<Text> texts;
    std::vector<ZEL_VARIANT> variants;
};

// The call's procedure reference and its argument codes: from the constant data for the
// forms with arguments, from the operand for the NOARGS forms.
int16_t ReadCallSite(const image::ModuleImage& m, uint16_t op, uint16_t operand, uint16_t* reference,
                     uint8_t* argumentBytes, std::vector<uint8_t>* codes) {
    if (op == OPC_OP_CALL_NOARGS || op == OPC_CALL_NOARGS_FS) {
        *reference = operand;
        *argumentBytes = 0;
        return 0;
    }
    const auto& data = m.constantData;
    if (size_t(operand) + 3 > data.size()) return image::kErrBadFormat;
    *reference = static_cast<uint16_t>(data[operand] | data[operand + 1] << 8);
    *argumentBytes = data[operand + 2];
    uint32_t total = 0;
    for (size_t at = operand + 3; total < *argumentBytes; ++at) {
        if (at >= data.size() || codes->size() >= kMaxDeclaredArguments) return image::kErrBadFormat;
        codes->push_back(data[at]);
        total += StackBytesOf(data[at]);
    }
    return total == *argumentBytes ? 0 : image::kErrBadFormat;
}

// A site whose procedure reference names a member of the binding section.
bool IsBoundMemberSite(const image::ModuleImage& m, uint16_t op, uint16_t operand) {
    if (op != OPC_OP_CALL && op != OPC_CALL_FS) return false;
    if (size_t(operand) + 2 > m.constantData.size()) return false;
    uint16_t index = static_cast<uint16_t>(m.constantData[operand] | m.constantData[operand + 1] << 8);
    return index < m.references.size() &&
           (m.references[index].flags & image::kReferenceKindMask) == image::kReferenceKindMember;
}

// Strings and Variants under an OLE-string convention: BSTRs and OLE VARIANTs made for
// the call, by reference through holders that are copied back.
int16_t TakeOleArgument(zelThread* t, uint8_t code, uint8_t* at, ole::OleStringArguments* ole, uint64_t* slot) {
    bool made = false;
    switch (code) {
    case kCodeString: case kCodeStringRef: {
        auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(at), sizeof(ZEL_STRING_DESCR)));
        if (!d) return kErrBadAddress;
        made = code == kCodeStringRef ? ole->StringByReference(d, slot)
                                      : ole->StringByValue(std::string_view(d->length ? ZelDescrText(*d) : "", d->length), slot);
        break;
    }
    case kCodeVariant: {
        ZEL_VARIANT v = Get<ZEL_VARIANT>(at);
        if (!VariantSound(t, v)) return kErrBadAddress;
        made = ole->VariantByValue(v, slot);
        break;
    }
    default: {
        auto* v = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, Get<uint32_t>(at), sizeof(ZEL_VARIANT)));
        if (!v || !VariantSound(t, *v)) return kErrBadAddress;
        made = ole->VariantByReference(v, slot);
        break;
    }
    }
    return made ? 0 : PendingContextError(t);
}

bool IsOleArgument(uint8_t code) {
    return code == kCodeString || code == kCodeStringRef || code == kCodeVariant || code == kCodeVariantRef;
}

int16_t TakeArgument(zelThread* t, uint8_t code, uint8_t* at, DeclaredArguments* out, ole::OleStringArguments* ole) {
    uint64_t& slot = out->slots[out->count++];
    if (ole && IsOleArgument(code)) return TakeOleArgument(t, code, at, ole, &slot);
    switch (code) {
    case kCodeInteger: slot = uint64_t(int64_t(Get<int16_t>(at))); return 0;
    case kCodeSingle: slot = Get<uint32_t>(at); return 0;   // the float's bits, low half of XMM
    case kCodeDouble: case kCodeCurrency: slot = Get<uint64_t>(at); return 0;
    case kCodeNull: slot = 0; return 0;
    case kCodeContext: slot = reinterpret_cast<uintptr_t>(&t->context); return 0;
    case kCodeVariant:
        // Larger than 8 bytes: the convention passes a pointer to a copy.
        out->variants.push_back(Get<ZEL_VARIANT>(at));
        if (!VariantSound(t, out->variants.back())) return kErrBadAddress;
        return 0;   // the slot is set once the copies stop moving
    case kCodeString: {
        auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(at), sizeof(ZEL_STRING_DESCR)));
        if (!d) return kErrBadAddress;
        out->texts.push_back({d, std::string(d->length ? ZelDescrText(*d) : "", d->length)});
        return 0;
    }
    default:
        if (code < 0x80) {
            slot = code <= 4 ? uint64_t(int64_t(Get<int32_t>(at))) : Get<uint64_t>(at);
            return code <= 8 ? 0 : image::kErrBadFormat;
        }
        uint8_t* p = CheckedPointer(t, Get<uint32_t>(at), ReferencedBytes(code));
        if (!p) return kErrBadAddress;
        slot = reinterpret_cast<uintptr_t>(p);
        return 0;
    }
}

// Slots of Variants and Strings point into the call's own storage, fixed only once every
// argument was taken.
void PointSlotsAtCopies(const std::vector<uint8_t>& codes, uint32_t first, DeclaredArguments* a, bool ole) {
    size_t variant = 0, text = 0;
    for (size_t i = 0; i < codes.size() && !ole; ++i) {
        if (codes[i] == kCodeVariant) a->slots[first + i] = reinterpret_cast<uintptr_t>(&a->variants[variant++]);
        if (codes[i] == kCodeString) a->slots[first + i] = reinterpret_cast<uintptr_t>(a->texts[text++].copy.c_str());
    }
}

// A routine that filled a ByVal String's buffer leaves its text in the variable; the
// length stays (the routine was handed that many characters).
void WriteBackTexts(zelThread* t, const DeclaredArguments& a) {
    for (const auto& text : a.texts) {
        const char* now = text.descriptor->length ? ZelDescrText(*text.descriptor) : "";
        if (text.copy.size() == text.descriptor->length && memcmp(now, text.copy.data(), text.copy.size()) != 0)
            AssignStringDescr(t, t, text.descriptor, text.copy.data(), text.descriptor->length);
    }
}

int16_t StoreResult(zelThread* t, uint16_t resultType, const NativeResult& r, uint8_t* top, bool ole) {
    if (ole && (resultType & kDtKindMask) == kDtString) {
        // A BSTR the routine made: its text goes to the result, the BSTR is freed.
        auto* target = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(top - 4), 8));
        ZEL_VARIANT text{};
        if (!ole::TakeBstrResult(&t->context, reinterpret_cast<BSTR>(r.integer), &text)) return PendingContextError(t);
        auto* counted = static_cast<ZEL_BSTR>(engine::PointerAt(text.value.bstr));
        uint32_t length = counted ? ZelStringLen(counted) : 0;
        if (target && length > kDescrMaxLength) {
            ClearVariant(t, &text);
            return kErrOutOfStringSpace;
        }
        if (target) AssignStringDescr(t, t, target, reinterpret_cast<const char*>(counted), static_cast<uint16_t>(length));
        ClearVariant(t, &text);
        return target ? 0 : kErrBadAddress;
    }
    switch (resultType & kDtKindMask) {
    case kDtInteger: Put<int32_t>(top - 4, int16_t(r.integer)); return 0;
    case kDtLong: Put<uint32_t>(top - 4, uint32_t(r.integer)); return 0;
    case kDtSingle: { float f; memcpy(&f, &r.floating, sizeof f); Put<float>(top - 4, f); return 0; }
    case kDtDouble: case kDtDate: Put<double>(top - 8, r.floating); return 0;
    case kDtCurrency: Put<uint64_t>(top - 8, r.integer); return 0;
    case kDtString: {
        // A routine's String result is a zero-terminated text it keeps; the engine copies it.
        auto* target = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(top - 4), 8));
        if (!target) return kErrBadAddress;
        const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(r.integer));
        size_t length = text ? strnlen(text, kDescrMaxLength) : 0;
        AssignStringDescr(t, t, target, text ? text : "", static_cast<uint16_t>(length));
        return 0;
    }
    default: return 0;
    }
}

}  // namespace

int16_t CallDeclaredProcedure(zelThread* t, uint16_t op, uint16_t operand, uint8_t** spp) {
    // The pending lock table (MAKE_LOCKLIST) belongs to this call, which holds its locks
    // while the routine runs; a call that ends early leaves none behind.
    struct PendingTableOfCall {
        zelThread* t;
        ~PendingTableOfCall() { FreePendingLockTable(t); }
    } pendingTable{t};
    LoadedModule* module = t->moduleRecord;
    if (IsBoundMemberSite(module->image, op, operand)) return CallBoundMember(t, op, operand, spp);
    uint16_t referenceIndex = 0;
    uint8_t argumentBytes = 0;
    std::vector<uint8_t> codes;
    if (int16_t status = ReadCallSite(module->image, op, operand, &referenceIndex, &argumentBytes, &codes)) return status;
    if (referenceIndex >= module->image.references.size()) return image::kErrBadFormat;
    const image::ProcedureReference& reference = module->image.references[referenceIndex];
    if ((reference.flags & image::kReferenceKindMask) != image::kReferenceKindDll || reference.locator >= module->dllAddresses.size())
        return kErrNotBuilt;
    const void* entry = module->dllAddresses[reference.locator];
    if (!entry) return image::kErrBadFormat;
    uint8_t* sp = *spp;
    if (uint32_t(sp - t->stackBase) < argumentBytes) return kErrBadAddress;
    uint8_t* resultPlace = sp - argumentBytes;
    bool wantsResult = op == OPC_OP_CALL || op == OPC_OP_CALL_NOARGS;
    uint16_t resultType = reference.resultType;
    uint32_t convention = reference.word8;
    zelInstance* instance = t->Inst();
    if (convention < kConventionCodes && instance->conventionMap[convention]) convention = instance->conventionMap[convention];
    bool oleStrings = ole::IsOleStringConvention(convention);
    ole::OleStringArguments oleArguments(&t->context);
    VARIANT oleResult;
    VariantInit(&oleResult);
    DeclaredArguments a;
    ZEL_VARIANT discarded{};
    ZEL_VARIANT* variantResult = nullptr;
    if ((resultType & kDtKindMask) == kDtVariant) {
        // A Variant result comes through a hidden pointer, the convention's first slot.
        if (wantsResult) {
            if (resultPlace - 4 < t->stackBase) return kErrBadAddress;
            variantResult = reinterpret_cast<ZEL_VARIANT*>(CheckedPointer(t, Get<uint32_t>(resultPlace - 4), 16));
            if (!variantResult) return kErrBadAddress;
            ClearVariant(t, variantResult);
        } else {
            variantResult = &discarded;
        }
        a.slots[a.count++] = oleStrings ? reinterpret_cast<uintptr_t>(&oleResult) : reinterpret_cast<uintptr_t>(variantResult);
    }
    uint32_t first = a.count;
    a.variants.reserve(codes.size());
    uint8_t* cursor = sp;
    for (uint8_t code : codes) {
        cursor -= StackBytesOf(code);
        if (int16_t status = TakeArgument(t, code, cursor, &a, oleStrings ? &oleArguments : nullptr)) return status;
    }
    PointSlotsAtCopies(codes, first, &a, oleStrings);

    unsigned int control = _control87(0, 0);
    bool holdsArgumentLocks = t->pendingLockTable != 0;
    if (holdsArgumentLocks)
        if (int16_t status = HoldPendingLocks(t)) return status;
    t->GiveLock();
    NativeResult r = CallNative(entry, a.slots, a.count);
    t->TakeLock();
    if (holdsArgumentLocks) ReleaseHeldLocks(t);
    _fpreset();
    _control87(control, _MCW_EM | _MCW_RC);
    engine::SetCurrent(t->Instance(), t);
    if (r.fault) {
        t->ReseatAfterNativeFault();   // before anything follows the thread's own pointers
        if (variantResult == &discarded) ClearVariant(t, &discarded);
        PendingContextError(t);   // what the routine stored before it failed is not its answer
        return NativeFaultError(t, r.fault);
    }
    if (t->suspendFlags & kSuspendSuspended) {
        // The routine suspended the thread: it is called again on resumption, so nothing
        // is written back or stored now and the arguments stay on the stack.
        if (variantResult == &discarded) ClearVariant(t, &discarded);
        VariantClear(&oleResult);
        return 0;
    }

    WriteBackTexts(t, a);
    if (oleStrings) oleArguments.CopyBack();   // a failure is stored in the context
    bool bstrResult = oleStrings && (resultType & kDtKindMask) == kDtString;
    if (oleStrings && variantResult) {
        ZEL_VARIANT value{};
        if (ole::TakeVariantResult(&t->context, &oleResult, &value)) *variantResult = value;
    }
    if (variantResult == &discarded) ClearVariant(t, &discarded);
    // A routine that takes the context reports its errors by storing them there.
    if (int16_t pending = PendingContextError(t)) {
        if (variantResult && variantResult != &discarded) ClearVariant(t, variantResult);
        if (bstrResult) SysFreeString(reinterpret_cast<BSTR>(r.integer));
        return pending;
    }
    if (bstrResult && !wantsResult) SysFreeString(reinterpret_cast<BSTR>(r.integer));
    if (wantsResult) {
        if (int16_t status = StoreResult(t, resultType, r, resultPlace, oleStrings)) return status;
        if (variantResult) {
            // The routine's own object (a host's binding of a name, say): of the class it names.
            RecordObjectVariant(t->Inst(), *variantResult);
            if (int16_t status = AddTemporary(t, engine::AddressOf(variantResult), 0, 4)) {
                ClearVariant(t, variantResult);
                return status;
            }
        }
    }
    *spp = resultPlace;
    return 0;
}
