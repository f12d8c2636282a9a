// Public interface of the forms engine KV: the records that cross between the engine,
// its hosts and the control modules, and the engine's exported functions.
//
// The records keep the field order of the control-module convention; every field that
// holds a pointer, handle or function is pointer-sized (native 64-bit records).
#ifndef KV_H
#define KV_H

#include <stdint.h>
#include <windows.h>

#if defined(KV_BUILDING)
#define KV_API
#else
#define KV_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct IObject IObject;
typedef IObject* HCTL;
typedef struct TRClass TRClass;

// Result codes of the engine's exports.
enum {
    TRE_OK = 0,
    TRE_MAXINSTANCES = -100,
    TRE_NOMEMORY = -102,
    TRE_BADINSTANCE = -103,
    TRE_BADFORM = -104,
    TRE_BADVALUE = -105,
    TRE_BADATTRIBUTE = -106,
    TRE_BADTOOLWINDOW = -107,
    TRE_WRONGMODE = -108,
    TRE_LOADFAILED = -109,
};

// Instance flags (argument 4 of TRCreateEx).
enum {
    TRF_EVENTS = 0x01,
    TRF_DESIGN = 0x02,
    TRF_RUN = 0x04,
    TRF_NOBUILTINCLASSES = 0x08,
    TRF_DECLAREOBJECTS = 0x10,
};

// The host callback: (instance, form handle or 0, message id, p1, p2, p3) -> answer.
typedef LPARAM(CALLBACK* TRHOSTCALLBACK)(UINT instance, UINT form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3);

// A control procedure: (object, window, message, wParam, lParam) -> result.
typedef LRESULT(CALLBACK* TRCTLPROC)(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Host property and event callbacks installed per class.
typedef LRESULT(CALLBACK* TREVENTCALLBACK)(HCTL object, UINT eventIndex, void** parameters);
typedef LRESULT(CALLBACK* TRPROPCALLBACK)(HCTL object, UINT message, WPARAM index, LPARAM value);

// An entry of a property or event list: the address of a record, or ~n for standard
// record n (every bit above the low 16 set); ~0xFFF names nothing; 0 ends the list.
typedef UINT_PTR TRLISTENTRY;
#define TR_STDENTRY(n) (~(TRLISTENTRY)(n))
#define TR_NOENTRY (~(TRLISTENTRY)0xFFF)

// One property of a class.
typedef struct PROPINFO {
    const char* name;
    uint32_t flags;            // low byte the data type, higher bits behaviour
    uint8_t dataOffset;        // where the value lives in the per-control data
    uint8_t bitInfo;           // 0 whole field; low nibble position, high nibble mask
    int32_t defaultValue;
    const char* enumTexts;     // "n - text\0" ... "\0", or null
    uint8_t largestEnum;
} PROPINFO;

// Data types of PROPINFO.flags (low byte).
enum {
    TRDATA_HSZ = 1, TRDATA_SHORT = 2, TRDATA_LONG = 3, TRDATA_BOOL = 4, TRDATA_COLOR = 5,
    TRDATA_ENUM = 6, TRDATA_REAL = 7, TRDATA_XPOS = 8, TRDATA_XSIZE = 9, TRDATA_YPOS = 10,
    TRDATA_YSIZE = 11, TRDATA_PICTURE = 12, TRDATA_HLSTR = 13, TRDATA_OBJECT = 0x20,
    TRDATA_CURSOR = 0x80,
};

// One event of a class.
typedef struct EVENTINFO {
    const char* name;
    uint16_t parameterCount;
    uint16_t blockSize;          // bytes, 2 per 16-bit parameter
    const uint16_t* parameterTypes;
    const char* profile;         // "X As Integer, Y As Integer"
    uint32_t flags;
} EVENTINFO;

// One method of a class; a table ends with a record whose name is null.
typedef struct METHODINFO {
    const char* name;
    uint16_t parameterCount;
    uint16_t parameterWords;
    const uint16_t* parameterTypes;
    uint32_t returnsValue;
    uint16_t reserved;
    const char* fileName;
    const char* exportName;
    uint16_t ordinal;
} METHODINFO;

// A class description handed in by a control module.
typedef struct MODEL {
    uint16_t version;            // 0x300
    uint32_t flags;              // class flags (MODEL_*)
    TRCTLPROC controlProc;
    uint32_t classStyle;         // window-class style bits
    uint32_t windowStyle;        // default window style
    uint16_t dataSize;           // per-control data bytes
    uint16_t bitmapId;
    const char* defaultName;     // prefix of new objects' names
    const char* className;
    const char* parentClass;     // superclassed system class, or null/""
    const TRLISTENTRY* properties;
    const TRLISTENTRY* events;
    uint8_t defaultProperty;
    uint8_t defaultEvent;
    uint8_t valueProperty;
    uint16_t controlVersion;
} MODEL;

enum {
    MODEL_ARROWS = 0x0001, MODEL_FOCUS = 0x0002, MODEL_MNEMONIC = 0x0004, MODEL_CONTAINER = 0x0008,
    MODEL_INITMSG = 0x0010, MODEL_LOADMSG = 0x0020, MODEL_DESIGNMOUSE = 0x0040,
    MODEL_INVISIBLE = 0x0080, MODEL_GRAPHICAL = 0x0100, MODEL_ALLMESSAGES = 0x0200,
    MODEL_RUNNOTICE = 0x0400, MODEL_NODATABINDING = 0x0800,
};

// The engine's class record: a copy of the MODEL followed by the engine's fields.
struct TRClass {
    MODEL model;                 // names and lists are the engine's own copies
    uint16_t moduleMark;         // 123 for module classes, 0 for built-in ones
    HMODULE module;
    const METHODINFO* methods;
    char fileTitle[13];
    UINT instance;
    TRCTLPROC hook;              // TRSubClassModel
    UINT classIndex;             // from 1
    UINT helpContext;
    UINT propertyCount;
    UINT eventCount;
    uint8_t reserved92;
    char* scriptClassName;
    WNDPROC parentProc;          // superclassed window procedure, or null
    UINT parentWindowExtra;
    UINT parentClassExtra;
    TRPROPCALLBACK propertyCallback;
    TREVENTCALLBACK eventCallback;
    UINT_PTR scriptClass;
    uint32_t engineFlags;        // 0x002 module, 0x100 "TR"/"KV" prefix, 0x200 OLE container
    const MODEL* staticModel;    // built-in classes only
    uint8_t defaultBorder;       // new objects get BorderStyle 1
    uint8_t hasBorderStyle;
    uint8_t listsVisible;
    uint8_t listsCaption;
    uint8_t* propertyBytes;      // one byte per property-list entry
    uint16_t registeredPropertyCount;
};

// Instances and instance attributes.
KV_API int TRCreateEx(UINT* handle, HWND hostWindow, HMODULE controlModule, UINT flags, UINT scriptOption);
KV_API int TRCreate(UINT* handle, HWND hostWindow, HMODULE controlModule, UINT flags);
KV_API int TRDestroy(UINT handle);
KV_API int TRAttrSet(UINT handle, UINT id, LPARAM value);
KV_API int TRAttrGet(UINT handle, UINT id, LPARAM* value);
KV_API int TRVersion(UINT* version);
KV_API void TRVersionEx(UINT* major, UINT* minor, UINT* reserved, UINT* features, const char** date);
KV_API int TRLanguage(char* buffer, UINT size);
KV_API int TRGetIniFileName(UINT handle, char* buffer, UINT size);
KV_API UINT TRObjectSetFlags(UINT handle, UINT mask, UINT value);
KV_API int TREnableVBXSupport(LPARAM a, LPARAM b, LPARAM c);
KV_API int TRTranslateMessage(UINT handle, MSG* message);
KV_API UINT TREnableTaskWindows(UINT handle, BOOL enable);
KV_API UINT TRSetActiveSystem(UINT handle, UINT kind, LPARAM reserved);
KV_API int16_t TRGetActiveSystem(UINT handle);
KV_API BOOL TRDisplayHelp(HWND window, UINT command, ULONG_PTR data);
KV_API HWND TRTopWindow(UINT handle);
KV_API void* IDSGNGetMacroHandle(UINT handle);
KV_API HINSTANCE GUIGetInstance(void);
KV_API void TRAppendEvent(TRClass* cls, const EVENTINFO* event);
KV_API void TRAppendProperty(TRClass* cls, const PROPINFO* property);
KV_API int TRSubClassModel(TRClass* cls, TRCTLPROC hook);
KV_API int TRSetMacroClassHandle(TRClass* cls, UINT_PTR scriptClass);
KV_API LRESULT TRCallControlMsg(HCTL object, UINT message, WPARAM wParam, LPARAM lParam);

// Engine memory over the Basic engine's heaps; heaps are handles, 0 the default heap.
KV_API int MEMInit(void);
KV_API int MEMTerm(void);
KV_API int MEMCreateHeap(UINT_PTR* heap);
KV_API int MEMDeleteHeap(UINT_PTR heap);
KV_API void* MEMAlloc(UINT_PTR heap, UINT size);
KV_API int MEMFree(void* block);
KV_API void* MEMReAlloc(void* block, UINT size);
KV_API const char* MEMTally(void);
KV_API char* MEMAllocString(UINT_PTR heap, uint16_t length);
KV_API void MEMFreeString(char* string);
KV_API const char* MEMStringOrEmpty(const char* string);
KV_API int MEMReplaceString(char** field, const char* text);
KV_API void MEMCopyStringN(char* destination, const char* source, UINT size);

// Doubly linked lists of user-data blocks.
typedef struct TRList TRList;
typedef void(CALLBACK* TRLISTFREE)(void* data);
KV_API TRList* LISTCreate(UINT_PTR heap);
KV_API void LISTDestroy(TRList* list, TRLISTFREE function);
KV_API void* LISTAllocNode(UINT_PTR heap, UINT size);
KV_API void LISTFreeNode(void* data);
KV_API void LISTInsertAfter(TRList* list, void* data, void* after);
KV_API void* LISTRemove(TRList* list, void* data);
KV_API void* LISTRemoveNext(TRList* list, void* data);
KV_API void* LISTFirst(TRList* list);
KV_API void* LISTLast(TRList* list);
KV_API void* LISTNext(void* data);
KV_API void* LISTPrev(void* data);
KV_API UINT LISTCount(TRList* list);
KV_API void* LISTHeadData(TRList* list);

// Host callback hub.
KV_API int TRRegisterCallback(UINT instance, TRHOSTCALLBACK callback, LPARAM hostData);
KV_API int TRInternalCallback(UINT instance, void* form, UINT id, LPARAM argument);
KV_API int TRSendClientMsg(HCTL object, UINT id, LPARAM p1, LPARAM p2, LPARAM p3);
KV_API void TRDebugString(const char* text);
KV_API void DebugOutput(UINT category, const char* format, ...);

// Forms.
KV_API int TRCreateForm(UINT instance, UINT* form, const char* caption, DWORD style, HWND parent, LPARAM clientData);
KV_API int TRDeleteForm(UINT instance, UINT form);
KV_API int TROpenForm(UINT instance, const char* fileName, UINT* form, HWND* window);
KV_API int TRMoveForm(UINT instance, UINT form, int x, int y, int width, int height);
KV_API UINT TRGetFirstForm(UINT instance);
KV_API UINT TRGetNextForm(UINT instance, UINT form);
KV_API UINT TRGetActiveForm(UINT instance);
KV_API int TRIsFormActive(UINT instance, UINT form);
KV_API HCTL TRGetFormControl(UINT instance, UINT form);
KV_API UINT TRControlGetForm(HCTL object);
KV_API UINT TRGetTRFromObject(HCTL object);
KV_API int TRFormGetSelectedControl(UINT instance, UINT form, HCTL* object, int* count);
KV_API int TRFormAddControl(UINT instance, UINT form, const char* className, HCTL parent, HCTL* object);
KV_API int TRFormAddKVOCX(UINT instance, UINT form, LPARAM first, LPARAM second, HCTL parent, HCTL* object);
KV_API int TRFormDeleteControl(HCTL object);
KV_API int TRFormAttrSet(UINT instance, UINT form, UINT id, LPARAM value);
// A form's own file: saved into and loaded from the host's file (attributes 17 and 18), or
// loaded from a named file on disk.
KV_API int TRFormSave(UINT instance, UINT form, UINT flags);
KV_API int TRFormLoad(UINT instance, UINT form, LPARAM runInPlace);
KV_API int TRFormLoadFile(UINT instance, UINT form, const char* path);
KV_API int TRFormAttrGet(UINT instance, UINT form, UINT id, LPARAM* value);
// Snaps the place and size of a design form's selected objects to its grid.
KV_API int KVAlignSelectedControls(UINT instance, UINT form);
KV_API int TRFormEnterModalLoop(UINT instance, UINT form, UINT focusForm);
KV_API int TRFormGetMacroErrorCount(UINT instance, UINT form, uint16_t* count);
KV_API int TRFormGetMacroErrorInfo(UINT instance, UINT form, int index, uint16_t* number, char* buffer, UINT size);
KV_API int TRAddRunError(UINT instance, UINT form, int line, const char* text);
KV_API int TRSetFormMacroClassHandle(UINT instance, UINT form, UINT_PTR scriptClass);
KV_API int TRFormRender(UINT instance, UINT form, HDC context, LPARAM reserved, const RECT* target);

// Window procedures and window helpers.
KV_API LRESULT CALLBACK GuiWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK TRContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK TROpenFormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK TRHandleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK TRControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API HBRUSH GUIProcessCTLCOLOR(HCTL object, HDC context, HWND child);
KV_API HBRUSH GUIGetCachedBrush(COLORREF colour);
KV_API void GUIRefreshBrushCache(void);
KV_API void GUIFlushBrushCache(void);
KV_API UINT GUIMouseButtonState(void);
KV_API UINT GUIShiftState(void);
KV_API void GUISetRectSize(RECT* rectangle, int left, int top, int width, int height);
KV_API void GUINormalizeRect(RECT* rectangle);
KV_API int GUIPtInRect(const RECT* rectangle, POINT point);
KV_API void GUIOffsetRect(RECT* rectangle, int dx, int dy);
KV_API void GUIBeep(void);
KV_API void GUIEnableWindowChain(HWND window, BOOL enable);

// Object tree.
typedef int(CALLBACK* TROBJECTFUNC)(HCTL object, int action, LPARAM first, LPARAM second);
KV_API int IOBJForEachObject(HCTL root, int mode, TROBJECTFUNC function, BOOL recursive, int action,
                             LPARAM first, LPARAM second);
KV_API int CALLBACK IOBJObjectAction(HCTL object, int action, LPARAM first, LPARAM second);
KV_API int IOBJEnumChildren(HCTL container);
KV_API int IOBJConnectParent(HCTL object, HCTL defaultParent, void* pasteSet);
KV_API HCTL IOBJGetFirst(void* form);
KV_API HCTL IOBJFindParentById(void* form, int objectId, void* pasteSet);
KV_API HCTL IOBJFindDesignatedObject(HCTL object, BOOL recursive);
KV_API int IOBJSendActivation(HCTL formObject, HWND window, BOOL deactivate);
KV_API void IDSGNDeleteAllObjects(void* form);

// Classes and models.
KV_API int TRRegisterModel(HMODULE module, const MODEL* model);
KV_API int TRRegisterModel32(UINT instance, const MODEL* model);
KV_API int TRRegisterWindowClass(TRClass* cls, WNDPROC windowProc);
KV_API int TRCommitNewObjectClass(UINT instance);
KV_API void TRCommitAllClasses(void);
KV_API UINT TRIndexFromClass(UINT instance, const char* className);
KV_API TRClass* TRGetModel(UINT instance, const char* className);
KV_API TRClass* TRGetFirstModel(UINT instance);
KV_API TRClass* TRGetNextModel(UINT instance, const char* className);
KV_API TRClass* TRGetControlModel32(HCTL object);
KV_API const MODEL* TRGetControlModel(HCTL object);
KV_API uint16_t TRGetPropertyCount(const TRClass* cls);
KV_API uint16_t TRGetEventCount(const TRClass* cls);
KV_API const PROPINFO* TRGetProperty(const TRClass* cls, UINT index);
KV_API const EVENTINFO* TRGetEvent(const TRClass* cls, UINT index);
KV_API int TRModelSetPropertyList32(TRClass* cls, const TRLISTENTRY* properties);
KV_API int TRSetPropertyCallback(TRClass* cls, TRPROPCALLBACK callback);
KV_API int TRSetEventCallback(TRClass* cls, TREVENTCALLBACK callback);
KV_API uint16_t TRGetVersion(void);
KV_API const char* IOBJGetType(HCTL object);
KV_API const char* IOBJGetClassName(HCTL object);
KV_API const char* IOBJGetParentClassName(HCTL object);
KV_API const char* IOBJGetDefName(HCTL object);
KV_API const char* IOBJGetVBXFileName(HCTL object);
KV_API UINT IDSGNGetObjectHelpId(HCTL object);
KV_API int IOBJIsParent(HCTL object);
KV_API int IOBJGetTypeFromClassName(void* form, const char* className);
KV_API DWORD IOBJGetClassWndStyle(UINT instance, UINT classIndex);
KV_API UINT IOBJGetClassExtraBytes(UINT instance, UINT classIndex);
KV_API UINT IOBJNumProps(HCTL object);
KV_API const PROPINFO* IOBJGetProperty(HCTL object, UINT index);
KV_API const PROPINFO* IOBJGetPropertyFromModel(UINT instance, UINT classIndex, UINT index);
KV_API const PROPINFO* IOBJFindPropertyByName(HCTL object, const char* name, int* index);
KV_API const PROPINFO* IOBJPropInfoFromEntry(TRLISTENTRY entry);
KV_API int IOBJIsStdPropEntry(TRLISTENTRY entry);
KV_API int IOBJGetStdPropNumber(HCTL object, UINT index);
KV_API int IOBJFindStdProp(HCTL object, UINT n);
KV_API UINT IOBJGetEventCount(HCTL object);
KV_API const EVENTINFO* IOBJGetEvent(HCTL object, UINT index);
KV_API const char* IOBJGetEventName(HCTL object, UINT index);
KV_API int IOBJGetEventNumber(HCTL object, const char* name);
KV_API const char* IOBJGetEventParms(HCTL object, UINT index);
KV_API int IOBJGetStdEventIndex(HCTL object, UINT n);
KV_API int IOBJHasStdEvent(HCTL object, UINT n);
KV_API UINT IOBJFindStdEventByName(const char* name);
KV_API int TRGetControlEventArgTypes(HCTL object, UINT eventId, const uint16_t** types);

// Control modules.
KV_API int TRRegisterModelFile(UINT instance, const char* fileName);
KV_API int TRUnRegisterModelFile(UINT instance, const char* fileTitle);
KV_API int TRCanUnRegisterModelFile(UINT instance, const char* fileTitle);
KV_API void TRVBX_Terminate(UINT instance);
KV_API const char* VBXTally(void);
KV_API void VBXAppendFile(const char* path, const char* text);
KV_API BOOL VBXClearFile(const char* path);

// Control messages (the part the object life cycle needs).
KV_API LRESULT TRSendControlMsg(HCTL object, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK TRDefControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT TRSuperControlProc(HCTL object, UINT message, WPARAM wParam, LPARAM lParam);
KV_API int16_t TRGetMode(void);
KV_API int16_t TRFireEvent(HCTL object, UINT eventIndex, void** parameters);
KV_API void* TRDerefControl(HCTL object);
KV_API LPARAM TRControlGetClientData(HCTL object);
KV_API void TRControlSetClientData(HCTL object, LPARAM data);

// Object records and operations.
KV_API void IOBJGetPosition(HCTL object, RECT* rectangle);
KV_API void TRGetRectInContainer(HCTL object, RECT* rectangle);
KV_API void TRGetClientRect(HCTL object, RECT* rectangle);
KV_API void TRGetControlRect(HCTL object, RECT* rectangle);
KV_API void IOBJSetPosition(HCTL object, const RECT* rectangle);
KV_API void TRMoveControl(HCTL object, const RECT* rectangle, BOOL repaint);
KV_API void IOBJSetMinSize(HCTL object);
KV_API int IOBJGetBorderDelta(void);
KV_API void IOBJMapObjectToForm(HCTL object, RECT* rectangle);
KV_API void IOBJMapFormToObject(HCTL object, RECT* out, const RECT* rectangle);
KV_API int IOBJInRect(HCTL object, POINT point);
KV_API int IOBJPtInObject(HCTL object, POINT point);
KV_API HCTL IOBJFindChildAtPoint(void* form, HCTL object, POINT point, int* handle);
KV_API HCTL IOBJFindObject(void* form, POINT point, int* handle);
KV_API HWND IOBJGetParentWindowHandle(HCTL object);
KV_API void* IOBJFindOwnerFromWindow(HWND window);
KV_API int IOBJGetObjectSubSet(HCTL object, HCTL* list, int listCount, HCTL** out);
KV_API int IOBJIsChild(HCTL object);
KV_API int IOBJHasWindow(HCTL object);
KV_API const char* IOBJGetName(HCTL object);
KV_API void IOBJSetName(HCTL object, const char* text);
KV_API const char* IOBJGetText(HCTL object);
KV_API void IOBJSetText(HCTL object, const char* text);
KV_API void IOBJSetForeColor(HCTL object, COLORREF colour);
KV_API void IOBJSetBackColor(HCTL object, COLORREF colour);
KV_API COLORREF IOBJGetForeColor(HCTL object);
KV_API COLORREF IOBJGetBackColor(HCTL object);
KV_API void IOBJSetHelpId(HCTL object, UINT id);
KV_API UINT IOBJGetHelpId(HCTL object);
KV_API void IOBJSetTag(HCTL object, const char* text);
KV_API const char* IOBJGetTag(HCTL object);
KV_API void IOBJSetDropData(HCTL object, const char* text);
KV_API const char* IOBJGetDropData(HCTL object);
KV_API void IOBJSetDragMode(HCTL object, int mode);
KV_API int IOBJGetDragMode(HCTL object);
KV_API int IOBJGetAlign(HCTL object);
KV_API int IOBJGetTabIndex(HCTL object);
KV_API void IOBJSetTabStop(HCTL object, BOOL on);
KV_API int IOBJGetTabStop(HCTL object);
KV_API int IOBJIsSelected(HCTL object);
KV_API int IOBJGetEnabled(HCTL object);
KV_API int IOBJGetVisible(HCTL object);
KV_API void IOBJChangeFont(HCTL object);
KV_API void IOBJSetFontName(HCTL object, const char* name);
KV_API void IOBJSetFontSize(HCTL object, UINT size);
KV_API void IOBJSetFontStyle(HCTL object, BOOL on, UINT style);
KV_API const char* IOBJGetFontName(HCTL object);
KV_API UINT IOBJGetFontSize(HCTL object);
KV_API HFONT IOBJGetFontHandle(HCTL object);
KV_API int IOBJGetFontStyle(HCTL object, UINT style);
KV_API void IOBJSetEnabled(HCTL object, BOOL on);
KV_API void IOBJSetVisible(HCTL object, BOOL on);
KV_API void IOBJChangeCursor(HCTL object);
KV_API void IOBJSetBorderStyle(HCTL object, int style);
KV_API void IOBJSetDefault(HCTL object);
KV_API void IOBJRecreateWindow(HCTL object);
KV_API int TRRecreateControlHwnd(HCTL object);
KV_API void IOBJZOrder(HCTL object, BOOL toBottom);
KV_API void TRZOrder(HCTL object, int position);
KV_API int IOBJChangeParent(HCTL object, HCTL newParent);
KV_API void IOBJSetAlign(HCTL object, int align);
KV_API void IOBJRealignObjects(void* form, int mode);
KV_API int IOBJRefreshSelectionHandles(void* form);
KV_API void IOBJSetSelected(HCTL object, BOOL on);
KV_API void IOBJSetHandles(HCTL object, BOOL show);
KV_API void IOBJMoveObjects(void* form, int dx, int dy);
KV_API void IOBJInvalidateHandles(HCTL object);
KV_API void IOBJRenderHandles(HCTL object);
KV_API void IOBJInvalidate(HCTL object);
KV_API int IOBJDesignerMode(HCTL object, int mode);
KV_API int IDSGNGetSubEventFromLine(void* form, int line, HCTL* object, const char** eventName, int* offset);
KV_API int IOBJFormatProperty(HCTL object, char* text, UINT size, UINT index);
KV_API void IOBJDraw(HCTL object);

// Pasting object records into a form that has its objects already (the designer's
// clipboard and undo files, control record files): mode 1 paste, moving the objects put
// straight into `container` by (dx, dy); mode 2 undo, in place. The objects made are
// listed in `objects` (the engine's block, MEMFree), in file order.
typedef struct TRPasteContext {
    uint8_t mode;
    int32_t dx, dy;
    HCTL container;
    HCTL* objects;
    int count, capacity;
} TRPasteContext;
// One record: 0 a form record, 1 the end record, -1 a bad record, else the pasted object
// (named as stored when the name is free, with the next tab index).
KV_API INT_PTR IDSGNPasteRecord(void* file, void* form, TRPasteContext* paste);
// One record of a form file: an object's record with its scripts, the form record's header
// (object null) or the end record (both null); 0 or -1. While the form is in
// compound-document mode (form attribute 47) `file` is the document's "KV Form" storage:
// the form record writes the "Version" and "Class Info" streams, the form object its
// storage "Object_Form", every other object the next "Object%4.4d" storage after it, and
// the end record nothing.
KV_API int IDSGNWriteRecord(void* file, void* form, HCTL object);
// A control record file: the paste offset (two u16 0) and the object's record, no end
// record. Reading pastes its records into `container` until the end record or the file's
// end, gives the objects new ids and answers the last one (null when none was read).
KV_API int IDSGNWriteControlToFile(void* form, HCTL object, void* file);
KV_API HCTL IDSGNReadControlsFromFile(void* form, HCTL container, void* file);
// The same on a file the host keeps (its handle), for an instance's form.
KV_API int TRWriteControlToFile(UINT instance, UINT form, HCTL object, LPARAM hostFile);
KV_API HCTL TRReadControlFromFile(UINT instance, UINT form, LPARAM hostFile, UINT flags);

// Design-time objects, control windows and names.
KV_API HCTL IDSGNBeginNewObject(void* form, UINT classIndex, HCTL container);
KV_API void IOBJCreateWindow(HCTL object, const char* className, const char* caption, HWND parent);
KV_API int IOBJAssignNewId(HCTL object);
KV_API LRESULT IDSGNFinishNewObject(void* form, HCTL object);
KV_API int IOBJDeleteObject(HCTL object);
KV_API int IOBJDelete(HCTL object);
KV_API int IDSGNDeleteSelection(void* form);
KV_API const char* IOBJGetScript(HCTL object, const char* eventName);
KV_API int IOBJSetScript(HCTL object, const char* eventName, const char* text, BOOL notify);
KV_API int IOBJSetScriptByName(HCTL object, const char* eventName, const char* text, int index);
KV_API int IOBJInitOleScripts(HCTL object);
// Takes the events of the OLE control an OLE container control holds (0x1220, 0x1225)
// as the object's events and gives the control the entry that fires them (0x1224).
KV_API int IOBJLoadOleEvents(HCTL object);
KV_API int CALLBACK IOBJFireByEventId(HCTL object, LONG member, LPARAM* arguments);
KV_API int IDSGNSetModifyFlag(void* form, BOOL flag);
KV_API int IDSGNSetScriptModified(void* form);
KV_API BOOL IDSGNInvalidateRect(HWND window, const RECT* rectangle);
KV_API int IOBJGetZOrder(void* form, HCTL object);
KV_API int IOBJSupportsFormat(LPARAM any);
KV_API HCTL IDSGNLookup(void* form, HWND window);
KV_API LRESULT IDSGNControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API void IOBJPaintIndentedBorders(HCTL container, HDC context);
KV_API void IOBJDrawIndentedBorder(HDC context, const RECT* rectangle, BOOL combo);
KV_API int IDSGNIsNameUnique(void* form, const char* name);
KV_API int IDSGNGetUniqueName(void* form, const char* prefix, char* buffer);
KV_API HCTL IDSGNFindObjectByName(void* form, const char* name);
KV_API HCTL IDSGNGetDuplicateObject(void* form, const char* name);
KV_API HCTL IDSGNGetSelected(void* form);


// Strings and pictures exchanged with controls (the platform takes the name HSZ, so the
// string handle is TRHSZ). A TRHSZ is the address of a block {heap handle, text}; an
// HLSTR the address of a header {temporary word, length, data}; a picture handle is a slot (1 to 999) of the engine's picture table, 0 none.
typedef struct TRHszBlock* TRHSZ;
typedef struct TRHlstrHeader {
    uint32_t temporary;
    uint16_t length;
    char* data;
} TRHlstrHeader, *HLSTR;
typedef uint16_t HPIC;
typedef struct PIC {
    uint8_t type;                // 0 none, 1 bitmap, 2 metafile, 3 icon
    union {
        struct { HBITMAP bitmap; HPALETTE palette; } bmp;
        struct { HMETAFILE metafile; int32_t xExtent, yExtent; } wmf;
        struct { HICON icon; } icon;
    } picture;
} PIC;

// Properties. A value travels in a pointer-wide slot: texts (TRHSZ properties are set
// from a text address) and handles whole, 32-bit values in the low half, SHORT values
// sign-extended, BOOL as 1 or 0 when read, REAL as the float's bits.
#define TR_STDPROPERTY(n) (0x8000u | (n))
KV_API int TRGetControlProperty(HCTL object, UINT index, LPARAM* value);
KV_API int TRSetControlProperty(HCTL object, UINT index, LPARAM value);
KV_API int TRSetControlPropertyNC(HCTL object, UINT index, LPARAM value);
KV_API int BASEGet(HCTL object, UINT index, LPARAM* value);
KV_API int BASEPreSet(HCTL object, UINT index, LPARAM value);
KV_API int BASEPostSet(HCTL object, UINT index, LPARAM value);
KV_API int16_t PropertyGetWord(HCTL object, UINT index);
KV_API int16_t PropertyGetWordArray(HCTL object, UINT index, int element);
KV_API int PropertySetWord(HCTL object, UINT index, int16_t value);
KV_API int PropertySetWordArray(HCTL object, UINT index, int16_t value, int element);
KV_API int32_t PropertyGetLong(HCTL object, UINT index);
KV_API int32_t PropertyGetLongArray(HCTL object, UINT index, int element);
KV_API int PropertySetLong(HCTL object, UINT index, int32_t value);
KV_API int PropertySetLongArray(HCTL object, UINT index, int32_t value, int element);
KV_API double PropertyGetFloat(HCTL object, UINT index);
KV_API double PropertyGetFloatArray(HCTL object, UINT index, int element);
KV_API int PropertySetFloat(HCTL object, UINT index, float value);
KV_API int PropertySetFloatArray(HCTL object, UINT index, float value, int element);
KV_API TRHSZ PropertyGetHSZ(HCTL object, UINT index);
KV_API TRHSZ PropertyGetHSZArray(HCTL object, UINT index, int element);
KV_API int PropertySetHSZ(HCTL object, UINT index, TRHSZ value);
KV_API int PropertySetHSZArray(HCTL object, UINT index, TRHSZ value, int element);
KV_API HLSTR PropertyGetHLSTR(HCTL object, UINT index);
KV_API HLSTR PropertyGetHLSTRArray(HCTL object, UINT index, int element);
KV_API int PropertySetHLSTR(HCTL object, UINT index, HLSTR value);
KV_API int PropertySetHLSTRArray(HCTL object, UINT index, HLSTR value, int element);
KV_API HPIC PropertyGetPicture(HCTL object, UINT index);
KV_API HPIC PropertyGetPictureArray(HCTL object, UINT index, int element);
KV_API int PropertySetPicture(HCTL object, UINT index, HPIC value);
KV_API int PropertySetPictureArray(HCTL object, UINT index, HPIC value, int element);
KV_API int TRCheckPropertyValue(HCTL object, UINT index, LPARAM value, const PROPINFO* property, int standard);
KV_API int TRCheckRange(long value, long minimum, long maximum);
KV_API int TRCheckStandardProperty(HCTL object, int standard, LPARAM value);
KV_API int TRCheckObjectName(HCTL object, const char* name);
KV_API void IOBJFormatHex(char* buffer, uint32_t value);

// The 12-byte value block of property arrays: value, count of indexes (1), index type (2),
// element index. Its address is the value of a set and the value address of a get.
typedef struct TRArrayValue {
    LPARAM value;
    uint16_t indexCount;
    uint16_t indexType;
    int32_t element;
} TRArrayValue;

// The binding block of the data-binding messages 0x102B to 0x102F between a bound control
// and its data control (native record; pointer fields are pointer-wide). The last slot is
// both what is asked (a number) and what comes back (a field's text, a bookmark).
typedef struct TRBindingBlock {
    uint16_t version;            // 0x0300 from the base controls; the engine leaves it 0
    uint16_t action;             // 0x48, 0x4D and 0x52 only clear the value-changed flag
    HCTL dataControl;
    HCTL boundObject;
    TRHSZ fieldName;
    uint16_t reserved;
    uint16_t fetched;            // 1 when a field's value is asked for
    HLSTR bookmark;              // the record a request is about; null: the current one
    uint8_t status;              // bit 2 (4): past the last record
    union {
        TRHSZ value;             // a field's value as text
        HLSTR bookmarkValue;     // a bookmark the data control hands out (the receiver frees it)
        LPARAM number;           // 0x80000000 the first record, 1 the next one, 0 the current one
    };
} TRBindingBlock;

// String handles.
KV_API TRHSZ TRCreateHsz(HANDLE heap, const char* text);
KV_API int TRDestroyHsz(TRHSZ hsz);
KV_API char* TRDerefHsz(TRHSZ hsz);
KV_API char* TRLockHsz(TRHSZ hsz);
KV_API void TRUnlockHsz(TRHSZ hsz);
KV_API HLSTR TRCreateHlstr(const void* bytes, UINT length);
KV_API HLSTR TRCreateTempHlstr(const void* bytes, UINT length);
KV_API int TRSetHlstr(HLSTR* address, const void* bytes, UINT length);
KV_API void TRDestroyHlstr(HLSTR hlstr);
KV_API char* TRDerefHlstr(HLSTR hlstr);
KV_API char* TRDerefHlstrLen(HLSTR hlstr, UINT* length);
KV_API char* TRDerefZeroTermHlstr(HLSTR hlstr);
KV_API UINT TRGetHlstrLen(HLSTR hlstr);
KV_API UINT TRGetHlstr(HLSTR hlstr, char* buffer, UINT size);
KV_API int TRResizeHlstr(HLSTR hlstr, UINT length);

// Picture handles.
KV_API HPIC VBX_VBAllocPic(const void* record, UINT version);
KV_API HPIC TRAllocPic(const PIC* pic);
KV_API HPIC TRAllocPicEx(const PIC* pic, UINT version);
KV_API HPIC TRGetPic(HPIC handle, PIC* pic);
KV_API HPIC TRGetPicEx(HPIC handle, PIC* pic, UINT version);
KV_API HPIC TRRefPic(HPIC handle);
KV_API HPIC TRFreePic(HPIC handle);
KV_API HPIC TRCopyHPic(HPIC handle);
// Clipboard formats 2 (bitmap), 3 (metafile picture), 8 (DIB) and 9 (palette) make a new
// picture in *handle; other formats and malformed data leave it alone. Both answer 0.
KV_API int TRPicFromCF(HPIC* handle, HANDLE data, UINT format);
// Puts the picture on the open clipboard as bitmap and DIB, a metafile also as itself.
KV_API int TRCopyPictureToClipboard(HPIC handle);
// One format on the open clipboard (0 means bitmap); 1 when the picture was put.
KV_API int IOBJPutClipboardPicture(HPIC handle, UINT format);
// A converted copy: format 2 a bitmap, 3 a metafile, 8 a DIB, others the source's kind.
KV_API int TRCopyPicture(HPIC* out, HPIC source, UINT format);
// A copy of a cursor record with masks and a cursor handle of its own (null for null); 0.
KV_API int TRCopyCursor(void** out, void* cursor);
// Draws the picture into the control's area (crop 1 stretches it, tiled repeats it).
KV_API int TRRenderPicture(HCTL object, HPIC handle, HDC dc, BOOL tiled, int crop, int justify);

// Control services.
KV_API HWND TRGetControlHwnd(HCTL object);
KV_API HCTL TRGetHwndControl(HWND window);
KV_API HCTL TRGetControl(HCTL object, UINT relation);
KV_API char* TRGetControlName(HCTL object, char* buffer);
KV_API HCTL TRGetDataSourceControl(HCTL object, int* flag);
KV_API int TRXPixelsToTwips(int x);
KV_API int TRYPixelsToTwips(int y);
KV_API int TRXTwipsToPixels(int twips);
KV_API int TRYTwipsToPixels(int twips);
KV_API void TRClientToScreen(HCTL object, POINT* point);
KV_API void TRScreenToClient(HCTL object, POINT* point);
KV_API void TRInvalidateRect(HCTL object, const RECT* rectangle, BOOL erase);
KV_API void TRUpdateControl(HCTL object);
KV_API BOOL TRIsControlVisible(HCTL object);
KV_API BOOL TRIsControlEnabled(HCTL object);
KV_API COLORREF TRTranslateColor(HCTL object, COLORREF colour);
KV_API void TRPaletteChanged(HCTL object);
KV_API UINT TRSetControlFlags(HCTL object, UINT mask, UINT values);
KV_API HCTL TRGetCapture(void);
KV_API void TRSetCapture(HCTL object);
KV_API void TRReleaseCapture(void);
KV_API HINSTANCE TRGetHInstance(void);
KV_API char* TRGetAppTitle(char* buffer, UINT size);
KV_API UINT TRSetErrorMessage(UINT id, const char* text);
KV_API int TRErrorString(UINT id, char* buffer, UINT size);
KV_API void TRDirtyForm(HCTL object);
KV_API int16_t VBX_GetObjectMode(HCTL object);
KV_API UINT_PTR TRVBX_Help(HCTL object, int kind, UINT n);
KV_API BOOL IOBJIsOwnWindow(HCTL object, HWND window);

// Keyboard, tab order, access keys and help.
KV_API int TRProcessKeyboard(HCTL object, HWND window, UINT message, WPARAM key, LPARAM lParam);
KV_API int IOBJHandleSpecialKey(HCTL object, WPARAM key);
KV_API int TRProcessTabs(HCTL object, WPARAM key);
KV_API int TRProcessAccessKeys(HCTL object, UINT message, WPARAM key);
KV_API HCTL IOBJCanAccessObject(HCTL object, int character);
KV_API int IOBJProcessEditKeys(HWND window, UINT message, WPARAM key);
KV_API int IOBJChangeTabIndex(void* form, HCTL object, int newIndex);
KV_API HCTL IOBJGetTabObject(void* form, int index);
KV_API HCTL IOBJGetNextTabObject(void* form, HCTL object, BOOL forward, BOOL anyContainer, HCTL container);
KV_API BOOL IOBJIsTabStopAvailable(HCTL object);
KV_API void TRSetHelpContext(HWND window, const char* helpFile, HCTL object);
KV_API void TRProcessHelp(HCTL object);

// Standard methods, form methods and script services.
KV_API int BASEMethodAdditem(HCTL object, const char* text);
KV_API int BASEMethodRemoveItem(HCTL object, int index);
KV_API int BASEMethodClear(HCTL object);
KV_API int BASEMethodDrag(HCTL object, int action);
KV_API int BASEMethodLinkSend(HCTL object);
KV_API int BASEMethodMove(HCTL object, int left, int top, int width, int height);
KV_API int BASEMethodRefresh(HCTL object);
KV_API int BASEMethodZorder(HCTL object, int position);
KV_API int BASEMethodSetFocus(HCTL object);
KV_API int FORMShow(HCTL object, int style);
KV_API int FORMHide(HCTL object);
KV_API int FORMReload(HCTL object, const char* fileName);
KV_API int FORMClose(HCTL object);
KV_API int FORMPrint(HCTL object);
KV_API int TRLoadFormByName(HCTL object, HCTL other);
KV_API int TRUnloadFormByName(HCTL object, HCTL other);
KV_API int ClipEmpty(HCTL object);
KV_API int ClipGetFormat(HCTL object, UINT format);
KV_API int ClipSetText(HCTL object, const char* text);
KV_API TRHSZ ClipGetText(HCTL object);
KV_API HPIC ClipGetData(HCTL object, UINT format);
KV_API int ClipSetData(HCTL object, HPIC picture, UINT format);
// Files a script loads: a cursor record (.CUR, .ICO) and a picture handle; 0 on failure.
KV_API void* TRLoadCursor(void* context, const char* fileName);
KV_API HPIC TRLoadPicture(void* context, const char* fileName);
// The extension of a file name, dot included, at most 4 characters; "" when none.
KV_API void IOBJGetFileExtension(const char* fileName, char extension[5]);

// The form class's field accessors.
KV_API void IOBJSetFORMText(HCTL object, const char* text);
KV_API void IOBJSetFORMBackColor(HCTL object, COLORREF colour);
KV_API void IOBJSetFORMForeColor(HCTL object, COLORREF colour);
KV_API void IOBJSetFORMEnabled(HCTL object, BOOL on);
KV_API void IOBJSetFORMVisible(HCTL object, BOOL on);
KV_API void IOBJSetFORMBorder(HCTL object, int style);
KV_API int IOBJGetFORMBorder(HCTL object);
KV_API void IOBJSetFORMWinState(HCTL object, int state);
KV_API int IOBJGetFORMWinState(HCTL object);
KV_API void IOBJSetFORMHelpFile(HCTL object, const char* name);
KV_API void IOBJGetFORMHelpFile(HCTL object, char* buffer);
// Menus: the form's menu object addresses its entries by id (Append kinds: 1 bar entry,
// 2 command entry, 3 first entry of a command entry). Results: 0 done, -1 no menu,
// -103 bad argument, -104 bad form. Caption buffers take `size` bytes; longer captions are cut.
KV_API int TRMenuAppend(HCTL menuObject, int parentId, int id, const char* caption, int kind);
KV_API int TRMenuInsert(HCTL menuObject, int beforeId, int id, const char* caption, int kind);
KV_API int TRMenuDelete(HCTL menuObject, int id);
KV_API int TRMenuClear(HCTL menuObject);
KV_API int IMENUGetItemCount(HCTL menuObject, int id);
KV_API int TRMenuEnumerate(UINT instance, UINT form, int what, int id, int* count);
KV_API int TRBrowseMenuControl(UINT instance, UINT form, HCTL* menuObject);
KV_API int TRBrowseMenuBarPopups(HCTL menuObject, int* id, int n, char* caption, UINT size);
KV_API int TRBrowseMenuItems(HCTL menuObject, int parentId, int n, int* id, int* hasChildren, char* caption, UINT size);
KV_API int TRMenuSetCurrentItem(HCTL menuObject, int id);
KV_API int TRMenuGetCurrentItem(HCTL menuObject, int* id);
KV_API void MENUGet(HCTL menuObject, UINT property, TRArrayValue* data);
KV_API void MENUSet(HCTL menuObject, UINT property, TRArrayValue* data);
KV_API LRESULT CALLBACK MENUControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The menu clipboard ("Trellimore Menu(s)"). Copy flags: 1 cut, 2 whole menu, 4 the current
// entry; paste flags: 1 as child, 2 as sibling, 4 replace the menu, 8 at the current entry.
// 0 done, 0xFFFF failed.
KV_API int ICLIPCopyMenu(HCTL menuObject, int id, UINT flags);
KV_API int ICLIPPasteMenu(HCTL menuObject, int id, UINT flags);
// The designer's hold on the bar: select or deselect the menu object, show or hide the bar.
KV_API int IMENUSelectMenuBar(void* form, BOOL select);
KV_API int IMENUShowMenuBar(HCTL menuObject, int show);
KV_API int IMENUProcessKey(HCTL menuObject, HWND window, UINT message, WPARAM key, LPARAM lParam);
// Reads a form file's menu part from `file` (an engine file or an IStream) into the form:
// 1 current layout (version 44 and up), 0 older layout, -1 refused with the reason in `why`.
KV_API int IMenuReadStream(UINT instance, UINT form, void* file, int version, char* why, UINT size);
KV_API int IOBJGetFORMMenuVisible(HCTL object);
KV_API void IOBJSetFORMMenuVisible(HCTL object, BOOL on);

// Exported host API.
KV_API int TRScriptSize(HCTL object, UINT event, UINT* size);
KV_API int TRScriptFetch(HCTL object, UINT event, char* buffer, UINT size);
KV_API int TRScriptSet(HCTL object, UINT event, const char* text);
KV_API int TRFormatProperty(HCTL object, UINT index, char* buffer, UINT size);
KV_API int TRSelectControl(HCTL object, BOOL on);
KV_API int TRChangeParent(HCTL object, HCTL parent);
KV_API int TRControlGetDesignControl(HCTL object, HCTL* design);
KV_API int TRGetPictureSize(HPIC picture, int* width, int* height);
KV_API int TRFormHaltMacroCode(UINT instance, UINT form);
// Windows of the tool windows by id; 0xFFFF when the tool window or the id does not exist.
KV_API int TRGetHWND(UINT instance, UINT which, HWND* window);

// Tool-window style blocks (script editor, property window, variable window). A host
// hands a block whose `size` is the number of bytes it filled; the engine keeps its own
// copy, fills what the host left empty (or did not reach) with defaults and makes the
// fonts. Pointer and handle fields are native (docs/formats.md).
typedef struct TRTOOLFONT {
    char name[32];
    WORD style;          // 0x01 bold
    WORD size;           // points
    COLORREF colour;
    HFONT font;          // made by the engine from the instance's font cache
} TRTOOLFONT;
typedef struct TRTOOLSTYLE {
    WORD size;           // bytes of the host's block
    const char* caption; // null: the default caption
    DWORD windowStyle;
    HWND parent;
    DWORD options;       // 0x10: the closed flag outlives the window's destruction
    int left, top, width, height;  // a left of -1 selects the default place
} TRTOOLSTYLE;
typedef struct TRSCRIPTSTYLE {
    TRTOOLSTYLE head;
    TRTOOLFONT fonts[4];
    const char* controlLabel;  // null: "Control:"
    const char* eventLabel;    // null: "Event:"
    int words[2];              // set by the engine: 0 and -1 when the host's block reaches them
} TRSCRIPTSTYLE;
typedef struct TRINFOSTYLE {
    TRTOOLSTYLE head;
    TRTOOLFONT fonts[3];
    int numbers[3];            // a negative number selects its default (25, 8, 4)
} TRINFOSTYLE;
typedef struct TRVARSTYLE {
    TRTOOLSTYLE head;
    TRTOOLFONT fonts[3];
} TRVARSTYLE;
enum { TR_SCRIPTWINDOW = 100, TR_VARIABLEWINDOW = 101, TR_PROPERTYWINDOW = 102 };
KV_API int TRScriptStyle(UINT instance, const TRSCRIPTSTYLE* block);
KV_API int TRInfoStyle(UINT instance, const TRINFOSTYLE* block);
KV_API int TRVarStyle(UINT instance, const TRVARSTYLE* block);
KV_API int TRGetScriptStyle(UINT instance, const TRSCRIPTSTYLE** block);
KV_API int TRGetInfoStyle(UINT instance, const TRINFOSTYLE** block);
KV_API int TRStyle(UINT instance, UINT window, const char* caption, DWORD windowStyle, HWND parent, DWORD options);
KV_API int TRMove(UINT instance, UINT window, int left, int top, int width, int height);

// Breakpoints and line marks of event scripts, and the script editor.
// Mark bits of a script line: 1 breakpoint, 2 compile error, 4 debugger stop, 8 run-time error.
typedef void (CALLBACK* TRLINEINFOPROC)(LPARAM user, HCTL object, UINT event, int line, UINT marks);
typedef struct TRDEBUGINFO {
    uint16_t size;
    UINT form;       // the handle of the form stopped in the debugger, 0 when none
    UINT stopped;    // that form's stopped word
} TRDEBUGINFO;
// mode 0 sets, 1 clears, 2 toggles the breakpoint of a line.
KV_API int TRScriptSetBreakpoint(HCTL object, UINT event, int line, int mode);
KV_API int TRScriptToggleBreakpoint(UINT instance);
KV_API int TRScriptEnumLineInfo(UINT instance, UINT form, TRLINEINFOPROC callback, LPARAM user);
KV_API int TRScriptReset(UINT instance, UINT form, HCTL object, int event);
KV_API int TRGetDebugInfo(UINT instance, TRDEBUGINFO* info);
// A small popup next to a field with the engine's message `id`; rectangle {x, y, width,
// height} on the screen, a width or height of 0 computed and written back. Null when the
// host showed the message itself.
KV_API HWND DisplayMessage(UINT instance, HWND parent, WORD id, int* rectangle, HFONT font, HWND focus);

// Exports that complete the control-module and host interface.
// Form-file access for a control that saves a property itself (messages 0x1006 and
// 0x1007 pass the file's fid): 0 when exactly `count` bytes moved, else 1; the seeks
// answer the file position, -1 for an unknown fid.
KV_API int TRReadFormFile(UINT fid, void* buffer, int count);
KV_API int TRWriteFormFile(UINT fid, const void* buffer, int count);
KV_API int TRSeekFormFile(UINT fid, int offset);
KV_API int TRRelSeekFormFile(UINT fid, int offset);
// Cursor properties: a getter answers the record the property holds; a setter gives the
// property its own copy of the caller's cursor record.
KV_API void* PropertyGetCursor(HCTL object, UINT index);
KV_API void* PropertyGetCursorArray(HCTL object, UINT index, int element);
KV_API int PropertySetCursor(HCTL object, UINT index, void* cursor);
KV_API int PropertySetCursorArray(HCTL object, UINT index, void* cursor, int element);
// A modal dialog from `module` with no owner; the first engine instance's task windows
// are disabled while it runs. The dialog's result.
KV_API INT_PTR TRDialogBoxParam(HINSTANCE module, const char* dialogTemplate, DLGPROC procedure, LPARAM parameter);
// Design-time painting of a control invisible at run time: 1 when it painted.
KV_API int VBXIconPaint(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Standard event n of the object's class with none, one, two or four 32-bit arguments;
// 0xFFFF when the class does not list the event.
KV_API int IOBJFireStdEvent(HCTL object, UINT n);
KV_API int IOBJFireStdEvent1(HCTL object, UINT n, LPARAM a);
KV_API int IOBJFireStdEvent2(HCTL object, UINT n, LPARAM a, LPARAM b);
KV_API int IOBJFireStdEventV(HCTL object, UINT n, LPARAM a, LPARAM b, LPARAM c, LPARAM d);
// The form object's font, drag mode and window decorations.
KV_API void IOBJChangeFORMFont(HCTL object);
KV_API void IOBJSetFORMFontName(HCTL object, const char* name);
KV_API void IOBJSetFORMFontSize(HCTL object, UINT size);
KV_API void IOBJSetFORMFontStyle(HCTL object, BOOL on, UINT bits);
KV_API void IOBJSetFORMDragMode(HCTL object, int mode);
KV_API int IOBJGetFORMDragMode(HCTL object);
KV_API void IOBJSetFORMIcon(HCTL object, LPARAM value);
KV_API int IOBJGetFORMIcon(HCTL object);
KV_API void IOBJSetFORMMax(HCTL object, UINT value);
KV_API int IOBJGetFORMMax(HCTL object);
KV_API void IOBJSetFORMMin(HCTL object, UINT value);
KV_API int IOBJGetFORMMin(HCTL object);
KV_API void IOBJSetFORMHasCaption(HCTL object, UINT value);
KV_API int IOBJGetFORMHasCaption(HCTL object);
KV_API void IOBJSetFORMSysmenu(HCTL object, UINT value);
KV_API int IOBJGetFORMSysmenu(HCTL object);
KV_API int FORMEvent(HCTL formObject, const char* objectName, const char* eventName);
KV_API int FORMRun(HCTL formObject, const char* caption);
KV_API TRList* FORMCreateList(void* form);
KV_API LPARAM IOBJGetClientControlProc(HCTL object);
KV_API LPARAM IOBJGetExtPropList(UINT instance);
KV_API int IOBJNumExtProps(UINT instance);
// An object's font: handle, size in points, style bits (0x01 bold, 0x02 italic,
// 0x04 underline, 0x08 strikethrough) and face name.
typedef struct TRFONTBLOCK {
    HFONT font;
    UINT size;
    uint16_t style;
    char* name;
} TRFONTBLOCK;
KV_API TRFONTBLOCK* IOBJFontFromIObject(HCTL object);
KV_API void IOBJSetTabIndex(HCTL object, int n);
// Finishes an OLE container control made from an OLE data object: the control's answer
// to 0x1030 (0 when it built its object), sized as the data object describes.
KV_API LRESULT IDSGNFinishNewOleObject(void* form, HCTL object, struct IDataObject* data, WORD word);
KV_API void IOBJPaintParentControl(HCTL object);
// The script-module record of the object's form (null for none); 0.
KV_API int TRGetObjectCode(HCTL object, void** record);
// Rebuilds the property window for the form and object; -1 without one, 0 otherwise.
KV_API int TRInfoReset(UINT instance, UINT form, HCTL object);
// A 16-colour bitmap resource whose entries 0, 7, 8, 10, 11 and 15 take the system's
// window text, button face, button shadow, window frame, window and button highlight.
KV_API HBITMAP TRLoadUIBitmap(HMODULE module, const char* resourceName);
// The standard methods as scripts bind them: by ordinal of "kv.dll"; ends with a null name.
KV_API const METHODINFO* TRGetBaseMethods(void);

#ifdef __cplusplus
}
#endif

#endif
