// The engine's own records (instance, form, object) and the internal operations its
// files share. Records are native: pointer and handle fields are pointer-sized.
#pragma once
#include <initializer_list>
#include <new>
#include <utility>
#include "kv.h"

struct TRForm;

// One installed font family of the screen (device 0) or the default printer (device 1).
struct TRFontListEntry {
    UINT fontType, device, charSet, pitchAndFamily;
    char face[32];
};

enum TRPaintBrushIndex {
    kBrushWhite, kBrushBlack, kBrushFace, kBrushShadow, kBrushShadow2, kBrushNull, kBrushHighlight, kBrushWindow,
    kBrushWindowText, kBrushHighlightText, kBrushGrayText, kBrushRed, kPaintBrushes
};
enum TRPaintPenIndex {
    kPenNull, kPenBlack, kPenButtonHighlight, kPenFace, kPenShadow, kPenShadow2, kPenHighlight, kPenWindow,
    kPenWindowText, kPenHighlightText, kPenGrayText, kPaintPens
};
enum { kPaintColours = 64, kFixedColours = 48, kCustomColours = 16, kMaxFontList = 300 };

struct TRFontCache;

// Fonts, brushes and pens of the engine's painting; kept inside the instance record and
// built by IWNDPAINTInit.
struct TRPaintInfo {
    HFONT defaultFont;  // the system's GUI font
    HDC dc;             // where IWNDPAINTBorder draws; set by the caller
    HBRUSH brushes[kPaintBrushes];
    HPEN pens[kPaintPens];
    HFONT boldFont, normalFont;
    TRFontListEntry* fontList;
    int fontCount;
    bool printerFamiliesListed;  // the default printer's families are in fontList
    TRFontCache* fontCache;
    COLORREF colours[kPaintColours];
    int colourCount;
};

struct TRInstance {
    UINT handle;
    IObject* focusObject;
    TRForm** forms;
    int formCapacity;
    TRForm* debuggerForm;
    UINT hostFileIO;
    void* scriptEditor;
    TRSCRIPTSTYLE* scriptStyle;   // the engine's copies of the tool-window style blocks
    UINT scriptClosed;
    void* variableWindow;
    TRVARSTYLE* variableStyle;
    UINT variableClosed;
    void* propertyWindow;
    TRINFOSTYLE* propertyStyle;
    UINT propertyClosed;
    TRHOSTCALLBACK callback;
    LPARAM hostData;
    TRForm* currentForm;
    UINT activeKind;
    UINT inDebugger;
    char clipboardFile[256];
    TRPaintInfo paint;
    UINT modalClose;
    UINT oleInitialised;
    TRClass** classes;
    int classCount;
    int builtinClassCount;
    int classCapacity;
    UINT_PTR classHeap;
    void* scriptSupport;
    char iniFile[256];
    HWND hostWindow;
    HMODULE controlModule;
    int handleSize;
    COLORREF handleColour;
    UINT flags;
    TRForm* haltedForm;
    UINT taskWindowsEnabled;
    FARPROC dataEntries[4];     // of the data-control module, by TRDataEntry
};

// The data-control module's entry points an instance keeps.
enum TRDataEntry { kDataGetBoundControl, kDataGetDataControl, kDataBoundAction, kDataControlAction };

enum { kFormSignature = 0x1234, kMaxErrors = 32 };
enum FormMode : UINT { kModeDesign = 1, kModeRun = 2 };

struct TRForm {
    HWND container;
    HWND parent;
    UINT signature;
    HWND surface;
    UINT_PTR heap;
    HINSTANCE module;
    HCURSOR designerCursor;
    void* scriptModule;
    UINT mode;
    UINT stopped;
    TRForm* disabledByDebugger;
    UINT resumeCommand;
    UINT reloadRequested;
    UINT unloadRequested;
    UINT shownByScript;
    int objectCount;
    int objectCapacity;
    IObject** objects;
    UINT showGrid, snapToGrid;
    int gridWidth, gridHeight;
    IObject* anchor;            // the selected object that carries the handle windows
    UINT debugFlag;
    UINT modified;
    UINT scriptsModified;
    UINT pointerMode;
    UINT instance;
    LPARAM clientData;
    UINT dragInProgress;
    int selectedCount;
    RECT formRect;
    UINT destroying;
    UINT compileNeeded;
    char* errorTexts[kMaxErrors];
    UINT errorLines[kMaxErrors];
    uint16_t errorNumbers[kMaxErrors];
    int errorCount;
    UINT loading;
    char helpFile[256];
    char undoFile[256];
    IObject* designatedObject;
    char reloadFile[256];
    TRForm* loadedBy;
    TRForm* disabledBy;
    UINT destroyedWhileStopped;
    UINT menuVisible;
    IObject* menuBar;
    void* menu;
    char name[256];
    UINT handle;
    UINT runInPlace;
    UINT copying;
    UINT embedded;
    HWND savedSurface;
    HWND* handles;              // the eight "TRHandle" windows, or null
    UINT timerActive;
    HANDLE objectHeap;
    UINT instanceData;
    UINT_PTR scriptClass;
    TRInstance* instanceRecord;
    int alignedTop, alignedBottom;
    IObject* pressedObject;
    IObject* focusObject;
    IObject* activeOleObject;
    UINT formFlags;
    char* objectFile;
    char* componentDescription;
    UINT suppressMessages;
    UINT modeSwitchFailed;
    IObject* pendingMouseDown;
    IObject* replayedButtonUp;
    // the design objects while a run copy stands in for them
    IObject** savedObjects;
    int savedCount, savedCapacity;
    RECT keptPosition;           // the form object's Left, Top, Width, Height when copied
    UINT closing;
    IUnknown* keptStorage[2];    // form attributes 51 and 52; the form holds a reference
    UINT objectStoragesWritten;  // "Object%4.4d" storages of the compound document written so far
    IUnknown* hostInterface;     // from host message 78; the form holds a reference
    struct TRObjectCode* objectCode;  // compiled script module as form files carry it
    IUnknown* designMenu;        // the design menu while a run copy runs (a stream of its menu part)
    struct TRDesignTrack {       // the designer's mouse gesture in progress (forms/designer)
        UINT state;              // DesignerState; 0 counts as idle
        IObject* moving;         // the object being moved or sized
        IObject* target;         // the container a new object goes into
        RECT start, track, confine;
        POINT last, pressed;
        int hitCode, style, kind;
        HDC dc;
        bool active, firstMove, drawn, confined;
    } design;
};

// One event script of an object.
struct SCRIPTENTRY {
    char* text;
    int firstLine, lastLine;
    void* lineMask;
    UINT markChanged;
    uint8_t anyMark;
    char* name;
};

// Object flags.
enum {
    OBJ_SELECTED = 0x02, OBJ_ENABLED = 0x04, OBJ_VISIBLE = 0x08, OBJ_TABSTOP = 0x10,
    OBJ_SETTINGTEXT = 0x20, OBJ_REPAINT = 0x40,
};

struct IObject {
    TRForm* form;
    TRClass* cls;
    HWND window;
    IObject* container;
    IObject* parent;
    UINT controlFlags;
    HANDLE heap;
    LPARAM clientData;
    RECT fileRect;
    HFONT font;
    UINT fontSize;
    uint16_t fontStyle;
    char* fontName;
    UINT hasCaption, minButton, maxButton, sysMenu;
    uint16_t picture, icon;
    UINT tiled;
    uint16_t windowState;
    int left, top, width, height;
    SCRIPTENTRY* scripts;
    uint8_t dragMode;
    uint8_t align;
    uint8_t borderStyle;
    uint16_t childCount;
    uint16_t savedWord;
    uint16_t zPosition;
    uint16_t tabIndex;
    COLORREF backColor;
    COLORREF foreColor;
    UINT helpContext;
    int objectId;
    int containerId;
    UINT flags;
    char* tag;
    char* name;
    char* dropData;
    char* textCache;
    void* dragCursor;
    void* dragOverCursor;
    void* mousePointer;
    char* dataSource;
    char* dataField;
    RECT rect;
    IObject* designCounterpart;
    UINT deleting;
    UINT storedEventCount;
    UINT stagedScriptCount;
    UINT objectEventCount;
    EVENTINFO* objectEvents;
    UINT* objectEventIds;
    SCRIPTENTRY* stagedScripts;
    // the per-control data area follows
};

// Class indexes of the built-in classes.
enum { kClassForm = 1, kClassMenuBar = 2, kClassMenuItem = 3 };

// Instances (Instances.cpp); exported for hosts that hold the records.
extern "C" KV_API TRInstance* TRSystemFromHandle(UINT handle);
extern "C" KV_API TRForm* TRFormFromHandle(TRInstance* instance, UINT form);
UINT TRClassTableAdd(UINT handle, TRClass* cls);
UINT_PTR EngineHeap();
int InstanceCount();
TRInstance* FirstInstance();   // the lowest occupied slot, or null
HMODULE EngineModule();
void LoadEngineString(UINT id, char* buffer, int size);

// Host messages (CallbackHub.cpp). The answer is cut to 16 bits, as hosts expect;
// TRRaiseMessageWide keeps it whole for the answers that are handles.
int TRRaiseMessage(UINT instance, TRForm* form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3);
LPARAM TRRaiseMessageWide(UINT instance, TRForm* form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3);

// Window classes (WindowClasses.cpp).
void GUIInitClasses();
void GUITermClasses();

// Forms (Forms.cpp and friends).
void FORMTearDown(TRForm* form);
// Ends a designer gesture in progress without applying it (forms/designer).
void IDSGNCancelGesture(TRForm* form);
// What the form-file code keeps for a form (menu, object code), freed with the form.
void IDSGNReleaseFormFileData(TRForm* form);
// The text listing of a form (options 0x01 objects, 0x02 properties, 0x04 scripts): 0 or 1.
extern "C" KV_API int IDSGNSaveFormAsText(void* form, const char* path, UINT options);
HWND FORMGetFrameWindow(TRForm* form);
HICON FORMGetIcon(TRForm* form);
extern "C" KV_API void TRModalDisableForms(TRInstance* instance, TRForm* form, BOOL enable, BOOL all);
void FORMArrangeContainer(TRForm* form);
int FORMDesignMenuBarHeight(TRForm* form);
void FORMGetFrameSize(TRForm* form, RECT* rectangle);
int FORMSwitchMode(TRForm* form, UINT value);
int IDSGNDesignerMode(TRForm* form, int target);
void TRArmNewObjects(TRInstance* instance, UINT classIndex);
IObject* FormObject(TRForm* form);
BOOL FormIsDesign(TRForm* form);

// Classes (ClassRegistry.cpp, BuiltinClasses.cpp, StdTables.cpp).
void TRInitializeObjectClasses(UINT handle, void* unused, TRInstance* instance);
void TRFreeObjectClasses(TRInstance* instance);
void FreeClassRecord(TRClass* cls);
const PROPINFO* StdProperty(UINT n);
const EVENTINFO* StdEvent(UINT n);
UINT StdPropertyCount();
UINT StdEventCount();
TRClass* ClassByIndex(TRInstance* instance, UINT classIndex);
int StdNumberOfEntry(TRLISTENTRY entry);

// Control modules (ControlModules.cpp): the load in progress.
struct ModuleLoad {
    UINT instance;
    HMODULE module;
    const char* fileName;
};
const ModuleLoad& CurrentModuleLoad();
// Whether a module of that file title already registered classes in the instance.
bool IsModelFileRegistered(TRInstance* instance, const char* fileTitle);

// Objects.
int IOBJGetObjectSubSetOf(HCTL object, IObject** table, int count, IObject*** out);
void TRVBX_Initialize(HCTL object);
LRESULT TRVBX_CreatedObject(HCTL object);
void TRVBX_CreatingObject(HCTL object);
HCTL CreatingObject();
void IOBJCreateHandles(HCTL object);
void IOBJDestroyHandles(TRForm* form);
void IDSGNDiscardNewObject(TRForm* form);
// Gives a begun object its window under its parent (the form or a container) and
// finishes it: 0, or 0xFFFF when either step failed and the object is gone.
int IDSGNMakeNewControl(TRForm* form, IObject* object, IObject* parent);
void IOBJFreeStrings(HCTL object);
char* FormString(TRForm* form, const char* text);
void FormStringReplace(TRForm* form, char** field, const char* text);
BOOL IsOleContainerClass(const TRClass* cls);
void FreeOleControlEvents(HCTL object);
// Tells the form's OLE container objects the form's new mode (0x121A), and in run mode
// the entry that fires their objects' events (0x1224).
void TellOleContainersMode(TRForm* form, UINT mode);
BOOL IsGraphicalClass(const TRClass* cls);
// Brings the objects to the top of their containers' z order, the first of the list lowest,
// and renumbers their containers' children from the windows: the z positions a save walks
// in are the order a person sees.
void IOBJBringToTopInOrder(IObject* const* objects, int count);
UINT ObjectClassIndex(HCTL object);
char* EngineText(const char* text);
HWND ObjectContainerWindow(HCTL object);
// Where an object's window sits for its stored rectangle `place`: 2 pixels inside for an
// indented border the engine draws, a fixed 28 by 28 for a class invisible at run time.
RECT IOBJWindowPlace(HCTL object, const RECT& place);
// The edit and list children of combo-box controls (ComboChildren.cpp).
extern "C" int IOBJSubclassComboChildren(HCTL object, HWND window);
extern "C" LRESULT CALLBACK IOBJComboEditProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" LRESULT CALLBACK IOBJComboListProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// The script bridge (forms/script/) plugs in here. The engine calls it to run an
// object's event procedure and to raise a run-time error into a running form's script;
// without a bridge events reach only the host and errors only the caller's result.
// `fireEvent` answers 0 (done or no procedure), 3 (halted by an unload), a positive
// error or minus the line where the user ended a debugger stop, like the bridge's
// event call.
struct TRScriptBridge {
    int (*fireEvent)(TRForm* form, IObject* object, const char* objectName, const EVENTINFO* event,
                     UINT eventIndex, void** parameters, BOOL debuggable);
    void (*raiseError)(TRForm* form, int errorId);
    UINT (*activeThreadCount)(TRForm* form);
    // Halt the innermost running thread of the form's module; the module stays loaded.
    void (*haltScripts)(TRForm* form);
    // Generate, compile and load the form's script module on the switch to run mode (0 when
    // it runs), and unload it on the way back (0 when unloaded).
    int (*loadScripts)(TRForm* form);
    int (*unloadScripts)(TRForm* form);
    // Generate, compile and unload again, or only forget the errors of the last compile
    // (the form's error count is the answer); clear the error and breakpoint marks of
    // every script.
    int (*compileScripts)(TRForm* form, bool compile);
    void (*clearMarks)(TRForm* form);
};
extern "C" KV_API void TRSetScriptBridge(const TRScriptBridge* bridge);
const TRScriptBridge* ScriptBridge();
bool FormHasScripts(TRForm* form);   // some object of the form has an event script
void RaiseScriptError(TRForm* form, int errorId);

// Properties (Properties.cpp, StdProperties.cpp, PropertyChecks.cpp). Values travel in
// pointer-wide slots (LPARAM); see docs/decisions.md.
int VBX_SetProperty(HCTL object, UINT index, LPARAM value);
int VBX_GetProperty(HCTL object, UINT index, LPARAM* value);
void ReleasePropertyValue(UINT dataType, LPARAM value);
// Puts a cursor value in a cursor field, destroying the cursor it held.
void ReplaceCursor(void** field, LPARAM value);
void ReferenceDataAreaPictures(HCTL object);
void ReleaseDataAreaTexts(HCTL object);
int ResolveStdIndex(HCTL object, UINT* index);

// Data binding (DataBinding.cpp): 0x102B and 0x102D of the default control procedure.
LRESULT DataBindingMessage(HCTL object, UINT message, LPARAM lParam, bool* handled);


// Handle tallies (ControlModules.cpp).
enum TallyKind { kTallyPictures, kTallyHlstrs };
void TallyCount(TallyKind kind, int delta);

// The menu layer (forms/menus): the mode switch of the menu, form attributes 29 to 31,
// the frame's menu messages, accelerators and the height of the design-time bar.
void IMENUSwitchMode(TRForm* form, int mode);
int IMENUFormAttribute(TRForm* form, UINT id, LPARAM value);
LPARAM IMENURunMenu(TRForm* form);
bool IMENUProcessCommand(TRForm* form, UINT message, WPARAM wParam, LPARAM lParam);
int IMENUProcessAccelerator(TRForm* form, UINT message, WPARAM key);
int IMENUDesignBarHeight(TRForm* form);
void IMENUVisibilityChanged(TRForm* form);
void IMENUReleaseDesignMenu(TRForm* form);
// Arms (class index 2 a new menu bar, 3 a new menu entry) or disarms (any other index)
// the placing of new menu entries in the form's menu windows.
void IMENUArm(TRForm* form, UINT classIndex);

// Tab order and keys (TabOrder.cpp, Keyboard.cpp).
BOOL IOBJAllowTab(HCTL object);
int IOBJGetMaxTabObjects(TRForm* form);
void IOBJSetNewTabIndex(TRForm* form, HCTL object);
void IOBJAdjustTabList(TRForm* form, int removedIndex);

// Run-time drag and drop (DragDrop.cpp).
void DRAGDROPInit();
int DRAGDROPButtonDown(HCTL object);
int DRAGDROPMouseMove(HCTL object);
int DRAGDROPButtonUp(HCTL object);
int DRAGDROPDrag(HCTL object, int action);

// Reload and Close requests of event procedures, carried out once the event's window
// procedures have returned (DeferredRequests.cpp). Every window procedure of the engine
// holds an EngineWindowProcScope while it runs.
struct EngineWindowProcScope {
    EngineWindowProcScope();
    ~EngineWindowProcScope();
    EngineWindowProcScope(const EngineWindowProcScope&) = delete;
    EngineWindowProcScope& operator=(const EngineWindowProcScope&) = delete;
};
void FORMDeferReloadRequest(TRForm* form);
int FORMCarryOutReloadRequest(TRForm* form);
int IDSGNLoadAndRun(TRForm* form);
// 0 when the file is a form file the engine can load (persist/FlatFormFile.cpp).
int IDSGNTestFormFile(TRForm* form, const char* name);
struct TRFile;
extern "C" KV_API int IDSGNLoad(void* form, const char* name, TRFile** fileOut);

// The tool-window style blocks of an instance (ToolWindowStyles.cpp): the defaults at
// the start, and their release with their fonts and texts at the end.
bool TOOLSTYLEInit(TRInstance* instance);
void TOOLSTYLETerm(TRInstance* instance);

// Aligning, sizing and spacing the selected objects, codes 21 to 31 (Alignment.cpp):
// 0 done, 1 nothing done.
int IDSGNAlign(TRForm* form, UINT code);

// The run copy of a design form (RunCopy.cpp).
int IDSGNCreateRunForm(TRForm* form);
int IDSGNLoadDesignForm(TRForm* form);

// The form class (FormClass.cpp).
LRESULT CALLBACK FORMControlProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int FORMGetProperty(HCTL object, UINT index, LPARAM* value);
HLSTR CopyHlstr(HLSTR hlstr);
HCTL DRAGDROPFindObject();

// The script bridge's own life beside the engine's (forms/script/ScriptHooks.cpp): the
// Basic instance of an engine instance and a form's module record. The bridge registers
// its TRScriptBridge when the first instance starts.
void* SCRIPTStartInstance(HWND hostWindow, UINT instance, UINT creationWord);
void SCRIPTEndInstance(void* support);
void SCRIPTCreateForm(TRForm* form);
void SCRIPTDestroyForm(TRForm* form);
// Drops a class's script class from the instance's Basic engine (MemberNames.cpp).
struct TRMacroEngine;
extern "C" KV_API int APIUnregisterClass(TRMacroEngine* record, const char* scriptClassName);

// The tool windows of forms/designer: the script editor and the variable window, kept in
// step with the engine's events and reached through the instance attributes.
void ScriptEditorEvent(TRInstance* instance, TRForm* form, UINT id, LPARAM argument);
int ScriptEditorAttrSet(TRInstance* instance, LPARAM value);
int ScriptEditorAttrGet(TRInstance* instance, UINT id, LPARAM* value);
int ScriptFindAttrSet(TRInstance* instance, UINT id, LPARAM value);
HWND ScriptEditorWindow(TRInstance* instance, UINT which);
void ScriptEditorMove(TRInstance* instance, int left, int top, int width, int height);
int VariableWindowAttrSet(TRInstance* instance, LPARAM value);
void VariableWindowMove(TRInstance* instance, int left, int top, int width, int height);
