// The engine instance of the host interface: one independent Basic world with its heap,
// registrations, settings and the callbacks through which the host serves it.
#pragma once
#include "Context.h"
#include "EngineObjects.h"
#include "FileSystemTable.h"
#include "Sema4.h"

constexpr uint16_t kModuleTableCapacity = 255;
constexpr uint16_t kConventionCodes = 30;
constexpr uint32_t kInstanceHeapBlock = 57344;

namespace ole { struct OleState; }

class zelInstance : public zelInstanceCore {
public:
    static int16_t Create(HWND owner, uint32_t flags, zelInstance** out);
    static void Destroy(zelInstance* instance);

    zelInstanceContext ownContext{this};
    ZEL_STATEMENT_CALLBACK statementCallback = nullptr;
    uint16_t callbackFlags = 0;
    int16_t statementCount = 0;
    uint32_t deadline = 0;
    int16_t counterReload = 32767;
    uint16_t countingMode = 1;
    ZEL_SECURITY_CALLBACK securityCallback = nullptr;
    ZEL_USERIO_CALLBACK userIOCallback = nullptr;
    uint16_t userIOFlags = 0;
    ZEL_EMIT_CALLBACK emitCallback = nullptr;
    ZEL_DLGFUNC_CALLBACK dialogFunctionCallback = nullptr;   // the host serves dialog functions
    ZEL_DLGCREATE_CALLBACK dialogCreateCallback = nullptr;    // the host creates dialog windows
    Sema4 instanceLock;
    uint32_t* moduleTable = nullptr;   // engine addresses of module records
    bool sweeping = false;   // an unload is sweeping away modules no host-loaded module reaches
    uint16_t loadCounter = 0;          // serial of the last module loaded, never 0 once used
    Sema4 threadListLock;
    char* sourcePath = nullptr;
    char* binaryPath = nullptr;
    HWND owner = nullptr;
    uint32_t conventionMap[kConventionCodes] = {};
    ZEL_DLL_LOAD dllLoad = nullptr;
    ZEL_DLL_GETPROC dllGetProc = nullptr;
    ZEL_DLL_FREE dllFree = nullptr;
    struct GlobalStore* globalStore = nullptr;   // globals shared by the instance's modules
    FileSystemTable fileSystem;
    struct FileTable* fileTable = nullptr;   // Basic file numbers, made on first use
    struct SqlConnectionTable* sqlConnections = nullptr;   // ODBC connections of the SQL procedures
    struct DdeClient* ddeClient = nullptr;                  // the DDE procedures' DDEML client
    ole::OleState* ole = nullptr;                           // OLE automation, null while it is off
    struct BreakPointTable* breakPoints = nullptr;          // made by the first breakpoint
    Sema4 breakPointLock;

    void SetStatementCallbackCount(int16_t n);
private:
    zelInstance() { context = &ownContext; }
    ~zelInstance() override;
    ZEL_HEAP DetachHeap() { ZEL_HEAP h = heap_; heap_ = nullptr; return h; }
};

inline zelInstanceCore* CoreOf(ZEL_INSTANCE handle) { return reinterpret_cast<zelInstance*>(handle); }
inline zelInstance* InstanceOf(ZEL_INSTANCE handle) { return reinterpret_cast<zelInstance*>(handle); }

int16_t NotifyHostCallbacks(uint32_t kind, zelContext* context);

// The live instance an engine object belongs to, whichever instance is current: the
// instance itself, its context, one of its Basic threads or a thread's context; null for
// anything else.
zelInstance* LiveInstanceOf(const void* object);
