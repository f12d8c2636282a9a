// The browser plug-in interface: the structures, entry points and codes that a browser
// and a plug-in library exchange, declared from the published interface description.
// Pointers and handles are pointer-wide; the fixed-width fields keep their widths.
#pragma once
#include <cstdint>

#ifdef _WIN32
// On 32-bit Windows the two conventions differ in who removes the arguments from the stack, so a
// function declared with the wrong one leaves the stack pointer off after the call. Table entries
// use NP_CALLBACK, the library's exports NP_EXPORT_CALL.
#define NP_CALLBACK __cdecl
#define NP_EXPORT_CALL __stdcall
#else
#define NP_CALLBACK
#define NP_EXPORT_CALL
#endif

extern "C" {

typedef int16_t NPError;
typedef int16_t NPReason;
typedef unsigned char NPBool;
typedef char* NPMIMEType;

// The version a plug-in table announces: major in the high byte, minor in the low one.
enum : uint16_t { NP_VERSION_MAJOR = 0, NP_VERSION_MINOR = 6 };

// The underlying type is fixed to NPError, so the codes have the 16-bit width that the callbacks
// return. Zero is the success value; NavigateURL and FetchURL turn anything else into -1.
enum : NPError {
    NPERR_NO_ERROR = 0,
    NPERR_GENERIC_ERROR = 1,
    NPERR_INVALID_INSTANCE_ERROR = 2,
    NPERR_INVALID_FUNCTABLE_ERROR = 3,
    NPERR_MODULE_LOAD_FAILED_ERROR = 4,
    NPERR_OUT_OF_MEMORY_ERROR = 5,
    NPERR_INVALID_PLUGIN_ERROR = 6,
    NPERR_INVALID_PLUGIN_DIR_ERROR = 7,
    NPERR_INCOMPATIBLE_VERSION_ERROR = 8,
    NPERR_INVALID_PARAM = 9,
    NPERR_INVALID_URL = 10,
    NPERR_FILE_NOT_FOUND = 11,
    NPERR_NO_DATA = 12,
    NPERR_STREAM_NOT_SEEKABLE = 13,
};

enum : NPReason { NPRES_DONE = 0, NPRES_NETWORK_ERR = 1, NPRES_USER_BREAK = 2 };

// Stream types a plug-in asks for in NewStream.
enum : uint16_t { NP_NORMAL = 1, NP_SEEK = 2, NP_ASFILE = 3, NP_ASFILEONLY = 4 };

// Instance modes of New, which are also the print modes of Print.
enum : uint16_t { NP_EMBED = 1, NP_FULL = 2 };

// Each side has a pointer of its own here. The plug-in's side is read through RecordOf, which
// gives null both for a null instance and for one whose pdata is not set.
typedef struct _NPP {
    void* pdata;   // the plug-in's
    void* ndata;   // the browser's
} NPP_t;
typedef NPP_t* NPP;

// The stream does not name its instance, which is why the callbacks take both. RequestRead is the
// exception: it gets the stream alone.
typedef struct _NPStream {
    void* pdata;
    void* ndata;
    const char* url;
    uint32_t end;
    uint32_t lastmodified;
    void* notifyData;
} NPStream;

// Ranges are chained through next, so one request can carry several without a count. The offset is
// signed, the length is not.
typedef struct _NPByteRange {
    int32_t offset;
    uint32_t length;
    struct _NPByteRange* next;
} NPByteRange;

// Destroy can hand one of these out through its save parameter, and New takes one as saved. The
// buffer is untyped, so len is all that tells its extent.
typedef struct _NPSavedData {
    int32_t len;
    void* buf;
} NPSavedData;

// The order is top, left, bottom, right in 16-bit fields. A Windows RECT starts with left and has
// 32-bit fields, so the two must be converted field by field, not cast.
typedef struct _NPRect {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
} NPRect;

// The values start at 1, so a zero-initialised NPWindow, such as the one in a new InstanceRecord,
// has neither type until the browser's data is copied in.
typedef enum { NPWindowTypeWindow = 1, NPWindowTypeDrawable = 2 } NPWindowType;

// The size follows the pointer width: 4 + 16 + 8 + 4 = 32 bytes in a 32-bit build, and 8 + 16 + 8
// + 4 = 36, padded to 40, in a 64-bit one.
typedef struct _NPWindow {
    void* window;   // the plug-in's window handle
    int32_t x;
    int32_t y;
    uint32_t width;
    uint32_t height;
    NPRect clipRect;
    NPWindowType type;
} NPWindow;

typedef struct _NPFullPrint {
    NPBool pluginPrinted;
    NPBool printOne;
    void* platformPrint;   // the printer's device context
} NPFullPrint;

typedef struct _NPEmbedPrint {
    NPWindow window;
    void* platformPrint;   // the printer's device context
} NPEmbedPrint;

// The mode must be read first, since it alone tells which union member is filled. The wrong member
// would take the two flag bytes of a full print for part of a window handle.
typedef struct _NPPrint {
    uint16_t mode;   // NP_FULL or NP_EMBED
    union {
        NPFullPrint fullPrint;
        NPEmbedPrint embedPrint;
    } print;
} NPPrint;

// The plug-in's callbacks.
typedef NPError(NP_CALLBACK* NPP_NewProcPtr)(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc,
                                             char* argn[], char* argv[], NPSavedData* saved);
typedef NPError(NP_CALLBACK* NPP_DestroyProcPtr)(NPP instance, NPSavedData** save);
typedef NPError(NP_CALLBACK* NPP_SetWindowProcPtr)(NPP instance, NPWindow* window);
// The plug-in answers through stype with one of the stream types above; the return value carries
// only the error code.
typedef NPError(NP_CALLBACK* NPP_NewStreamProcPtr)(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable,
                                                   uint16_t* stype);
typedef NPError(NP_CALLBACK* NPP_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void(NP_CALLBACK* NPP_StreamAsFileProcPtr)(NPP instance, NPStream* stream, const char* fname);
typedef int32_t(NP_CALLBACK* NPP_WriteReadyProcPtr)(NPP instance, NPStream* stream);
// Offset and length are signed 32-bit values, so a position past 2147483647 cannot be expressed.
typedef int32_t(NP_CALLBACK* NPP_WriteProcPtr)(NPP instance, NPStream* stream, int32_t offset, int32_t len,
                                               void* buffer);
typedef void(NP_CALLBACK* NPP_PrintProcPtr)(NPP instance, NPPrint* platformPrint);
typedef int16_t(NP_CALLBACK* NPP_HandleEventProcPtr)(NPP instance, void* event);
typedef void(NP_CALLBACK* NPP_URLNotifyProcPtr)(NPP instance, const char* url, NPReason reason, void* notifyData);

// Both sides find an entry by its offset, so the order and types are binary layout: reordering or
// inserting a field would make the browser call the wrong function. The two 16-bit fields fill 4
// bytes, and in a 64-bit build 4 bytes of padding follow before newp.
typedef struct _NPPluginFuncs {
    uint16_t size;
    uint16_t version;
    NPP_NewProcPtr newp;
    NPP_DestroyProcPtr destroy;
    NPP_SetWindowProcPtr setwindow;
    NPP_NewStreamProcPtr newstream;
    NPP_DestroyStreamProcPtr destroystream;
    NPP_StreamAsFileProcPtr asfile;
    NPP_WriteReadyProcPtr writeready;
    NPP_WriteProcPtr write;
    NPP_PrintProcPtr print;
    NPP_HandleEventProcPtr event;
    NPP_URLNotifyProcPtr urlnotify;
    void* javaClass;
} NPPluginFuncs;

// The browser's functions.
typedef NPError(NP_CALLBACK* NPN_GetURLProcPtr)(NPP instance, const char* url, const char* window);
typedef NPError(NP_CALLBACK* NPN_PostURLProcPtr)(NPP instance, const char* url, const char* window, uint32_t len,
                                                 const char* buf, NPBool file);
typedef NPError(NP_CALLBACK* NPN_RequestReadProcPtr)(NPStream* stream, NPByteRange* rangeList);
typedef NPError(NP_CALLBACK* NPN_NewStreamProcPtr)(NPP instance, NPMIMEType type, const char* window,
                                                   NPStream** stream);
// Unlike the plug-in's own write callback, this one takes no offset.
typedef int32_t(NP_CALLBACK* NPN_WriteProcPtr)(NPP instance, NPStream* stream, int32_t len, void* buffer);
typedef NPError(NP_CALLBACK* NPN_DestroyStreamProcPtr)(NPP instance, NPStream* stream, NPReason reason);
typedef void(NP_CALLBACK* NPN_StatusProcPtr)(NPP instance, const char* message);
typedef const char*(NP_CALLBACK* NPN_UserAgentProcPtr)(NPP instance);
// Memory from this function has to go back through memfree of the same table. FreeRecord relies on
// that pairing for the instance records.
typedef void*(NP_CALLBACK* NPN_MemAllocProcPtr)(uint32_t size);
typedef void(NP_CALLBACK* NPN_MemFreeProcPtr)(void* ptr);
typedef uint32_t(NP_CALLBACK* NPN_MemFlushProcPtr)(uint32_t size);
typedef void(NP_CALLBACK* NPN_ReloadPluginsProcPtr)(NPBool reloadPages);
typedef void*(NP_CALLBACK* NPN_GetJavaEnvProcPtr)(void);
typedef void*(NP_CALLBACK* NPN_GetJavaPeerProcPtr)(NPP instance);
typedef NPError(NP_CALLBACK* NPN_GetURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                                      void* notifyData);
typedef NPError(NP_CALLBACK* NPN_PostURLNotifyProcPtr)(NPP instance, const char* url, const char* window,
                                                       uint32_t len, const char* buf, NPBool file, void* notifyData);

// The same layout rule holds as for NPPluginFuncs. A table of the minimum size below ends with
// reloadplugins, so size has to be checked before an entry from getJavaEnv on is read.
typedef struct _NPNetscapeFuncs {
    uint16_t size;
    uint16_t version;
    NPN_GetURLProcPtr geturl;
    NPN_PostURLProcPtr posturl;
    NPN_RequestReadProcPtr requestread;
    NPN_NewStreamProcPtr newstream;
    NPN_WriteProcPtr write;
    NPN_DestroyStreamProcPtr destroystream;
    NPN_StatusProcPtr status;
    NPN_UserAgentProcPtr uagent;
    NPN_MemAllocProcPtr memalloc;
    NPN_MemFreeProcPtr memfree;
    NPN_MemFlushProcPtr memflush;
    NPN_ReloadPluginsProcPtr reloadplugins;
    NPN_GetJavaEnvProcPtr getJavaEnv;
    NPN_GetJavaPeerProcPtr getJavaPeer;
    NPN_GetURLNotifyProcPtr geturlnotify;
    NPN_PostURLNotifyProcPtr posturlnotify;
} NPNetscapeFuncs;

// The smallest tables of the interface's first version: the plug-in table through the
// event entry, the browser table through ReloadPlugins. In the interface's 32-bit form
// these are 44 and 52 bytes; here they are measured in this build's widths.
constexpr uint16_t kMinimumPluginFuncsSize =
    uint16_t(__builtin_offsetof(NPPluginFuncs, event) + sizeof(NPP_HandleEventProcPtr));
// Twelve pointers follow the two 16-bit fields: 4 + 12 * 4 = 52 bytes with 32-bit pointers, 8 + 12
// * 8 = 104 with 64-bit ones. The plug-in table has ten up to event, giving 44 and 88.
constexpr uint16_t kMinimumNetscapeFuncsSize =
    uint16_t(__builtin_offsetof(NPNetscapeFuncs, reloadplugins) + sizeof(NPN_ReloadPluginsProcPtr));

// The library's exports.
typedef NPError(NP_EXPORT_CALL* NP_GetEntryPointsFunc)(NPPluginFuncs* pluginFuncs);
typedef NPError(NP_EXPORT_CALL* NP_InitializeFunc)(NPNetscapeFuncs* browserFuncs);
typedef NPError(NP_EXPORT_CALL* NP_ShutdownFunc)(void);

}  // extern "C"
