// The fetch-and-dispatch loop. Code position, stack top and frame pointer live in locals
// while instructions run and are written back to the thread around every routine that
// works on frames. The switch's cases are the opcode enum generated from the one
// instruction list; an opcode the machine does not execute stops with an error.
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include "ArrayElements.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "FusedInstructions.h"
#include "JoinChain.h"
#include "LeanFrames.h"
#include "LockList.h"
#include "NativeCall.h"
#include "Machine.h"
#include "PlainRecordCopy.h"
#include "OperatorRoutines.h"
#include "Variant.h"
#include "VariantOperatorRows.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr int16_t kErrOverflow = 6;
constexpr int16_t kErrDivisionByZero = 11;
constexpr int16_t kErrTypeMismatch = 13;
constexpr int16_t kErrIllegalCall = 5;
constexpr int16_t kErrIllegalNull = 94;

// Magnitude against the largest finite value: false for infinities and NaN alike, in two
// instructions where isfinite took a classification.
bool Finite(double v) { return std::fabs(v) <= std::numeric_limits<double>::max(); }

// Result of a floating-point operation whose operands were finite: an infinity or a NaN
// is the Overflow the processor would have trapped.
int16_t CheckFloat(double r) { return Finite(r) ? 0 : kErrOverflow; }

int16_t DivideDouble(double a, double b, double* r) {
    if (b == 0) { *r = 0; return a == 0 ? kErrOverflow : kErrDivisionByZero; }
    *r = a / b;
    return CheckFloat(*r);
}

template <typename T> int16_t IntDivide(T a, T b, T* r) {
    if (b == 0) return kErrDivisionByZero;
    if (b == -1 && a == std::numeric_limits<T>::min()) return kErrOverflow;
    *r = static_cast<T>(a / b);
    return 0;
}

template <typename T> int16_t IntModulo(T a, T b, T* r) {
    if (b == 0) return kErrDivisionByZero;
    *r = b == -1 ? 0 : static_cast<T>(a % b);
    return 0;
}

template <typename T> bool LoopContinues(T counter, T limit, T step) {
    return step >= 0 ? counter <= limit : counter >= limit;
}

// A variant of a typed value popped as the conversion source.
int16_t ConvertVariant(zelThread* t, const ZEL_VARIANT& src, uint16_t vt, ZEL_VARIANT* out, bool nullAsEmpty) {
    if (src.type == kVtNull && !nullAsEmpty) return kErrIllegalNull;
    if (src.type == kVtEmpty || src.type == kVtNull) {
        *out = ZEL_VARIANT{};
        out->type = vt;
        return vt == kVtString ? 0 : 0;
    }
    *out = ZEL_VARIANT{};
    int16_t status = ChangeVariantType(t, out, &src, 0, vt);
    if (status == -2430 || status == -2431) status = kErrTypeMismatch;
    return status;
}

uint16_t VariantTypeOfConversion(uint16_t op) {
    switch (op) {
    case OPC_CVT_V_I: case OPC_OP_CVT_V_I_FORIF: case OPC_CVT_STR_I: return kVtInteger;
    case OPC_CVT_V_L: case OPC_CVT_STR_L: return kVtLong;
    case OPC_CVT_V_F: case OPC_CVT_STR_F: return kVtSingle;
    case OPC_CVT_V_D: case OPC_CVT_STR_D: return kVtDouble;
    case OPC_CVT_V_C: case OPC_CVT_STR_C: return kVtCurrency;
    case OPC_CVT_V_DT: case OPC_CVT_STR_DT: return kVtDate;
    default: return kVtEmpty;
    }
}

// Bytes a value of variant type vt takes on the evaluation stack (without the type slot).
uint32_t VariantValueBytes(uint16_t vt) {
    if (vt & kVtByRef) return 4;
    switch (vt) {
    case kVtInteger: case kVtLong: case kVtSingle: case kVtString: return 4;
    case kVtDouble: case kVtCurrency: case kVtDate: case kVtObject: return 8;
    default: return 0;
    }
}

uint8_t* PushTyped(uint8_t* sp, const ZEL_VARIANT& v) {
    switch (v.type) {
    case kVtInteger: Put<int32_t>(sp, v.value.i2); return sp + 4;
    case kVtLong: case kVtSingle: case kVtString: Put<int32_t>(sp, v.value.i4); return sp + 4;
    default: Put<int64_t>(sp, v.value.cy); return sp + 8;
    }
}

// The String descriptor the next two instructions store into, when they are the push of
// a String variable's address (local, module, global or by-reference parameter) and
// STORE_DESCR; null otherwise or when that address would not pass its checks. `pc` is
// an instruction start of verified code, and a push is never a procedure's last
// instruction, so the STORE_DESCR word after it lies inside the code.
ZEL_STRING_DESCR* StoreTargetAfter(zelThread* t, const uint8_t* pc, uint8_t* fp, uint8_t* descr, uint32_t descrSize) {
    uint16_t push = Get<uint16_t>(pc);
    if (push != OPC_PUSHA_LOC_DESCR_W && push != OPC_PUSHA_MD_DESCR_W && push != OPC_PUSHA_GLOBAL_DESCR_W &&
        push != OPC_PUSH_ADDR_W)
        return nullptr;
    if (Get<uint16_t>(pc + 4) != OPC_STORE_DESCR) return nullptr;
    uint16_t operand = Get<uint16_t>(pc + 2);
    LoadedModule* m = t->moduleRecord;
    uint8_t* target = nullptr;
    switch (push) {
    case OPC_PUSHA_LOC_DESCR_W:
        if (descr && operand + 8u <= descrSize) target = descr + operand;
        break;
    case OPC_PUSHA_MD_DESCR_W:
        if (t->moduleDescriptors && operand + 8u <= m->image.descriptorSlots * 8u)
            target = t->moduleDescriptors + operand;
        break;
    case OPC_PUSHA_GLOBAL_DESCR_W:
        if (operand < m->globalData.size() && 8 <= m->globalSizes[operand]) target = m->globalData[operand];
        break;
    default: {
        uint8_t* slot = fp + static_cast<int16_t>(operand);
        if (slot >= t->stackBase && slot + 4 <= t->stackLimit) target = CheckedPointer(t, Get<uint32_t>(slot), 8);
        break;
    }
    }
    return reinterpret_cast<ZEL_STRING_DESCR*>(target);
}

// `x = x & y` where x's own block has room for y: appended without the heap lock, the
// block's size read from its header (x owns it). False when that cannot be known so or
// the room is not there; AppendToStringDescr then takes over.
bool AppendInOwnBlock(zelThread* t, ZEL_STRING_DESCR* d, const ZEL_STRING_DESCR* tail) {
    if (d->kind != 0 || !d->text || tail->length == 0) return false;
    char* own = reinterpret_cast<char*>(CheckedPointer(t, d->text, 1));   // keeps the text's chunk at hand
    uint32_t capacity = own ? engine::OwnBlockSizeIn(t->chunkSeen, own) : 0;
    uint32_t total = uint32_t(d->length) + tail->length;
    if (total > kDescrMaxLength || total + 1 > capacity) return false;
    const char* text = ZelDescrText(*tail);
    if (!text || (text >= own && text < own + capacity)) return false;   // its own text: the caller copies
    memcpy(own + d->length, text, tail->length);
    own[total] = 0;
    d->length = static_cast<uint16_t>(total);
    return true;
}

// `d = d & tail` where d is a join's temporary: tail appended to d's own text, in place
// while its block has room. False, d unchanged, where ConcatStringDescr must join.
bool AppendJoined(zelThread* t, ZEL_STRING_DESCR* d, const ZEL_STRING_DESCR* tail) {
    return AppendInOwnBlock(t, d, tail) || AppendToStringDescr(t, d, ZelDescrText(*tail), tail->length);
}

// Below this a String's old block is freed at a hand-over; from it on the join temporary
// keeps it, empty, for its next join.
constexpr uint16_t kSpareJoinBlockFrom = 256;

// Gives a join temporary's text to the String variable `target` stores it into: the same
// value a copy would give, without the copy. The variable's old block, when large, stays
// with the temporary, empty: in `s = s & a & b` run again and again the next join writes
// into it (JoinIntoSpare), so a long text is neither taken from the heap nor freed (and
// filled) at each turn. False (nothing changed) when there is no such store or either
// side's text is not plainly owned.
bool HandOverJoined(ZEL_STRING_DESCR* temp, ZEL_STRING_DESCR* target) {
    if (!target || target == temp || temp->kind != 0 || target->kind != 0) return false;
    if (target->text && target->text == temp->text) return false;   // one block is never freed under the other
    ZEL_STRING_DESCR old = *target;
    *target = *temp;
    *temp = ZEL_STRING_DESCR{};
    if (old.text && old.length >= kSpareJoinBlockFrom) temp->text = old.text;
    else ZelFreeDescr(&old);
    return true;
}

// `a & b` into a join temporary that holds an empty block left by HandOverJoined: written
// into that block when it has room. False, nothing changed, where ConcatStringDescr must
// join (no such block, too small, an operand's text in it or not plainly readable).
bool JoinIntoSpare(zelThread* t, ZEL_STRING_DESCR* slot, const ZEL_STRING_DESCR* a, const ZEL_STRING_DESCR* b) {
    if (slot->kind != 0 || slot->length != 0 || !slot->text || slot == a || slot == b) return false;
    if (a->kind == ZEL_DESCR_OLE_GLOBAL || b->kind == ZEL_DESCR_OLE_GLOBAL) return false;
    uint32_t total = uint32_t(a->length) + b->length;
    if (total == 0 || total > kDescrMaxLength) return false;
    char* own = reinterpret_cast<char*>(CheckedPointer(t, slot->text, 1));   // keeps the block's chunk at hand
    uint32_t capacity = own ? engine::OwnBlockSizeIn(t->chunkSeen, own) : 0;
    if (total + 1 > capacity) return false;
    const char* textA = a->length ? ZelDescrText(*a) : nullptr;
    const char* textB = b->length ? ZelDescrText(*b) : nullptr;
    if ((a->length && !textA) || (b->length && !textB)) return false;
    auto inside = [&](const char* p, uint32_t n) { return p && p < own + capacity && p + n > own; };
    if (inside(textA, a->length) || inside(textB, b->length)) return false;
    if (a->length) memcpy(own, textA, a->length);
    if (b->length) memcpy(own + a->length, textB, b->length);
    own[total] = 0;
    slot->length = static_cast<uint16_t>(total);
    return true;
}

// A number of a Variant that Double arithmetic takes as it is: a Double, Integer or Long.
bool DoubleOperand(const ZEL_VARIANT& v, double* out) {
    switch (v.type) {
    case kVtDouble: *out = v.value.r8; return true;
    case kVtInteger: *out = v.value.i2; return true;
    case kVtLong: *out = v.value.i4; return true;
    default: return false;
    }
}

// `a + b`, `a - b` or `a * b` of Variants where one is a Double and the other a Double,
// Integer or Long: the result is a Double, computed here. False (result untouched) for
// anything else and wherever an operand or the result is not finite, which the operator
// table's routine reports.
bool DoubleArithmetic(uint16_t op, const ZEL_VARIANT& a, const ZEL_VARIANT& b, ZEL_VARIANT* result) {
    if (op != OPC_ADD_V && op != OPC_SUB_V && op != OPC_MUL_V) return false;
    if (a.type != kVtDouble && b.type != kVtDouble) return false;
    double x = 0, y = 0;
    if (!DoubleOperand(a, &x) || !DoubleOperand(b, &y) || !std::isfinite(x) || !std::isfinite(y)) return false;
    double r = op == OPC_ADD_V ? x + y : op == OPC_SUB_V ? x - y : x * y;
    if (!std::isfinite(r)) return false;
    *result = ZEL_VARIANT{};
    result->type = kVtDouble;
    result->value.r8 = r;
    return true;
}

// A text of at most nine decimal digits after an optional minus sign and nothing else:
// its value is read here, as the general conversion would read it, without a copy.
bool PlainDigits(const ZEL_STRING_DESCR& d, int32_t* value) {
    const char* text = ZelDescrText(d);
    if (!text || d.length == 0 || d.length > 10) return false;
    bool minus = text[0] == '-';
    uint16_t i = minus ? 1 : 0;
    if (i == d.length || d.length - i > 9) return false;
    int32_t n = 0;
    for (; i < d.length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    *value = minus ? -n : n;
    return true;
}

// Whether a Variant place holds, as a plain String of its own, exactly the descriptor's
// text (a sound counted string, checked before it is read).
bool HoldsSameText(zelThread* t, const ZEL_VARIANT& place, const ZEL_STRING_DESCR& d) {
    if (place.type != kVtString || !place.value.bstr || d.length == 0 || !VariantClaimsSound(t, place)) return false;
    auto* own = static_cast<const char*>(engine::PointerAt(place.value.bstr));
    return ZelStringLen(const_cast<char*>(own)) == d.length && memcmp(own, ZelDescrText(d), d.length) == 0;
}

}  // namespace

uint32_t VariantStackBytes(uint16_t vt) { return VariantValueBytes(vt); }

uint8_t* PushVariant(uint8_t* sp, const ZEL_VARIANT& v) {
    uint16_t vt = v.type;
    if (vt & kVtByRef) { Put<uint32_t>(sp, v.value.ref); sp += 4; }
    else if (vt == kVtObject) { Put<uint32_t>(sp, v.value.ref); Put<uint32_t>(sp + 4, v.classIndex); sp += 8; }
    else if (VariantValueBytes(vt) == 4) { Put<int32_t>(sp, vt == kVtInteger ? v.value.i2 : v.value.i4); sp += 4; }
    else if (VariantValueBytes(vt) == 8) { Put<int64_t>(sp, v.value.cy); sp += 8; }
    Put<uint32_t>(sp, vt);
    return sp + 4;
}

uint8_t* PopVariant(uint8_t* sp, ZEL_VARIANT* v) {
    *v = ZEL_VARIANT{};
    sp -= 4;
    uint16_t vt = Get<uint16_t>(sp);
    v->type = vt;
    uint32_t bytes = VariantValueBytes(vt);
    sp -= bytes;
    if (vt & kVtByRef) v->value.ref = Get<uint32_t>(sp);
    else if (vt == kVtObject) { v->value.ref = Get<uint32_t>(sp); v->classIndex = Get<uint16_t>(sp + 4); }
    else if (vt == kVtInteger) v->value.i2 = Get<int16_t>(sp);
    else if (bytes == 4) v->value.i4 = Get<int32_t>(sp);
    else if (bytes == 8) v->value.cy = Get<int64_t>(sp);
    else if (vt == kVtMissing) { v->type = kVtLong; v->value.i4 = static_cast<int32_t>(0x80020004); }
    return sp;
}

bool PopVariantChecked(zelThread* t, uint8_t** sp, ZEL_VARIANT* v) {
    if (*sp - 4 < t->stackBase) return false;
    uint32_t bytes = VariantStackBytes(Get<uint16_t>(*sp - 4));
    if (*sp - 4 - bytes < t->stackBase) return false;
    *sp = PopVariant(*sp, v);
    return VariantSound(t, *v);
}

int16_t ExecutePcode(zelThread* t, bool resuming) {
    t->resuming = resuming ? 1 : 0;
    OpenMarkerGate(t);
    uint8_t* sp; uint8_t* fp; const uint8_t* pc; const uint8_t* base;
    uint8_t* const floor = t->stackBase;
    uint8_t* const limit = t->stackLimit;
    uint8_t* md; uint32_t mdSize; uint8_t* descr; uint32_t descrSize;
    const uint8_t* constants; uint32_t constSize;
    uint8_t* temporaries;   // the frame's temporaries list, released at the next statement
    const LoadedModule::FrameShape* shape;   // the running procedure's, or null
    int16_t err = 0;

// The frame pointer comes from frame records the code itself can reach; unchecked
// instructions address relative to it, so it must lie inside the stack.
#define LOAD() do { sp = t->sp; fp = t->fp; pc = t->pc; base = t->codeBase; md = t->moduleData; shape = RunningShape(t); \
        if (fp < floor || fp > limit) return kErrBadAddress; \
        mdSize = t->moduleRecord->image.moduleStorageSize; \
        constants = static_cast<const uint8_t*>(t->moduleRecord->constants); \
        constSize = static_cast<uint32_t>(t->moduleRecord->image.constantData.size()); \
        FRAME_AREAS(); } while (0)
// The descriptor slots and temporaries list of the frame at fp, from the machine's record
// of its header: a header the code wrote is found by the next seal check, and until then
// moves nothing the instructions address.
// A frame returned to with temporaries of its statement still listed has them released
// at its next marker: the marker gate is closed for it.
#define FRAME_AREAS() do { FrameAreas a_ = SealedFrameAreas(SealAt(t, t->depth)); \
        descr = a_.descr; descrSize = a_.descrSize; temporaries = a_.temporaries; \
        if (temporaries && Get<uint32_t>(temporaries) != 0) t->CloseMarkerGate(); } while (0)
// The same after a lean call or return, from the running procedure's frame shape.
#define SHAPE_FRAME_AREAS() do { FrameAreas a_ = ShapeFrameAreas(*shape, fp); \
        descr = a_.descr; descrSize = a_.descrSize; temporaries = a_.temporaries; \
        if (temporaries && Get<uint32_t>(temporaries) != 0) t->CloseMarkerGate(); } while (0)
// The same for the frame a lean call just built: its temporaries list is empty.
#define ENTERED_FRAME_AREAS() do { FrameAreas a_ = EnteredLeanFrameAreas(*shape, fp); \
        descr = a_.descr; descrSize = a_.descrSize; temporaries = a_.temporaries; } while (0)
#define SYNC() do { t->sp = sp; t->fp = fp; t->pc = pc; } while (0)
// The ENTER at t->pc: a frame that cannot be built undoes its call first, so the failure
// is raised in the caller's frame, at the calling statement.
#define ENTER_FRAME() do { int16_t s_ = EnterFrameAt(t); \
        if (s_ != 0) { sp = t->sp; fp = t->fp; pc = t->pc; RAISE(s_); } LOAD(); } while (0)
#define RAISE(e) { err = static_cast<int16_t>(e); goto raised; }
#define CHECK(e) do { int16_t s_ = (e); if (s_ != 0) { RAISE(s_); } } while (0)
#define CHECK_RAISED() do { if (t->raised) { RAISE(t->raised); } } while (0)
// A native routine (built-in or declared) suspended the thread: its instruction runs
// again, arguments and all, when the thread resumes.
#define STOP_IF_SUSPENDED() do { if (t->suspendFlags & kSuspendSuspended) { pc = at; SYNC(); \
        Put<uint16_t>(fp + frame::kStatement, t->statementOffset); t->runState = kRunSuspended; \
        return kErrProcedureInterrupted; } } while (0)
// Stack-bound and frame-bound checks. The handlers of instructions the instruction list
// marks STACK_FAST declare `stackChecks` false and leave to the next instruction without
// the check after the switch: the verifier has bounded how far a run of them moves the
// stack top from the last checked position, and the thread's stack has a guard zone on
// either side that is wider than that bound and than any frame offset.
#define NEED(n) do { if (stackChecks && sp + (n) > limit) { RAISE(kErrOutOfStack); } } while (0)
#define HAVE(n) do { if (stackChecks && sp - (n) < floor) { RAISE(kErrBadAddress); } } while (0)
// Their handlers are reached straight from the dispatch table (the label op_<name>) and
// each fetches and dispatches the next instruction itself; every other opcode goes
// through the switch.
#define FAST(ident) case OPC_##ident: op_##ident: \
        static_assert(RunsUnchecked(OPC_##ident), #ident " is not listed as STACK_FAST");
#define DIRECT(ident) case OPC_##ident: op_##ident: \
        static_assert(!RunsUnchecked(OPC_##ident), #ident " runs unchecked: mark it FAST");
#define UNCHECKED_STACK [[maybe_unused]] constexpr bool stackChecks = false
#define DISPATCH() do { op = Get<uint16_t>(pc); at = pc; pc += 2; \
        if (op >= kMachineOpcodeCount) { goto switched; } goto *kHandlers[op]; } while (0)
#define NEXT DISPATCH()
// A routine that moves the stack top gets a copy of it: sp itself never has its address
// taken, so it can live in a register for the whole loop.
#define ON_TOP(call) ({ uint8_t* top = sp; int16_t s_ = (call); sp = top; s_; })
#define OPB(i) (pc[i])
#define OPSB(i) (static_cast<int8_t>(pc[i]))
#define OPW(i) (Get<uint16_t>(pc + (i)))
#define OPSW(i) (Get<int16_t>(pc + (i)))
#define LOC(ofs, n) ({ uint8_t* q_ = fp + (ofs); if (stackChecks && (q_ < floor || q_ + (n) > limit)) RAISE(kErrBadAddress); q_; })
#define MDP(ofs, n) ({ uint32_t o_ = (ofs); if (!md || o_ + (n) > mdSize) RAISE(kErrBadAddress); md + o_; })
#define DSC(ofs) ({ uint32_t o_ = (ofs); if (o_ + 8 > descrSize) RAISE(kErrBadAddress); descr + o_; })
#define PTR(a, n) ({ uint8_t* q_ = CheckedPointer(t, (a), (n)); if (!q_) RAISE(kErrBadAddress); q_; })
#define PUSH32(v) do { NEED(4); Put<int32_t>(sp, static_cast<int32_t>(v)); sp += 4; } while (0)
#define PUSH64(v) do { NEED(8); Put<int64_t>(sp, (v)); sp += 8; } while (0)
#define PUSHD(v) do { NEED(8); Put<double>(sp, (v)); sp += 8; } while (0)
#define POP32() ({ HAVE(4); sp -= 4; Get<int32_t>(sp); })
#define POPU32() ({ HAVE(4); sp -= 4; Get<uint32_t>(sp); })
#define POPI() ({ HAVE(4); sp -= 4; Get<int16_t>(sp); })
#define POP64() ({ HAVE(8); sp -= 8; Get<int64_t>(sp); })
#define POPD() ({ HAVE(8); sp -= 8; Get<double>(sp); })
#define POPVAR(v) do { HAVE(4); uint32_t b_ = VariantValueBytes(Get<uint16_t>(sp - 4)); HAVE(4 + b_); sp = PopVariant(sp, (v)); \
        if (!VariantSound(t, *(v))) RAISE(kErrBadAddress); } while (0)
#define PUSHVAR(v) do { NEED(16); sp = PushVariant(sp, (v)); } while (0)
#define GLB(i, off, n) ({ uint32_t i_ = (i), o_ = (off); LoadedModule* m_ = t->moduleRecord; \
        if (i_ >= m_->globalData.size() || o_ + (n) > m_->globalSizes[i_]) { RAISE(kErrBadAddress); } m_->globalData[i_] + o_; })
#define DESCR_AT(a) reinterpret_cast<ZEL_STRING_DESCR*>(PTR((a), 8))
// A descriptor whose text is read next: the text must be one the engine could have made.
#define TEXT_DESCR_AT(a) ({ ZEL_STRING_DESCR* td_ = DESCR_AT(a); if (!DescrTextSound(t, *td_)) RAISE(kErrBadAddress); td_; })
#define BIN_I(expr) do { HAVE(8); int16_t b = Get<int16_t>(sp - 4); int16_t a = Get<int16_t>(sp - 8); sp -= 4; \
        int32_t r_ = (expr); Put<int32_t>(sp - 4, r_); } while (0)
#define BIN_L(expr) do { HAVE(8); int32_t b = Get<int32_t>(sp - 4); int32_t a = Get<int32_t>(sp - 8); sp -= 4; \
        int32_t r_ = (expr); Put<int32_t>(sp - 4, r_); } while (0)
#define BIN_D(expr) do { HAVE(16); double b = Get<double>(sp - 8); double a = Get<double>(sp - 16); sp -= 8; \
        double r_ = (expr); CHECK(CheckFloat(r_)); Put<double>(sp - 8, r_); } while (0)
#define BIN_F(expr) do { HAVE(8); double b = Get<float>(sp - 4); double a = Get<float>(sp - 8); sp -= 4; \
        float r_ = static_cast<float>(expr); CHECK(CheckFloat(r_)); Put<float>(sp - 4, r_); } while (0)
// Currency: 8-byte scaled integers, through the operator table's Currency routines.
#define BIN_C(fn) do { HAVE(16); CHECK(fn(t, sp - 16, sp - 16, sp - 8)); sp -= 8; } while (0)
#define CVT_FROM_C(To) do { HAVE(8); To r_{}; CHECK((ops::Convert<Currency, To>(t, &r_, sp - 8, nullptr))); sp -= 8; \
        Put<To>(sp, r_); sp += 4; } while (0)
#define CVT_TO_C(From, bytes) do { HAVE(bytes); From v_ = Get<From>(sp - (bytes)); sp -= (bytes); int64_t r_ = 0; \
        CHECK((ops::Convert<From, Currency>(t, &r_, &v_, nullptr))); PUSH64(r_); } while (0)
#define CMP_I(rel) do { HAVE(8); int16_t b = Get<int16_t>(sp - 4); int16_t a = Get<int16_t>(sp - 8); sp -= 4; \
        Put<int32_t>(sp - 4, (a rel b) ? -1 : 0); } while (0)
#define CMP_L(rel) do { HAVE(8); int32_t b = Get<int32_t>(sp - 4); int32_t a = Get<int32_t>(sp - 8); sp -= 4; \
        Put<int32_t>(sp - 4, (a rel b) ? -1 : 0); } while (0)
#define CMP_D(rel) do { HAVE(16); double b = Get<double>(sp - 8); double a = Get<double>(sp - 16); sp -= 12; \
        if (!Finite(a) || !Finite(b)) RAISE(kErrOverflow); Put<int32_t>(sp - 4, (a rel b) ? -1 : 0); } while (0)
#define CMP_F(rel) do { HAVE(8); float b = Get<float>(sp - 4); float a = Get<float>(sp - 8); sp -= 4; \
        if (!Finite(a) || !Finite(b)) RAISE(kErrOverflow); Put<int32_t>(sp - 4, (a rel b) ? -1 : 0); } while (0)
#define CMP_C(rel) do { HAVE(16); int64_t b = Get<int64_t>(sp - 8); int64_t a = Get<int64_t>(sp - 16); sp -= 12; \
        Put<int32_t>(sp - 4, (a rel b) ? -1 : 0); } while (0)
#define CMP_S(fn, rel) do { HAVE(8); uint32_t rb = POPU32(); uint32_t ra = POPU32(); \
        int16_t order = fn(t, TEXT_DESCR_AT(ra), TEXT_DESCR_AT(rb)); CHECK_RAISED(); PUSH32(((order) rel 0) ? -1 : 0); } while (0)

// A CALL of procedure n of the running module, pc past its operand.
#define CALL_IN_MODULE(n) do { if (EnterLeanFrame(t, (n), shape, sp, fp, pc)) { base = t->codeBase; ENTERED_FRAME_AREAS(); NEXT; } \
        SYNC(); CHECK(CallProcedure(t, t->moduleRecord, (n), t->objectData)); \
        /* The callee's code starts with ENTER (the verifier saw to it): its frame is built */ \
        /* here, as the ENTER handler would. */ \
        ENTER_FRAME(); } while (0)
// After an array index (pc past it, the element's address on top, `size` its element
// size): the load or store of the element that mostly follows runs here, as its own
// handler would (its address checked the same way), without a dispatch of its own. An
// index is never a procedure's last instruction: the word is code.
#define ELEMENT_ACCESS_AFTER_INDEX(size) do { \
        switch (uint16_t next_ = Get<uint16_t>(pc); (size) == 4 || (size) == 8 ? next_ : 0) { \
        case OPC_DEREF4: if ((size) == 4) { Put<int32_t>(sp - 4, Get<int32_t>(PTR(Get<uint32_t>(sp - 4), 4))); pc += 2; } break; \
        case OPC_DEREF8: if ((size) == 8) { uint8_t* e_ = PTR(Get<uint32_t>(sp - 4), 8); NEED(4); Put<int64_t>(sp - 4, Get<int64_t>(e_)); sp += 4; pc += 2; } break; \
        case OPC_STORE4: if ((size) == 4) { HAVE(8); Put<int32_t>(PTR(Get<uint32_t>(sp - 4), 4), Get<int32_t>(sp - 8)); sp -= 8; pc += 2; } break; \
        case OPC_STORE8: if ((size) == 8) { HAVE(12); Put<int64_t>(PTR(Get<uint32_t>(sp - 4), 8), Get<int64_t>(sp - 12)); sp -= 12; pc += 2; } break; \
        default: break; \
        } } while (0)
// Fused runs (FusedInstructions.h): `at` is the run's first instruction, and the operands
// are read where the image has them; pc goes past the run's last instruction.
#define FUSED(ident) op_##ident:
#define AT_W(i) Get<int16_t>(at + (i))
#define AT_L(i) Get<int32_t>(at + (i))
// PUSHI4 k; <compare>_L; JUMPIF_FALSE_W
#define UNLESS_CONST_L(rel) { UNCHECKED_STACK; int32_t a = POP32(); pc = at + 12 + ((a rel AT_L(2)) ? 0 : AT_W(10)); NEXT; }
// STATEMENT_W; <ident>: a quiet marker as STATEMENT_W runs it, then straight to the next
// instruction's handler; any other marker the full way, and the next one is dispatched.
// The label quiet_<ident> is where a loop's back edge that served this marker's check
// goes on (LOOP_MARKER).
#define STATEMENT_THEN(ident) { FULL_UNLESS_QUIET(); \
        quiet_##ident: QUIET_STATEMENT(); THEN_PLAIN(4, ident); }
// The marker at `at` the full way unless its check finds it quiet.
#define FULL_UNLESS_QUIET() do { if (!QuietMarker(t)) { op = OPC_STATEMENT_W; goto statement_marker; } } while (0)
// A Long operand taken by `fn` (an overflow-checked builtin) with the Long on top; the run
// is `length` bytes.
#define WITH_L(fn, operand, length) { UNCHECKED_STACK; HAVE(4); int32_t r; \
        if (fn(Get<int32_t>(sp - 4), int32_t(operand), &r)) RAISE(kErrOverflow); Put<int32_t>(sp - 4, r); pc = at + (length); NEXT; }
// The Long a by-reference parameter (frame offset `ofs`) refers to, as PUSH_PARAM4_W reads it.
// Mostly an argument on the stack, found without the general check's call.
#define PARAM4(ofs) ({ uint32_t a_ = Get<uint32_t>(LOC((ofs), 4)); uint8_t* p_ = PtrOf(a_); \
        if (p_ < floor || p_ + 4 > limit) { p_ = PTR(a_, 4); } Get<int32_t>(p_); })
// On to the PUSH_PARAM4_W `length` bytes after `at`: the run it starts, if it starts one of
// the parameter runs, else its plain handler.
#define THEN_PARAM4(length) do { at += (length); pc = at + 2; op = Get<uint16_t>(at); \
        if (op == FUSED_PARAM4_SUB_CONST_L || op == FUSED_PARAM4_ADD_CONST_L) goto op_FUSED_PARAM4_SUB_CONST_L; \
        if (op >= FUSED_UNLESS_PARAM4_LT_CONST_L && op <= FUSED_UNLESS_PARAM4_NE_CONST_L) goto op_FUSED_UNLESS_PARAM4_NE_CONST_L; \
        if (op == FUSED_PARAM4_STORE_LOC4) goto op_FUSED_PARAM4_STORE_LOC4; \
        if (op == FUSED_PARAM4_STORE_AT_LOC4) goto op_FUSED_PARAM4_STORE_AT_LOC4; \
        op = OPC_PUSH_PARAM4_W; goto op_PUSH_PARAM4_W; } while (0)
// STORE4 of the Long `value` at the address PUSHA_LOC_W makes of the frame offset `ofs`:
// mostly inside the stack, else through the general check, as STORE4 has it.
#define STORE_AT_LOC4(ofs, value) do { uint8_t* q_ = fp + (ofs); \
        if (q_ < floor || q_ + 4 > limit) { q_ = PTR(AddrOf(q_), 4); } Put<int32_t>(q_, (value)); } while (0)
// The next instruction, going straight to the statement that ends a procedure (its marker
// and LEAVE) when that follows, as after a function's result is stored or a jump past an
// Else: a compare that mostly holds instead of a dispatch.
#define NEXT_OR_LEAVE do { if (Get<uint16_t>(pc) == FUSED_STATEMENT_LEAVE) { \
        at = pc; pc += 2; op = FUSED_STATEMENT_LEAVE; goto op_FUSED_STATEMENT_LEAVE; } NEXT; } while (0)
// The same, going first to a loop's back edge or the jump past an Else that mostly follows
// a stored value.
#define NEXT_OR_JUMP_OR_LEAVE do { if (Get<uint16_t>(pc) == FUSED_STATEMENT_JUMP_W) { \
        at = pc; pc += 2; op = FUSED_STATEMENT_JUMP_W; goto op_FUSED_STATEMENT_JUMP_W; } NEXT_OR_LEAVE; } while (0)
// ADD_L: the two Longs on top popped, their sum in `r`.
#define POP_SUM_L(r) do { HAVE(8); if (__builtin_add_overflow(Get<int32_t>(sp - 8), Get<int32_t>(sp - 4), &(r))) RAISE(kErrOverflow); \
        sp -= 8; } while (0)
// The next instruction, going straight to the element of a local array that mostly
// follows a computed value (`a(i) = expression`) when the run for it starts there.
#define NEXT_OR_INDEX do { if (Get<uint16_t>(pc) == FUSED_INDEX_LOC_BY_LOC4) { \
        at = pc; pc += 2; op = FUSED_INDEX_LOC_BY_LOC4; goto op_FUSED_INDEX_LOC_BY_LOC4; } NEXT; } while (0)
// The Long result `value` of the run at `at`, `length` bytes, not pushed: it stays in a
// register for the runs that mostly follow (long_result).
#define LONG_RESULT(value, length) do { longValue = (value); pc = at + (length); goto long_result; } while (0)
// The 4-byte element that the index run at `run` (FUSED_INDEX_LOC_BY_LOC4: the Long
// local's offset at +2, the array's at +8) names by the quick way, or null: a subscript that
// does not fit an Integer, another element size, and whatever OneDimensionElement leaves to
// the general way. The index run's own handler then answers, checks and raises as always.
#define QUICK_ELEMENT4(run) ({ const uint8_t* r_ = (run); int32_t v_ = Get<int32_t>(fp + Get<int16_t>(r_ + 2)); \
        uint16_t s_ = 0; uint8_t* e_ = v_ >= INT16_MIN && v_ <= INT16_MAX \
            ? OneDimensionElement(t, Get<ZEL_ARRAY_DESCR>(fp + Get<int16_t>(r_ + 8)), v_, &s_) : nullptr; \
        s_ == 4 ? e_ : nullptr; })
// The words after an accumulator's push at `at` (4 bytes): the index run, the element's
// load (DEREF4) and `run`, the add-and-store into the accumulator.
#define ACCUMULATES(run) (Get<uint16_t>(at + 4) == FUSED_INDEX_LOC_BY_LOC4 && Get<uint16_t>(at + 16) == OPC_DEREF4 && \
        Get<uint16_t>(at + 18) == (run))
// On to the plain handler of the instruction `length` bytes after `at`.
#define THEN_PLAIN(length, ident) do { at += (length); pc = at + 2; op = OPC_##ident; goto op_##ident; } while (0)
// A For loop's counter, by the address its slot holds: mostly a local or an argument in
// the stack, recognised inline; anything else through the general check (a call).
#define COUNTER(a, n) ({ uint32_t a_ = (a); uint8_t* c_ = PtrOf(a_); \
        if (c_ < floor || c_ + (n) > limit) { c_ = PTR(a_, (n)); } c_; })
// FOR_NEXT_I or FOR_NEXT_L: the counter of type T stepped, then on to the loop's start
// (after `again`, which may go on itself) or past it.
#define FOR_STEP(T, again) { UNCHECKED_STACK; uint32_t counter = Get<uint32_t>(LOC(OPSW(0), 4)); \
        if (counter == 0) { pc += 10; NEXT; } \
        T step = Get<T>(LOC(OPSW(4), sizeof(T))), lim = Get<T>(LOC(OPSW(2), sizeof(T))); \
        uint8_t* c = COUNTER(counter, sizeof(T)); \
        T value; \
        if (__builtin_add_overflow(Get<T>(c), step, &value)) { pc += 10; RAISE(kErrOverflow); } \
        Put<T>(c, value); \
        bool back_ = LoopContinues(value, lim, step); \
        pc += 10 + (back_ ? OPSW(8) : 0); \
        if (back_) { again; } \
        NEXT; }
// A loop's `Next` marker at `at` (STATEMENT_W) with its Integer or Long step: one check
// counts it and the statement marker the back edge mostly lands on, the body's first.
// When the countdown or the gate wants either served in full, the marker runs as any
// fused marker does and the body's marker has its own check. The `Next` marker's place
// is recorded before the step, so an Overflow there reports the `Next` line.
#define LOOP_STATEMENTS(T, ident) { \
        if (!MarkersQuiet(t, 2)) STATEMENT_THEN(ident) \
        int32_t left = t->countdown - 2; t->countdown = left + 1; QUIET_STATEMENT(); at += 4; pc = at + 2; \
        FOR_STEP(T, LOOP_MARKER(left)) }
// After a step back, pc at the loop's start: a quiet marker there (plain or fused, not a
// breakpoint) is counted with the `Next` (countdown `left`) and goes on past its check.
// Anything else is dispatched as always.
#define LOOP_MARKER(left) do { uint16_t w_ = Get<uint16_t>(pc); \
        if (uint32_t k_ = uint32_t(w_) - kFirstFusedMarker; k_ < kQuietMarkers.size()) { \
            t->countdown = (left); at = pc; pc = at + 2; goto *kQuietMarkers[k_]; } \
        if (w_ == OPC_STATEMENT_W) { t->countdown = (left); at = pc; pc = at + 2; goto quiet_STATEMENT_W; } } while (0)
// A quiet statement marker at `at` (STATEMENT_W), counted by QuietMarker: it only records
// where the thread is. (A statement callback's error sets error.fromCallback, which keeps
// the gate closed: the full way clears it.)
static_assert(std::endian::native == std::endian::little, "the place's offset is its low half");
#define QUIET_STATEMENT() do { \
        t->statementPlace = uint32_t(static_cast<uint16_t>(at - base)) | uint32_t(Get<uint16_t>(at + 2)) << 16; } while (0)

    constexpr bool stackChecks = true;
    // The dispatch table, generated from the instruction list: the handler label of each
    // STACK_FAST opcode, the switch for the others.
#define HANDLER_STACK_FAST(pops, pushes) FAST_HANDLER
#define FAST_HANDLER(ident) &&op_##ident,
#define HANDLER_STACK_FIXED(pops, pushes) SWITCHED_HANDLER
#define SWITCHED_HANDLER(ident) &&switched,
#define HANDLER_STACK_VARIES(ident) &&switched,
#define ZEL_OPCODE_HANDLER(ident, name, code, layout, family, stack) HANDLER_##stack(ident)
    // Some opcodes that keep their checks are reached straight as well (label op_<name>,
    // marked DIRECT): they end as switched ones do, with the stack check after the switch.
    // The fused opcodes of loaded code (FusedInstructions.h) have handlers of their own.
    using HandlerTable = std::array<const void*, kMachineOpcodeCount>;
    static const HandlerTable kHandlers = ({
        HandlerTable table{ZEL_OPCODE_LIST(ZEL_OPCODE_HANDLER)};
        for (auto [op_, label_] : {std::pair<uint16_t, const void*>{OPC_CALL_B, &&op_CALL_B}, {OPC_CALL_W, &&op_CALL_W}, {OPC_LEAVE, &&op_LEAVE},
                                   {OPC_BUILTIN_B, &&op_BUILTIN_B}, {OPC_BUILTIN_W, &&op_BUILTIN_W},
                                   {OPC_ARRAY_INDEX, &&op_ARRAY_INDEX}, {OPC_DYNARRAY_INDEX, &&op_DYNARRAY_INDEX},
                                   {OPC_ARRAY_INDEX_SAVE_B, &&op_ARRAY_INDEX_SAVE_B},
                                   {OPC_ARRAY_INDEX_SAVE_W, &&op_ARRAY_INDEX_SAVE_W},
                                   {OPC_DYNARRAY_INDEX_SAVE_B, &&op_DYNARRAY_INDEX_SAVE_B},
                                   {OPC_DYNARRAY_INDEX_SAVE_W, &&op_DYNARRAY_INDEX_SAVE_W},
                                   {OPC_STRCAT_B, &&op_STRCAT_B}, {OPC_STRCAT_W, &&op_STRCAT_W},
                                   {OPC_COPY_RECSTR_W, &&op_COPY_RECSTR_W},
#define FUSED_HANDLER(ident) {ident, &&op_##ident},
                                   ZEL_FUSED_OPCODE_LIST(FUSED_HANDLER)})
            table[op_] = label_;
#undef FUSED_HANDLER
        table;
    });
#undef ZEL_OPCODE_HANDLER
#undef HANDLER_STACK_VARIES
#undef SWITCHED_HANDLER
#undef HANDLER_STACK_FIXED
#undef FAST_HANDLER
#undef HANDLER_STACK_FAST
    // Where each fused marker goes on once its check found it quiet, by its opcode less the
    // first fused marker's (LOOP_MARKER).
    constexpr uint16_t kFirstFusedMarker = FUSED_STATEMENT_JUMP_W;
    static_assert(FUSED_STATEMENT_PUSHZ4 + 1 == kFusedOpcodeEnd, "the fused markers end the fused opcodes");
    static const std::array<const void*, kFusedOpcodeEnd - kFirstFusedMarker> kQuietMarkers = {
        &&quiet_JUMP_W, &&quiet_LEAVE, &&quiet_FOR_NEXT_I, &&quiet_FOR_NEXT_L,
        &&quiet_PUSH_LOC4_W, &&quiet_PUSH_LOC8_W, &&quiet_PUSH_PARAM4_W, &&quiet_PUSHZ4};
    static_assert(FUSED_STATEMENT_LEAVE == kFirstFusedMarker + 1 && FUSED_STATEMENT_FOR_NEXT_I == kFirstFusedMarker + 2 &&
                  FUSED_STATEMENT_FOR_NEXT_L == kFirstFusedMarker + 3 && FUSED_STATEMENT_PUSH_LOC4_W == kFirstFusedMarker + 4 &&
                  FUSED_STATEMENT_PUSH_LOC8_W == kFirstFusedMarker + 5 && FUSED_STATEMENT_PUSH_PARAM4_W == kFirstFusedMarker + 6,
                  "kQuietMarkers is in the fused markers' order");
    // The opcode being run, a whole register word: as a 16-bit variable the compiler came to
    // keep it in memory, stored at every dispatch.
    uint32_t op = 0;
    int32_t longValue = 0;   // a Long result held for the runs after it (long_result)
    const uint8_t* at = nullptr;
    // The join of `s = s & ...` whose store appends to s (JoinChain.h), while its
    // statement's straight run lasts; an error ends it.
    struct DeferredJoin {
        ZEL_STRING_DESCR* slot;
        ZEL_STRING_DESCR* target;
        const uint8_t* end;   // just past the last join's operand
    } deferredJoin{};
    DeferredJoinMemo joinMemo;
    LOAD();
    if (sp < floor || sp > limit) return kErrBadAddress;
    if (int16_t pending = PendingContextError(t)) RAISE(pending);
    for (;;) {
        DISPATCH();
    switched:
        switch (op) {
        // ---- control ----
        case OPC_HALT: RAISE(kErrInvalidOpcode);
        case OPC_NOP: break;
        case OPC_STOP: {
            SYNC();
            int16_t answer = CallStatementCallback(t, kErrProcedureInterrupted);
            if (answer != 0) { t->error.fromCallback = 0; RAISE(answer); }
            break;
        }
        // A quiet statement leaves the stack alone; the others go through the check after
        // the switch.
        FAST(STATEMENT_W)
            if (QuietMarker(t)) {
            quiet_STATEMENT_W:
                QUIET_STATEMENT();
                pc += 2;
                NEXT;
            }
            [[fallthrough]];
        case OPC_STATEMENT_B: case OPC_BREAKPT_B: case OPC_BREAKPT_W: statement_marker: {
            bool word = op == OPC_STATEMENT_W || op == OPC_BREAKPT_W;
            uint16_t line = word ? OPW(0) : OPB(0);
            pc += word ? 2 : 1;
            SYNC();
            int16_t answer = StatementMarker(t, static_cast<uint16_t>(at - base), line,
                                             op == OPC_BREAKPT_B || op == OPC_BREAKPT_W);
            if (t->positionRequest >= 0) {
                // The host moved the run: it goes on (or, suspended, resumes) there with
                // the frame's evaluation stack empty, as an error handler starts.
                at = pc = base + TakePositionRequest(t);
                sp = PtrOf(Get<uint32_t>(fp + frame::kEvalBase));
            }
            if (answer != 0) { pc = at; RAISE(answer); }
            break;
        }
        case OPC_ERROR: { int16_t e = POPI(); RAISE(e <= 0 ? kErrIllegalCall : e); }
        case OPC_ASSERT: { int16_t v = POPI(); if (v == 0) RAISE(kErrAssertion); break; }
        case OPC_ON_ERROR:
            pc += 2;
            OnError(t, OPW(-2), static_cast<uint16_t>(pc - base));
            break;
        case OPC_RESUME: {
            pc += 2;
            SYNC();
            CHECK(Resume(t, OPW(-2), static_cast<uint16_t>(pc - base)));
            LOAD();
            break;
        }
        case OPC_RESUME_NEXT: {
            if (!Get<uint16_t>(fp + frame::kHandlerActive)) RAISE(kErrResumeWithoutError);
            SYNC();
            int16_t status = ResumeNext(t);
            if (status == kErrNoMoreCode) return 0;
            if (status != 0) return status;
            LOAD();
            break;
        }
        case OPC_CLEAR_ERROR: ClearError(t); break;

        // ---- constants ----
        FAST(PUSHI1) { UNCHECKED_STACK; PUSH32(OPB(0)); pc += 1; NEXT; }
        FAST(PUSHI1N) { UNCHECKED_STACK; PUSH32(static_cast<int16_t>(0xFF00 | OPB(0))); pc += 1; NEXT; }
        FAST(PUSHI2) { UNCHECKED_STACK; PUSH32(OPSW(0)); pc += 2; NEXT; }
        FAST(PUSHI4) { UNCHECKED_STACK; PUSH32(Get<int32_t>(pc)); pc += 4; NEXT; }
        FAST(PUSHI8) { UNCHECKED_STACK; PUSH64(Get<int64_t>(pc)); pc += 8; NEXT; }
        FAST(PUSHI_0) FAST(PUSHI_1) FAST(PUSHI_2) FAST(PUSHI_3) FAST(PUSHI_4) FAST(PUSHI_5) FAST(PUSHI_6) FAST(PUSHI_7)
        FAST(PUSHI_8) FAST(PUSHI_9) FAST(PUSHI_10) FAST(PUSHI_11) FAST(PUSHI_12) FAST(PUSHI_13) FAST(PUSHI_14)
        FAST(PUSHI_15) FAST(PUSHI_16) FAST(PUSHI_17) FAST(PUSHI_18) FAST(PUSHI_19) FAST(PUSHI_20) FAST(PUSHI_21)
        FAST(PUSHI_22) FAST(PUSHI_23) FAST(PUSHI_24) FAST(PUSHI_25) FAST(PUSHI_26) FAST(PUSHI_27) FAST(PUSHI_28)
        FAST(PUSHI_29) FAST(PUSHI_30) FAST(PUSHI_31) { UNCHECKED_STACK; PUSH32(op - OPC_PUSHI_0); NEXT; }
        FAST(PUSHZ4) { UNCHECKED_STACK; PUSH32(0); NEXT; }
        FAST(PUSHZ8) { UNCHECKED_STACK; PUSH64(0); NEXT; }
        case OPC_PUSHZ_V: PUSH32(kVtEmpty); break;
        case OPC_NULL: PUSH32(kVtNull); break;
        FAST(PUSH_CON8_B) FAST(PUSH_CON8_W) {
            UNCHECKED_STACK;
            uint32_t o = op == OPC_PUSH_CON8_B ? OPB(0) : OPW(0);
            pc += op == OPC_PUSH_CON8_B ? 1 : 2;
            if (!constants || o + 8 > constSize) RAISE(kErrBadAddress);
            PUSH64(Get<int64_t>(constants + o));
            NEXT;
        }
        case OPC_PUSHA_CON_B: case OPC_PUSHA_CON_W: {
            uint32_t o = op == OPC_PUSHA_CON_B ? OPB(0) : OPW(0);
            pc += op == OPC_PUSHA_CON_B ? 1 : 2;
            if (!constants || o >= constSize) RAISE(kErrBadAddress);
            PUSH32(AddrOf(constants + o));
            break;
        }
        FAST(CONST_STRING_B) FAST(CONST_STRING_W) {
            UNCHECKED_STACK;
            bool word = op == OPC_CONST_STRING_W;
            int32_t slot = word ? OPSW(0) : OPSB(0);
            uint32_t o = word ? OPW(2) : OPB(1);
            pc += word ? 4 : 2;
            if (!constants || o + 2 > constSize) RAISE(kErrBadAddress);
            uint16_t length = Get<uint16_t>(constants + o);
            if (o + 2 + length > constSize) RAISE(kErrBadAddress);
            uint8_t* d = LOC(slot, 8);
            // The text belongs to the module's constants: the descriptor only borrows it.
            ZEL_STRING_DESCR value{ZEL_DESCR_BORROWED_A, length, length ? AddrOf(constants + o + 2) : 0};
            Put<ZEL_STRING_DESCR>(d, value);
            PUSH32(AddrOf(d));
            NEXT;
        }
        FAST(NULL_STRING) { UNCHECKED_STACK; t->emptyString->descr = ZEL_STRING_DESCR{}; PUSH32(AddrOf(&t->emptyString->descr)); NEXT; }

        // ---- locals, module data, parameters ----
        FAST(PUSH_LOC1_B) { UNCHECKED_STACK; PUSH32(*LOC(OPSB(0), 1)); pc += 1; NEXT; }
        FAST(PUSH_LOC1_W) { UNCHECKED_STACK; PUSH32(*LOC(OPSW(0), 1)); pc += 2; NEXT; }
        FAST(PUSH_LOC2_B) { UNCHECKED_STACK; PUSH32(Get<int16_t>(LOC(OPSB(0), 2))); pc += 1; NEXT; }
        FAST(PUSH_LOC2_W) { UNCHECKED_STACK; PUSH32(Get<int16_t>(LOC(OPSW(0), 2))); pc += 2; NEXT; }
        FAST(PUSH_LOC4_B) FAST(PUSH_ADDR_B) { UNCHECKED_STACK; PUSH32(Get<int32_t>(LOC(OPSB(0), 4))); pc += 1; NEXT; }
        FAST(PUSH_LOC4_W) FAST(PUSH_ADDR_W) { UNCHECKED_STACK; PUSH32(Get<int32_t>(LOC(OPSW(0), 4))); pc += 2; NEXT; }
        FAST(PUSH_LOC8_B) { UNCHECKED_STACK; PUSH64(Get<int64_t>(LOC(OPSB(0), 8))); pc += 1; NEXT; }
        FAST(PUSH_LOC8_W) { UNCHECKED_STACK; PUSH64(Get<int64_t>(LOC(OPSW(0), 8))); pc += 2; NEXT; }
        case OPC_PUSH_LOC_V_B: case OPC_PUSH_LOC_V_W: {
            int32_t o = op == OPC_PUSH_LOC_V_B ? OPSB(0) : OPSW(0);
            pc += op == OPC_PUSH_LOC_V_B ? 1 : 2;
            PUSHVAR(Get<ZEL_VARIANT>(LOC(o, 16)));
            break;
        }
        FAST(PUSHA_LOC_B) { UNCHECKED_STACK; PUSH32(AddrOf(LOC(OPSB(0), 0))); pc += 1; NEXT; }
        FAST(PUSHA_LOC_W) { UNCHECKED_STACK; PUSH32(AddrOf(LOC(OPSW(0), 0))); pc += 2; NEXT; }
        FAST(PUSHA_LOC_DESCR_B) { UNCHECKED_STACK; PUSH32(AddrOf(DSC(OPB(0)))); pc += 1; NEXT; }
        FAST(PUSHA_LOC_DESCR_W) { UNCHECKED_STACK; PUSH32(AddrOf(DSC(OPW(0)))); pc += 2; NEXT; }
        case OPC_PUSHA_TEMP_O_B: case OPC_PUSHA_TEMP_O_W: {
            int32_t o = op == OPC_PUSHA_TEMP_O_B ? OPSB(0) : OPSW(0);
            pc += op == OPC_PUSHA_TEMP_O_B ? 1 : 2;
            uint8_t* slot = LOC(o, 8);
            Put<uint32_t>(slot + 4, 0);
            PUSH32(AddrOf(slot));
            break;
        }
        case OPC_PUSH_ADDR_MEM_B: PUSH32(Get<uint32_t>(LOC(OPSB(0), 4)) + OPB(1)); pc += 2; break;
        case OPC_PUSH_ADDR_MEM_W: PUSH32(Get<uint32_t>(LOC(OPSW(0), 4)) + OPW(2)); pc += 4; break;
        FAST(STORE_LOC2) { UNCHECKED_STACK; int32_t v = POP32(); Put<int16_t>(LOC(OPSW(0), 2), static_cast<int16_t>(v)); pc += 2; NEXT; }
        FAST(STORE_LOC4) { UNCHECKED_STACK; int32_t v = POP32(); Put<int32_t>(LOC(OPSW(0), 4), v); pc += 2; NEXT; }

        FAST(PUSH_MD1_B) { UNCHECKED_STACK; PUSH32(*MDP(OPB(0), 1)); pc += 1; NEXT; }
        FAST(PUSH_MD1_W) { UNCHECKED_STACK; PUSH32(*MDP(OPW(0), 1)); pc += 2; NEXT; }
        FAST(PUSH_MD2_B) { UNCHECKED_STACK; PUSH32(Get<int16_t>(MDP(OPB(0), 2))); pc += 1; NEXT; }
        FAST(PUSH_MD2_W) { UNCHECKED_STACK; PUSH32(Get<int16_t>(MDP(OPW(0), 2))); pc += 2; NEXT; }
        FAST(PUSH_MD4_B) { UNCHECKED_STACK; PUSH32(Get<int32_t>(MDP(OPB(0), 4))); pc += 1; NEXT; }
        FAST(PUSH_MD4_W) { UNCHECKED_STACK; PUSH32(Get<int32_t>(MDP(OPW(0), 4))); pc += 2; NEXT; }
        FAST(PUSH_MD8_B) { UNCHECKED_STACK; PUSH64(Get<int64_t>(MDP(OPB(0), 8))); pc += 1; NEXT; }
        FAST(PUSH_MD8_W) { UNCHECKED_STACK; PUSH64(Get<int64_t>(MDP(OPW(0), 8))); pc += 2; NEXT; }
        case OPC_PUSH_MD_V_B: PUSHVAR(Get<ZEL_VARIANT>(MDP(OPB(0), 16))); pc += 1; break;
        case OPC_PUSH_MD_V_W: PUSHVAR(Get<ZEL_VARIANT>(MDP(OPW(0), 16))); pc += 2; break;
        FAST(PUSHA_MD_B) { UNCHECKED_STACK; PUSH32(AddrOf(MDP(OPB(0), 0))); pc += 1; NEXT; }
        FAST(PUSHA_MD_W) { UNCHECKED_STACK; PUSH32(AddrOf(MDP(OPW(0), 0))); pc += 2; NEXT; }
        case OPC_PUSHA_MD_DESCR_B: case OPC_PUSHA_MD_DESCR_W: {
            uint32_t o = op == OPC_PUSHA_MD_DESCR_B ? OPB(0) : OPW(0);
            pc += op == OPC_PUSHA_MD_DESCR_B ? 1 : 2;
            uint8_t* area = t->moduleDescriptors;
            if (!area || o + 8 > t->moduleRecord->image.descriptorSlots * 8u) RAISE(kErrBadAddress);
            PUSH32(AddrOf(area + o));
            break;
        }

        // ---- globals (operand: the module's global number, MEM forms a member offset) ----
        case OPC_PUSH_GLOBAL1_B: case OPC_PUSH_GLOBAL2_B: case OPC_PUSH_GLOBAL4_B: case OPC_PUSH_GLOBAL8_B:
        case OPC_PUSH_GLOBAL1_W: case OPC_PUSH_GLOBAL2_W: case OPC_PUSH_GLOBAL4_W: case OPC_PUSH_GLOBAL8_W:
        case OPC_PUSH_GLOBAL1_MEM_B: case OPC_PUSH_GLOBAL2_MEM_B: case OPC_PUSH_GLOBAL4_MEM_B: case OPC_PUSH_GLOBAL8_MEM_B:
        case OPC_PUSH_GLOBAL1_MEM_W: case OPC_PUSH_GLOBAL2_MEM_W: case OPC_PUSH_GLOBAL4_MEM_W: case OPC_PUSH_GLOBAL8_MEM_W: {
            int width;
            uint32_t index, member = 0;
            if (op <= OPC_PUSH_GLOBAL8_B) { width = op - OPC_PUSH_GLOBAL1_B; index = OPB(0); pc += 1; }
            else if (op <= OPC_PUSH_GLOBAL8_W) { width = op - OPC_PUSH_GLOBAL1_W; index = OPW(0); pc += 2; }
            else if (op <= OPC_PUSH_GLOBAL8_MEM_B) { width = op - OPC_PUSH_GLOBAL1_MEM_B; index = OPB(0); member = OPB(1); pc += 2; }
            else { width = op - OPC_PUSH_GLOBAL1_MEM_W; index = OPW(0); member = OPW(2); pc += 4; }
            switch (width) {
            case 0: PUSH32(*GLB(index, member, 1)); break;
            case 1: PUSH32(Get<int16_t>(GLB(index, member, 2))); break;
            case 2: PUSH32(Get<int32_t>(GLB(index, member, 4))); break;
            default: PUSH64(Get<int64_t>(GLB(index, member, 8))); break;
            }
            break;
        }
        case OPC_PUSH_GLOBAL_V_B: PUSHVAR(Get<ZEL_VARIANT>(GLB(OPB(0), 0, 16))); pc += 1; break;
        case OPC_PUSH_GLOBAL_V_W: PUSHVAR(Get<ZEL_VARIANT>(GLB(OPW(0), 0, 16))); pc += 2; break;
        case OPC_PUSH_GLOBALV_MEM_B: PUSHVAR(Get<ZEL_VARIANT>(GLB(OPB(0), OPB(1), 16))); pc += 2; break;
        case OPC_PUSH_GLOBALV_MEM_W: PUSHVAR(Get<ZEL_VARIANT>(GLB(OPW(0), OPW(2), 16))); pc += 4; break;
        case OPC_PUSHA_GLOBAL_B: case OPC_PUSHA_GLOBAL_DESCR_B: PUSH32(AddrOf(GLB(OPB(0), 0, 0))); pc += 1; break;
        case OPC_PUSHA_GLOBAL_W: case OPC_PUSHA_GLOBAL_DESCR_W: PUSH32(AddrOf(GLB(OPW(0), 0, 0))); pc += 2; break;
        case OPC_PUSHA_GLOBAL_MEM_B: PUSH32(AddrOf(GLB(OPB(0), OPB(1), 0))); pc += 2; break;
        case OPC_PUSHA_GLOBAL_MEM_W: PUSH32(AddrOf(GLB(OPW(0), OPW(2), 0))); pc += 4; break;

        FAST(PUSH_PARAM1_B) FAST(PUSH_PARAM1_W) FAST(PUSH_PARAM2_B) FAST(PUSH_PARAM2_W)
        FAST(PUSH_PARAM4_B) FAST(PUSH_PARAM4_W) FAST(PUSH_PARAM8_B) FAST(PUSH_PARAM8_W) {
            UNCHECKED_STACK;
            bool word = op >= OPC_PUSH_PARAM1_W;
            int32_t o = word ? OPSW(0) : OPSB(0);
            pc += word ? 2 : 1;
            uint32_t address = Get<uint32_t>(LOC(o, 4));
            switch (word ? op - OPC_PUSH_PARAM1_W : op - OPC_PUSH_PARAM1_B) {
            case 0: PUSH32(*PTR(address, 1)); break;
            case 1: PUSH32(Get<int16_t>(PTR(address, 2))); break;
            case 2: PUSH32(Get<int32_t>(PTR(address, 4))); break;
            default: PUSH64(Get<int64_t>(PTR(address, 8))); break;
            }
            NEXT;
        }
        case OPC_PUSH_PARAMV_B: case OPC_PUSH_PARAMV_W: {
            int32_t o = op == OPC_PUSH_PARAMV_W ? OPSW(0) : OPSB(0);
            pc += op == OPC_PUSH_PARAMV_W ? 2 : 1;
            PUSHVAR(Get<ZEL_VARIANT>(PTR(Get<uint32_t>(LOC(o, 4)), 16)));
            break;
        }

        // ---- stores, pops, dereferences, stack utilities ----
        FAST(STORE1) { UNCHECKED_STACK; uint32_t a = POPU32(); int32_t v = POP32(); *PTR(a, 1) = static_cast<uint8_t>(v); NEXT; }
        FAST(STORE2) { UNCHECKED_STACK; uint32_t a = POPU32(); int32_t v = POP32(); Put<int16_t>(PTR(a, 2), static_cast<int16_t>(v)); NEXT; }
        FAST(STORE4) { UNCHECKED_STACK; uint32_t a = POPU32(); int32_t v = POP32(); Put<int32_t>(PTR(a, 4), v); NEXT; }
        FAST(STORE8) { UNCHECKED_STACK; uint32_t a = POPU32(); int64_t v = POP64(); Put<int64_t>(PTR(a, 8), v); NEXT; }
        case OPC_STORE_V: {
            uint32_t a = POPU32();
            ZEL_VARIANT v;
            POPVAR(&v);
            auto* target = reinterpret_cast<ZEL_VARIANT*>(PTR(a, 16));
            if (!VariantReleasable(t, target)) RAISE(kErrBadAddress);
            SYNC();
            CHECK(CopyVariant(t, target, &v));
            CHECK_RAISED();
            break;
        }
        FAST(POP) FAST(POP4) { UNCHECKED_STACK; HAVE(4); sp -= 4; NEXT; }
        FAST(POP8) { UNCHECKED_STACK; HAVE(8); sp -= 8; NEXT; }
        case OPC_POP_V: { ZEL_VARIANT v; POPVAR(&v); break; }
        FAST(DEREF1) { UNCHECKED_STACK; uint32_t a = POPU32(); PUSH32(*PTR(a, 1)); NEXT; }
        FAST(DEREF2) { UNCHECKED_STACK; uint32_t a = POPU32(); PUSH32(Get<int16_t>(PTR(a, 2))); NEXT; }
        FAST(DEREF4) { UNCHECKED_STACK; uint32_t a = POPU32(); PUSH32(Get<int32_t>(PTR(a, 4))); NEXT; }
        FAST(DEREF8) { UNCHECKED_STACK; uint32_t a = POPU32(); PUSH64(Get<int64_t>(PTR(a, 8))); NEXT; }
        case OPC_DEREF_V: { uint32_t a = POPU32(); PUSHVAR(Get<ZEL_VARIANT>(PTR(a, 16))); break; }
        case OPC_PUSH_DEREFED: { HAVE(4); uint32_t a = Get<uint32_t>(sp - 4); PUSH32(Get<int32_t>(PTR(a, 4))); break; }
        case OPC_DEREF_DESCR: {
            uint32_t a = POPU32();
            ZEL_STRING_DESCR* d = TEXT_DESCR_AT(a);
            t->emptyString->text[0] = 0;
            PUSH32(d->text ? d->text : AddrOf(t->emptyString->text));
            break;
        }
        FAST(PUSH_CONTEXT) { UNCHECKED_STACK; PUSH32(t->address); NEXT; }
        FAST(DUPA) { UNCHECKED_STACK; HAVE(4); int32_t v = Get<int32_t>(sp - 4); PUSH32(v); NEXT; }
        FAST(DUP2) { UNCHECKED_STACK; HAVE(4); int32_t v = Get<int16_t>(sp - 4); PUSH32(v); NEXT; }
        FAST(ADDL_CONST_B) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(sp - 4, Get<int32_t>(sp - 4) + OPSB(0)); pc += 1; NEXT; }
        FAST(ADDL_CONST_W) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(sp - 4, Get<int32_t>(sp - 4) + OPSW(0)); pc += 2; NEXT; }
        FAST(OP_NOPOP_2_B) { UNCHECKED_STACK; HAVE(4); Put<int16_t>(LOC(OPSB(0), 2), Get<int16_t>(sp - 4)); pc += 1; NEXT; }
        FAST(OP_NOPOP_2_W) { UNCHECKED_STACK; HAVE(4); Put<int16_t>(LOC(OPSW(0), 2), Get<int16_t>(sp - 4)); pc += 2; NEXT; }
        FAST(OP_NOPOP_4_B) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(LOC(OPSB(0), 4), Get<int32_t>(sp - 4)); pc += 1; NEXT; }
        FAST(OP_NOPOP_4_W) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(LOC(OPSW(0), 4), Get<int32_t>(sp - 4)); pc += 2; NEXT; }
        FAST(OP_NOPOP_8_B) { UNCHECKED_STACK; HAVE(8); Put<int64_t>(LOC(OPSB(0), 8), Get<int64_t>(sp - 8)); pc += 1; NEXT; }
        FAST(OP_NOPOP_8_W) { UNCHECKED_STACK; HAVE(8); Put<int64_t>(LOC(OPSW(0), 8), Get<int64_t>(sp - 8)); pc += 2; NEXT; }
        case OPC_CLEARA: { HAVE(4); Put<int32_t>(PTR(Get<uint32_t>(sp - 4), 4), 0); break; }
        case OPC_CLEARV: {
            HAVE(4);
            auto* v = reinterpret_cast<ZEL_VARIANT*>(PTR(Get<uint32_t>(sp - 4), 16));
            if (!VariantReleasable(t, v)) RAISE(kErrBadAddress);
            ClearVariant(t, v);
            break;
        }

        // ---- references ----
        FAST(GENREF1_B) FAST(GENREF2_B) FAST(GENREF4_B) FAST(GENREF8_B)
        FAST(GENREF1_W) FAST(GENREF2_W) FAST(GENREF4_W) FAST(GENREF8_W) {
            UNCHECKED_STACK;
            bool word = op >= OPC_GENREF1_W;
            int32_t o = word ? OPSW(0) : OPSB(0);
            pc += word ? 2 : 1;
            int kind = word ? op - OPC_GENREF1_W : op - OPC_GENREF1_B;
            uint8_t* slot;
            if (kind == 3) { int64_t v = POP64(); slot = LOC(o, 8); Put<int64_t>(slot, v); }
            else { int32_t v = POP32(); slot = LOC(o, 4); if (kind == 0) *slot = uint8_t(v); else if (kind == 1) Put<int16_t>(slot, int16_t(v)); else Put<int32_t>(slot, v); }
            PUSH32(AddrOf(slot));
            NEXT;
        }
        case OPC_GENREF_DESCR_B: case OPC_GENREF_DESCR_W: {
            uint32_t o = op == OPC_GENREF_DESCR_B ? OPB(0) : OPW(0);
            pc += op == OPC_GENREF_DESCR_B ? 1 : 2;
            ZEL_STRING_DESCR* source = TEXT_DESCR_AT(POPU32());
            auto* slot = reinterpret_cast<ZEL_STRING_DESCR*>(DSC(o));
            // The slot keeps its block from the last time round where the text fits it.
            if (slot != source && !RewriteInOwnBlock(t, slot, ZelDescrText(*source), source->length))
                AssignStringDescr(t, t, slot, ZelDescrText(*source), source->length);
            CHECK_RAISED();
            PUSH32(AddrOf(slot));
            break;
        }
        case OPC_GENREF_V_B: case OPC_GENREF_V_W: {
            int32_t o = op == OPC_GENREF_V_B ? OPSB(0) : OPSW(0);
            pc += op == OPC_GENREF_V_B ? 1 : 2;
            ZEL_VARIANT v;
            POPVAR(&v);
            auto* slot = reinterpret_cast<ZEL_VARIANT*>(LOC(o, 16));
            if (!VariantReleasable(t, slot)) RAISE(kErrBadAddress);
            CHECK(CopyVariant(t, slot, &v));
            // The place is frame data no leave clears: it is cleared when its statement
            // ends, where the frame's list has room, as a String's place is.
            SYNC();
            CHECK(ClearWithStatement(t, AddrOf(slot)));
            PUSH32(AddrOf(slot));
            break;
        }

        // ---- records ----
        case OPC_COPY_REC_W: {
            uint32_t size = OPW(0);
            pc += 2;
            uint32_t to = POPU32(); uint32_t from = POPU32();
            memmove(PTR(to, size), PTR(from, size), size);
            break;
        }
        DIRECT(COPY_RECSTR_W) {
            // A record holding strings, variants or objects: the target's old values are
            // released, the bytes copied and the copy given its own strings and references.
            uint16_t type = OPW(0);
            pc += 2;
            const LoadedModule* m = t->moduleRecord;
            const image::ModuleImage* types = &m->image;
            if (type >= m->recordCopyPlans.size()) RAISE(kErrBadAddress);
            const RecordCopyPlan& plan = m->recordCopyPlans[type];
            uint32_t size = plan.size;
            if (size == 0) RAISE(kErrBadAddress);
            uint32_t to = POPU32(); uint32_t from = POPU32();
            // Mostly a local record or an element of an array found clear of the heap's
            // records already, either way known sound without the general check's call.
#define RECORD_PLACE(a) ({ uint8_t* p_ = PtrOf(a); \
        if (!(p_ >= floor && p_ + size <= limit) && !InClearElements(t, p_, size)) { p_ = PTR((a), size); } \
        p_; })
            uint8_t* target = RECORD_PLACE(to);
            uint8_t* source = RECORD_PLACE(from);
#undef RECORD_PLACE
            if (target == source) break;
            SYNC();
            if (CopyPlainRecord(t, plan, target, source)) {
                CHECK_RAISED();
                break;
            }
            // The copy duplicates each String the source holds: a text address the code
            // wrote there is refused before the target changes.
            if (!RecordTextsSound(t, types, type, source)) RAISE(kErrBadAddress);
            WalkRecords(t, types, type, target, 1, kOpFree);
            memmove(target, source, size);
            CHECK(WalkRecords(t, types, type, target, 1, kOpDuplicate));
            CHECK_RAISED();
            break;
        }
        case OPC_STORE_FIXED_B: case OPC_STORE_FIXED_W: {
            uint32_t length = op == OPC_STORE_FIXED_B ? OPB(0) : OPW(0);
            pc += op == OPC_STORE_FIXED_B ? 1 : 2;
            uint8_t* buffer = PTR(POPU32(), length);
            ZEL_STRING_DESCR* d = TEXT_DESCR_AT(POPU32());
            uint32_t n = d->length < length ? d->length : length;
            if (n) memcpy(buffer, ZelDescrText(*d), n);
            memset(buffer + n, ' ', length - n);
            break;
        }
        case OPC_GET_FIXED_B: case OPC_GET_FIXED_W: {
            bool word = op == OPC_GET_FIXED_W;
            uint32_t length = word ? OPW(0) : OPB(0);
            uint32_t o = word ? OPW(2) : OPB(1);
            pc += word ? 4 : 2;
            uint8_t* buffer = PTR(POPU32(), length);
            auto* slot = reinterpret_cast<ZEL_STRING_DESCR*>(DSC(o));
            ZelFreeDescr(slot);
            *slot = MakeStringDescr(t, reinterpret_cast<char*>(buffer), static_cast<uint16_t>(length));
            if (length && slot->length != length) RAISE(kErrOutOfMemory);
            PUSH32(AddrOf(slot));
            break;
        }

        // ---- typed arithmetic ----
        FAST(ADD_I) { UNCHECKED_STACK; HAVE(8); int16_t b = Get<int16_t>(sp - 4), a = Get<int16_t>(sp - 8), r;
            if (__builtin_add_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(SUB_I) { UNCHECKED_STACK; HAVE(8); int16_t b = Get<int16_t>(sp - 4), a = Get<int16_t>(sp - 8), r;
            if (__builtin_sub_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(MUL_I) { UNCHECKED_STACK; HAVE(8); int16_t b = Get<int16_t>(sp - 4), a = Get<int16_t>(sp - 8), r;
            if (__builtin_mul_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(ADD_L) { UNCHECKED_STACK; HAVE(8); int32_t b = Get<int32_t>(sp - 4), a = Get<int32_t>(sp - 8), r;
            if (__builtin_add_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(SUB_L) { UNCHECKED_STACK; HAVE(8); int32_t b = Get<int32_t>(sp - 4), a = Get<int32_t>(sp - 8), r;
            if (__builtin_sub_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(MUL_L) { UNCHECKED_STACK; HAVE(8); int32_t b = Get<int32_t>(sp - 4), a = Get<int32_t>(sp - 8), r;
            if (__builtin_mul_overflow(a, b, &r)) RAISE(kErrOverflow); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(INC_I) { UNCHECKED_STACK; HAVE(4); int16_t a = Get<int16_t>(sp - 4), r;
            if (__builtin_add_overflow(a, int16_t(1), &r)) RAISE(kErrOverflow); Put<int32_t>(sp - 4, r); NEXT; }
        FAST(DIV_I) FAST(MOD_I) { UNCHECKED_STACK; HAVE(8); int16_t b = Get<int16_t>(sp - 4), a = Get<int16_t>(sp - 8), r = 0;
            CHECK(op == OPC_DIV_I ? IntDivide(a, b, &r) : IntModulo(a, b, &r)); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(DIV_L) FAST(MOD_L) { UNCHECKED_STACK; HAVE(8); int32_t b = Get<int32_t>(sp - 4), a = Get<int32_t>(sp - 8), r = 0;
            CHECK(op == OPC_DIV_L ? IntDivide(a, b, &r) : IntModulo(a, b, &r)); sp -= 4; Put<int32_t>(sp - 4, r); NEXT; }
        FAST(AND_I) { UNCHECKED_STACK; BIN_I(int16_t(a & b)); NEXT; }
        FAST(OR_I) { UNCHECKED_STACK; BIN_I(int16_t(a | b)); NEXT; }
        FAST(XOR_I) { UNCHECKED_STACK; BIN_I(int16_t(a ^ b)); NEXT; }
        FAST(EQV_I) { UNCHECKED_STACK; BIN_I(int16_t(~(a ^ b))); NEXT; }
        FAST(IMP_I) { UNCHECKED_STACK; BIN_I(int16_t(~a | b)); NEXT; }
        FAST(AND_L) { UNCHECKED_STACK; BIN_L(a & b); NEXT; }
        FAST(OR_L) { UNCHECKED_STACK; BIN_L(a | b); NEXT; }
        FAST(XOR_L) { UNCHECKED_STACK; BIN_L(a ^ b); NEXT; }
        FAST(EQV_L) { UNCHECKED_STACK; BIN_L(~(a ^ b)); NEXT; }
        FAST(IMP_L) { UNCHECKED_STACK; BIN_L(~a | b); NEXT; }
        FAST(NOT_I) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(sp - 4, int16_t(~Get<int16_t>(sp - 4))); NEXT; }
        FAST(NOT_L) { UNCHECKED_STACK; HAVE(4); Put<int32_t>(sp - 4, ~Get<int32_t>(sp - 4)); NEXT; }
        FAST(MINUS_I) { UNCHECKED_STACK; HAVE(4); int16_t a = Get<int16_t>(sp - 4); if (a == INT16_MIN) RAISE(kErrOverflow); Put<int32_t>(sp - 4, -a); NEXT; }
        FAST(MINUS_L) { UNCHECKED_STACK; HAVE(4); int32_t a = Get<int32_t>(sp - 4); if (a == INT32_MIN) RAISE(kErrOverflow); Put<int32_t>(sp - 4, -a); NEXT; }
        FAST(MINUS_F) { UNCHECKED_STACK; HAVE(4); Put<float>(sp - 4, -Get<float>(sp - 4)); NEXT; }
        FAST(MINUS_D) { UNCHECKED_STACK; HAVE(8); Put<double>(sp - 8, -Get<double>(sp - 8)); NEXT; }
        case OPC_MINUS_C: HAVE(8); CHECK(ops::CurrencyNeg(t, sp - 8, sp - 8, nullptr)); break;
        case OPC_ADD_C: BIN_C(ops::CurrencyAdd); break;
        case OPC_SUB_C: BIN_C(ops::CurrencySub); break;
        case OPC_MUL_C: BIN_C(ops::CurrencyMul); break;
        FAST(ADD_D) { UNCHECKED_STACK; BIN_D(a + b); NEXT; }
        FAST(SUB_D) { UNCHECKED_STACK; BIN_D(a - b); NEXT; }
        FAST(MUL_D) { UNCHECKED_STACK; BIN_D(a * b); NEXT; }
        FAST(DIV_D) { UNCHECKED_STACK; HAVE(16); double b = Get<double>(sp - 8), a = Get<double>(sp - 16), r;
            CHECK(DivideDouble(a, b, &r)); sp -= 8; Put<double>(sp - 8, r); NEXT; }
        FAST(ADD_F) { UNCHECKED_STACK; BIN_F(a + b); NEXT; }
        FAST(SUB_F) { UNCHECKED_STACK; BIN_F(a - b); NEXT; }
        FAST(MUL_F) { UNCHECKED_STACK; BIN_F(a * b); NEXT; }
        FAST(DIV_F) { UNCHECKED_STACK; HAVE(8); double b = Get<float>(sp - 4), a = Get<float>(sp - 8), r;
            CHECK(DivideDouble(a, b, &r)); float f = static_cast<float>(r); CHECK(CheckFloat(f));
            sp -= 4; Put<float>(sp - 4, f); NEXT; }
        FAST(POW_D) {
            UNCHECKED_STACK;
            HAVE(16);
            double b = Get<double>(sp - 8), a = Get<double>(sp - 16), r;
            if (!Finite(a)) r = a;
            else if (!Finite(b)) r = b;
            else if ((a < 0 && b != std::floor(b)) || (a == 0 && b < 0)) { RAISE(kErrIllegalCall) }
            else { r = std::pow(a, b); CHECK(CheckFloat(r)); }
            sp -= 8;
            Put<double>(sp - 8, r);
            NEXT;
        }

        // ---- comparisons ----
        FAST(LT_I) { UNCHECKED_STACK; CMP_I(<); NEXT; }
        FAST(GT_I) { UNCHECKED_STACK; CMP_I(>); NEXT; }
        FAST(LE_I) { UNCHECKED_STACK; CMP_I(<=); NEXT; }
        FAST(GE_I) { UNCHECKED_STACK; CMP_I(>=); NEXT; }
        FAST(EQ_I) { UNCHECKED_STACK; CMP_I(==); NEXT; }
        FAST(NE_I) { UNCHECKED_STACK; CMP_I(!=); NEXT; }
        FAST(LT_L) { UNCHECKED_STACK; CMP_L(<); NEXT; }
        FAST(GT_L) { UNCHECKED_STACK; CMP_L(>); NEXT; }
        FAST(LE_L) { UNCHECKED_STACK; CMP_L(<=); NEXT; }
        FAST(GE_L) { UNCHECKED_STACK; CMP_L(>=); NEXT; }
        FAST(EQ_L) { UNCHECKED_STACK; CMP_L(==); NEXT; }
        FAST(NE_L) { UNCHECKED_STACK; CMP_L(!=); NEXT; }
        FAST(LT_F) { UNCHECKED_STACK; CMP_F(<); NEXT; }
        FAST(GT_F) { UNCHECKED_STACK; CMP_F(>); NEXT; }
        FAST(LE_F) { UNCHECKED_STACK; CMP_F(<=); NEXT; }
        FAST(GE_F) { UNCHECKED_STACK; CMP_F(>=); NEXT; }
        FAST(EQ_F) { UNCHECKED_STACK; CMP_F(==); NEXT; }
        FAST(NE_F) { UNCHECKED_STACK; CMP_F(!=); NEXT; }
        FAST(LT_D) { UNCHECKED_STACK; CMP_D(<); NEXT; }
        FAST(GT_D) { UNCHECKED_STACK; CMP_D(>); NEXT; }
        FAST(LE_D) { UNCHECKED_STACK; CMP_D(<=); NEXT; }
        FAST(GE_D) { UNCHECKED_STACK; CMP_D(>=); NEXT; }
        FAST(EQ_D) { UNCHECKED_STACK; CMP_D(==); NEXT; }
        FAST(NE_D) { UNCHECKED_STACK; CMP_D(!=); NEXT; }
        FAST(LT_C) { UNCHECKED_STACK; CMP_C(<); NEXT; }
        FAST(GT_C) { UNCHECKED_STACK; CMP_C(>); NEXT; }
        FAST(LE_C) { UNCHECKED_STACK; CMP_C(<=); NEXT; }
        FAST(GE_C) { UNCHECKED_STACK; CMP_C(>=); NEXT; }
        FAST(EQ_C) { UNCHECKED_STACK; CMP_C(==); NEXT; }
        FAST(NE_C) { UNCHECKED_STACK; CMP_C(!=); NEXT; }
        FAST(LT_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, <); NEXT; }
        FAST(GT_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, >); NEXT; }
        FAST(LE_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, <=); NEXT; }
        FAST(GE_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, >=); NEXT; }
        FAST(EQ_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, ==); NEXT; }
        FAST(NE_STR) { UNCHECKED_STACK; CMP_S(CompareDescrText, !=); NEXT; }
        FAST(LT_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, <); NEXT; }
        FAST(GT_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, >); NEXT; }
        FAST(LE_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, <=); NEXT; }
        FAST(GE_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, >=); NEXT; }
        FAST(EQ_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, ==); NEXT; }
        FAST(NE_STR_BIN) { UNCHECKED_STACK; CMP_S(CompareDescrBinary, !=); NEXT; }

        // ---- conversions between the typed forms ----
        FAST(CVT_I_L) { UNCHECKED_STACK; NEXT; }
        case OPC_CVT_I_F: HAVE(4); Put<float>(sp - 4, float(Get<int16_t>(sp - 4))); break;
        FAST(CVT_I_D) FAST(CVT_I_DT) { UNCHECKED_STACK; int16_t v = POPI(); PUSHD(v); NEXT; }
        FAST(CVT_L_I) { UNCHECKED_STACK; HAVE(4); int32_t v = Get<int32_t>(sp - 4); if (v < INT16_MIN || v > INT16_MAX) RAISE(kErrOverflow); NEXT; }
        case OPC_CVT_L_F: HAVE(4); Put<float>(sp - 4, float(Get<int32_t>(sp - 4))); break;
        FAST(CVT_L_D) FAST(CVT_L_DT) { UNCHECKED_STACK; int32_t v = POP32(); PUSHD(v); NEXT; }
        FAST(CVT_F_D) FAST(CVT_F_DT) { UNCHECKED_STACK; HAVE(4); sp -= 4; float v = Get<float>(sp); PUSHD(v); NEXT; }
        case OPC_CVT_D_F: case OPC_CVT_DT_F: {
            double v = POPD();
            if (!Finite(v) || std::fabs(v) > 3.4028234663852886e38) RAISE(kErrOverflow);
            NEED(4); Put<float>(sp, float(v)); sp += 4; break;
        }
        FAST(CVT_D_DT) FAST(CVT_DT_D) { UNCHECKED_STACK; NEXT; }
        FAST(CVT_F_I) FAST(CVT_F_L) FAST(CVT_D_I) FAST(CVT_D_L) FAST(CVT_DT_I) FAST(CVT_DT_L) {
            UNCHECKED_STACK;
            double v;
            if (op == OPC_CVT_F_I || op == OPC_CVT_F_L) { HAVE(4); sp -= 4; v = Get<float>(sp); }
            else v = POPD();
            if (!Finite(v)) RAISE(kErrOverflow);
            double r = std::nearbyint(v);   // the default rounding: halves to even
            bool toInteger = op == OPC_CVT_F_I || op == OPC_CVT_D_I || op == OPC_CVT_DT_I;
            if (toInteger ? (r < INT16_MIN || r > INT16_MAX) : (r < INT32_MIN || r > INT32_MAX)) RAISE(kErrOverflow);
            PUSH32(static_cast<int32_t>(r));
            NEXT;
        }
        case OPC_CVT_I_C: { int16_t v = POPI(); PUSH64(int64_t(v) * 10000); break; }
        case OPC_CVT_L_C: { int32_t v = POP32(); PUSH64(int64_t(v) * 10000); break; }
        case OPC_CVT_C_D: case OPC_CVT_C_DT: { int64_t v = POP64(); PUSHD(double(v) / 10000.0); break; }
        case OPC_CVT_C_I: { HAVE(8); int16_t r = 0; CHECK((ops::Convert<Currency, int16_t>(t, &r, sp - 8, nullptr))); sp -= 8; PUSH32(r); break; }
        case OPC_CVT_C_L: CVT_FROM_C(int32_t); break;
        case OPC_CVT_C_F: CVT_FROM_C(float); break;
        case OPC_CVT_F_C: CVT_TO_C(float, 4); break;
        case OPC_CVT_D_C: case OPC_CVT_DT_C: CVT_TO_C(double, 8); break;

        // Conversions through variants: the typed value becomes a variant and the engine's
        // variant conversion (the operator table's conversion rows) gives the target.
        case OPC_CVT_I_V: NEED(4); PUSH32(kVtInteger); break;
        case OPC_CVT_L_V: NEED(4); PUSH32(kVtLong); break;
        case OPC_CVT_F_V: NEED(4); PUSH32(kVtSingle); break;
        case OPC_CVT_D_V: NEED(4); PUSH32(kVtDouble); break;
        case OPC_CVT_C_V: NEED(4); PUSH32(kVtCurrency); break;
        case OPC_CVT_DT_V: NEED(4); PUSH32(kVtDate); break;
        case OPC_CVT_STR_V: {
            pc += 2;
            ZEL_STRING_DESCR* d = TEXT_DESCR_AT(POPU32());
            if (Get<uint16_t>(pc) == OPC_GENREF_V_W) {
                // Passed by reference at once (a String given for a Variant parameter):
                // the reference's place takes the copy itself, as GENREF_V would copy it
                // again, and is cleared when its statement ends (the place is frame data no
                // leave clears: a recursion left one text a frame). The list entry the
                // compiler counts for the String's copy serves the place; where the list is
                // full the place keeps its value until next filled, and a place that still
                // holds the same text keeps its copy.
                auto* place = reinterpret_cast<ZEL_VARIANT*>(LOC(OPSW(2), 16));
                pc += 4;
                if (!HoldsSameText(t, *place, *d)) {
                    ZEL_BSTR copy = d->length ? ZelAllocStringLen(ZelDescrText(*d), d->length) : nullptr;
                    if (d->length && !copy) RAISE(kErrOutOfMemory);
                    ClearVariant(t, place);
                    *place = ZEL_VARIANT{};
                    place->type = kVtString;
                    place->value.bstr = engine::AddressOf(copy);
                }
                SYNC();
                CHECK(ClearWithStatement(t, AddrOf(place)));
                PUSH32(AddrOf(place));
                break;
            }
            ZEL_BSTR copy = d->length ? ZelAllocStringLen(ZelDescrText(*d), d->length) : nullptr;
            if (d->length && !copy) RAISE(kErrOutOfMemory);
            if (copy) {
                SYNC();
                if (int16_t status = AddTemporary(t, engine::AddressOf(copy), 0, 16)) { ZelFreeString(copy); RAISE(status); }
            }
            PUSH32(engine::AddressOf(copy));
            PUSH32(kVtString);
            break;
        }
        case OPC_CVT_V_I: case OPC_CVT_V_L: case OPC_CVT_V_F: case OPC_CVT_V_D: case OPC_CVT_V_C:
        case OPC_CVT_V_DT: case OPC_OP_CVT_V_I_FORIF: {
            ZEL_VARIANT v, r;
            POPVAR(&v);
            CHECK(ConvertVariant(t, v, VariantTypeOfConversion(op), &r, op == OPC_OP_CVT_V_I_FORIF));
            NEED(8);
            sp = PushTyped(sp, r);
            break;
        }
        case OPC_CVT_STR_I: case OPC_CVT_STR_L: case OPC_CVT_STR_F: case OPC_CVT_STR_D: case OPC_CVT_STR_C:
        case OPC_CVT_STR_DT: {
            ZEL_STRING_DESCR* d = TEXT_DESCR_AT(POPU32());
            ZEL_VARIANT v{}, r;
            int32_t whole = 0;
            if ((op == OPC_CVT_STR_I || op == OPC_CVT_STR_L) && PlainDigits(*d, &whole) &&
                (op == OPC_CVT_STR_L || (whole >= -32768 && whole <= 32767))) {
                r.type = op == OPC_CVT_STR_L ? kVtLong : kVtInteger;
                if (op == OPC_CVT_STR_L) r.value.i4 = whole;
                else r.value.i2 = static_cast<int16_t>(whole);
                NEED(8);
                sp = PushTyped(sp, r);
                break;
            }
            v.type = kVtString;
            ZEL_BSTR text = ZelAllocStringLen(ZelDescrText(*d), d->length);
            if (d->length && !text) RAISE(kErrOutOfMemory);
            v.value.bstr = engine::AddressOf(text);
            int16_t status = d->length == 0 ? 0 : ConvertVariant(t, v, VariantTypeOfConversion(op), &r, false);
            if (d->length == 0) { r = ZEL_VARIANT{}; r.type = VariantTypeOfConversion(op); }
            ZelFreeString(text);
            CHECK(status);
            NEED(8);
            sp = PushTyped(sp, r);
            break;
        }
        case OPC_CVT_I_STR: case OPC_CVT_L_STR: case OPC_CVT_F_STR: case OPC_CVT_D_STR: case OPC_CVT_C_STR:
        case OPC_CVT_DT_STR: case OPC_CVT_V_STR: {
            uint32_t o = OPW(0);
            pc += 2;
            ZEL_VARIANT v{};
            switch (op) {
            case OPC_CVT_I_STR: v.type = kVtInteger; v.value.i2 = POPI(); break;
            case OPC_CVT_L_STR: v.type = kVtLong; v.value.i4 = POP32(); break;
            case OPC_CVT_F_STR: v.type = kVtSingle; v.value.i4 = POP32(); break;
            case OPC_CVT_D_STR: v.type = kVtDouble; v.value.cy = POP64(); break;
            case OPC_CVT_C_STR: v.type = kVtCurrency; v.value.cy = POP64(); break;
            case OPC_CVT_DT_STR: v.type = kVtDate; v.value.cy = POP64(); break;
            default: POPVAR(&v); if (v.type == kVtNull) RAISE(kErrIllegalNull); break;
            }
            auto* slot = reinterpret_cast<ZEL_STRING_DESCR*>(DSC(o));
            // The text is written without a converted copy where it is at hand: an
            // Integer's or Long's digits, a String Variant's own text.
            char digits[12];
            const char* text = nullptr;
            uint32_t textLength = 0;
            ZEL_BSTR converted = nullptr;
            if (v.type == kVtInteger || v.type == kVtLong) {
                auto written = std::to_chars(digits, digits + sizeof digits, v.type == kVtInteger ? v.value.i2 : v.value.i4);
                text = digits;
                textLength = uint32_t(written.ptr - digits);
            } else if (v.type == kVtString) {
                text = static_cast<const char*>(engine::PointerAt(v.value.bstr));
                textLength = text ? ZelStringLen(const_cast<char*>(text)) : 0;
            } else if (v.type != kVtEmpty) {
                ZEL_VARIANT s{};
                CHECK(ConvertVariant(t, v, kVtString, &s, false));
                converted = static_cast<char*>(engine::PointerAt(s.value.bstr));
                text = converted;
                textLength = ZelStringLen(converted);
            }
            if (textLength > kDescrMaxLength) {   // never a String cut short without a word
                ZelFreeString(converted);
                RAISE(kErrOutOfStringSpace);
            }
            uint16_t length = static_cast<uint16_t>(textLength);
            // Where a store into a String variable follows, the text goes there at once,
            // the temporary is left empty and the store is stepped over; otherwise the
            // temporary keeps its own block where the text fits it.
            ZEL_STRING_DESCR* target = StoreTargetAfter(t, pc, fp, descr, descrSize);
            ZEL_STRING_DESCR* into = target && target != slot ? target : slot;
            if (into != slot || slot->kind != 0) ZelFreeDescr(slot);
            if (!RewriteInOwnBlock(t, into, text, length)) AssignStringDescr(t, t, into, text, length);
            ZelFreeString(converted);
            CHECK_RAISED();
            if (into == target) {
                pc += 6;
                break;
            }
            PUSH32(AddrOf(slot));
            break;
        }

        // ---- variant operators ----
        case OPC_ADD_V: case OPC_SUB_V: case OPC_MUL_V: case OPC_DIV_V: case OPC_IDIV_V: case OPC_POW_V:
        case OPC_MOD_V: case OPC_CAT_V: case OPC_NE_V: case OPC_EQ_V: case OPC_LT_V: case OPC_LE_V: case OPC_GT_V:
        case OPC_GE_V: case OPC_AND_V: case OPC_OR_V: case OPC_XOR_V: case OPC_IMP_V: case OPC_EQV_V: {
            ZEL_VARIANT* result;
            ZEL_VARIANT own{};
            if (op == OPC_ADD_V || op == OPC_CAT_V) {
                result = reinterpret_cast<ZEL_VARIANT*>(LOC(OPSW(0), 16));
                pc += 2;
                ClearVariant(t, result);
            } else {
                result = &own;
            }
            ZEL_VARIANT a, b;
            POPVAR(&b);
            POPVAR(&a);
            if (DoubleArithmetic(op, a, b, result)) {
                PUSHVAR(*result);
                break;
            }
            int16_t status = ApplyBinaryVariantOp(t, ModuleRowForOpcode(op, t->moduleRecord->image.textCompare), result, &a, &b);
            if (status == -2430 || status == -2431) status = kErrTypeMismatch;
            CHECK(status);
            CHECK_RAISED();
            if (result == &own && own.type == kVtString && own.value.bstr) {
                SYNC();
                if (int16_t status = AddTemporary(t, own.value.bstr, 0, 16)) { ClearVariant(t, &own); RAISE(status); }
            } else if (result != &own && result->type == kVtString && result->value.bstr) {
                // The frame's Variant keeps the text until the statement ends, not until the
                // same operation runs again: the frame's last one would outlive the call.
                SYNC();
                if (int16_t status = AddTemporary(t, AddrOf(result), 0, 4)) {
                    ClearVariant(t, result);
                    RAISE(status);
                }
            }
            PUSHVAR(*result);
            break;
        }
        case OPC_NOT_V: case OPC_NEG_V: {
            ZEL_VARIANT a, r{};
            POPVAR(&a);
            int16_t status = ApplyUnaryVariantOp(t, OperatorRowForOpcode(op), &r, &a);
            if (status == -2430 || status == -2431) status = kErrTypeMismatch;
            CHECK(status);
            PUSHVAR(r);
            break;
        }

        // ---- strings ----
        DIRECT(STRCAT_B) DIRECT(STRCAT_W) {
            uint32_t o = op == OPC_STRCAT_B ? OPB(0) : OPW(0);
            pc += op == OPC_STRCAT_B ? 1 : 2;
            ZEL_STRING_DESCR* right = TEXT_DESCR_AT(POPU32());
            ZEL_STRING_DESCR* left = TEXT_DESCR_AT(POPU32());
            auto* slot = reinterpret_cast<ZEL_STRING_DESCR*>(DSC(o));
            if (deferredJoin.slot == slot) {
                // A deferred join's temporary stands for its target's text and itself.
                if (uint32_t(deferredJoin.target->length) + left->length + right->length > kDescrMaxLength)
                    RAISE(kErrOutOfStringSpace);
                if (!DescrTextSound(t, *deferredJoin.target)) RAISE(kErrBadAddress);
                if (left != slot || right == slot) {
                    // A join the run was not seen to make (code the compiler does not
                    // write): the temporary takes the target's text first.
                    ConcatStringDescr(slot, deferredJoin.target, slot, t, t);
                    deferredJoin = DeferredJoin{};
                    CHECK_RAISED();
                } else if (deferredJoin.end == pc) {
                    // The deferred join's store: the target's own text gets the rest.
                    ZEL_STRING_DESCR* target = deferredJoin.target;
                    deferredJoin = DeferredJoin{};
                    if (!AppendJoined(t, slot, right)) {
                        ConcatStringDescr(slot, slot, right, t, t);
                        CHECK_RAISED();
                    }
                    if (!AppendInOwnBlock(t, target, slot) && !AppendToStringDescr(t, target, ZelDescrText(*slot), slot->length))
                        RAISE(kErrOutOfMemory);
                    slot->length = 0;   // its block stays for the next turn's join
                    pc += 6;
                    break;
                }
            }
            if (uint32_t(left->length) + right->length > kDescrMaxLength) RAISE(kErrOutOfStringSpace);
            // `x = x & y`: the joined text would only be copied back into x, so it is
            // appended to x's own text in place and the store is stepped over.
            if (left != right && StoreTargetAfter(t, pc, fp, descr, descrSize) == left &&
                (AppendInOwnBlock(t, left, right) || AppendToStringDescr(t, left, ZelDescrText(*right), right->length))) {
                ZelFreeDescr(slot);
                pc += 6;
                break;
            }
            // `a & b & c`: the compiler joins into the left operand's own temporary, which
            // nothing else reads, so the text grows in place; and when a store into a
            // String variable follows, the variable takes the text over, uncopied.
            if (left == slot && right != slot && AppendJoined(t, slot, right)) {
                if (HandOverJoined(slot, StoreTargetAfter(t, pc, fp, descr, descrSize))) {
                    pc += 6;
                    break;
                }
                PUSH32(AddrOf(slot));
                break;
            }
            // `s = s & a & b ...` with s long: the joins go on without s's text, which the
            // store appends to (JoinChain.h says when that gives the same value).
            if (left != slot && right != slot && left->kind == 0 && left->length >= kSpareJoinBlockFrom &&
                slot->kind == 0 && !deferredJoin.slot) {
                const uint8_t* end = RememberedJoinEnd(&joinMemo, t->codeBase, t->codeSize, pc, o, descr, left);
                if (end && StoreTargetAfter(t, end, fp, descr, descrSize) == left) {
                    ZEL_STRING_DESCR none{};
                    if (!JoinIntoSpare(t, slot, &none, right)) {
                        ConcatStringDescr(slot, &none, right, t, t);
                        CHECK_RAISED();
                    }
                    deferredJoin = DeferredJoin{slot, left, end};
                    PUSH32(AddrOf(slot));
                    break;
                }
            }
            if (!JoinIntoSpare(t, slot, left, right)) {
                ConcatStringDescr(slot, left, right, t, t);
                CHECK_RAISED();
            }
            PUSH32(AddrOf(slot));
            break;
        }
        FAST(STORE_DESCR) {
            UNCHECKED_STACK;
            ZEL_STRING_DESCR* to = DESCR_AT(POPU32());
            uint32_t fromAddress = POPU32();
            if (fromAddress) {
                ZEL_STRING_DESCR* from = TEXT_DESCR_AT(fromAddress);
                if (from != to && !RewriteInOwnBlock(t, to, ZelDescrText(*from), from->length))
                    AssignStringDescr(t, t, to, ZelDescrText(*from), from->length);
                CHECK_RAISED();
            }
            NEXT;
        }
        FAST(FREE_DESCR) { UNCHECKED_STACK; HAVE(4); ZelFreeDescr(DESCR_AT(Get<uint32_t>(sp - 4))); NEXT; }

        // ---- jumps ----
        FAST(JUMP_B) { UNCHECKED_STACK; pc += 1 + OPB(0); NEXT; }
        FAST(JUMP_W) { UNCHECKED_STACK; pc += 2 + OPSW(0); NEXT_OR_LEAVE; }
        FAST(JUMPIF_TRUE_B) { UNCHECKED_STACK; int16_t v = POPI(); pc += 1 + (v ? OPB(0) : 0); NEXT; }
        FAST(JUMPIF_TRUE_W) { UNCHECKED_STACK; int16_t v = POPI(); pc += 2 + (v ? OPSW(0) : 0); NEXT; }
        FAST(JUMPIF_FALSE_B) { UNCHECKED_STACK; int16_t v = POPI(); pc += 1 + (v ? 0 : OPB(0)); NEXT; }
        FAST(JUMPIF_FALSE_W) { UNCHECKED_STACK; int16_t v = POPI(); pc += 2 + (v ? 0 : OPSW(0)); NEXT; }
        case OPC_ON_GOTO: {
            uint16_t length = OPW(0);
            uint32_t entries = (length - 2u) / 2u;
            int16_t i = POPI();
            if (i < 0 || i > 255) RAISE(kErrIllegalCall);
            if (i == 0 || uint32_t(i) > entries) { pc += length; break; }
            const uint8_t* entryEnd = pc + 2 + 2 * i;
            pc = entryEnd + Get<int16_t>(entryEnd - 2);
            break;
        }

        // ---- loops (operands: limit and step temporaries, lock selector, target) ----
        case OPC_FOR_ENTER_C: {
            int16_t limitOfs = OPSW(0), stepOfs = OPSW(2), jump = OPSW(6);
            pc += 8;
            int64_t step = POP64(), lim = POP64(), start = POP64();
            uint32_t counter = POPU32(), slot = POPU32();
            Put<uint32_t>(PTR(slot, 4), counter);
            Put<int64_t>(PTR(counter, 8), start);
            Put<int64_t>(LOC(stepOfs, 8), step);
            Put<int64_t>(LOC(limitOfs, 8), lim);
            if (!LoopContinues(start, lim, step)) pc += jump;
            break;
        }
        case OPC_FOR_NEXT_C: {
            int16_t slotOfs = OPSW(0), limitOfs = OPSW(2), stepOfs = OPSW(4), jump = OPSW(8);
            pc += 10;
            uint32_t counter = Get<uint32_t>(LOC(slotOfs, 4));
            if (counter == 0) break;
            int64_t step = Get<int64_t>(LOC(stepOfs, 8)), lim = Get<int64_t>(LOC(limitOfs, 8));
            uint8_t* c = PTR(counter, 8);
            CHECK(ops::CurrencyAdd(t, c, c, &step));
            if (LoopContinues(Get<int64_t>(c), lim, step)) pc += jump;
            break;
        }
        case OPC_FOR_ENTER_V: {
            int16_t limitOfs = OPSW(0), stepOfs = OPSW(2), jump = OPSW(6);
            pc += 8;
            ZEL_VARIANT step, lim, start;
            POPVAR(&step);
            POPVAR(&lim);
            POPVAR(&start);
            uint32_t counter = POPU32(), slot = POPU32();
            auto* counterValue = reinterpret_cast<ZEL_VARIANT*>(PTR(counter, 16));
            auto* limitSlot = reinterpret_cast<ZEL_VARIANT*>(LOC(limitOfs, 16));
            auto* stepSlot = reinterpret_cast<ZEL_VARIANT*>(LOC(stepOfs, 16));
            if (!VariantReleasable(t, counterValue)) RAISE(kErrBadAddress);
            Put<uint32_t>(PTR(slot, 4), counter);
            bool exits = false;
            SYNC();
            CHECK(ForEnterVariant(t, counterValue, start, lim, step, limitSlot, stepSlot, &exits));
            if (exits) pc += jump;
            break;
        }
        case OPC_FOR_NEXT_V: {
            int16_t slotOfs = OPSW(0), limitOfs = OPSW(2), stepOfs = OPSW(4), jump = OPSW(8);
            pc += 10;
            uint32_t counter = Get<uint32_t>(LOC(slotOfs, 4));
            if (counter == 0) break;
            bool again = false;
            auto* counterValue = reinterpret_cast<ZEL_VARIANT*>(PTR(counter, 16));
            const ZEL_VARIANT& limitValue = *reinterpret_cast<ZEL_VARIANT*>(LOC(limitOfs, 16));
            const ZEL_VARIANT& stepValue = *reinterpret_cast<ZEL_VARIANT*>(LOC(stepOfs, 16));
            // The slots are frame memory that typed stores may have written.
            if (!VariantSound(t, *counterValue) || !VariantReleasable(t, counterValue) || !VariantSound(t, limitValue) ||
                !VariantSound(t, stepValue))
                RAISE(kErrBadAddress);
            SYNC();
            CHECK(ForNextVariant(t, counterValue, limitValue, stepValue, &again));
            if (again) pc += jump;
            break;
        }
        FAST(FOR_ENTER_I) FAST(FOR_ENTER_L) FAST(FOR_ENTER_D) FAST(FOR_ENTER_F) {
            UNCHECKED_STACK;
            int16_t limitOfs = OPSW(0), stepOfs = OPSW(2), jump = OPSW(6);
            pc += 8;
            bool exits;
            if (op == OPC_FOR_ENTER_I || op == OPC_FOR_ENTER_L) {
                bool wide = op == OPC_FOR_ENTER_L;
                int32_t step = POP32(), lim = POP32(), start = POP32();
                uint32_t counter = POPU32(), slot = POPU32();
                if (!wide) { step = int16_t(step); lim = int16_t(lim); start = int16_t(start); }
                Put<uint32_t>(PTR(slot, 4), counter);
                if (wide) Put<int32_t>(PTR(counter, 4), start); else Put<int16_t>(PTR(counter, 2), int16_t(start));
                if (wide) { Put<int32_t>(LOC(stepOfs, 4), step); Put<int32_t>(LOC(limitOfs, 4), lim); }
                else { Put<int16_t>(LOC(stepOfs, 2), int16_t(step)); Put<int16_t>(LOC(limitOfs, 2), int16_t(lim)); }
                exits = !LoopContinues(start, lim, step);
            } else {
                bool single = op == OPC_FOR_ENTER_F;
                double step, lim, start;
                if (single) { HAVE(12); sp -= 4; step = Get<float>(sp); sp -= 4; lim = Get<float>(sp); sp -= 4; start = Get<float>(sp); }
                else { step = POPD(); lim = POPD(); start = POPD(); }
                uint32_t counter = POPU32(), slot = POPU32();
                if (!Finite(step) || !Finite(lim) || !Finite(start)) RAISE(kErrOverflow);
                Put<uint32_t>(PTR(slot, 4), counter);
                if (single) { Put<float>(PTR(counter, 4), float(start)); Put<float>(LOC(stepOfs, 4), float(step)); Put<float>(LOC(limitOfs, 4), float(lim)); }
                else { Put<double>(PTR(counter, 8), start); Put<double>(LOC(stepOfs, 8), step); Put<double>(LOC(limitOfs, 8), lim); }
                exits = !LoopContinues(start, lim, step);
            }
            if (exits) pc += jump;
            NEXT;
        }
        // The typed steps find their counter in the stack inline (COUNTER); the Integer and
        // Long ones, the loops most code runs, have a handler each.
        FAST(FOR_NEXT_L) FOR_STEP(int32_t, )
        FAST(FOR_NEXT_I) FOR_STEP(int16_t, )
        FAST(FOR_NEXT_D) FAST(FOR_NEXT_F) {
            UNCHECKED_STACK;
            int16_t slotOfs = OPSW(0), limitOfs = OPSW(2), stepOfs = OPSW(4), jump = OPSW(8);
            pc += 10;
            uint32_t counter = Get<uint32_t>(LOC(slotOfs, 4));
            if (counter == 0) NEXT;
            bool again;
            if (op == OPC_FOR_NEXT_D) {
                double step = Get<double>(LOC(stepOfs, 8)), lim = Get<double>(LOC(limitOfs, 8));
                uint8_t* c = COUNTER(counter, 8);
                double value = Get<double>(c) + step;
                CHECK(CheckFloat(value));
                Put<double>(c, value);
                again = LoopContinues(value, lim, step);
            } else {
                float step = Get<float>(LOC(stepOfs, 4)), lim = Get<float>(LOC(limitOfs, 4));
                uint8_t* c = COUNTER(counter, 4);
                float value = Get<float>(c) + step;
                CHECK(CheckFloat(value));
                Put<float>(c, value);
                again = LoopContinues(value, lim, step);
            }
            if (again) pc += jump;
            NEXT;
        }

        // ---- calls and frames ----
        case OPC_ENTER_B: case OPC_ENTER_W:
            pc = at;
            SYNC();
            ENTER_FRAME();
            break;
        DIRECT(LEAVE) {
            uint16_t releaseResult = OPW(0);
            pc += 2;
            if (Get<uint16_t>(fp + frame::kHandlerActive)) RAISE(kErrNoResume);
            if (releaseResult == 0 && LeaveLeanFrame(t, shape, temporaries, sp, fp, pc)) {
                base = t->codeBase;
                SHAPE_FRAME_AREAS();
                NEXT;
            }
            SYNC();
            // An object result's class is numbered by the callee's module.
            uint16_t resultClass = (releaseResult & 0x8000) ? ClassOfOperand(t, releaseResult & 0x7FFF) : 0;
            bool last = false;
            int16_t status = LeaveCallFrame(t, true, &last);
            if (last) return status;
            LOAD();
            if (status != 0) RAISE(status);
            if ((releaseResult == 1 || (releaseResult & 0x8000)) && sp - 4 >= floor && Get<uint32_t>(sp - 4) != 0) {
                uint32_t result = Get<uint32_t>(sp - 4);
                uint16_t kind = releaseResult == 1 ? 4 : 0;   // a Variant's address, or an object
                if (int16_t s = AddTemporary(t, result, resultClass, kind)) {
                    ReleaseTemporary(t, result, resultClass, kind);
                    RAISE(s);
                }
            }
            break;
        }
        DIRECT(CALL_B) DIRECT(CALL_W) {
            uint16_t n = op == OPC_CALL_B ? OPB(0) : OPW(0);
            pc += op == OPC_CALL_B ? 1 : 2;
            CALL_IN_MODULE(n);
            break;
        }
        case OPC_CALLX_B: case OPC_CALLX_W: {
            uint16_t n = op == OPC_CALLX_B ? OPB(0) : OPW(0);
            pc += op == OPC_CALLX_B ? 1 : 2;
            SYNC();
            int16_t status = CallExternal(t, n);
            LOAD();
            CHECK(status);
            break;
        }

        case OPC_OP_COPYBK_B: case OPC_OP_COPYBK_W: {
            bool word = op == OPC_OP_COPYBK_W;
            uint8_t levels = OPB(0), kind = OPB(1);
            uint16_t member = word ? OPW(2) : OPB(2), fourth = word ? OPW(4) : OPB(3);
            pc += word ? 6 : 4;
            SYNC();
            CHECK(ON_TOP(CopyBack(t, levels, kind, member, fourth, &top)));
            break;
        }
        case OPC_OP_TRASH_ADT_B: case OPC_OP_TRASH_ADT_W: {
            uint16_t type = op == OPC_OP_TRASH_ADT_B ? OPB(0) : OPW(0);
            pc += op == OPC_OP_TRASH_ADT_B ? 1 : 2;
            SYNC();
            CHECK(TrashRecord(t, type, sp));
            break;
        }

        // ---- fused runs ----
        FUSED(FUSED_PUSHZ4_PUSH_PARAM4_W) { UNCHECKED_STACK; PUSH32(0); THEN_PARAM4(2); }
        FUSED(FUSED_STATEMENT_PUSHZ4) { FULL_UNLESS_QUIET();
        quiet_PUSHZ4: QUIET_STATEMENT(); at += 4; pc = at + 2;
            op = Get<uint16_t>(at);
            if (op == FUSED_CALL_PARAM4_SUB_CONST_L || op == FUSED_CALL_PARAM4_ADD_CONST_L) goto op_FUSED_CALL_PARAM4_SUB_CONST_L;
            if (op == FUSED_PUSHZ4_PUSH_PARAM4_W) goto op_FUSED_PUSHZ4_PUSH_PARAM4_W;
            op = OPC_PUSHZ4; goto op_PUSHZ4; }
        // Mostly a loop's back edge (`Loop`, `Wend`): one check counts the marker and the one
        // the jump lands on, as a `Next` does.
        FUSED(FUSED_STATEMENT_JUMP_W) {
            if (!MarkersQuiet(t, 2)) STATEMENT_THEN(JUMP_W)
            int32_t left = t->countdown - 2; t->countdown = left + 1; QUIET_STATEMENT();
            pc = at + 8 + Get<int16_t>(at + 6);
            LOOP_MARKER(left);
            NEXT_OR_LEAVE; }
        FUSED(FUSED_STATEMENT_LEAVE) STATEMENT_THEN(LEAVE)
        FUSED(FUSED_STATEMENT_FOR_NEXT_I) LOOP_STATEMENTS(int16_t, FOR_NEXT_I)
        FUSED(FUSED_STATEMENT_FOR_NEXT_L) LOOP_STATEMENTS(int32_t, FOR_NEXT_L)
        // The Long local's push may start a run of its own: that run's handler then.
        FUSED(FUSED_STATEMENT_PUSH_LOC4_W) { FULL_UNLESS_QUIET();
        quiet_PUSH_LOC4_W: QUIET_STATEMENT(); at += 4; pc = at + 2; op = Get<uint16_t>(at);
            if (op == FUSED_LOC4_MUL_LOC2_AS_L || op == FUSED_LOC4_ADD_LOC2_AS_L) goto op_FUSED_LOC4_MUL_LOC2_AS_L;
            if (op == FUSED_LOC4_ACCUMULATE_ELEMENT_L) goto op_FUSED_LOC4_ACCUMULATE_ELEMENT_L;
            if (op == FUSED_LOC4_SUB_LOC4_L) goto op_FUSED_LOC4_SUB_LOC4_L;
            if (uint16_t(op - FUSED_UNLESS_LOC4_LT_LOC4_L) <= FUSED_UNLESS_LOC4_NE_LOC4_L - FUSED_UNLESS_LOC4_LT_LOC4_L)
                goto op_FUSED_UNLESS_LOC4_LT_LOC4_L;
            op = OPC_PUSH_LOC4_W; goto op_PUSH_LOC4_W; }
        // A Double accumulator's push, mostly followed by an element to add.
        FUSED(FUSED_STATEMENT_PUSH_LOC8_W) { FULL_UNLESS_QUIET();
        quiet_PUSH_LOC8_W: QUIET_STATEMENT();
            if (Get<uint16_t>(at + 4) == FUSED_LOC8_ACCUMULATE_ELEMENT_D) {
                at += 4; pc = at + 2; op = FUSED_LOC8_ACCUMULATE_ELEMENT_D; goto op_FUSED_LOC8_ACCUMULATE_ELEMENT_D; }
            { UNCHECKED_STACK; PUSH64(Get<int64_t>(LOC(AT_W(6), 8))); } pc = at + 8; NEXT_OR_INDEX; }
        FUSED(FUSED_STATEMENT_PUSH_PARAM4_W) { FULL_UNLESS_QUIET();
        quiet_PUSH_PARAM4_W: QUIET_STATEMENT(); THEN_PARAM4(4); }
        FUSED(FUSED_ADD_CONST_L) { UNCHECKED_STACK; HAVE(4); int32_t r;
            if (__builtin_add_overflow(Get<int32_t>(sp - 4), AT_L(2), &r)) RAISE(kErrOverflow);
            sp -= 4; LONG_RESULT(r, 8); }
        FUSED(FUSED_SUB_CONST_L) { UNCHECKED_STACK; HAVE(4); int32_t r;
            if (__builtin_sub_overflow(Get<int32_t>(sp - 4), AT_L(2), &r)) RAISE(kErrOverflow);
            sp -= 4; LONG_RESULT(r, 8); }
        FUSED(FUSED_MUL_CONST_L) { UNCHECKED_STACK; HAVE(4); int32_t r;
            if (__builtin_mul_overflow(Get<int32_t>(sp - 4), AT_L(2), &r)) RAISE(kErrOverflow);
            sp -= 4; LONG_RESULT(r, 8); }
        FUSED(FUSED_MOD_CONST_L) { UNCHECKED_STACK; HAVE(4); int32_t r = 0;
            CHECK(IntModulo(Get<int32_t>(sp - 4), AT_L(2), &r)); sp -= 4; LONG_RESULT(r, 8); }
        FUSED(FUSED_UNLESS_LT_CONST_L) UNLESS_CONST_L(<)
        FUSED(FUSED_UNLESS_GT_CONST_L) UNLESS_CONST_L(>)
        FUSED(FUSED_UNLESS_LE_CONST_L) UNLESS_CONST_L(<=)
        FUSED(FUSED_UNLESS_GE_CONST_L) UNLESS_CONST_L(>=)
        FUSED(FUSED_UNLESS_EQ_CONST_L) UNLESS_CONST_L(==)
        FUSED(FUSED_UNLESS_NE_CONST_L) UNLESS_CONST_L(!=)
        FUSED(FUSED_ADD_LOC2_AS_L) WITH_L(__builtin_add_overflow, Get<int16_t>(LOC(AT_W(2), 2)), 8)
        FUSED(FUSED_MUL_LOC2_AS_L) WITH_L(__builtin_mul_overflow, Get<int16_t>(LOC(AT_W(2), 2)), 8)
        FUSED(FUSED_ADD_LOC4_L) WITH_L(__builtin_add_overflow, Get<int32_t>(LOC(AT_W(2), 4)), 6)
        FUSED(FUSED_MUL_LOC4_L) WITH_L(__builtin_mul_overflow, Get<int32_t>(LOC(AT_W(2), 4)), 6)
        // PUSH_LOC4_W; PUSH_LOC2_W; CVT_I_L; ADD_L or MUL_L: a Long local with an Integer local.
        FUSED(FUSED_LOC4_ADD_LOC2_AS_L) FUSED(FUSED_LOC4_MUL_LOC2_AS_L) { UNCHECKED_STACK; int32_t r;
            int32_t a = Get<int32_t>(LOC(AT_W(2), 4)), b = Get<int16_t>(LOC(AT_W(6), 2));
            if (op == FUSED_LOC4_ADD_LOC2_AS_L ? __builtin_add_overflow(a, b, &r) : __builtin_mul_overflow(a, b, &r))
                RAISE(kErrOverflow);
            LONG_RESULT(r, 12); }
        FUSED(FUSED_PARAM4_ADD_CONST_L) FUSED(FUSED_PARAM4_SUB_CONST_L) { UNCHECKED_STACK; int32_t r;
            if (op == FUSED_PARAM4_ADD_CONST_L ? __builtin_add_overflow(PARAM4(AT_W(2)), AT_L(6), &r)
                                               : __builtin_sub_overflow(PARAM4(AT_W(2)), AT_L(6), &r)) RAISE(kErrOverflow);
            PUSH32(r); pc = at + 12; NEXT; }
        // PUSH_PARAM4_W; PUSHI4 k; <compare>_L; JUMPIF_FALSE_W: the relation's bit of the
        // order of the two (1 below, 2 equal, 4 above) says whether the branch is skipped.
        FUSED(FUSED_UNLESS_PARAM4_LT_CONST_L) FUSED(FUSED_UNLESS_PARAM4_GT_CONST_L) FUSED(FUSED_UNLESS_PARAM4_LE_CONST_L)
        FUSED(FUSED_UNLESS_PARAM4_GE_CONST_L) FUSED(FUSED_UNLESS_PARAM4_EQ_CONST_L) FUSED(FUSED_UNLESS_PARAM4_NE_CONST_L) {
            UNCHECKED_STACK;
            static constexpr uint8_t kHolds[] = {1, 4, 3, 6, 2, 5};   // LT GT LE GE EQ NE, in the list's order
            int32_t a = PARAM4(AT_W(2)), k = AT_L(6);
            unsigned order = a < k ? 1 : a == k ? 2 : 4;
            pc = at + 16 + ((kHolds[op - FUSED_UNLESS_PARAM4_LT_CONST_L] & order) ? 0 : AT_W(14));
            NEXT; }
        // PUSH_LOC4_W a; PUSH_LOC4_W b; <compare>_L; JUMPIF_FALSE_W, as the parameter form above.
        FUSED(FUSED_UNLESS_LOC4_LT_LOC4_L) FUSED(FUSED_UNLESS_LOC4_GT_LOC4_L) FUSED(FUSED_UNLESS_LOC4_LE_LOC4_L)
        FUSED(FUSED_UNLESS_LOC4_GE_LOC4_L) FUSED(FUSED_UNLESS_LOC4_EQ_LOC4_L) FUSED(FUSED_UNLESS_LOC4_NE_LOC4_L) {
            UNCHECKED_STACK;
            static constexpr uint8_t kHolds[] = {1, 4, 3, 6, 2, 5};   // LT GT LE GE EQ NE, in the list's order
            int32_t a = Get<int32_t>(LOC(AT_W(2), 4)), b = Get<int32_t>(LOC(AT_W(6), 4));
            unsigned order = a < b ? 1 : a == b ? 2 : 4;
            pc = at + 14 + ((kHolds[op - FUSED_UNLESS_LOC4_LT_LOC4_L] & order) ? 0 : AT_W(12));
            NEXT; }
        // PUSH_LOC4_W a; PUSH_LOC4_W b; SUB_L, mostly stored (`j = j - gap`) or an element's
        // subscript (`a(j - gap)`: CVT_L_I; PUSHA_LOC_W; ARRAY_INDEX), its member at the start
        // mostly read at once (DEREF4). Whatever the quick way does not answer (a subscript
        // that does not fit an Integer, the general way to the element) gets the difference
        // pushed, and the plain instructions after the run check and raise as always.
        FUSED(FUSED_LOC4_SUB_LOC4_L) { UNCHECKED_STACK; int32_t r;
            if (__builtin_sub_overflow(Get<int32_t>(LOC(AT_W(2), 4)), Get<int32_t>(LOC(AT_W(6), 4)), &r))
                RAISE(kErrOverflow);
            pc = at + 10;
            uint16_t next = Get<uint16_t>(pc);
            if (next == OPC_STORE_LOC4) { Put<int32_t>(LOC(Get<int16_t>(pc + 2), 4), r); pc += 4; NEXT; }
            // Each instruction here is followed by code: the words read after it are code.
            if (next == OPC_CVT_L_I && r >= INT16_MIN && r <= INT16_MAX && Get<uint16_t>(pc + 2) == OPC_PUSHA_LOC_W &&
                Get<uint16_t>(pc + 6) == OPC_ARRAY_INDEX) {
                uint16_t placeSize = 0;
                if (uint8_t* place = OneDimensionElement(t, Get<ZEL_ARRAY_DESCR>(fp + Get<int16_t>(pc + 4)), r, &placeSize)) {
                    pc += 8;
                    if (Get<uint16_t>(pc) == OPC_DEREF4 && placeSize >= 4) {
                        PUSH32(Get<int32_t>(place));
                        pc += 2;
                        if (Get<uint16_t>(pc) == FUSED_PUSH_AT_LOC4) {
                            at = pc; pc += 2; op = FUSED_PUSH_AT_LOC4; goto op_FUSED_PUSH_AT_LOC4;
                        }
                    }
                    else {
                        // Mostly the source of a whole record stored into an element indexed
                        // next (`a(j) = a(j - k)`: the index run, COPY_RECSTR_W): both
                        // elements the quick way, and a plain record that fits both copied
                        // here. Anything else, and a copy CopyPlainRecord leaves (it changed
                        // nothing then), goes on through those instructions as always.
                        if (Get<uint16_t>(pc) == FUSED_INDEX_LOC_BY_LOC4 && Get<uint16_t>(pc + 12) == OPC_COPY_RECSTR_W) {
                            const LoadedModule* m = t->moduleRecord;
                            uint16_t type = Get<uint16_t>(pc + 14), targetSize = 0;
                            int32_t v = Get<int32_t>(fp + Get<int16_t>(pc + 2));
                            uint8_t* target = v >= INT16_MIN && v <= INT16_MAX
                                ? OneDimensionElement(t, Get<ZEL_ARRAY_DESCR>(fp + Get<int16_t>(pc + 8)), v, &targetSize)
                                : nullptr;
                            const RecordCopyPlan* plan = type < m->recordCopyPlans.size() ? &m->recordCopyPlans[type] : nullptr;
                            if (target && plan && plan->plain && plan->size <= placeSize && plan->size <= targetSize) {
                                at = pc + 12;
                                pc = at + 4;
                                if (target == place) NEXT;
                                SYNC();
                                if (CopyPlainRecord(t, *plan, target, place)) { CHECK_RAISED(); NEXT; }
                                pc = at - 12;
                            }
                        }
                        PUSH32(AddrOf(place));
                        NEXT_OR_INDEX;
                    }
                    NEXT;
                }
            }
            PUSH32(r);
            NEXT; }
        // PUSHA_LOC_W; DEREF4: a local's Long read through its address (a record member),
        // mostly compared at once with the Long below it and branched on (`If a(k).Id <=
        // held.Id Then`: <compare>_L; JUMPIF_FALSE_W, which never ends the code).
        FUSED(FUSED_PUSH_AT_LOC4) { UNCHECKED_STACK;
            uint8_t* q = fp + AT_W(2);
            if (q < floor || q + 4 > limit) { PUSH32(AddrOf(q)); THEN_PLAIN(4, DEREF4); }
            int32_t b = Get<int32_t>(q);
            pc = at + 6;
            uint16_t relation = Get<uint16_t>(pc);
            if (Get<uint16_t>(pc + 2) == OPC_JUMPIF_FALSE_W) {
                int32_t a = Get<int32_t>(sp - 4);
                int holds = -1;
                switch (relation) {
                case OPC_LT_L: holds = a < b; break;
                case OPC_GT_L: holds = a > b; break;
                case OPC_LE_L: holds = a <= b; break;
                case OPC_GE_L: holds = a >= b; break;
                case OPC_EQ_L: holds = a == b; break;
                case OPC_NE_L: holds = a != b; break;
                default: break;
                }
                if (holds >= 0) { HAVE(4); sp -= 4; pc += 6 + (holds ? 0 : Get<int16_t>(pc + 4)); NEXT; }
            }
            PUSH32(b); NEXT; }
        FUSED(FUSED_PARAM4_STORE_LOC4) { UNCHECKED_STACK; int32_t v = PARAM4(AT_W(2)); Put<int32_t>(LOC(AT_W(6), 4), v); pc = at + 8;
            NEXT_OR_JUMP_OR_LEAVE; }
        // PUSH_PARAM4_W; PUSHA_LOC_W; STORE4: the run above as a plain compile has it.
        FUSED(FUSED_PARAM4_STORE_AT_LOC4) { UNCHECKED_STACK; int32_t v = PARAM4(AT_W(2)); STORE_AT_LOC4(AT_W(6), v); pc = at + 10;
            NEXT_OR_JUMP_OR_LEAVE; }
        FUSED(FUSED_PUSH_LOC2_AS_L) { UNCHECKED_STACK; PUSH32(Get<int16_t>(LOC(AT_W(2), 2))); pc = at + 6; NEXT; }
        FUSED(FUSED_PUSH_LOC4_AS_I) { UNCHECKED_STACK; int32_t v = Get<int32_t>(LOC(AT_W(2), 4));
            if (v < INT16_MIN || v > INT16_MAX) RAISE(kErrOverflow);
            PUSH32(v); pc = at + 6; NEXT; }
        FUSED(FUSED_ADD_L_TO_D_STORE_LOC8) { UNCHECKED_STACK; HAVE(12); double b = Get<int32_t>(sp - 4), a = Get<double>(sp - 12);
            double r = a + b; CHECK(CheckFloat(r)); sp -= 12;
            uint8_t* q = fp + AT_W(6); if (q < floor || q + 8 > limit) RAISE(kErrBadAddress);
            Put<double>(q, r); pc = at + 10; NEXT; }
        FUSED(FUSED_ADD_L_TO_D) { UNCHECKED_STACK; HAVE(12); double b = Get<int32_t>(sp - 4), a = Get<double>(sp - 12);
            double r = a + b; CHECK(CheckFloat(r)); sp -= 4; Put<double>(sp - 8, r); pc = at + 4; NEXT; }
        FUSED(FUSED_STORE_LOC8) { UNCHECKED_STACK; int64_t v = POP64();
            // STORE8 checks the address PUSHA_LOC_W made: it lies inside the stack.
            uint8_t* q = fp + AT_W(2); if (q < floor || q + 8 > limit) RAISE(kErrBadAddress);
            Put<int64_t>(q, v); pc = at + 6; NEXT; }
        FUSED(FUSED_ADD_STORE_LOC4_L) { UNCHECKED_STACK; int32_t r; POP_SUM_L(r); Put<int32_t>(LOC(AT_W(4), 4), r); pc = at + 6;
            NEXT_OR_LEAVE; }
        // ADD_L; PUSHA_LOC_W; STORE4: the run above as a plain compile has it.
        FUSED(FUSED_ADD_STORE_AT_LOC4_L) { UNCHECKED_STACK; int32_t r; POP_SUM_L(r); STORE_AT_LOC4(AT_W(4), r); pc = at + 8;
            NEXT_OR_LEAVE; }
        // Passing a Long expression to a by-reference parameter: the temporary, then the call.
        FUSED(FUSED_GENREF4_CALL) { UNCHECKED_STACK; HAVE(4);
            uint8_t* slot = LOC(AT_W(2), 4); Put<int32_t>(slot, Get<int32_t>(sp - 4)); Put<uint32_t>(sp - 4, AddrOf(slot));
            pc = at + 8;
            CALL_IN_MODULE(Get<uint16_t>(at + 6));
            break; }
        // PUSHZ4; PUSH_PARAM4_W n; PUSHI4 k; ADD_L or SUB_L; GENREF4_W t; CALL_W p: a Long
        // function's result place, then `n + k` or `n - k` written straight into the
        // temporary whose address is passed, and the call. An overflow raises where SUB_L
        // would, the result place pushed.
        FUSED(FUSED_CALL_PARAM4_ADD_CONST_L) FUSED(FUSED_CALL_PARAM4_SUB_CONST_L) { UNCHECKED_STACK; int32_t r;
            PUSH32(0);
            if (op == FUSED_CALL_PARAM4_ADD_CONST_L ? __builtin_add_overflow(PARAM4(AT_W(4)), AT_L(8), &r)
                                                    : __builtin_sub_overflow(PARAM4(AT_W(4)), AT_L(8), &r)) RAISE(kErrOverflow);
            uint8_t* slot = LOC(AT_W(16), 4);
            Put<int32_t>(slot, r);
            PUSH32(AddrOf(slot));
            pc = at + 22;
            CALL_IN_MODULE(Get<uint16_t>(at + 20));
            break; }
        // A Long result held in longValue instead of on top of the stack, pc past the run that
        // made it: the arithmetic with a constant that mostly follows, and the store into an
        // element of a local array by a Long local (`a(i) = (i * n) Mod k`), run here on the
        // register. Anything else, and every case that fails or goes the general way (an
        // overflow, a division by zero, a subscript out of range, another array), gets the
        // value pushed as the plain instructions leave it, and the run there is dispatched:
        // its own handler raises or answers as always.
        long_result: {
            UNCHECKED_STACK;
            for (;;) {
                uint16_t next = Get<uint16_t>(pc);
                if (uint16_t(next - FUSED_ADD_CONST_L) > FUSED_INDEX_LOC_BY_LOC4 - FUSED_ADD_CONST_L) {
                    PUSH32(longValue);
                    NEXT;
                }
                int32_t r;
                if (next == FUSED_MOD_CONST_L) {
                    if (IntModulo(longValue, Get<int32_t>(pc + 2), &r)) break;
                    longValue = r;
                } else if (next == FUSED_MUL_CONST_L) {
                    if (__builtin_mul_overflow(longValue, Get<int32_t>(pc + 2), &r)) break;
                    longValue = r;
                } else if (next == FUSED_ADD_CONST_L) {
                    if (__builtin_add_overflow(longValue, Get<int32_t>(pc + 2), &r)) break;
                    longValue = r;
                } else if (next == FUSED_SUB_CONST_L) {
                    if (__builtin_sub_overflow(longValue, Get<int32_t>(pc + 2), &r)) break;
                    longValue = r;
                } else {
                    // The index run is 12 bytes and never ends the code: the word after it is code.
                    if (next == FUSED_INDEX_LOC_BY_LOC4 && Get<uint16_t>(pc + 12) == OPC_STORE4)
                        if (uint8_t* element = QUICK_ELEMENT4(pc)) { Put<int32_t>(element, longValue); pc += 14; NEXT; }
                    break;
                }
                pc += 8;   // the constant runs' length
            }
            PUSH32(longValue);
            NEXT_OR_INDEX;
        }
        // A statement that adds an element of a local array by a Long local to a local (`sum =
        // sum + a(i)`): PUSH_LOC8_W s, then the index run, DEREF4 and the Double accumulate
        // with its store, or PUSH_LOC4_W s, the index run, DEREF4 and ADD_L; STORE_LOC4. The
        // runs after the push keep their own words (a jump into them runs them as always); when
        // they follow, the sum and the element stay in registers. A shape that differs, and
        // every case the quick way does not answer (the general way to the element, a sum that
        // overflows), gets the push alone and goes on through those runs, which check and raise
        // as always.
        FUSED(FUSED_LOC8_ACCUMULATE_ELEMENT_D) {
            UNCHECKED_STACK;
            if (ACCUMULATES(FUSED_ADD_L_TO_D_STORE_LOC8))
                if (uint8_t* element = QUICK_ELEMENT4(at + 4)) {
                    double r = Get<double>(fp + AT_W(2)) + Get<int32_t>(element);
                    // As STORE8 checks the address PUSHA_LOC_W made.
                    uint8_t* q = fp + AT_W(24);
                    if (Finite(r) && q >= floor && q + 8 <= limit) { Put<double>(q, r); pc = at + 28; NEXT; }
                }
            PUSH64(Get<int64_t>(fp + AT_W(2)));
            pc = at + 4;
            NEXT_OR_INDEX;
        }
        FUSED(FUSED_LOC4_ACCUMULATE_ELEMENT_L) {
            UNCHECKED_STACK;
            if (ACCUMULATES(FUSED_ADD_STORE_LOC4_L))
                if (uint8_t* element = QUICK_ELEMENT4(at + 4)) {
                    int32_t r;
                    if (!__builtin_add_overflow(Get<int32_t>(fp + AT_W(2)), Get<int32_t>(element), &r)) {
                        Put<int32_t>(fp + AT_W(22), r);
                        pc = at + 24;
                        NEXT_OR_LEAVE;
                    }
                }
            PUSH32(Get<int32_t>(fp + AT_W(2)));
            pc = at + 4;
            NEXT_OR_INDEX;
        }
        // An element of a local array by a Long local's value: the index's own checks (the
        // subscript fits an Integer, lies in the bounds) and the element access after it.
        FUSED(FUSED_INDEX_LOC_BY_LOC4) {
            // Both locals are read as unchecked instructions read them (fp lies in the stack,
            // and the guard zones are wider than any frame offset); what they hold is checked.
            int32_t v = Get<int32_t>(fp + AT_W(2));
            if (v < INT16_MIN || v > INT16_MAX) RAISE(kErrOverflow);
            // One dimension (most arrays): the element's place stays in a register and its
            // load or store follows at once; anything else the general way below.
            uint16_t placeSize;
            if (uint8_t* place = OneDimensionElement(t, Get<ZEL_ARRAY_DESCR>(fp + AT_W(8)), v, &placeSize)) {
                pc = at + 12;
                uint16_t next = Get<uint16_t>(pc);
                if (next == OPC_STORE4 && placeSize == 4) { HAVE(4); Put<int32_t>(place, Get<int32_t>(sp - 4)); sp -= 4; }
                else if (next == OPC_DEREF4 && placeSize == 4) {
                    PUSH32(Get<int32_t>(place));
                    // Mostly added to a Double accumulator (`sum = sum + a(i)`).
                    if (Get<uint16_t>(pc + 2) == FUSED_ADD_L_TO_D_STORE_LOC8) {
                        at = pc + 2; pc = at + 2; op = FUSED_ADD_L_TO_D_STORE_LOC8; goto op_FUSED_ADD_L_TO_D_STORE_LOC8;
                    }
                }
                else if (next == OPC_STORE8 && placeSize == 8) { HAVE(8); Put<int64_t>(place, Get<int64_t>(sp - 8)); sp -= 8; }
                else if (next == OPC_DEREF8 && placeSize == 8) PUSH64(Get<int64_t>(place));
                else {
                    PUSH32(AddrOf(place));
                    // A whole record stored there, mostly: its copy at once.
                    if (next == OPC_COPY_RECSTR_W) { at = pc; pc += 2; op = OPC_COPY_RECSTR_W; goto op_COPY_RECSTR_W; }
                    break;
                }
                pc += 2;
                NEXT;
            }
            PUSH32(v);
            PUSH32(AddrOf(LOC(AT_W(8), 0)));
            pc = at + 12;
            uint16_t element = 0, size = 0;
            CHECK(ON_TOP(IndexArrayElement(t, &top, -1, &element, &size)));
            ELEMENT_ACCESS_AFTER_INDEX(size);
            break;
        }

        // ---- arrays ----
        DIRECT(ARRAY_INDEX) DIRECT(DYNARRAY_INDEX) DIRECT(ARRAY_INDEX_SAVE_B) DIRECT(ARRAY_INDEX_SAVE_W)
        DIRECT(DYNARRAY_INDEX_SAVE_B) DIRECT(DYNARRAY_INDEX_SAVE_W) {
            int dims = -1;
            int32_t saveOfs = INT32_MIN;
            switch (op) {
            case OPC_DYNARRAY_INDEX: dims = OPW(0) & 0xFF; pc += 2; break;
            case OPC_ARRAY_INDEX_SAVE_B: saveOfs = OPB(0); pc += 1; break;
            case OPC_ARRAY_INDEX_SAVE_W: saveOfs = OPSW(0); pc += 2; break;
            case OPC_DYNARRAY_INDEX_SAVE_B: dims = OPB(0); saveOfs = OPB(1); pc += 2; break;
            case OPC_DYNARRAY_INDEX_SAVE_W: dims = OPW(0) & 0xFF; saveOfs = OPSW(2); pc += 4; break;
            default: break;
            }
            // One dimension, mostly: the element the quick way, and a read or store at its
            // start (`a(i - k).Id`) at once. Whatever it leaves, the general way below.
            if (saveOfs == INT32_MIN && (dims == -1 || dims == 1) && sp - 8 >= floor)
                if (const uint8_t* descriptor = CheckedPointer(t, Get<uint32_t>(sp - 4), sizeof(ZEL_ARRAY_DESCR))) {
                    uint16_t placeSize = 0;
                    if (uint8_t* place = OneDimensionElement(t, Get<ZEL_ARRAY_DESCR>(descriptor), Get<int16_t>(sp - 8),
                                                             &placeSize)) {
                        sp -= 8;
                        uint16_t next = Get<uint16_t>(pc);
                        if (next == OPC_DEREF4 && placeSize >= 4) { PUSH32(Get<int32_t>(place)); pc += 2; }
                        else if (next == OPC_STORE4 && placeSize >= 4) {
                            HAVE(4); Put<int32_t>(place, Get<int32_t>(sp - 4)); sp -= 4; pc += 2;
                        }
                        else PUSH32(AddrOf(place));
                        break;
                    }
                }
            uint16_t element = 0, size = 0;
            CHECK(ON_TOP(IndexArrayElement(t, &top, dims, &element, &size)));
            if (saveOfs != INT32_MIN) {
                Put<uint16_t>(LOC(saveOfs, 2), element);
                break;
            }
            ELEMENT_ACCESS_AFTER_INDEX(size);
            break;
        }
        case OPC_OP_CALL: case OPC_CALL_FS: case OPC_OP_CALL_NOARGS: case OPC_CALL_NOARGS_FS: {
            uint16_t operand = OPW(0);
            pc += 2;
            SYNC();
            uint8_t* top = sp;
            int16_t status = CallDeclaredProcedure(t, op, operand, &top);
            STOP_IF_SUSPENDED();
            CHECK(status);
            CHECK_RAISED();
            sp = top;
            break;
        }
        case OPC_REDIM: case OPC_REDIM_PRESERVE: {
            uint16_t dims = OPW(0);
            pc += 2;
            SYNC();
            CHECK(ON_TOP(RedimArray(t, &top, dims, op == OPC_REDIM_PRESERVE)));
            break;
        }
        case OPC_ERASE: SYNC(); CHECK(ON_TOP(EraseArray(t, &top))); break;

        DIRECT(BUILTIN_B) DIRECT(BUILTIN_W) {
            uint16_t id = op == OPC_BUILTIN_B ? OPB(0) : OPW(0);
            pc += op == OPC_BUILTIN_B ? 1 : 2;
            // The result place, the Double and the context, as the compiler pushed them.
            const BuiltinShortcuts& shortcuts = ShortcutsOf(id);
            if (DoubleBuiltin routine = shortcuts.doubleRoutine; routine && !t->pendingLockTable) {
                // The result place, the Double and the context lie in this frame's stack.
                if (sp - 20 < SealedEvalBase(t)) RAISE(kErrBadAddress);
                double r = routine(&t->context, Get<double>(sp - 12));
                CHECK_RAISED();
                sp -= 12;
                Put<double>(sp - 8, r);
                break;
            }
            if (StringLengthBuiltin length = shortcuts.stringLength; length && !t->pendingLockTable) {
                // The result place, the String's address and the context lie in this frame's stack.
                if (sp - 12 < SealedEvalBase(t)) RAISE(kErrBadAddress);
                int32_t n = length(&t->context, TEXT_DESCR_AT(Get<uint32_t>(sp - 8)));
                sp -= 8;
                Put<int32_t>(sp - 4, n);
                break;
            }
            SYNC();
            uint8_t* top = sp;
            int16_t status = CallBuiltin(t, id, &top);
            STOP_IF_SUSPENDED();
            CHECK(status);
            CHECK_RAISED();
            if (int16_t pending = PendingContextError(t)) RAISE(pending);
            sp = top;
            // A String result stored into a String variable at once: the variable takes
            // the text over from the result's temporary, which nothing reads again.
            if (ZEL_STRING_DESCR* target = shortcuts.givesString ? StoreTargetAfter(t, pc, fp, descr, descrSize) : nullptr) {
                HAVE(4);
                if (uint32_t from = Get<uint32_t>(sp - 4); from && HandOverJoined(TEXT_DESCR_AT(from), target)) {
                    sp -= 4;
                    pc += 6;
                }
            }
            break;
        }

        case OPC_OP_PUT_BYTES: case OPC_OP_PUT_STRING: case OPC_OP_PUT_VARIANT: case OPC_OP_PUT_TERM:
        case OPC_OP_GET_BYTES: case OPC_OP_GET_STRING: case OPC_OP_GET_VARIANT: case OPC_OP_GET_TERM: {
            SYNC();
            CHECK(ON_TOP(ExecuteRecordInstruction(t, op, &top)));
            CHECK_RAISED();
            break;
        }

        case OPC_ME: PUSH32(t->objectData); break;

        // ---- objects held in slots ----
        case OPC_STORE_OBJ_B: case OPC_STORE_OBJ_W: {
            uint16_t cls = op == OPC_STORE_OBJ_B ? OPB(0) : OPW(0);
            pc += op == OPC_STORE_OBJ_B ? 1 : 2;
            uint8_t* slot = PTR(POPU32(), 4);
            uint32_t object = POPU32();
            uint32_t old = Get<uint32_t>(slot);
            uint16_t index = ClassOfOperand(t, cls);
            // Both are held under the slot's class: its members count them.
            if (!ObjectReferenceSound(object, index) || !ObjectReferenceSound(old, index)) RAISE(kErrBadAddress);
            SYNC();
            if (object) ClassAddRef(t, object, index);
            if (old) ClassDecRef(t, old, index);
            Put<uint32_t>(slot, object);
            CHECK_RAISED();
            break;
        }
        case OPC_PUSH4_NONULL_LOC_B: case OPC_PUSH4_NONULL_LOC_W: case OPC_PUSH4_NONULL_MD_B: case OPC_PUSH4_NONULL_MD_W:
        case OPC_PUSH4_NEW_LOC_B: case OPC_PUSH4_NEW_LOC_W: case OPC_PUSH4_NEW_MD_B: case OPC_PUSH4_NEW_MD_W:
        case OPC_PUSH4_NONULL_GLOBAL_B: case OPC_PUSH4_NONULL_GLOBAL_W: case OPC_PUSH4_NEW_GLOBAL_B:
        case OPC_PUSH4_NEW_GLOBAL_W: case OPC_PUSH_NONULL_PARAM_B: case OPC_PUSH_NONULL_PARAM_W:
        case OPC_PUSH4_NEW_PARAM_B: case OPC_PUSH4_NEW_PARAM_W:
        case OPC_DEREF_NONULL: case OPC_PUSH4_NEW_DEREF: {
            uint8_t* slot;
            bool mustExist = false;
            switch (op) {
            case OPC_PUSH4_NONULL_LOC_B: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_LOC_B: slot = LOC(OPSB(0), 8); pc += 1; break;
            case OPC_PUSH4_NONULL_LOC_W: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_LOC_W: slot = LOC(OPSW(0), 8); pc += 2; break;
            case OPC_PUSH4_NONULL_MD_B: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_MD_B: slot = MDP(OPB(0), 8); pc += 1; break;
            case OPC_PUSH4_NONULL_MD_W: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_MD_W: slot = MDP(OPW(0), 8); pc += 2; break;
            case OPC_PUSH4_NONULL_GLOBAL_B: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_GLOBAL_B: slot = GLB(OPB(0), 0, 8); pc += 1; break;
            case OPC_PUSH4_NONULL_GLOBAL_W: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_GLOBAL_W: slot = GLB(OPW(0), 0, 8); pc += 2; break;
            case OPC_PUSH_NONULL_PARAM_B: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_PARAM_B: slot = PTR(Get<uint32_t>(LOC(OPSB(0), 4)), 8); pc += 1; break;
            case OPC_PUSH_NONULL_PARAM_W: mustExist = true; [[fallthrough]];
            case OPC_PUSH4_NEW_PARAM_W: slot = PTR(Get<uint32_t>(LOC(OPSW(0), 4)), 8); pc += 2; break;
            case OPC_DEREF_NONULL: mustExist = true; [[fallthrough]];
            default: slot = PTR(POPU32(), 8); break;
            }
            uint32_t object = 0;
            SYNC();
            CHECK(ObjectInSlot(t, slot, mustExist, &object));
            PUSH32(object);
            break;
        }
        case OPC_NEW: {
            uint16_t cls = OPW(0);
            pc += 2;
            uint32_t object = 0;
            SYNC();
            int16_t status = NewObject(t, cls, &object);
            PUSH32(object);
            CHECK(status);
            CHECK_RAISED();
            break;
        }
        case OPC_CVT_OBJ2V: pc += 2; PUSH32(ClassOfOperand(t, OPW(-2))); PUSH32(kVtObject); break;
        case OPC_CVT_OBJ2OBJ: {
            uint16_t from = OPW(0), to = OPW(2);
            pc += 4;
            uint32_t object = POPU32();
            SYNC();
            CHECK(ConvertObject(t, from, to, &object));
            PUSH32(object);
            break;
        }
        case OPC_CVT_V2OBJ: {
            // Bit 15 of the class word: the Variant is a variable declared As Object, whose
            // Empty (never Set) value is Nothing.
            uint16_t to = OPW(0) & 0x7FFF;
            bool emptyIsNothing = (OPW(0) & 0x8000) != 0;
            pc += 2;
            ZEL_VARIANT v;
            POPVAR(&v);
            uint32_t object = 0;
            SYNC();   // a converting class runs host code and enters a temporary
            if (!(emptyIsNothing && v.type == kVtEmpty)) CHECK(VariantToObject(t, v, to, &object));
            PUSH32(object);
            break;
        }
        case OPC_TYPEOF: case OPC_TYPEOFVAR: {
            int16_t result = 0;
            SYNC();
            if (op == OPC_TYPEOF) {
                uint16_t staticClass = OPW(0), tested = OPW(2);
                pc += 4;
                uint32_t object = POPU32();
                SYNC();
                CHECK(TypeOfObject(t, object, ClassOfOperand(t, staticClass), tested, &result));
            } else {
                uint16_t tested = OPW(0);
                pc += 2;
                ZEL_VARIANT v;
                POPVAR(&v);
                SYNC();
                CHECK(TypeOfVariant(t, v, tested, &result));
            }
            PUSH32(result ? -1 : 0);
            break;
        }
        case OPC_CHK_OBJ_BYREF: HAVE(4); CHECK(CheckObjectSlotClass(t, PTR(Get<uint32_t>(sp - 4), 8), OPW(0))); pc += 2; break;
        case OPC_DECME_W: HAVE(4); SYNC(); CHECK(ReleaseAfterStatement(t, PTR(Get<uint32_t>(sp - 4), 8), OPW(0))); pc += 2; break;
        case OPC_OP_NOPOP_O_B: case OPC_OP_NOPOP_O_W: {
            // Keeps the object on top in a frame temporary slot (class word 0) as well.
            int32_t o = op == OPC_OP_NOPOP_O_B ? OPSB(0) : OPSW(0);
            pc += op == OPC_OP_NOPOP_O_B ? 1 : 2;
            HAVE(4);
            uint8_t* slot = LOC(o, 8);
            Put<uint32_t>(slot, Get<uint32_t>(sp - 4));
            Put<uint16_t>(slot + 4, 0);
            break;
        }
        case OPC_OP_GENREF_TEMP_O_B: case OPC_OP_GENREF_TEMP_O_W: {
            int32_t o = op == OPC_OP_GENREF_TEMP_O_B ? OPSB(0) : OPSW(0);
            pc += op == OPC_OP_GENREF_TEMP_O_B ? 1 : 2;
            uint32_t object = POPU32();
            uint8_t* slot = LOC(o, 8);
            Put<uint32_t>(slot, object);
            Put<uint16_t>(slot + 4, 0);
            PUSH32(AddrOf(slot));
            break;
        }
        case OPC_DYNBIND_GET: case OPC_DYNBIND_LET: case OPC_DYNBIND_SET: case OPC_DYNBIND_GETREF: case OPC_DYNBIND_CALL: {
            uint16_t cls = OPW(0), count = OPW(2);
            pc += 4;
            SYNC();
            int16_t status = ON_TOP(LateBoundAccess(t, op, cls, count, &top));
            CHECK(status);
            CHECK_RAISED();
            break;
        }
        case OPC_DYNBIND_GETNODEFMEM: {
            uint16_t cls = OPW(0), count = OPW(2);
            int16_t slot = static_cast<int16_t>(OPW(4));
            pc += 6;
            uint8_t* record = LOC(slot, 4);
            SYNC();
            CHECK(ON_TOP(LateBoundAccess(t, op, cls, count, &top, record)));
            CHECK_RAISED();
            break;
        }
        case OPC_DYNBIND_COPYBACK: {
            int16_t slot = static_cast<int16_t>(OPW(0));
            pc += 2;
            uint8_t* record = LOC(slot, 4);
            SYNC();
            CHECK(ON_TOP(LateBoundCopyBack(t, record, &top)));
            CHECK_RAISED();
            break;
        }
        case OPC_CALLXM_B: case OPC_CALLXM_W: {
            uint16_t n = op == OPC_CALLXM_B ? OPB(0) : OPW(0);
            uint16_t cls = op == OPC_CALLXM_B ? Get<uint16_t>(pc + 1) : OPW(2);
            pc += op == OPC_CALLXM_B ? 3 : 4;
            uint32_t object = POPU32();
            SYNC();
            int16_t status = CallExternalMethod(t, n, cls, object);
            LOAD();
            CHECK(status);
            break;
        }
        case OPC_RESTORE_CMD: {
            uint32_t handle = POPU32();
            SYNC();
            int16_t status = RestoreAfterImplicitRun(t, handle);
            LOAD();
            CHECK(status);
            break;
        }
        case OPC_RUN_IMPLICIT: {
            uint16_t m = OPW(0);
            pc += 2;
            SYNC();
            int16_t status = RunImplicit(t, m);
            LOAD();
            CHECK(status);
            break;
        }

        // ---- variants by reference and by value ----
        case OPC_CVT_BYREF_V: {
            pc += 2;
            ZEL_VARIANT v;
            POPVAR(&v);
            if (v.type & kVtByRef) {
                uint16_t base = v.type & ~kVtByRef;
                if (base == kVtVariant) {
                    v = Get<ZEL_VARIANT>(PTR(v.value.ref, 16));
                } else {
                    uint32_t bytes = base == kVtInteger ? 2 : base == kVtString ? 4 : VariantValueBytes(base);
                    if (base == kVtObject) bytes = 6;
                    uint8_t* from = PTR(v.value.ref, bytes);
                    ZEL_VARIANT value{};
                    value.type = base;
                    if (base == kVtString) {
                        // A String variable by reference is a descriptor: the variant gets a copy.
                        auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(PTR(v.value.ref, 8));
                        ZEL_BSTR copy = d->length ? ZelAllocStringLen(ZelDescrText(*d), d->length) : nullptr;
                        if (d->length && !copy) RAISE(kErrOutOfMemory);
                        if (copy) {
                            SYNC();
                            if (int16_t status = AddTemporary(t, engine::AddressOf(copy), 0, 16)) { ZelFreeString(copy); RAISE(status); }
                        }
                        value.value.bstr = engine::AddressOf(copy);
                    } else if (base == kVtObject) {
                        value.value.ref = Get<uint32_t>(from);
                        value.classIndex = Get<uint16_t>(from + 4);
                    } else if (bytes) {
                        memcpy(&value.value, from, bytes);
                    }
                    v = value;
                }
            }
            PUSHVAR(v);
            break;
        }
        case OPC_DEREF_BYVAL_V: {
            ZEL_VARIANT v;
            POPVAR(&v);
            NEED(16);
            Put<ZEL_VARIANT>(sp, v);
            sp += 16;
            break;
        }
        case OPC_LIKE_V: case OPC_LIKE_V_BIN: {
            ZEL_VARIANT pattern, text;
            POPVAR(&pattern);
            POPVAR(&text);
            ZEL_VARIANT result{};
            if (pattern.type == kVtNull || text.type == kVtNull) {
                result.type = kVtNull;
            } else {
                ZEL_VARIANT a{}, b{};
                CHECK(ConvertVariant(t, text, kVtString, &a, true));
                int16_t status = ConvertVariant(t, pattern, kVtString, &b, true);
                if (status != 0) { ClearVariant(t, &a); RAISE(status); }
                auto* textChars = static_cast<const char*>(engine::PointerAt(a.value.bstr));
                auto* patternChars = static_cast<const char*>(engine::PointerAt(b.value.bstr));
                int16_t match = op == OPC_LIKE_V ? LikeText(t, textChars, patternChars) : LikeBinary(t, textChars, patternChars);
                ClearVariant(t, &a);
                ClearVariant(t, &b);
                if (match > 0) RAISE(match);
                result.type = kVtInteger;
                result.value.i2 = match;
            }
            PUSHVAR(result);
            break;
        }

        // ---- Lock statements: up to two locks, taken in ascending address order ----
        case OPC_LOCK_MODULEVAR: case OPC_LOCK_GLOBALVAR: case OPC_LOCK_TWO_B: case OPC_LOCK_PARAM: {
            uint8_t selectors[2] = {253, 253};
            if (op == OPC_LOCK_MODULEVAR) selectors[0] = 254;
            else if (op == OPC_LOCK_GLOBALVAR) selectors[0] = 255;
            else if (op == OPC_LOCK_PARAM) {
                uint16_t index = OPW(0);
                pc += 2;
                selectors[0] = index < 253 ? static_cast<uint8_t>(index) : 252;   // 252+: past the table
            } else { selectors[0] = OPB(0); selectors[1] = OPB(1); pc += 2; }
            SYNC();
            Sema4* locks[2] = {nullptr, nullptr};
            for (int i = 0; i < 2; ++i) CHECK(LockOfSelector(t, selectors[i], &locks[i]));
            LockListTakeTwo(&t->lockList->list, locks[0], locks[1], GetCurrentThreadId());
            break;
        }
        case OPC_MAKE_LOCKLIST: {
            // A count word L: the instruction is L bytes (padded to even), its selectors L - 4.
            uint16_t length = OPW(0);
            if (length < 4) RAISE(kErrBadAddress);
            const uint8_t* selectors = pc + 2;
            pc += ((length + 1u) & ~1u) - 2;
            SYNC();
            CHECK(MakeLockList(t, selectors, length - 4u));
            break;
        }
        case OPC_UNLOCK: LockListGiveTwo(&t->lockList->list); break;

        default:
            // A valid instruction this machine does not execute yet: a clear error.
            RAISE(kErrNotBuilt);
        }
        // Every instruction not marked STACK_FAST ends here: the stack top is back inside
        // the stack before the unchecked instructions that may follow.
        if (sp < floor || sp > limit) RAISE(kErrBadAddress);
        continue;

    raised:
        SYNC();
        deferredJoin = DeferredJoin{};
        t->raised = 0;
        t->trappable = err != kErrUnhandled;
        {
            int16_t status = HandleRuntimeError(t, err);
            if (status == kErrNoMoreCode) return 0;
            if (status != 0) return status > 0 ? static_cast<int16_t>(kErrUnhandled) : status;
            LOAD();
            if (sp < floor || sp > limit) return kErrBadAddress;
        }
    }
}

#undef LOAD
#undef SYNC
