// The engine object bases shared by instances, Basic threads and the compiler: the heap
// holder, the error sink, the object longs, and the error state of an instance. The
// instance and Basic thread records of the host interface derive from the cores here.
#pragma once
#include <windows.h>
#include <cstdint>
#include "kvvb.h"

struct OsThreadLockList;
struct TypeIndexTable;
class zelSymbolTable;
class zelContext;
class zelThreadCore;
class zelSymbol;

class zelHeapHolder {
public:
    virtual ~zelHeapHolder() = default;
    virtual ZEL_HEAP GetHeap() const = 0;
    // Module whose string table the object's texts come from; null: the engine's own.
    virtual HMODULE GetResourceModule() const { return nullptr; }
};

class zelErrorSink {
public:
    virtual ~zelErrorSink() = default;
    virtual void* GetInstance() = 0;
    virtual void RaiseError(int32_t code, uint32_t argument) = 0;
    virtual void RaiseErrorText(int32_t code, const char* text) = 0;
    // The context through which host routines called for this object store errors.
    virtual zelContext* GetContext() { return nullptr; }
    uint8_t failed = 0;
};

class zelLongsObject : public zelHeapHolder {
public:
    ~zelLongsObject() override;
    virtual int16_t SetLongCount(uint16_t count);
    virtual int16_t SetLongCounts(uint16_t positive, uint16_t negative);
    virtual int16_t GetLongCount();
    virtual int16_t GetLong(int16_t index, uint32_t* value);
    virtual int16_t SetLong(int16_t index, uint32_t value);
protected:
    // Where the table of longs lies: the longs hold what the host and the engine keep
    // about the object (a thread's instance, a host's own data), never module values.
    virtual ZEL_HEAP LongsHeap() const { return GetHeap(); }
    uint16_t positiveCount_ = 0;
    uint16_t negativeCount_ = 0;
    uint32_t* table_ = nullptr;
};

constexpr size_t kInstanceErrorTextMax = 1024;

// The symbol dictionaries of an instance, each made on first use.
enum InstanceDictionary {
    kPermanentSymbols, kTemporarySymbols, kCompileSymbols,
    kPermanentTypes, kTemporaryTypes, kCompileTypes, kRetiredTypes,
    kDllSymbols, kLabelSymbols, kInstanceDictionaries
};

class zelInstanceCore : public zelLongsObject, public zelErrorSink {
public:
    static zelInstanceCore* Create(uint16_t hostLongs);
    static void Destroy(zelInstanceCore* instance);

    ZEL_HEAP GetHeap() const override { return heap_; }
    // The heap of the instance's own records (the instance object itself, its symbols,
    // procedure records, dictionaries, module table and loaded-module records), which
    // module code can neither address nor free. It outlives the instance's destructor:
    // Destroy gives it back last.
    ZEL_HEAP RecordHeap() const { return recordHeap_; }
    void* GetInstance() override { return this; }
    void RaiseError(int32_t code, uint32_t argument) override;
    void RaiseErrorText(int32_t code, const char* text) override;
    zelContext* GetContext() override { return context; }
    // Destroys one dictionary with its symbols (it is made again on next use).
    void DropDictionary(InstanceDictionary which);

    zelContext* context = nullptr;                       // the instance's own context
    zelThreadCore* threads = nullptr;                    // Basic threads of the instance
    uint16_t lastErrorCode = 0;
    char lastErrorText[kInstanceErrorTextMax + 1] = "";   // room for the terminator
    ZEL_ERRORTEXT_CALLBACK errorTextCallback = nullptr;
    ZEL_HEAP compileHeap = nullptr;                      // heap of the running compile
    zelErrorSink* compileSink = nullptr;                 // sink of the running compile
    TypeIndexTable* typeIndexTable = nullptr;            // made on first use
    uint32_t hostFlags = 0;                              // ZelSetInstanceFlags
    uint32_t state = 0;                                  // engine state bits
    uint32_t HostFlags() const { return hostFlags; }
    struct CallbackNode { void* function; CallbackNode* next; };
    CallbackNode* callbacks[8] = {};                     // host callbacks by kind, in order
    zelSymbol* defaultVariable = nullptr;
    void* defaultClass = nullptr;
    // Null only when memory fails.
    zelSymbolTable* Dictionary(InstanceDictionary which);
    zelSymbolTable* ExistingDictionary(InstanceDictionary which) const { return dictionaries_[which]; }
protected:
    ZEL_HEAP LongsHeap() const override { return recordHeap_; }
    zelInstanceCore() = default;
    ~zelInstanceCore() override;
    ZEL_HEAP heap_ = nullptr;
    ZEL_HEAP recordHeap_ = nullptr;
    zelSymbolTable* dictionaries_[kInstanceDictionaries] = {};
};

class zelThreadCore : public zelLongsObject, public zelErrorSink {
public:
    // Thread objects live in the process's own memory, outside the engine's address
    // range: they hold native pointers (the context's table, the lock list, the built-ins'
    // state), and no address the Basic code makes may reach them.
    static zelThreadCore* Create(zelInstanceCore* instance, uint16_t hostLongs);
    // Finishes a thread object made with new (host longs, lock list, instance link, its
    // engine address); null, with the object destroyed, when that fails.
    static zelThreadCore* Attach(zelThreadCore* thread, uint16_t hostLongs);
    static void Destroy(zelThreadCore* thread);

    ZEL_HEAP GetHeap() const override { return instance_->GetHeap(); }
    void* GetInstance() override { return instance_; }
    void RaiseError(int32_t code, uint32_t argument) override { pendingError = static_cast<int16_t>(code); }
    void RaiseErrorText(int32_t code, const char* text) override { pendingError = static_cast<int16_t>(code); }
    zelInstanceCore* Instance() const { return instance_; }
    ZEL_HEAP LongsHeap() const override { return instance_->RecordHeap(); }

    uint32_t osThreadId = 0;
    int16_t pendingError = 0;
    OsThreadLockList* lockList = nullptr;   // shared with the OS thread's other Basic threads
    zelThreadCore* nextThread = nullptr;    // the instance's thread list
    // The 32-bit address the thread is known by (a handle: the object lies outside the
    // engine's range), taken once and given back when the thread goes.
    uint32_t address = 0;
    uint8_t runsBasic = 0;                  // a zelThread, not a bare core
protected:
    explicit zelThreadCore(zelInstanceCore* instance) : instance_(instance) {}
    ~zelThreadCore() override = default;
    zelInstanceCore* instance_;
};

// Memory for engine objects on the heap of a context's instance.
void* AllocFromContext(size_t size, zelHeapHolder* context);
void FreeToHeap(void* p);

namespace engine {

// A live thread object (one of those made and not yet destroyed); null for anything else.
zelThreadCore* ThreadFromHandle(void* handle);
// True when [p, p + size) lies in one block of an engine heap.
bool LiesInEngineBlock(const void* p, size_t size);

// The process-wide current instance and Basic thread.
zelInstanceCore* CurrentInstance();
zelThreadCore* CurrentThread();
void SetCurrent(zelInstanceCore* instance, zelThreadCore* thread);
// Called when an instance ends, so nothing keeps pointing at it.
void ForgetInstance(zelInstanceCore* instance);

}
