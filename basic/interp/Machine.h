// The p-code machine's internal interface: running a procedure, frames and calls,
// statement markers, run-time errors and the value helpers the instruction families
// share. Everything here runs on the OS thread that drives the Basic thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include "BasicThread.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "ModuleTable.h"
#include "pcode/OpcodeTables.h"

// Frame layout, offsets from the frame pointer (first byte of frame data).
namespace frame {
constexpr int kCallRecord = -48;      // 16 bytes written by a call
constexpr int kCallerObject = -48;    // u32
constexpr int kCallerModule = -44;    // u32
constexpr int kCallerProc = -40;      // u16
constexpr int kReturnOffset = -38;    // u16
constexpr int kCallerLine = -36;      // u16
// u16: kLeanCall when the dispatch loop's lean call built the record and header (its
// return then trusts what that call found), else 0. Sealed with the record.
constexpr int kLeanCallMark = -34;
constexpr int kHandler = -32;         // u16: 0x7FFF none, 0x7FFE resume next, else code offset
constexpr int kStatement = -30;       // u16: statement current when the frame called out or failed
constexpr int kHandlerActive = -28;   // u16: 0, or kHandlerRuns / kHandlerRunsForCallback
// u16: the statement this frame's running handler resumes at. Kept in the frame, since a
// procedure called from the handler may fail and handle an error of its own meanwhile.
constexpr int kResumeStatement = -26;
constexpr int kEvalBase = -24;        // u32 address: end of the frame data
constexpr int kPrevFrame = -16;       // u32 address
constexpr int kLockTable = -12;       // u32 address: 32 lock addresses for by-reference arguments, or 0
constexpr int kArgBytes = -8;         // u16 C
constexpr int kDescrSlots = -6;       // u16 A
constexpr int kTempBytes = -4;        // u16 D
constexpr uint32_t kHeader = 32;
constexpr uint32_t kRecord = 16;
constexpr uint16_t kNoHandler = 0x7FFF;
constexpr uint16_t kResumeNext = 0x7FFE;
constexpr uint16_t kLeanCall = 1;
constexpr uint16_t kHandlerRuns = 1;
constexpr uint16_t kHandlerRunsForCallback = 2;   // the statement callback raised the error
constexpr uint32_t kStackReserve = 256;
}

template <typename T> inline T Get(const void* p) { T v; memcpy(&v, p, sizeof v); return v; }
template <typename T> inline void Put(void* p, T v) { memcpy(p, &v, sizeof v); }
inline uint32_t AddrOf(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
inline uint8_t* PtrOf(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }

constexpr int16_t kErrBadAddress = 51;       // "Internal error": code addressed memory it may not
constexpr int16_t kErrNotBuilt = 911;
constexpr int16_t kErrSubscriptRange = 9;   // "Subscript out of range"
constexpr int16_t kErrObjectNothing = 91;

// Engine address (or handle) -> pointer to at least `size` bytes the code may read and
// write: the thread's stack, engine heap memory clear of the heap's own records (block
// headers, guards, the heap's header), or a host pointer behind a handle; null otherwise.
// The stack and the heap chunk the thread found last are checked here; the rest out of line.
uint8_t* CheckedPointerSlow(zelThread* t, uint32_t address, uint32_t size);
inline uint8_t* CheckedPointer(zelThread* t, uint32_t address, uint32_t size) {
    uint8_t* p = PtrOf(address);
    if (p >= t->stackBase && p + size <= t->stackLimit) return p;   // 32-bit address + size cannot wrap
    if (engine::InHeapChunkRange(t->chunkSeen, address, size))
        return engine::ClearOfHeapRecords(t->chunkSeen, address, size) ? p : nullptr;
    return CheckedPointerSlow(t, address, size);
}

// An array descriptor lies in memory the code can write: its block (header, bounds and
// the elements the descriptor counts) must lie in memory the address check accepts before
// anything reads, frees or clears it. A descriptor without a block passes.
bool ArrayBlockSound(zelThread* t, const ZEL_ARRAY_DESCR* d);

// False when `v` claims what it may not: a String whose text is not a counted string the
// code may read (the length word before the text and the text with its NUL in memory
// CheckedPointer accepts, never a handle, with a length no string can exceed); an
// Object whose reference ObjectReferenceSound refuses; a reference to a variable that memory
// does not hold or that holds such a value; or a whole array (a member's array lives only
// inside the walk of a member chain, never in memory or on the stack). The verifier
// counts stack bytes, not types, so code it passed can make a Variant of typed values
// pushed or stored anywhere; the machine checks a Variant before it hands it to any
// routine that reads it, and before it clears one in memory. Numbers pass at once.
bool VariantClaimsSound(zelThread* t, const ZEL_VARIANT& v);
// A String descriptor's text, before anything reads it: none (length 0), one of the shared
// one-character texts, or length + 1 bytes in memory CheckedPointer accepts (a heap block,
// a module's constants, the stack, a host text behind a handle). Code the verifier passed
// can write any number over a descriptor in memory, so its text address is checked where
// the text is read, not trusted from where the engine wrote it. Every join, comparison,
// conversion and String store asks, so the heap ranges the thread last found clear of the
// heap's records and the shared texts answer inline; the rest (the stack too) is found
// out of line, and what it finds in the heap is remembered.
bool DescrTextSoundSlow(zelThread* t, const ZEL_STRING_DESCR& d);
// The shared one-character texts' range, start in the low word and end in the high one;
// 0 until the slow check has met one.
extern std::atomic<uint64_t> g_oneCharacterTexts;
// The place among the thread's clearTexts of the text at `text`. Heap texts lie 16 bytes
// apart, a module's constants a few bytes apart: both parts of the address pick it.
inline uint32_t ClearTextPlace(uintptr_t text) { return (text ^ (text >> 4)) % zelThread::kClearTexts; }
[[gnu::always_inline]] inline bool DescrTextSound(zelThread* t, const ZEL_STRING_DESCR& d) {
    if (d.length == 0) return true;
    uintptr_t first = d.text, last = first + d.length + 1u;   // a 32-bit address and length cannot wrap
    const zelThread::ClearText& clear = t->clearTexts[ClearTextPlace(first)];
    if (clear.start == d.text && d.length < clear.span && clear.layout == engine::HeapLayoutChanges()) return true;
    if (d.length == 1) {
        uint64_t shared = g_oneCharacterTexts.load(std::memory_order_relaxed);
        if (first >= (shared & 0xFFFFFFFF) && last <= (shared >> 32)) return true;
    }
    return DescrTextSoundSlow(t, d);
}
// The usable size of the heap block in use whose data starts at `text`, all of it clear of
// the heap's own records, so a String store may rewrite it in place; 0 where the text
// starts no such block (a String store then goes through the heap). A block found so is
// remembered in the text's place, as a text's range is: until any block of any heap is
// laid out anew, the same text's block is known again from that place and the header
// before it, without a walk, whether a store rewrites it or a copy reads its text.
uint32_t OwnTextBlockSlow(zelThread* t, uint32_t text);
[[gnu::always_inline]] inline uint32_t OwnTextBlock(zelThread* t, uint32_t text) {
    const zelThread::ClearText& clear = t->clearTexts[ClearTextPlace(text)];
    if (clear.start == text && text && clear.layout == engine::HeapLayoutChanges()) {
        // A range remembered in the heap starts at least a block header past its chunk's
        // data, so the header's bytes are there to read. Whatever they claim, the block's
        // data is rewritten only where it lies inside the range found clear.
        HeapBlock header;
        memcpy(&header, PtrOf(text - kBlockHeaderSize), sizeof header);
        uint32_t usable = header.size - kBlockOverhead;
        if (header.guard == kBlockGuard && header.link == 0 && header.size >= kBlockOverhead && usable <= clear.span)
            return usable;
    }
    return OwnTextBlockSlow(t, text);
}
// An object reference read from memory or the stack and held under a class: 0, or what
// engine::ObjectAt takes for that class (a live handle or the start of a block in use of
// an engine heap, recorded as an object of the class); a class's members are never handed
// anything else.
inline bool ObjectReferenceSound(uint32_t object, uint16_t classIndex) {
    return object == 0 || engine::IsObjectOfClass(object, classIndex);
}
inline bool VariantSound(zelThread* t, const ZEL_VARIANT& v) {
    return v.type < kVtString || VariantClaimsSound(t, v);
}
// Before the machine replaces or clears the Variant at `v` in memory (a store's target, a
// cleared slot, a For counter): true when what it owns may be released. An Object's
// reference must pass the check above, and no Variant in memory holds a whole array; a
// String's text is left to the heap, whose free takes nothing but the start of a live
// block, and is not read here (a store into a String Variant stays cheap). Otherwise
// false, and the Variant is made Empty, so nothing it claimed is freed now or later.
bool ReleasableElseEmptied(zelThread* t, ZEL_VARIANT* v);
inline bool VariantReleasable(zelThread* t, ZEL_VARIANT* v) {
    return v->type <= kVtString || (v->type & kVtByRef) || ReleasableElseEmptied(t, v);
}

// The operands of the ENTER (B or W form) at `at`, the first instruction of verified code.
struct EnterOperands {
    uint16_t descrSlots;   // A: 8-byte descriptor slots at the end of the frame data
    uint16_t dataBytes;    // B: the frame data
    uint16_t argBytes;     // C: the arguments below the call record
    uint16_t tempBytes;    // D: the temporaries list (0, or its count word and entries)
    uint8_t length;        // bytes of the instruction
};
inline EnterOperands EnterOperandsAt(const uint8_t* at) {
    if (Get<uint16_t>(at) == OPC_ENTER_W)
        return {Get<uint16_t>(at + 2), Get<uint16_t>(at + 4), Get<uint16_t>(at + 6), Get<uint16_t>(at + 8), 10};
    return {at[2], at[3], at[4], at[5], 6};
}

// LoadedModule::FrameShape::checked, per procedure: its code passed the verifier; and its frame
// is lean: no descriptor slots, a well-formed temporaries list and no local the layout
// walker initialises or frees, so a call inside the module and its return build and
// leave the frame in the dispatch loop (whatever else a frame may hold, a lock table, a
// temporary left at LEAVE, a saved command, still goes the full way).
constexpr uint8_t kCodeVerified = 1;
constexpr uint8_t kCodeLeanFrame = 2;

// Loads, verifies (once) and selects the code of procedure `proc` of `module`.
int16_t SelectProcedure(zelThread* t, LoadedModule* module, uint16_t proc);
// The module data and descriptor area of a module, made on first use.
int16_t PrepareModuleData(zelThread* t, LoadedModule* module);

// Interpreter entry: mode 0 fresh, 2 after the failing statement, 1/3 at the stored position.
int16_t RunProcedure(zelThread* t, uint32_t module, uint16_t proc, int16_t mode);
int16_t ExecutePcode(zelThread* t, bool resuming);

// Frames (t->sp, t->fp, t->pc are current while these run).
int16_t EnterFrame(zelThread* t, uint16_t a, uint16_t b, uint16_t c, uint16_t d);
// The ENTER (B or W form) at t->pc: t->pc steps over it, then EnterFrame with its operands.
int16_t EnterFrameAt(zelThread* t);
// The machine's copy of the call record and header of the frame at the thread's current
// depth, in the frame's whole words (two of the record, three of the header).
void GrowFrameSeals(zelThread* t);
// The seal of the frame `depth` deep, or null when there is none. Found by comparing with
// the end of the seals, not by counting them: every call and return asks, and the count
// of 40-byte seals is a division.
[[gnu::always_inline]] inline zelThread::FrameSeal* SealAt(zelThread* t, uint16_t depth) {
    if (depth == 0) return nullptr;
    zelThread::FrameSeal* seal = t->frameSeals.data() + (depth - 1);
    return seal < std::to_address(t->frameSeals.end()) ? seal : nullptr;
}
[[gnu::always_inline]] inline const zelThread::FrameSeal* SealAt(const zelThread* t, uint16_t depth) {
    return SealAt(const_cast<zelThread*>(t), depth);
}
[[gnu::always_inline]] inline void SealFrameWords(zelThread* t, uint64_t record0, uint64_t record1, uint64_t header0,
                                                  uint64_t header1, uint64_t header2) {
    zelThread::FrameSeal* seal = SealAt(t, t->depth);
    if (!seal) [[unlikely]] {
        GrowFrameSeals(t);
        seal = SealAt(t, t->depth);
    }
    seal->record[0] = record0;
    seal->record[1] = record1;
    seal->header[0] = header0;
    seal->header[1] = header1;
    seal->header[2] = header2;
}
// Records the call record and header of the frame at fp (the thread's current depth)
// as the machine built them.
[[gnu::always_inline]] inline void SealFrame(zelThread* t, uint8_t* fp) {
    SealFrameWords(t, Get<uint64_t>(fp + frame::kCallRecord), Get<uint64_t>(fp + frame::kCallRecord + 8),
                   Get<uint64_t>(fp + frame::kEvalBase), Get<uint64_t>(fp + frame::kEvalBase + 8),
                   Get<uint64_t>(fp + frame::kEvalBase + 16));
}
// The frame at fp against a seal (none: nothing to compare): the five words are compared
// together, with one branch, since every return asks it of its frame and its caller's.
[[gnu::always_inline]] inline bool FrameMatchesSeal(const uint8_t* fp, const zelThread::FrameSeal* seal) {
    if (!seal) return true;
    uint64_t differs = (Get<uint64_t>(fp + frame::kCallRecord) ^ seal->record[0]) |
                       (Get<uint64_t>(fp + frame::kCallRecord + 8) ^ seal->record[1]) |
                       (Get<uint64_t>(fp + frame::kEvalBase) ^ seal->header[0]) |
                       (Get<uint64_t>(fp + frame::kEvalBase + 8) ^ seal->header[1]) |
                       (Get<uint64_t>(fp + frame::kEvalBase + 16) ^ seal->header[2]);
    return differs == 0;
}
// Whether the lean call built the frame of this seal (its mark among the record's words).
inline bool LeanCallBuilt(const zelThread::FrameSeal* seal) {
    return seal && static_cast<uint16_t>(seal->record[1] >> 48) == frame::kLeanCall;
}
// True when the record and header of the frame at `fp`, `depth` deep, are as the machine
// built them; otherwise they are put back and false is answered (the run then fails with
// error 51).
bool FrameSealHolds(zelThread* t, uint8_t* fp, uint16_t depth);
// The descriptor slots (and their bytes) and the temporaries list (null for none) of a
// frame, from the machine's own record of its header (no seal: no frame), so that code
// which wrote the frame's header moves none of them.
struct FrameAreas {
    uint8_t* descr;
    uint32_t descrSize;
    uint8_t* temporaries;
};
// The temporaries list of `tempBytes` (its count word and entries of 8 bytes) right below
// the descriptor slots at `descr`, or null. A list with no room for an entry, its count
// word alone as every procedure gets, can hold nothing: whatever count code may write
// there, no entry is ever read from it, so no statement, call or return looks at it.
[[gnu::always_inline]] inline uint8_t* ListOfTemporaries(uint8_t* descr, uint16_t tempBytes) {
    return tempBytes >= 4 + 8 ? descr - tempBytes : nullptr;
}
[[gnu::always_inline]] inline FrameAreas SealedFrameAreas(const zelThread::FrameSeal* seal) {
    if (!seal) return {nullptr, 0, nullptr};
    uint32_t descrSize = static_cast<uint16_t>(seal->header[2] >> 16) * 8u;   // the descriptor slot count
    uint8_t* descr = PtrOf(static_cast<uint32_t>(seal->header[0])) - descrSize;
    uint16_t tempBytes = static_cast<uint16_t>(seal->header[2] >> 32);
    return {descr, descrSize, ListOfTemporaries(descr, tempBytes)};
}
// The same areas of a frame the machine built from a procedure's shape (the operands of
// the ENTER it ran), without a load: as the lean call and return find them.
[[gnu::always_inline]] inline FrameAreas ShapeFrameAreas(const LoadedModule::FrameShape& shape, uint8_t* fp) {
    uint32_t descrSize = shape.descrSlots * 8u;
    uint8_t* descr = fp + shape.dataBytes - descrSize;
    return {descr, descrSize, ListOfTemporaries(descr, shape.tempBytes)};
}
// The address of the current frame's lock table (0 for none), from the machine's record.
inline uint32_t SealedLockTable(const zelThread* t) {
    const zelThread::FrameSeal* seal = SealAt(t, t->depth);
    return seal ? static_cast<uint32_t>(seal->header[1] >> 32) : 0;
}
// The end of the current frame's data, from the machine's own record of it.
inline uint8_t* SealedEvalBase(const zelThread* t) {
    const zelThread::FrameSeal* seal = SealAt(t, t->depth);
    return seal ? PtrOf(static_cast<uint32_t>(seal->header[0])) : t->stackBase;
}
// Leaves the current frame; *last is set when it was the run's outermost frame.
int16_t LeaveCallFrame(zelThread* t, bool reload, bool* last);
void LeaveAllFrames(zelThread* t);
int16_t CallProcedure(zelThread* t, LoadedModule* target, uint16_t proc, uint32_t object);
int16_t CallExternal(zelThread* t, uint16_t reference);
// CALLXM: the method of a class module; the object becomes the callee's Me.
int16_t CallExternalMethod(zelThread* t, uint16_t reference, uint16_t classOperand, uint32_t object);
// Releases the frame's temporaries; 51 when the frame's record or header had been written
// by the code (they are put back first, and the entries are still released).
[[nodiscard]] int16_t ReleaseTemporaries(zelThread* t);
// Adds an entry to the frame's temporaries list (released at the next statement); on an
// error the caller still owns the value, and releases it with ReleaseTemporary.
[[nodiscard]] int16_t AddTemporary(zelThread* t, uint32_t pointer, uint16_t aux, uint16_t kind);
// A Variant place the frame fills for a call by reference is cleared when its statement
// ends, where the frame's temporaries list has room for it; where it has none the place
// keeps its value until it is next filled.
[[nodiscard]] int16_t ClearWithStatement(zelThread* t, uint32_t place);
// Releases one value as its temporaries-list entry would be (kind 0 an object reference
// of class `aux`, 1 an abstract data value, 4 a Variant's address, 16 a String).
void ReleaseTemporary(zelThread* t, uint32_t pointer, uint16_t aux, uint16_t kind);

// The frame's descriptor slots, right below the end of its data.
inline uint8_t* DescriptorSlots(uint8_t* fp) {
    return PtrOf(Get<uint32_t>(fp + frame::kEvalBase)) - Get<uint16_t>(fp + frame::kDescrSlots) * 8u;
}

// Statements and errors.
// The frame's temporaries list (its count word first), or null for a frame without one.
inline uint8_t* TemporariesList(uint8_t* fp) {
    uint16_t bytes = Get<uint16_t>(fp + frame::kTempBytes);
    if (bytes < 4) return nullptr;
    return DescriptorSlots(fp) - bytes;
}
// The one check of a statement marker: true when the statement has nothing to serve, so
// the marker only counts it and records where the thread is. Everything a marker serves
// (temporaries to release, a stored error, resumption, a watcher, the thread ending, a
// restarted count, the countdown at the statement callback) either closes the thread's
// marker gate or is the countdown itself, so this is one compare of the countdown left
// with the gate. (The instance's halt bit is set by nothing while threads run; the full
// marker and the statement callback still look at it. A halt asked for through the
// thread's context is a stored error, which closes the gate.)
// Whether the next `statements` markers would all be quiet, counting none of them.
[[gnu::always_inline]] inline bool MarkersQuiet(const zelThread* t, int32_t statements) {
    return t->countdown - statements > t->markerGate.load(std::memory_order_relaxed);
}
[[gnu::always_inline]] inline bool QuietMarker(zelThread* t) {
    if (!MarkersQuiet(t, 1)) return false;
    --t->countdown;
    return true;
}
// Whether the next marker must be served in full, from what the gate stands for.
bool MarkerHasWork(zelThread* t);
// Opens the gate unless the next marker has work; on the thread's own OS thread only.
void OpenMarkerGate(zelThread* t);
int16_t StatementMarker(zelThread* t, uint16_t offset, uint16_t line, bool breakpoint);
int16_t CallStatementCallback(zelThread* t, int16_t code);
// Whether offset starts a statement marker of the running procedure's code.
bool IsStatementStart(zelThread* t, uint16_t offset);
// The statement the host moved the run to (t->positionRequest), made the current one.
uint16_t TakePositionRequest(zelThread* t);
int16_t HandleRuntimeError(zelThread* t, int16_t error);
// Ends the run with a Basic error the machine found where no handler can take it (a
// frame or heap block the code wrote, seen as the run ends): the thread's error is that
// one, as for any error no handler took, never one a handler took earlier in the run.
int16_t EndRunWithError(zelThread* t, int16_t error);
int16_t SkipToNextStatement(zelThread* t);
void CopyErrorText(zelThread* t, const char* text);
int16_t OnError(zelThread* t, uint16_t operand, uint16_t nextOffset);
int16_t Resume(zelThread* t, uint16_t operand, uint16_t nextOffset);
int16_t ResumeNext(zelThread* t);
void ClearError(zelThread* t);

// Variants on the evaluation stack.
uint8_t* PushVariant(uint8_t* sp, const ZEL_VARIANT& v);
uint8_t* PopVariant(uint8_t* sp, ZEL_VARIANT* v);
// Pops a variant only when all of it lies on the stack and a String's text is sound.
bool PopVariantChecked(zelThread* t, uint8_t** sp, ZEL_VARIANT* v);
// Stack bytes of a variant's value below its type slot.
uint32_t VariantStackBytes(uint16_t vt);

// Declared procedures (OP_CALL, CALL_FS and their NOARGS forms): `*sp` is the stack top
// at the call and becomes the result place's top afterwards; 0 or the error to raise.
int16_t CallDeclaredProcedure(zelThread* t, uint16_t op, uint16_t operand, uint8_t** sp);
// Built-ins (BUILTIN_B/W): 0 or the error to raise.
int16_t CallBuiltin(zelThread* t, uint16_t id, uint8_t** sp);
// The routine of a built-in of the engine's table that takes one Double and gives one
// (Sqr, Abs, Int, Fix, Sin, Log, ...), only computes and asks for no security check:
// the machine calls it straight, without CallBuiltin's argument layout. Its errors are
// raised through the context as CallBuiltin's are. Null for any other built-in, and
// for all while another resolver stands in for the table.
using DoubleBuiltin = double (*)(zelContext*, double);
DoubleBuiltin DirectDoubleBuiltin(uint16_t id);
// FOR over a Variant counter: FOR_ENTER_V (exits: the loop runs no time) and FOR_NEXT_V.
int16_t ForEnterVariant(zelThread* t, ZEL_VARIANT* counter, const ZEL_VARIANT& start, const ZEL_VARIANT& limit,
                        const ZEL_VARIANT& step, ZEL_VARIANT* limitSlot, ZEL_VARIANT* stepSlot, bool* exits);
int16_t ForNextVariant(zelThread* t, ZEL_VARIANT* counter, const ZEL_VARIANT& limit, const ZEL_VARIANT& step,
                       bool* again);
// Get and Put: one file-record instruction; errors the routine raised are left in the thread.
int16_t ExecuteRecordInstruction(zelThread* t, uint16_t op, uint8_t** sp);

// OP_COPYBK: the write-back of a value into an element or member passed by reference
// (kinds: 0 Variant, 1 fixed-length String of `fourth` bytes, 2 and 6 String, 3, 4 and 8
// bytes); OP_TRASH_ADT: the record pointer on top released at the next statement.
int16_t CopyBack(zelThread* t, uint8_t levels, uint8_t kind, uint16_t member, uint16_t fourth, uint8_t** sp);
int16_t TrashRecord(zelThread* t, uint16_t type, const uint8_t* sp);
// Releases an abstract-data-type value OP_TRASH_ADT entered (type: the module's type record).
void ReleaseAdtTemporary(zelThread* t, uint32_t value, uint16_t type);

// Arrays.
int16_t RedimArray(zelThread* t, uint8_t** sp, uint16_t dimensions, bool preserve);
// Array blocks lent to calls in progress (LentArrayBlocks.cpp). `top` is the stack's top.
// Whether a value on a frame's evaluation stack (pending operands, the arguments of the
// calls in progress) is an address in [lo, lo + size).
bool AddressHeldByFrames(const zelThread* t, const uint8_t* top, uint32_t lo, uint32_t size);
// Before a ReDim or Erase of the dynamic array d, whose block the caller has found sound
// (header, bounds and counted elements in checked memory): when a frame holds an address
// inside its elements, the array moves to a copy of its block and the block is kept, emptied;
// so does each array inside its records whose elements a frame holds.
void RetireLentBlock(zelThread* t, const uint8_t* top, ZEL_ARRAY_DESCR* d, const image::ModuleImage* types);
// Releases the kept blocks no frame holds an address in any more; every one when top is null.
void ReleaseUnheldBlocks(zelThread* t, const uint8_t* top);
int16_t EraseArray(zelThread* t, uint8_t** sp);

// Variables of a frame or module block described by a variable list.
enum class VariableWalk { Initialise, Free };
// `types` is the module whose type table describes records and fixed-size arrays (none:
// such variables are left alone).
// `adtScope` is what the procedures of abstract data types are told (adt::kScopeProcedure
// for a frame, adt::kScopeModule for module data).
// True when the walker initialises or frees some variable of the list (a string, variant,
// object, array, record, abstract data value or lock); numbers need nothing.
bool NeedsLayoutWalk(const std::vector<image::Variable>& list);
int16_t WalkVariables(zelInstanceCore* owner, const std::vector<image::Variable>& list, uint8_t* base,
                      uint32_t limit, VariableWalk operation, const image::ModuleImage* types = nullptr,
                      uint16_t adtScope = 1);
// Values of an abstract data type of the module (`count` of them, `stride` bytes apart)
// through the type's procedures: created, released or duplicated by the operations.
int16_t WalkAdtValues(const image::ModuleImage* types, uint32_t type, uint8_t* first, uint32_t stride, uint32_t count,
                      uint16_t operations, uint16_t scope);
// Record values of a module's type: their size (0 for no such record type), the walk of
// `count` consecutive values with the variable operations, and the block of a fixed-size
// array built from its template into a descriptor slot.
uint32_t RecordSize(const image::ModuleImage* types, uint16_t typeIndex);
int16_t WalkRecords(zelErrorSink* sink, const image::ModuleImage* types, uint16_t typeIndex, uint8_t* first,
                    uint32_t count, uint16_t operations, int depth = 0);
// False when a String member of the record value at `value`, or of a record nested in it,
// has a text the code may not read (DescrTextSound): a duplicate of the value would copy
// that text. A type the table does not describe holds nothing to read.
bool RecordTextsSound(zelThread* t, const image::ModuleImage* types, uint16_t typeIndex, uint8_t* value, int depth = 0);
int16_t WalkArraySlot(zelErrorSink* sink, const image::ModuleImage* types, uint8_t* slot, uint16_t operations, int depth = 0);
// The array descriptors inside `count` record values from `first`, nested records' ones
// too (not those inside the arrays' elements), each with the depth to walk its elements at.
struct ArraySlot { uint8_t* slot; int depth; };
void ArraySlotsInRecords(const image::ModuleImage* types, uint16_t typeIndex, uint8_t* first, uint32_t count,
                         std::vector<ArraySlot>* slots, int depth = 0);
int16_t MakeFixedArray(zelInstanceCore* owner, const image::ModuleImage* types, uint32_t type, uint8_t* slot);
// `count` zero-filled elements of a fixed-size array as its template makes them: records
// with their arrays, values of an abstract data type created, objects with their class
// word (bit 15: an As New element makes its object on first use).
int16_t InitialiseFixedElements(zelErrorSink* sink, const image::ModuleImage* types, uint32_t elementType,
                                uint8_t* first, uint16_t elementSize, uint32_t count);
// A dynamic array without elements (an empty block) of the array type's element type into
// a descriptor slot, as a variable or a record member starts; ReDim gives the elements.
int16_t MakeEmptyDynamicArray(zelInstanceCore* owner, const image::ModuleImage* types, uint32_t type, uint8_t* slot);
// A class type of the module's code or type table with the instance's class number in
// its high word (the auto-instancing bit kept); every other type as it is.
uint32_t InstanceObjectType(const image::ModuleImage* module, uint32_t type);

// Objects (class operands are module-local indexes of the running module).
uint16_t ClassOfOperand(zelThread* t, uint16_t operand);
// The error a routine or class member stored in the thread's context (cleared), or 0.
int16_t PendingContextError(zelThread* t);
// The error stored in the thread's context (its text made the thread's), cleared; 0 for none.
int16_t TakeContextError(zelThread* t);
// The error for a native routine that faulted with the exception code (51, with a text).
int16_t NativeFaultError(zelThread* t, uint32_t exceptionCode);
// The class's creation member: -2464 when it has none; *object 0 when it made nothing.
int16_t CreateObject(zelThread* t, uint16_t cls, uint32_t* object);
// NEW: a created object, released at the next statement unless it was stored.
int16_t NewObject(zelThread* t, uint16_t operand, uint32_t* object);
// The object of an 8-byte slot, created first for an auto-instancing slot (429 when the
// creation gives nothing); 91 for an empty slot when it must exist.
int16_t ObjectInSlot(zelThread* t, uint8_t* slot, bool mustExist, uint32_t* object);
int16_t ConvertObject(zelThread* t, uint16_t fromOperand, uint16_t toOperand, uint32_t* object);
int16_t VariantToObject(zelThread* t, const ZEL_VARIANT& v, uint16_t toOperand, uint32_t* object);
int16_t TypeOfObject(zelThread* t, uint32_t object, uint16_t objectClass, uint16_t testedOperand, int16_t* result);
int16_t TypeOfVariant(zelThread* t, const ZEL_VARIANT& v, uint16_t testedOperand, int16_t* result);
int16_t CheckObjectSlotClass(zelThread* t, const uint8_t* slot, uint16_t operand);
int16_t ReleaseAfterStatement(zelThread* t, const uint8_t* slot, uint16_t operand);

// Late binding (DYNBIND_*): pops the arguments, the member path and the object (and the
// value of LET and SET), runs the access and pushes the result of the reading forms.
int16_t LateBoundAccess(zelThread* t, uint16_t opcode, uint16_t classOperand, uint16_t argumentCount, uint8_t** sp,
                        uint8_t* writeBackSlot = nullptr);
// DYNBIND_COPYBACK: pops the value and assigns it to the member whose access left its
// record number in the slot; the record is released.
int16_t LateBoundCopyBack(zelThread* t, uint8_t* writeBackSlot, uint8_t** sp);
// Releases write-back records a failed run left.
void ReleaseLateWriteBacks(zelThread* t);
// Calls another module's MAIN (RUN_IMPLICIT) with the command text whose descriptor
// address is on top; the caller's command text is back when that MAIN's frame is left.
int16_t RunImplicit(zelThread* t, uint16_t externalModule);
// Lock selectors: 255 the instance's lock of globals, 254 the module-data lock, 253
// none, n entry n of the frame's lock table. The lock of a selector (null: none); 51
// when the selector names a lock that does not exist.
int16_t LockOfSelector(zelThread* t, uint8_t selector, Sema4** out);
// MAKE_LOCKLIST: the pending lock table of the next call from the selector bytes.
int16_t MakeLockList(zelThread* t, const uint8_t* selectors, uint32_t count);
// The frame's lock table at ENTER (the pending one) and its release when the frame is left.
void TakePendingLockTable(zelThread* t, uint8_t* fp);
// Frees the table of the frame at `fp`, the current one, as the machine recorded it.
void FreeFrameLockTable(zelThread* t, uint8_t* fp);
void FreePendingLockTable(zelThread* t);
// A native routine holds the locks of its shared by-reference arguments for its whole
// call: the pending table's locks join the thread's lock list (the locks it held wait,
// saved) and are taken; the table is freed. The release gives them back and restores
// the saved list. 7 when memory fails (nothing is held then).
int16_t HoldPendingLocks(zelThread* t);
void ReleaseHeldLocks(zelThread* t);
// RESTORE_CMD: unloads the module an implicit run loaded on demand (handle 0: none).
int16_t RestoreAfterImplicitRun(zelThread* t, uint32_t handle);
void RestoreCommandOfFrame(zelThread* t);
