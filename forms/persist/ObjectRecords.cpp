// Record headers, the class-information record and the object record of form files.
#include <cstring>
#include "../graphics/Graphics.h"
#include "FormRecords.h"
#include "MenuFile.h"

namespace {

// Old files name the classes with "TR"; the engine's classes are "KV" classes.
void MapClassName(char* name) {
    // The longest result, "KVOptionButton", takes 15 bytes with its terminator, so the caller's
    // buffer must hold at least that even when the stored name is shorter. This test comes before
    // the prefix rule, which would otherwise turn "TROle" into "KVOle".
    if (lstrcmpiA(name, "TROle") == 0) {
        strcpy(name, "KVOleCT");
        return;
    }
    // The prefix test ignores case and rewrites two bytes in place. The next test then sees the
    // new name: "TRRadioButton" becomes "KVRadioButton" here and "KVOptionButton" below.
    if (_strnicmp(name, "TR", 2) == 0) name[0] = 'K', name[1] = 'V';
    if (strcmp(name, "KVRadioButton") == 0) strcpy(name, "KVOptionButton");
}

// Records of version 0x0102 wrote the classes of control modules with a two-letter
// prefix in front of the name the module registers; the base classes kept theirs.
constexpr uint16_t kTrimmedClassInfoVersion = 0x0102;
// Names compared exactly, case included. Both prefixes are listed because trimming runs before
// MapClassName has turned "TR" into "KV".
const char* const kUntrimmedClassNames[] = {
    "KVForm",     "KVPushButton", "KVRadioButton", "KVCheckBox", "KVVScroll",    "KVHScroll",
    "KVGroupBox", "KVListBox",    "KVComboBox",    "KVEdit",     "KVLabel",      "KVPicture",
    "TRPushButton", "TRRadioButton", "TRCheckBox", "TRVScroll", "TRHScroll", "TRGroupBox",
    "TRListBox",  "TRComboBox",   "TREdit",        "TRLabel",    "TRPicture",
};

// Cuts the first two characters off a name that is not in the list above, in place. ReadClassInfo
// calls it for records of version 0x0102 only.
void TrimOldClassName(char* name) {
    for (const char* kept : kUntrimmedClassNames)
        if (strcmp(name, kept) == 0) return;
    size_t length = strlen(name);
    // The move includes the terminator: "XXGauge" has length 7, so 6 bytes move down and leave
    // "Gauge". A name of one character or none becomes the empty string instead of being read past
    // its end.
    memmove(name, name + (length < 2 ? length : 2), length < 2 ? 1 : length - 1);
}

// A module file named in a form file is loaded only when it is a bare file name of a
// control module: no folders, no drive, nothing that leaves the engine's folder.
bool IsBareModuleName(const char* name) {
    // The empty name is what WriteClassInfo stores for a class without a module mark, so such a
    // class must already be registered when the file is read.
    if (!name[0] || strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') return false;
    // The last dot decides, so "gauge.old.vbx" passes and "gauge.vbx.old" does not. Case does not
    // matter.
    const char* dot = strrchr(name, '.');
    return dot && (lstrcmpiA(dot, ".KVX") == 0 || lstrcmpiA(dot, ".VBX") == 0);
}

// Returns the first object in table order with that id, or null. While a form loads, the table
// holds just the objects read so far, so a container must precede its children in the file.
IObject* FindById(TRForm* form, int id) {
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i]->objectId == id) return form->objects[i];
    return nullptr;
}

// A pasted object's container: one pasted before it with the stored id, else the
// container the paste goes into.
IObject* PastedContainer(const TRPasteContext& paste, int id) {
    // Just the objects of this paste are searched. An object already in the form may carry the
    // same id by chance and must not become the container.
    for (int i = 0; i < paste.count; ++i)
        if (paste.objects[i]->objectId == id) return paste.objects[i];
    return paste.container;
}

// Makes room for one more entry, so callers run it before each append. The capacity goes 8, 16, 32
// and so on.
bool GrowPasted(TRPasteContext& paste) {
    if (paste.count < paste.capacity) return true;
    int capacity = paste.capacity ? paste.capacity * 2 : 8;
    auto** grown = static_cast<IObject**>(MEMAlloc(0, UINT(capacity * sizeof(IObject*))));
    // The old array and its count are still untouched here, so a failed allocation leaves the
    // paste list usable.
    if (!grown) return false;
    if (paste.count) memcpy(grown, paste.objects, paste.count * sizeof(IObject*));
    MEMFree(paste.objects);
    paste.objects = grown;
    paste.capacity = capacity;
    return true;
}

// Appends the children of `parent` in z order, each followed at once by its own subtree. For a
// form with A (z 1, holding C) and B (z 2) the result is A, C, B. ReadObjectHead depends on this
// order, because it looks up a container among the objects already read.
void CollectChildren(IObject* parent, IObject** table, int count, IObject** out, int* used, int depth) {
    // Bounds the recursion. Objects nested deeper are not lost: FormObjectsInFileOrder appends
    // whatever this walk leaves out.
    if (depth > 64) return;
    // Positions run from 1 to childCount. A child with position 0 or one above the count is not
    // matched here, while two children sharing a position are both taken, in table order.
    for (uint16_t z = 1; z <= parent->childCount; ++z)
        for (int i = 0; i < count; ++i)
            if (table[i]->parent == parent && table[i]->zPosition == z) {
                // An object is taken once at most, which also ends the walk when parent links form
                // a loop.
                bool seen = false;
                for (int k = 0; k < *used && !seen; ++k) seen = out[k] == table[i];
                if (seen) continue;
                out[(*used)++] = table[i];
                CollectChildren(table[i], table, count, out, used, depth + 1);
            }
}

}  // namespace

// The header takes 8 bytes: a length word of 6, which does not count itself, then type, version
// and check word. Returns 0, or -1 when a write fails.
int WriteRecordHeader(TRFILEARG file, uint16_t type) {
    bool ok = FileWriteU16(file, 6) && FileWriteU16(file, type) && FileWriteU16(file, kRecordVersion) &&
              FileWriteU16(file, kRecordCheck);
    return ok ? 0 : -1;
}

// Returns 0 for a good header and 3 for a short read, a length above 6 or a wrong check word.
// Three words are read after the length even when it is below 6.
int ReadRecordHeader(TRFILEARG file, uint16_t* type, uint16_t* version) {
    uint16_t length = 0, stored = 0, check = 0;
    if (!FileReadU16(file, &length) || length > 6) return 3;
    if (!FileReadU16(file, type) || !FileReadU16(file, &stored) || !FileReadU16(file, &check)) return 3;
    // Set before the check word is judged, so the version is filled in even when the result is 3.
    // Callers without interest in it pass null.
    if (version) *version = stored;
    return check == kRecordCheck ? 0 : 3;
}

// Builds the order in which objects are saved: the form object, the z walk, then the rest. Returns
// the number of entries, 0 with a null array when there is no form object, or -1 when memory runs
// out. The caller frees the array with MEMFree.
int FormObjectsInFileOrder(TRForm* form, IObject*** out) {
    *out = nullptr;
    IObject* formObject = FormObject(form);
    if (!formObject) return 0;
    auto** order = static_cast<IObject**>(MEMAlloc(0, UINT(form->objectCount * sizeof(IObject*))));
    if (!order) return -1;
    int used = 0;
    order[used++] = formObject;
    CollectChildren(formObject, form->objects, form->objectCount, order, &used, 0);
    // Objects the z walk did not reach (invisible controls, broken z positions) still go
    // into the file, after the others, so a save never drops an object.
    for (int i = 0; i < form->objectCount; ++i) {
        // Leftovers keep their order in the form's table.
        bool seen = false;
        for (int k = 0; k < used && !seen; ++k) seen = order[k] == form->objects[i];
        if (!seen) order[used++] = form->objects[i];
    }
    *out = order;
    return used;
}

// Lists each class used by the form once, in order of first appearance, as a class name and a
// module file name. A form without a form object gives a record with count 0.
bool WriteClassInfo(TRFILEARG file, TRForm* form) {
    IObject** order = nullptr;
    int count = FormObjectsInFileOrder(form, &order);
    if (count < 0) return false;
    // Classes are told apart by pointer, and the list holds at most 256 of them.
    TRClass* classes[256];
    int distinct = 0;
    for (int i = 0; i < count && distinct < 256; ++i) {
        bool seen = false;
        for (int k = 0; k < distinct && !seen; ++k) seen = classes[k] == order[i]->cls;
        if (!seen) classes[distinct++] = order[i]->cls;
    }
    // The array can go before writing starts, since `classes` holds class pointers and not
    // pointers into it.
    MEMFree(order);
    bool ok = WriteRecordHeader(file, kRecordClassInfo) == 0 && FileWriteU16(file, uint16_t(distinct));
    for (int k = 0; ok && k < distinct; ++k)
        ok = TRFileWriteString(file, classes[k]->model.className) >= 0 &&
             TRFileWriteString(file, classes[k]->moduleMark ? classes[k]->fileTitle : "") >= 0;
    return ok;
}

// Returns 1 when every listed class is registered, 0 on a damaged record or a class that cannot be
// supplied, and -1 when the record is a form record instead. After -1 that form header has already
// been consumed, so the caller must not read it again.
int ReadClassInfo(TRFILEARG file, TRForm* form) {
    uint16_t type = 0, count = 0, version = 0;
    if (ReadRecordHeader(file, &type, &version) != 0) return 0;
    if (type == kRecordForm) return -1;
    if (type != kRecordClassInfo || !FileReadU16(file, &count)) return 0;
    for (uint16_t i = 0; i < count; ++i) {
        char name[kClassInfoNameSize], module[kTextSize];
        if (TRFileReadString(file, name, sizeof name) < 0 || TRFileReadString(file, module, sizeof module) < 0) return 0;
        // Trimming must come before mapping. Mapped first, "TRRadioButton" would become
        // "KVOptionButton", which is not in the kept list, and would then be cut to
        // "OptionButton".
        if (version == kTrimmedClassInfoVersion) TrimOldClassName(name);
        MapClassName(name);
        // A class that is already known needs no module, so the module name from the file is not
        // even checked.
        if (TRIndexFromClass(form->instance, name)) continue;
        // A class its loaded module did not register is unknown: loading the module again
        // would only register its other classes twice.
        if (!IsBareModuleName(module) || IsModelFileRegistered(TRSystemFromHandle(form->instance), module)) return 0;
        // Registering the module is not enough: the class must be found afterwards, or the load
        // stops here. The module stays registered in that case.
        if (TRRegisterModelFile(form->instance, module) != 0 || !TRIndexFromClass(form->instance, name)) return 0;
    }
    return 1;
}

bool WriteDgi(TRFILEARG file, IObject* object, bool withEventCount) {
    // The event count is stored for OLE container classes only; others, and callers that pass
    // false, store 0.
    uint16_t events = withEventCount && IsOleContainerClass(object->cls) ? uint16_t(object->objectEventCount) : 0;
    // The size word counts itself: 2 + 2 + 4 + 4 + 2 + 2 + 2 + 2 = 20. ReadObjectHead refuses any
    // other size, so a new field means changing both sides.
    return FileWriteU16(file, 20) && FileWriteU16(file, object->zPosition) && FileWriteU32(file, uint32_t(object->objectId)) &&
           FileWriteU32(file, uint32_t(object->containerId)) && FileWriteU16(file, object->childCount) &&
           FileWriteU16(file, object->savedWord) && FileWriteU16(file, events) && FileWriteU16(file, 0);
}

bool WriteDfi(TRFILEARG file, IObject* object) {
    TRForm* form = object->form;
    RECT rect = form->formRect;
    RECT asked = {};
    // Message 3 lets the host supply the rectangle to store. A zero result keeps formRect, and the
    // form's own field is not changed either way.
    if (TRRaiseMessage(form->instance, form, 3, reinterpret_cast<LPARAM>(&asked), 0, 0)) rect = asked;
    // Again the size includes its own word: 2 for the size, 8 for the grid, 2 flag bytes, 16 for
    // the rectangle and 4 reserved make 32.
    return FileWriteU16(file, 32) && FileWriteU32(file, uint32_t(form->gridWidth)) &&
           FileWriteU32(file, uint32_t(form->gridHeight)) && FileWriteU8(file, uint8_t(form->showGrid)) &&
           FileWriteU8(file, uint8_t(form->snapToGrid)) && FileWriteU32(file, uint32_t(rect.left)) &&
           FileWriteU32(file, uint32_t(rect.top)) && FileWriteU32(file, uint32_t(rect.right)) &&
           FileWriteU32(file, uint32_t(rect.bottom)) && FileWriteU32(file, 0);
}

// ReadObjectHead reads these parts back in the same order: layout version, class name, 'dgi'
// block.
bool WriteObjectHead(TRFILEARG file, IObject* object) {
    return FileWriteU16(file, kObjectVersion) && TRFileWriteString(file, object->cls->model.className) >= 0 &&
           WriteDgi(file, object, true);
}

// Writes everything of an object that follows the record header. With `scripts` false each script
// list is replaced by a zero word, so the parts after it stay where the reader expects them.
bool WriteObjectBody(TRFILEARG file, IObject* object, bool scripts, FormIoState& state) {
    TRForm* form = object->form;
    if (IsOleContainerClass(object->cls)) state.oleData = true;
    if (!WriteObjectHead(file, object)) return false;
    TRRaiseMessage(form->instance, form, 43, reinterpret_cast<LPARAM>(file), reinterpret_cast<LPARAM>(object), 0);
    // The form object carries extra parts between its head and its own scripts: 'dfi', the menu,
    // then the menu object's scripts. ReadFormParts takes them in this order.
    if (object == FormObject(form)) {
        if (!WriteDfi(file, object) || !WriteMenuPart(file, form)) return false;
        // The condition covers both tests: the list is written only with scripts wanted and a menu
        // object present. Otherwise the zero word goes out, also for a form without a menu object.
        if (scripts && form->menuBar ? !WriteScriptList(file, form->menuBar) : !FileWriteU16(file, 0)) return false;
        if (form->menuBar)
            TRRaiseMessage(form->instance, form, 43, reinterpret_cast<LPARAM>(file),
                           reinterpret_cast<LPARAM>(form->menuBar), 0);
    }
    if (scripts ? !WriteScriptList(file, object) : !FileWriteU16(file, 0)) return false;
    return WritePropertyPart(file, object);
}

bool WriteObjectRecord(TRFILEARG file, IObject* object, bool scripts, FormIoState& state) {
    // Only the low byte of the class index goes into the record type, so indexes 256 apart share
    // one. The class name in the object head is what identifies the class on reading.
    return WriteRecordHeader(file, uint16_t(kRecordObject + (ObjectClassIndex(object) & 0xFF))) == 0 &&
           WriteObjectBody(file, object, scripts, state);
}

// A storage takes the records of a form in compound-document mode and only those; a file
// or stream takes the flat records. The end record has no place in a compound document.
int IDSGNWriteRecord(void* file, void* formArgument, HCTL object) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!file) return -1;
    // An explicit form wins over the object's own. With neither there is no owner, which is the
    // request for an end record.
    TRForm* owner = form ? form : object ? object->form : nullptr;
    bool compound = owner && (owner->formFlags & 1u);
    if (IStorage* storage = StorageOf(file)) {
        // Without an owner the end record is accepted and nothing is written. A form that is not
        // in compound-document mode is refused.
        int result = compound ? WriteDocfileRecord(storage, owner, object) : owner ? -1 : 0;
        storage->Release();
        return result;
    }
    if (compound) return -1;
    // Without an object, a form gives the form record and a null form gives the end record.
    if (!object) return WriteRecordHeader(file, form ? kRecordForm : kRecordEnd) == 0 ? 0 : -1;
    FormIoState state;
    return WriteObjectRecord(file, object, true, state) ? 0 : -1;
}

// Reads into locals first, so the form keeps its old grid and rectangle unless the whole block
// could be read.
bool ReadDfi(TRFILEARG file, TRForm* form) {
    uint16_t size = 0;
    uint32_t gridWidth = 0, gridHeight = 0, rect[4], reserved = 0;
    uint8_t grid = 0, snap = 0;
    if (!FileReadU16(file, &size)) return false;
    if (size != 32) {
        DebugOutput(kTraceFormat, "IDSGNReadObject() 'dfi' file size wrong");
        return false;
    }
    if (!FileReadU32(file, &gridWidth) || !FileReadU32(file, &gridHeight) || !FileReadU8(file, &grid) ||
        !FileReadU8(file, &snap) || !FileReadU32(file, &rect[0]) || !FileReadU32(file, &rect[1]) ||
        !FileReadU32(file, &rect[2]) || !FileReadU32(file, &rect[3]) || !FileReadU32(file, &reserved))
        return false;
    form->gridWidth = int(gridWidth);
    form->gridHeight = int(gridHeight);
    form->showGrid = grid;
    form->snapToGrid = snap;
    // Coordinates are stored as unsigned words and converted back here, so negative positions
    // survive the round trip.
    form->formRect = {int(rect[0]), int(rect[1]), int(rect[2]), int(rect[3])};
    return true;
}

// Creates the menu object with its class's default name. A flat file holds no object record for
// it, only the menu part and its scripts, so it has to exist before ReadMenuScripts can fill it.
IObject* ReadMenuObject(TRForm* form) {
    IObject* menuBar = IDSGNBeginNewObject(form, kClassMenuBar, nullptr);
    if (!menuBar) return nullptr;
    FormStringReplace(form, &menuBar->name, menuBar->cls->model.defaultName);
    IDSGNFinishNewObject(form, menuBar);
    EnsureScriptTable(menuBar);
    return menuBar;
}

// Message 42 is the reading counterpart of message 43 in WriteObjectBody and passes the same file
// and object.
void AnnounceRead(TRFILEARG file, IObject* object) {
    TRForm* form = object->form;
    TRRaiseMessage(form->instance, form, 42, reinterpret_cast<LPARAM>(file), reinterpret_cast<LPARAM>(object), 0);
}

bool ReadMenuPartOfVersion(TRFILEARG file, TRForm* form, int version) {
    MenuReadError error;
    return IMenuReadPart(file, form, version, &error) >= 0;
}

bool ReadMenuScripts(TRFILEARG file, IObject* menuBar, int version) {
    if (!ReadScriptList(file, menuBar, version)) return false;
    AnnounceRead(file, menuBar);
    return true;
}

// The form object's own parts in a flat file: 'dfi', the menu and the menu object's scripts.
bool ReadFormParts(TRFILEARG file, TRForm* form, int version) {
    // The order is fixed by the file layout, and the first failure stops the rest. A menu object
    // created by then stays in the form.
    IObject* menuBar = ReadDfi(file, form) ? ReadMenuObject(form) : nullptr;
    return menuBar && ReadMenuPartOfVersion(file, form, version) && ReadMenuScripts(file, menuBar, version);
}

IObject* ReadObjectHead(TRFILEARG file, TRForm* form, FormIoState& state) {
    uint16_t version = 0;
    char className[kClassNameSize];
    if (!FileReadU16(file, &version) || TRFileReadString(file, className, sizeof className) < 0) return nullptr;
    // Kept before the range test, so after a refusal the state still tells which version the file
    // had. ReadObjectBody passes it on to the script and menu readers.
    state.lastVersion = version;
    // The current layout and the older ones down to the first; nothing newer.
    if (version < 1 || version > kObjectVersion) return nullptr;
    MapClassName(className);
    UINT classIndex = TRIndexFromClass(form->instance, className);
    // Index 0 means an unknown class. Menu objects have no object records of their own; they come
    // from the form's menu part.
    if (!classIndex || classIndex == kClassMenuBar || classIndex == kClassMenuItem) return nullptr;
    uint16_t size = 0, z = 0, childCount = 0, savedWord = 0, events = 0, reserved = 0;
    uint32_t id = 0, containerId = 0;
    if (!FileReadU16(file, &size)) return nullptr;
    if (size != 20) {
        DebugOutput(kTraceFormat, "IDSGNReadObject() 'dgi' file size wrong");
        return nullptr;
    }
    if (!FileReadU16(file, &z) || !FileReadU32(file, &id) || !FileReadU32(file, &containerId) ||
        !FileReadU16(file, &childCount) || !FileReadU16(file, &savedWord) || !FileReadU16(file, &events) ||
        !FileReadU16(file, &reserved))
        return nullptr;
    // With an empty form and no paste the first record must be the form object. In all other cases
    // a form object is refused, so a second one cannot slip in.
    bool isForm = classIndex == kClassForm;
    // The form object comes first and only once; every other object needs its container.
    // Pasted objects go into a form that has its form object already.
    if (isForm != (form->objectCount == 0 && !state.paste)) return nullptr;
    IObject* container = isForm ? nullptr : state.paste ? PastedContainer(*state.paste, int(containerId))
                                                        : FindById(form, int(containerId));
    if (!isForm && !container) return nullptr;
    if (container && !IOBJIsParent(container)) return nullptr;
    // Room is made before the object exists, so a failed allocation cannot leave a pasted object
    // that the list does not know.
    if (state.paste && !GrowPasted(*state.paste)) return nullptr;
    IObject* object = IDSGNBeginNewObject(form, classIndex, container);
    if (!object) return nullptr;
    if (state.paste) state.paste->objects[state.paste->count++] = object;
    if (isForm) object->window = form->surface;
    object->zPosition = z;
    // The stored id replaces the one given at creation because later records name their container
    // by it.
    object->objectId = int(id);
    object->containerId = int(containerId);
    object->savedWord = savedWord;
    // The stored child count is read to get past it but not used; the object starts with none.
    object->childCount = 0;
    // Files older than kFirstOleEventCountVersion get 0 whatever their word says.
    object->storedEventCount = IsOleContainerClass(object->cls) && version >= kFirstOleEventCountVersion ? events : 0;
    if (IsOleContainerClass(object->cls)) state.oleData = true;
    EnsureScriptTable(object);
    return object;
}

// Reads one object after its record header. On failure it returns null without deleting what was
// begun: the object stays in the form, and in the paste list when pasting.
IObject* ReadObjectBody(TRFILEARG file, TRForm* form, FormIoState& state) {
    IObject* object = ReadObjectHead(file, form, state);
    if (!object) return nullptr;
    int version = state.lastVersion;
    if (object == FormObject(form) && !ReadFormParts(file, form, version)) return nullptr;
    if (!ReadScriptList(file, object, version) || !ReadPropertyPart(file, object, state)) return nullptr;
    // Announced once its properties are read: the host names its wrapper of the object
    // after the object, and the name is a property.
    AnnounceRead(file, object);
    // An OLE container control's data comes after all objects: none yet (-1).
    if (IsOleContainerClass(object->cls)) TRSendControlMsg(object, 0x1206, 0, -1);
    return object;
}
