// A Basic thread: an interpreter context with its own interpreter stack, error record,
// run state and suspension state. It runs on the OS thread that calls into it and is
// suspended cooperatively by returning to the host.
#pragma once
#include <atomic>
#include <string>
#include <vector>
#include <cstdint>
#include "Context.h"
#include "EngineHeap.h"
#include "EngineObjects.h"
#include "Instance.h"
#include "Sema4.h"

namespace image { struct ModuleImage; }

struct LoadedModule;
struct BuiltinThreadState;
struct OutputChannels;
class zelThread;

// Run states of a Basic thread.
enum RunState : uint16_t {
    kRunIdle = 0,
    kRunRunning = 1,
    kRunStoppedOnError = 2,
    kRunSuspended = 3,
};

// How ZelResumeThread continues a thread (the interpreter's RunProcedure modes).
enum ResumeMode : int16_t {
    kResumeFresh = 0,
    kResumeAtStatement = 1,
    kResumeNextStatement = 2,
    kResumeInDialog = 3,
};

constexpr uint32_t kInterpreterStackBytes = 65536;
// Engine memory on either side of the stack that nothing else uses: instructions that run
// without stack-bound and frame-bound checks may reach into it, never past it.
constexpr uint32_t kStackGuardBytes = 0x9000;
constexpr uint16_t kThreadEnding = 1;          // thread flags: stop at the next statement
constexpr uint16_t kSuspendResuming = 1;       // suspension flags
constexpr uint16_t kSuspendSuspended = 2;

enum : int16_t {
    kErrResumeWithoutError = 20,
    kErrNoResume = 19,
    kErrOutOfStack = 28,
    kErrThreadBusy = -1022,
    kErrNotInErrorState = -1028,
    kErrUnhandled = -1003,
    kErrInvalidOpcode = -1004,
    kErrHalted = -1005,
    kErrFloatUnderflow = -1009,
    kErrProcedureSuspended = -1082,
    kErrProcedureInterrupted = -1083,
    kErrNoMoreCode = -1084,
    kErrCannotReloadCode = -1085,
    kErrAssertion = -1098,
    kErrBreakPoint = -1100,
    kErrNeedsObject = -2456,
    kErrRefusesObject = -2455,
    kErrSuspendStackEmpty = -2542,
};


// The context of a Basic thread: errors stored here are raised in the thread's Basic code.
class zelThreadContext : public zelContext {
public:
    explicit zelThreadContext(zelThread* thread) : thread_(thread) {}
    zelInstanceCore* GetInstance() override;
    zelThreadCore* GetThread() override;
    void Lock() override;
    void Unlock() override;
    int16_t GetPosition(uint16_t* out) override;
    int16_t SetPosition(uint16_t) override;
    int16_t GetCallObject(uint32_t* out) override;
    int16_t GetCurrentModule(uint32_t* out) override;
    int16_t GetCurrentClass(uint32_t* out) override;
    int16_t GetCurrentClassData(uint32_t* out) override;
    void RaisePendingError() override {}
    void ErrorStored() override;
    void CodeStored() override;
private:
    zelThread* thread_;
};

// Made with new, outside the engine's range: the entry holds a routine's address.
struct SuspendDataEntry {
    SuspendDataEntry* next;
    uint32_t data;
    ZEL_SUSPEND_CLEANUP cleanup;
};

// Where the thread's last error happened and why: read by ZelGetErrorInfo, used by the
// On Error machinery (Resume goes back to the statement offset).
struct ThreadErrorRecord {
    uint32_t module = 0;
    uint16_t procedure = 0;
    uint16_t line = 0;             // absolute source line
    uint16_t code = 0;
    uint16_t statementOffset = 0;
    uint8_t fromCallback = 0;
};

class zelThread : public zelThreadCore {
public:
    static int16_t Create(zelInstance* instance, uint32_t flags, zelThread** out);
    // The thread behind a host handle, or null (signature and block checked).
    static zelThread* FromHandle(void* handle);

    void RaiseError(int32_t code, uint32_t argument) override;
    void RaiseErrorText(int32_t code, const char* text) override;
    zelContext* GetContext() override { return &context; }
    zelInstance* Inst() const { return static_cast<zelInstance*>(instance_); }

    void TakeLock() { Sema4Take(&lock, GetCurrentThreadId()); }
    void GiveLock() { Sema4Give(&lock); }
    int16_t NotifyState(uint16_t state);
    // Halt: store the stop request in a running thread, end the run of a stopped one.
    int16_t Halt();
    // Ends a suspended or failed run: suspend-data cleanups, frames, temporaries.
    int16_t EndRun();
    void Suspend(int16_t reason);
    // After a native routine faulted: the routine could have written anything of the thread
    // in engine memory, so the parts the machine follows through pointers (the context and
    // the built-ins' state) are set again from what the machine alone holds.
    void ReseatAfterNativeFault();

    zelThreadContext context{this};
    uint16_t runState = kRunIdle;
    uint16_t threadFlags = 0;
    HWND parentWindow = nullptr;
    // Command texts of callers saved while another module's MAIN runs (RUN_IMPLICIT):
    // restored when the frame at that depth is left.
    struct SavedCommand { std::string command; uint16_t depth; };
    std::vector<SavedCommand> savedCommands;
    // Late-bound members passed by reference (DYNBIND_GETNODEFMEM): the object, member
    // path and arguments DYNBIND_COPYBACK assigns the changed value through. A frame slot
    // holds the record's number + 1; copies are owned and released with the record.
    struct LateWriteBack {
        ZEL_VARIANT object{};
        std::string path;
        std::vector<ZEL_VARIANT> arguments;
        bool live = false;
    };
    std::vector<LateWriteBack> lateWriteBacks;
    // Array blocks a call in progress may still hold an element of by reference, kept
    // until no frame does (LentArrayBlocks.cpp): the block, its element count then, and
    // the type table of its records.
    struct RetiredBlock { uint32_t block; uint32_t count; const image::ModuleImage* types; };
    std::vector<RetiredBlock> retiredBlocks;
    // MAKE_LOCKLIST's table of 32 engine addresses of locks, waiting for the next call's
    // frame (its ENTER takes it over); 0 when none.
    uint32_t pendingLockTable = 0;
    uint16_t suspendFlags = 0;
    int16_t suspendReason = 0;
    int16_t resumeMode = 0;
    SuspendDataEntry* suspendTop = nullptr;
    ZEL_THREADSTATE_CALLBACK stateCallback = nullptr;
    uint32_t stateData = 0;
    uint32_t runModule = 0;               // module ZelRun loaded, unloaded when the run ends
    uint16_t classIndex = 0;
    // A statement the host asked the run to go on at (context request 10), taken up when
    // the statement check returns; -1 for none.
    int32_t positionRequest = -1;
    uint8_t inStatementCallback = 0;
    Sema4 lock;

    // Result of the host call in progress.
    uint32_t resultType = kDtVoidResult;
    void* resultAddress = nullptr;

    // Interpreter state: live copies are kept in the dispatch loop while it runs.
    uint8_t* stackBase = nullptr;         // 64 KB, engine memory, between two guard zones
    uint8_t* stackLimit = nullptr;
    uint8_t* sp = nullptr;                // first free byte of the evaluation stack
    uint8_t* fp = nullptr;                // current frame (first byte of frame data)
    const uint8_t* codeBase = nullptr;
    const uint8_t* pc = nullptr;
    uint32_t codeSize = 0;
    uint32_t module = 0;                  // module handle of the current procedure
    uint16_t procedure = 0;
    uint16_t depth = 0;
    // Per frame (index depth - 1), the call record and header words only the machine
    // writes, as it wrote them: code can reach its own frame through addresses, so what
    // the machine relies on when it leaves a frame is checked against this copy.
    struct FrameSeal { uint64_t record[2]; uint64_t header[3]; };   // the machine's words, little-endian
    std::vector<FrameSeal> frameSeals;
    LoadedModule* moduleRecord = nullptr;
    uint8_t* moduleData = nullptr;
    uint8_t* moduleDescriptors = nullptr;   // the module's String slots (the object's, for a class module)
    uint32_t objectData = 0;
    // Where the thread is: the current statement's offset in the code and its line
    // (relative to the procedure's first line), side by side so that a quiet statement
    // marker records both with one store of the whole place.
    union {
        struct {
            uint16_t statementOffset;
            uint16_t line;
        };
        uint32_t statementPlace = 0;
    };
    int32_t countdown = 0;               // statements until the count's turn (the statement callback or a reload)
    uint8_t resuming = 0;
    uint8_t watchStatements = 0;         // nonzero: every statement marker is served in full
    // The quiet statement markers' gate. A quiet marker takes one statement off the
    // countdown and passes while what is left stays above the gate: open (0), only the
    // countdown decides; closed, the next marker is served in full. Whatever that marker
    // must serve closes it - a temporary registered, an error stored in the thread's
    // context, resuming, ending, a restarted count - from this OS thread or another. Only
    // the full way opens it again (OpenMarkerGate), after it has served all of that.
    static constexpr int32_t kMarkerGateOpen = 0;
    static constexpr int32_t kMarkerGateClosed = INT32_MAX;
    std::atomic<int32_t> markerGate{kMarkerGateClosed};
    // Closing from the thread's own OS thread: a plain store, ordered with the opening.
    void CloseMarkerGate() { markerGate.store(kMarkerGateClosed, std::memory_order_relaxed); }
    // Closing from any OS thread after the reason was written, as an exchange that pairs
    // with the opening's (OpenMarkerGate): the opening either comes first, and the gate
    // ends closed, or reads this close and with it the reason.
    void CloseMarkerGateFromAnyThread() { markerGate.exchange(kMarkerGateClosed, std::memory_order_acq_rel); }
    // The host set a new statement count (ZelSetCallBack): it holds from the next
    // statement on, which the full way starts with a countdown of 1.
    std::atomic<uint8_t> countRestart{0};
    void RestartCount() { countRestart.store(1, std::memory_order_relaxed); CloseMarkerGateFromAnyThread(); }
    // The thread is told to stop at its next statement (its run may be on another OS thread).
    void TellToEnd() { threadFlags |= kThreadEnding; CloseMarkerGateFromAnyThread(); }
    // A halt asked from another OS thread while the run holds the thread's lock (between
    // two statement markers, or in a routine that holds it): the next marker stores it in
    // the context as a halt asked under the lock would have been, so the caller never
    // waits for the run. Dropped when the run ends before a marker takes it.
    std::atomic<uint8_t> haltAsked{0};
    void AskToHalt() { haltAsked.store(1, std::memory_order_relaxed); CloseMarkerGateFromAnyThread(); }
    // Stores the halt request in the context (under the thread's lock).
    int16_t StoreHalt();
    engine::HeapChunkRange chunkSeen;    // the heap chunk the last checked heap address lay in
    // The chunk checked before it: code that reads two blocks in turn (a long text joined
    // into a spare block in another chunk) finds both without a walk of every heap's chunks.
    engine::HeapChunkRange chunkSeenBefore;
    // The heap chunks of the String texts last rewritten in their own blocks, taken in turn:
    // kept apart from chunkSeen, so records and arrays copied between String stores keep
    // theirs, and several, as the texts of a large array spread over several chunks.
    static constexpr uint32_t kTextChunksSeen = 8;
    engine::HeapChunkRange textChunksSeen[kTextChunksSeen];
    uint32_t nextTextChunkSeen = 0;
    // Heap ranges String texts were found in, clear of the heap's own records, each from
    // its text on (to the end of the text's block where the text starts one, else to the
    // end of the text), each with the heap layout counter it was found under. Until any
    // block of any heap is laid out anew, a text read again is not walked again, so a long
    // text joined to or searched in a loop is walked once. A text has one place, picked by
    // its address: one look answers. The places are enough for the texts of a sorted array
    // of thousands of records, which a record copy checks each time; the counter kept in
    // each place spares wiping them all whenever the heap changes.
    struct ClearText {
        uint32_t start = 0;
        uint32_t span = 0;     // bytes from start, 0 where nothing is kept
        uint64_t layout = 0;   // 64 bits: a count that wrapped could meet an old place's again
    };
    static constexpr uint32_t kClearTexts = 8192;
    ClearText clearTexts[kClearTexts];
    // The long ones among them also here, taken in turn, where the texts sharing their
    // place cannot push them out: found again by a look through these, not a walk. All
    // found while the heap's blocks were laid out as clearTextsLayout says.
    static constexpr uint32_t kLongClearTexts = 4;
    ClearText longClearTexts[kLongClearTexts];
    uint32_t nextLongClearText = 0;
    uint64_t clearTextsLayout = 0;
    // The elements of the heap array last found clear of the heap's own records, as long as
    // no block of any heap has been laid out anew since: its elements need no check of their
    // own. After a change, the elements checked one by one since.
    struct ClearElements {
        uintptr_t block = 0;
        uint16_t count = 0;
        uint16_t size = 0;
        uint32_t checksSinceChange = 0;
        uint64_t layout = 0;
    } clearElements;

    ThreadErrorRecord error;
    BuiltinThreadState* builtinState = nullptr;   // what Err, Erl, Rnd and Print keep per thread
    OutputChannels* output = nullptr;   // its output statements in progress, asked at every return
    char errorText[kInstanceErrorTextMax] = "";
    uint8_t errorTextFresh = 0;           // the text was given for the error being raised
    // A native routine faulted in this run: its frames' unfinished output statements are
    // dropped, not handed to the host, when they are left.
    uint8_t nativeFaulted = 0;
    uint8_t trappable = 1;
    int16_t raised = 0;                   // error raised by a routine called from p-code

    static constexpr uint32_t kDtVoidResult = 5;
    static constexpr uint16_t kHeldHandles = 40;
    uint32_t heldHandles[kHeldHandles] = {};   // engine handles of host pointers of the call
    uint16_t heldCount = 0;
    // The shared empty string of NULL_STRING and the text of a descriptor without one,
    // in the instance heap, where the code may address them.
    struct EmptyString {
        ZEL_STRING_DESCR descr;
        char text[4];
    };
    EmptyString* emptyString = nullptr;
private:
    explicit zelThread(zelInstance* instance);
    ~zelThread() override;
};

// The built-ins' state of a thread: made and freed with it; the error number and line
// are handed over around every built-in call (Err and Erl read them, Err = n writes).
// Each thread's state is also listed outside engine memory, where no Basic code or native
// routine it calls can write, so a thread whose own pointer was overwritten finds it again.
BuiltinThreadState* NewBuiltinThreadState(const zelThread* t);
BuiltinThreadState* ListedBuiltinThreadState(const zelThread* t);
// Its output statements in progress, which the thread keeps a pointer to.
OutputChannels* OutputChannelsOf(BuiltinThreadState* state);
void DeleteBuiltinThreadState(const zelThread* t);
void ShareErrorWithBuiltins(zelThread* t);
// The command line Command reads: one store, in the built-ins' thread state.
void SetThreadCommandLine(zelThread* t, const char* text, size_t length);
const char* ThreadCommandLine(zelThread* t);
// At the end of a run: the command line is cleared and a Dir search left open is closed.
void EndBuiltinRunState(zelThread* t);
void TakeErrorFromBuiltins(zelThread* t);

// Before an instance ends: -1104 while a thread of it runs (that run is told to stop at
// its next statement); else every stopped or suspended run ended, 0 or the status of a
// suspend-data cleanup that refused.
int16_t EndThreadRuns(zelInstance* instance);

// The current Basic thread as a zelThread, or null.
zelThread* CurrentBasicThread();
