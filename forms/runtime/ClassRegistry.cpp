// Registration of control classes: the engine's copy of a MODEL with its property and
// event lists, the class's window class, and freeing a class again.
#include <cstring>
#include "Engine.h"

namespace {

// Builds the engine's own class records from models, registers them and frees them again.
// TRRegisterModel32 copies the model, refuses a name already taken, then adds the lists, the
// script name, the window class and the methods before the class enters the instance's table.
// Texts and a class's own property records are copied to the engine heap and belong to the class
// record; standard entries are plain numbers, and event records stay where the model has them.
// FreeClassRecord releases what the record owns.
const char kObsolete[] = "<obsolete>";

// Includes the closing empty text: "A\0B\0" gives 4 bytes of texts plus 1, so 5.
size_t EnumTextsLength(const char* texts) {
    const char* p = texts;
    while (*p) p += strlen(p) + 1;
    return size_t(p - texts) + 1;
}

// A null list counts as empty, and the closing 0 is not counted.
UINT CountEntries(const TRLISTENTRY* list) {
    UINT count = 0;
    if (list)
        while (list[count]) ++count;
    return count;
}

PROPINFO* CopyPropertyRecord(const PROPINFO* source) {
    auto* copy = static_cast<PROPINFO*>(MEMAlloc(EngineHeap(), sizeof(PROPINFO)));
    if (!copy) return nullptr;
    // A record without a name still takes its place in the list, so the indices of later
    // properties do not move.
    if (!source->name) {
        copy->name = kObsolete;
        copy->flags = 0x800;
        return copy;
    }
    copy->name = EngineText(source->name);
    copy->flags = source->flags;
    copy->dataOffset = source->dataOffset;
    copy->bitInfo = source->bitInfo;
    copy->defaultValue = source->defaultValue;
    copy->largestEnum = source->largestEnum;
    if (source->enumTexts) {
        size_t length = EnumTextsLength(source->enumTexts);
        auto* texts = static_cast<char*>(MEMAlloc(EngineHeap(), UINT(length)));
        // When the texts cannot be allocated the property is kept without them; EnumText takes the
        // null pointer as having no entries.
        if (texts) memcpy(texts, source->enumTexts, length);
        copy->enumTexts = texts;
    }
    return copy;
}

void FreePropertyRecord(PROPINFO* record) {
    // The shared constant is recognised by its address. It is not heap memory and must not reach
    // MEMFree.
    if (record->name != kObsolete) MEMFree(const_cast<char*>(record->name));
    MEMFree(const_cast<char*>(record->enumTexts));
    MEMFree(record);
}

void FreePropertyList(TRLISTENTRY* list, UINT count) {
    if (!list) return;
    for (UINT i = 0; i < count; ++i)
        if (list[i] && !IOBJIsStdPropEntry(list[i])) FreePropertyRecord(reinterpret_cast<PROPINFO*>(list[i]));
    MEMFree(list);
}

// The list-derived bytes of a class come from the standard entries its property list holds.
struct BorderBytes {
    uint8_t defaultBorder = 0, hasBorderStyle = 0, listsVisible = 0, listsCaption = 0;
};

TRLISTENTRY* CopyPropertyList(const TRLISTENTRY* source, UINT* count, BorderBytes* bytes) {
    *count = CountEntries(source);
    // One entry more than the count leaves room for the closing 0.
    auto* list = static_cast<TRLISTENTRY*>(MEMAlloc(EngineHeap(), UINT((*count + 1) * sizeof(TRLISTENTRY))));
    if (!list) return nullptr;
    for (UINT i = 0; i < *count; ++i) {
        TRLISTENTRY entry = source[i];
        int n = StdNumberOfEntry(entry);
        if (n >= 0) {
            list[i] = entry;
            if (n == 10) bytes->listsVisible = 1;
            if (n == 12 || n == 27) bytes->listsCaption = 1;
            if (n == 23) bytes->hasBorderStyle = 1, bytes->defaultBorder = 0;
            // When several border entries are listed, the last one decides: 23 followed by 28 ends
            // with a default border of 1.
            if (n == 28 || n == 43) bytes->hasBorderStyle = 1, bytes->defaultBorder = 1;
            continue;
        }
        PROPINFO* copy = CopyPropertyRecord(reinterpret_cast<const PROPINFO*>(entry));
        if (!copy) {
            // Just the first i entries are filled at this point, so just these are freed.
            FreePropertyList(list, i);
            return nullptr;
        }
        list[i] = reinterpret_cast<TRLISTENTRY>(copy);
    }
    return list;
}

// Module classes keep their own event records; standard entries past RightClick (17)
// become empty entries that still count.
TRLISTENTRY* CopyEventList(const TRLISTENTRY* source, UINT* count, bool moduleClass) {
    *count = CountEntries(source);
    auto* list = static_cast<TRLISTENTRY*>(MEMAlloc(EngineHeap(), UINT((*count + 1) * sizeof(TRLISTENTRY))));
    if (!list) {
        DebugOutput(0x4000, "Memory allocation failure for event list.");
        *count = 0;
        return nullptr;
    }
    for (UINT i = 0; i < *count; ++i) {
        int n = StdNumberOfEntry(source[i]);
        // TR_NOENTRY is let through although its number may lie past 17. A record of the module's
        // own has a negative number and keeps its address, so the module has to leave that record
        // in place while the class exists.
        list[i] = (moduleClass && n > 17 && source[i] != TR_NOENTRY) ? 0 : source[i];
    }
    return list;
}


}  // namespace

// Null is copied as an empty text, so a null answer means a failed allocation. The caller owns the
// copy and frees it with MEMFree.
char* EngineText(const char* text) {
    if (!text) text = "";
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(MEMAlloc(EngineHeap(), UINT(length + 1)));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

TRClass* NewClassRecord(UINT handle, const MODEL* model) {
    auto* cls = static_cast<TRClass*>(MEMAlloc(EngineHeap(), sizeof(TRClass)));
    if (!cls) return nullptr;
    // The plain copy still points at the caller's texts and lists. The texts are replaced by
    // engine copies and the lists cleared, so FreeClassRecord can release the record even before
    // CopyClassLists has run.
    cls->model = *model;
    cls->model.defaultName = EngineText(model->defaultName);
    cls->model.className = EngineText(model->className);
    cls->model.parentClass = EngineText(model->parentClass);
    cls->model.properties = nullptr;
    cls->model.events = nullptr;
    cls->instance = handle;
    return cls;
}

bool CopyClassLists(TRClass* cls, const TRLISTENTRY* properties, const TRLISTENTRY* events) {
    // The mark has to be set before this call; without it the event list is copied as for a
    // built-in class.
    bool moduleClass = cls->moduleMark == 123;
    BorderBytes bytes;
    UINT propertyCount = 0, eventCount = 0;
    cls->model.properties = CopyPropertyList(properties, &propertyCount, &bytes);
    cls->model.events = CopyEventList(events, &eventCount, moduleClass);
    if (moduleClass && propertyCount == 0) DebugOutput(0x4000, "TRRegisterModel32() no properties enumerated.\n");
    if (moduleClass && eventCount == 0) DebugOutput(0x4000, "TRRegisterModel32() no events enumerated.\n");
    cls->propertyCount = propertyCount;
    // Remembers the count at registration; TRModelSetPropertyList32 later changes propertyCount
    // but not this field.
    cls->registeredPropertyCount = uint16_t(propertyCount);
    cls->eventCount = eventCount;
    cls->defaultBorder = bytes.defaultBorder;
    cls->hasBorderStyle = bytes.hasBorderStyle;
    cls->listsVisible = bytes.listsVisible;
    cls->listsCaption = bytes.listsCaption;
    // One byte for each property, so a new property list needs this block resized with it.
    cls->propertyBytes = static_cast<uint8_t*>(MEMAlloc(EngineHeap(), propertyCount));
    return cls->model.properties && cls->model.events;
}

// The host may name the script class (host message 88); otherwise a module class drops
// its two-letter prefix ("KVPushButton" -> "PushButton").
void NameScriptClass(TRClass* cls, const char* proposed, bool askHost) {
    const char* answer = nullptr;
    if (askHost)
        TRRaiseMessage(cls->instance, nullptr, 88, reinterpret_cast<LPARAM>(cls), reinterpret_cast<LPARAM>(proposed),
                       reinterpret_cast<LPARAM>(&answer));
    const char* name = answer && *answer ? answer : proposed;
    // The pointers are equal just when the host gave no name, so a name from the host keeps its
    // first two letters.
    if (name == proposed && cls->moduleMark == 123 && strlen(proposed) >= 2) name = proposed + 2;
    cls->scriptClassName = EngineText(name);
}

// Does not touch the class table; the record must be out of it, or the table must be going away
// too.
void FreeClassRecord(TRClass* cls) {
    FreePropertyList(const_cast<TRLISTENTRY*>(cls->model.properties), cls->propertyCount);
    MEMFree(const_cast<TRLISTENTRY*>(cls->model.events));
    MEMFree(const_cast<char*>(cls->model.defaultName));
    MEMFree(const_cast<char*>(cls->model.className));
    MEMFree(const_cast<char*>(cls->model.parentClass));
    MEMFree(cls->scriptClassName);
    MEMFree(cls->propertyBytes);
    MEMFree(cls);
}

// The table pointer and the counts are cleared along with the records, so a later lookup finds no
// classes instead of freed ones.
void TRFreeObjectClasses(TRInstance* instance) {
    for (int slot = 0; slot < instance->classCount; ++slot)
        if (instance->classes[slot]) FreeClassRecord(instance->classes[slot]);
    MEMFree(instance->classes);
    instance->classes = nullptr;
    instance->classCount = instance->classCapacity = instance->builtinClassCount = 0;
}

BOOL IsOleContainerClass(const TRClass* cls) {
    return cls && (lstrcmpiA(cls->model.className, "KVOleCT") == 0 || lstrcmpiA(cls->model.className, "TROle") == 0);
}

BOOL IsGraphicalClass(const TRClass* cls) { return cls && (cls->model.flags & MODEL_GRAPHICAL); }

extern "C" {

int TRRegisterModel32(UINT handle, const MODEL* model) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || !model) return 0;
    TRClass* cls = NewClassRecord(handle, model);
    if (!cls) return 0;
    // Set early because CopyClassLists and NameScriptClass both test it.
    cls->moduleMark = 123;
    const ModuleLoad& load = CurrentModuleLoad();
    if (load.fileName) {
        // Keeps the part after the last backslash: "C:\CTL\BTN.VBX" gives "BTN.VBX"; a name
        // without a path is taken whole.
        const char* title = strrchr(load.fileName, '\\');
        MEMCopyStringN(cls->fileTitle, title ? title + 1 : load.fileName, sizeof cls->fileTitle);
    }
    // The lookup ignores letter case, so "kvlist" is refused when "KVList" exists. The host is
    // told before the record is freed, because the message carries the record's own copy of the
    // name.
    if (TRIndexFromClass(handle, cls->model.className)) {
        TRRaiseMessage(handle, nullptr, 19, 5001, reinterpret_cast<LPARAM>(cls->model.className), 0);
        FreeClassRecord(cls);
        return 0;
    }
    cls->model.windowStyle |= WS_CHILD;
    cls->engineFlags = 0x002;
    cls->module = load.module;
    CopyClassLists(cls, model->properties, model->events);
    NameScriptClass(cls, cls->model.className, true);
    TRRegisterWindowClass(cls, TRControlWindowProc);
    // Just classes whose names start with TR or KV, in either letter case, are asked for a method
    // table. The export is optional; without it the class simply has no methods from here.
    if (_strnicmp(cls->model.className, "TR", 2) == 0 || _strnicmp(cls->model.className, "KV", 2) == 0) {
        cls->engineFlags |= 0x100;
        using GetMethods = const METHODINFO*(WINAPI*)(TRClass*);
        if (load.module)
            if (auto getMethods = reinterpret_cast<GetMethods>(GetProcAddress(load.module, "TRGETMETHODS")))
                cls->methods = getMethods(cls);
    }
    if (IsOleContainerClass(cls)) cls->engineFlags |= 0x200;
    TRClassTableAdd(handle, cls);
    return 1;
}

// A module registers from its VBINITCC: the class goes to the instance whose load runs.
int TRRegisterModel(HMODULE, const MODEL* model) { return TRRegisterModel32(CurrentModuleLoad().instance, model); }

int TRRegisterWindowClass(TRClass* cls, WNDPROC windowProc) {
    // The prefix has 7 characters, so "KVList" is registered as "ZiduvudKVList"; a name too long
    // for the buffer is cut.
    char name[300] = "Ziduvud";
    lstrcpynA(name + 7, cls->model.className, sizeof name - 7);
    HINSTANCE engine = GUIGetInstance();
    WNDCLASSA wc = {};
    const char* parent = cls->model.parentClass;
    if (parent && *parent) {
        // The class is built on its parent's settings, looked up without a module first and then
        // in the class's module. An unknown parent ends in 0.
        if (!GetClassInfoA(nullptr, parent, &wc) && !GetClassInfoA(cls->module, parent, &wc)) return 0;
        // The parent's procedure and sizes have to be saved here, since the fields are overwritten
        // below.
        cls->parentProc = wc.lpfnWndProc;
        cls->parentWindowExtra = UINT(wc.cbWndExtra);
        cls->parentClassExtra = UINT(wc.cbClsExtra);
        // The engine's bytes are added behind the parent's, so the parent's data keeps its
        // offsets.
        wc.cbClsExtra += 2;
        wc.cbWndExtra += int(sizeof(LONG_PTR));
        // The class is registered for the engine's module and must not be global; CS_DBLCLKS lets
        // its windows receive double-click messages.
        wc.style = (wc.style & ~CS_GLOBALCLASS) | CS_DBLCLKS;
    } else {
        wc.style = (cls->model.classStyle & ~CS_GLOBALCLASS) | CS_DBLCLKS;
        wc.cbClsExtra = 2;
        wc.cbWndExtra = int(sizeof(LONG_PTR));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    }
    wc.lpfnWndProc = windowProc;
    wc.hInstance = engine;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = name;
    if (RegisterClassA(&wc)) return 1;
    WNDCLASSA existing;
    // Registration fails when the name is already taken, for instance by an earlier registration
    // of the same class name; an existing class counts as success.
    return GetClassInfoA(engine, name, &existing) ? 1 : 0;
}

int TRModelSetPropertyList32(TRClass* cls, const TRLISTENTRY* properties) {
    TRInstance* instance = cls ? TRSystemFromHandle(cls->instance) : nullptr;
    // The class must be the very one its index names in the instance's table; a class not yet
    // added, with index 0, is refused.
    if (!instance || !cls->classIndex || int(cls->classIndex) > instance->classCount ||
        instance->classes[cls->classIndex - 1] != cls)
        return -1;
    BorderBytes bytes;
    UINT count = 0;
    // The new list is complete before the old one is freed, so a failed copy leaves the class with
    // its former properties.
    TRLISTENTRY* list = CopyPropertyList(properties, &count, &bytes);
    if (!list) return -1;
    auto* propertyBytes = static_cast<uint8_t*>(MEMReAlloc(cls->propertyBytes, count));
    if (!propertyBytes) {
        FreePropertyList(list, count);
        return -1;
    }
    // Nothing below can fail any more. The old list is freed with the old count, so this has to
    // come before propertyCount changes.
    FreePropertyList(const_cast<TRLISTENTRY*>(cls->model.properties), cls->propertyCount);
    cls->model.properties = list;
    cls->propertyCount = count;
    cls->defaultBorder = bytes.defaultBorder;
    cls->hasBorderStyle = bytes.hasBorderStyle;
    cls->propertyBytes = propertyBytes;
    return 0;
}

// Replaces the earlier callback without handing it back; the class must not be null.
int TRSetPropertyCallback(TRClass* cls, TRPROPCALLBACK callback) {
    cls->propertyCallback = callback;
    return 0;
}

int TRSetEventCallback(TRClass* cls, TREVENTCALLBACK callback) {
    cls->eventCallback = callback;
    return 0;
}

// 768 is 0x300, the same number the built-in models carry in their first field.
uint16_t TRGetVersion(void) { return 768; }

}  // extern "C"
