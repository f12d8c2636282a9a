// The life cycle of object records: begun, given a window, finished, deleted; and the
// per-object event scripts.
#include <cstdio>
#include <cstring>
#include "Engine.h"
#include "Cursors.h"

namespace {

// Window id of the next control, shared by all forms. IOBJCreateWindow starts it over at 1 before
// it reaches 65535.
uint16_t g_nextChildId = 1;

// Makes room for one more entry, adding four at a time. On failure the old table and capacity stay
// valid. The table may move, so no pointer into it may be kept across a call.
bool Grow(TRForm* form) {
    if (form->objectCount < form->objectCapacity) return true;
    auto** grown = static_cast<IObject**>(
        MEMReAlloc(form->objects, UINT((form->objectCapacity + 4) * sizeof(IObject*))));
    if (!grown) return false;
    form->objects = grown;
    form->objectCapacity += 4;
    return true;
}

// Returns null for an object without events as well as on a failed allocation, so users of
// object->scripts must test it.
SCRIPTENTRY* NewScriptTable(TRForm* form, UINT count) {
    return count ? static_cast<SCRIPTENTRY*>(MEMAlloc(form->heap, UINT(count * sizeof(SCRIPTENTRY)))) : nullptr;
}

// The entry is reset after its texts are freed, so it can be filled again at once, as
// IOBJSetScriptByName does.
void FreeScriptEntry(SCRIPTENTRY& entry) {
    MEMFree(entry.text);
    MEMFree(entry.name);
    MEMFree(entry.lineMask);
    entry = SCRIPTENTRY();
}

// The pointer is taken by reference so that the record's own field becomes null. The count must
// match the one the table was made with.
void FreeScriptTable(SCRIPTENTRY*& table, UINT count) {
    if (!table) return;
    for (UINT i = 0; i < count; ++i) FreeScriptEntry(table[i]);
    MEMFree(table);
    table = nullptr;
}

// Allocation, bounds check and release of the staged table all use this number, so
// storedEventCount must not change while a staged table exists.
UINT StagedCapacity(HCTL object) { return object->storedEventCount ? object->storedEventCount : 50; }

void InitialValues(TRForm* form, IObject* object, TRClass* cls, UINT classIndex) {
    object->form = form;
    object->cls = cls;
    object->heap = form->objectHeap;
    // Each field gets a string of its own, even if empty, because IOBJFreeStrings later frees them
    // one by one.
    for (char** field : {&object->name, &object->textCache, &object->tag, &object->dropData, &object->dataSource,
                         &object->dataField})
        *field = FormString(form, "");
    object->flags = (cls->model.flags & MODEL_INVISIBLE) ? OBJ_ENABLED : OBJ_ENABLED | OBJ_VISIBLE;
    object->borderStyle = cls->defaultBorder ? 1 : 0;
    object->fontName = FormString(form, "MS Sans Serif");
    object->fontSize = 8;
    // The high bit marks a system colour index: 0x8000000F is the button face for the form,
    // 0x80000005 the window background for other classes, and 0x80000008 below is the window text.
    object->backColor = classIndex == kClassForm ? 0x8000000F : 0x80000005;
    object->foreColor = 0x80000008;
    // While a form loads, the object gets neither a script table nor a default name here. Code
    // that runs during loading must therefore expect scripts to be null.
    if (!form->loading) {
        object->scripts = NewScriptTable(form, IOBJGetEventCount(object));
        // The menu bar takes its class's default name unchanged; other objects get a unique name
        // derived from theirs.
        if (classIndex == kClassMenuBar) {
            FormStringReplace(form, &object->name, cls->model.defaultName);
        } else {
            char name[300];
            IDSGNGetUniqueName(form, cls->model.defaultName, name);
            FormStringReplace(form, &object->name, name);
        }
    }
}

// An object lying directly on the form has the form object as parent but a null container. The
// designer's coordinate and drop tests depend on that difference. The form object itself has
// neither, and its containerId is -1.
void WireContainer(TRForm* form, IObject* object, IObject* container, UINT classIndex) {
    if (classIndex == kClassForm) {
        object->containerId = -1;
        return;
    }
    IObject* formObject = FormObject(form);
    if (container && container != formObject) {
        object->container = container;
        object->parent = container;
    } else {
        object->parent = formObject;
    }
    object->containerId = object->parent ? object->parent->objectId : -1;
    // A parent's third child with a window gets position 3. A windowless child keeps 0, which
    // tells the deletion code not to lower the parent's count for it.
    if (object->parent && IOBJHasWindow(object)) object->zPosition = ++object->parent->childCount;
}

void RemoveFromTable(TRForm* form, IObject* object) {
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i] == object) {
            // Closing the gap keeps the order of the rest, which is the order IOBJGetZOrder
            // reports. With 5 entries and the object at index 2, two pointers move down.
            memmove(&form->objects[i], &form->objects[i + 1], (form->objectCount - i - 1) * sizeof(IObject*));
            --form->objectCount;
            return;
        }
}

// Clears the instance's and the form's plain pointers to a record about to be freed. It has to run
// before the release, since nothing else resets these fields.
void ForgetReferences(TRForm* form, IObject* object) {
    TRInstance* instance = form->instanceRecord;
    if (instance->focusObject == object) instance->focusObject = nullptr;
    for (IObject** field : {&form->focusObject, &form->pressedObject, &form->activeOleObject, &form->designatedObject,
                            &form->pendingMouseDown, &form->replayedButtonUp, &form->anchor})
        if (*field == object) *field = nullptr;
    if (CreatingObject() == object) TRVBX_CreatingObject(nullptr);
}

void FreeObjectRecord(TRForm* form, IObject* object) {
    IOBJFreeStrings(object);
    ReleaseDataAreaTexts(object);
    // The event count is asked of the object itself, so the script tables go while the record is
    // still intact.
    FreeScriptTable(object->scripts, IOBJGetEventCount(object));
    FreeScriptTable(object->stagedScripts, StagedCapacity(object));
    FreeOleControlEvents(object);
    if (object->font) DeleteObject(object->font);
    // Cursors and the form's pictures hold system handles of their own.
    for (void** cursor : {&object->mousePointer, &object->dragCursor, &object->dragOverCursor}) {
        IOBJDeleteCursor(*cursor);
        *cursor = nullptr;
    }
    if (ObjectClassIndex(object) == kClassForm) {
        TRFreePic(object->picture);
        TRFreePic(object->icon);
        object->picture = object->icon = 0;
    }
    // The record and the data area behind it are one block from the form's object heap, so it is
    // released last and in one call.
    HeapFree(form->objectHeap, 0, object);
}

// Id, tab place, class defaults, font and design presentation of a new object, then the
// tool windows hear of it; what follows depends on how the object came to be.
void PrepareNewObject(TRForm* form, HCTL object) {
    // The menu bar is not in the object table and takes no id from its numbering.
    if (ObjectClassIndex(object) != kClassMenuBar) IOBJAssignNewId(object);
    // The parent's id is read again because it may have been assigned only after WireContainer
    // copied it.
    if (object->parent) object->containerId = object->parent->objectId;
    object->flags |= OBJ_TABSTOP;
    if (IOBJAllowTab(object)) IOBJSetNewTabIndex(form, object);
    IOBJSetDefault(object);
    char fontName[132];
    // The setter is given a local copy, so it does not read from the very string it may be
    // replacing.
    MEMCopyStringN(fontName, IOBJGetFontName(object), sizeof fontName);
    IOBJSetFontName(object, fontName);
    IOBJDesignerMode(object, 1);
    TRInternalCallback(form->instance, form, 402, 0);
}

// The size an OLE data object describes for its object, in screen pixels; 50 by 10 when
// it describes none.
SIZE DescribedSize(IDataObject* data) {
    SIZE size = {50, 10};
    FORMATETC format = {CLIPFORMAT(RegisterClipboardFormatA("Object Descriptor")), nullptr, DVASPECT_CONTENT, -1,
                        TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    // Without a data object, or when it offers no descriptor, the default size stands. Past this
    // line the medium is owned here and must be released, whatever it contains.
    if (!data || FAILED(data->GetData(&format, &medium))) return size;
    // The block must be global memory and large enough for the structure before any field of it is
    // read.
    if (medium.tymed == TYMED_HGLOBAL && GlobalSize(medium.hGlobal) >= sizeof(OBJECTDESCRIPTOR)) {
        if (auto* descriptor = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(medium.hGlobal))) {
            HDC screen = GetDC(nullptr);
            // The described size is in hundredths of a millimetre, 2540 to the inch: 5080 on a 96
            // dpi screen gives 192 pixels.
            size.cx = MulDiv(GetDeviceCaps(screen, LOGPIXELSX), descriptor->sizel.cx, 2540);
            size.cy = MulDiv(GetDeviceCaps(screen, LOGPIXELSY), descriptor->sizel.cy, 2540);
            ReleaseDC(nullptr, screen);
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return size;
}

}  // namespace

void IOBJFreeStrings(HCTL object) {
    for (char** field : {&object->name, &object->textCache, &object->tag, &object->dropData, &object->dataSource,
                         &object->dataField, &object->fontName}) {
        MEMFree(*field);
        *field = nullptr;
    }
}

// Undoes the latest IDSGNBeginNewObject by taking the last table entry, so it must run before
// another object is begun. A menu bar is not in the table and cannot be undone this way.
void IDSGNDiscardNewObject(TRForm* form) {
    if (form->objectCount == 0) return;
    IObject* object = form->objects[--form->objectCount];
    // Takes back the place that WireContainer counted; objects with position 0 were never counted.
    if (object->parent && object->zPosition && object->parent->childCount) --object->parent->childCount;
    ForgetReferences(form, object);
    FreeObjectRecord(form, object);
}

extern "C" {

HCTL IDSGNBeginNewObject(void* formArgument, UINT classIndex, HCTL container) {
    auto* form = static_cast<TRForm*>(formArgument);
    TRClass* cls = ClassByIndex(form->instanceRecord, classIndex);
    if (!cls) return nullptr;
    // A form has one menu bar at most, so a second request gets the existing one.
    if (classIndex == kClassMenuBar && form->menuBar) return form->menuBar;
    if (!form->objectHeap) {
        DebugOutput(0x4000, "IDSGNBeginNewObject() null heap!");
        return nullptr;
    }
    bool menuBar = classIndex == kClassMenuBar;
    // Room in the table is secured before the record is allocated, so a failure here leaves
    // nothing to undo.
    if (!menuBar && !Grow(form)) return nullptr;
    // The class's data area follows the record in the same block. Zeroing matters: container,
    // parent, window and position count as unset because they start at zero.
    auto* object = static_cast<IObject*>(HeapAlloc(form->objectHeap, HEAP_ZERO_MEMORY,
                                                   sizeof(IObject) + cls->model.dataSize + 2));
    if (!object) {
        DebugOutput(0x4000, "IDSGNBeginNewObject() malloc failure");
        return nullptr;
    }
    InitialValues(form, object, cls, classIndex);
    // The menu bar lives in form->menuBar instead of the table, so loops over form->objects do not
    // meet it.
    if (menuBar) {
        object->containerId = -1;
        form->menuBar = object;
        return object;
    }
    form->objects[form->objectCount++] = object;
    WireContainer(form, object, container, classIndex);
    TRVBX_Initialize(object);
    return object;
}

void IOBJCreateWindow(HCTL object, const char* className, const char* caption, HWND parent) {
    if (!object || !IOBJHasWindow(object)) return;
    TRClass* cls = object->cls;
    DWORD style = cls->model.windowStyle;
    CREATESTRUCTA parameters = {};
    // The class may propose its own style by filling the structure; a style left at zero keeps the
    // one from the model.
    TRSendControlMsg(object, 0x1200, 0, reinterpret_cast<LPARAM>(&parameters));
    if (parameters.style) style = DWORD(parameters.style);
    if (cls->model.flags & MODEL_CONTAINER) style |= WS_CLIPCHILDREN;
    style |= WS_CLIPSIBLINGS | WS_CHILD;
    // Only classes with a border property are touched here; for them a border style of 1 adds the
    // border and any other value removes it.
    if (cls->hasBorderStyle) style = object->borderStyle == 1 ? style | WS_BORDER : style & ~WS_BORDER;
    // The window is created hidden and without size, so nothing shows until later steps position
    // and show it.
    style &= ~WS_VISIBLE;
    if (g_nextChildId >= 65535) g_nextChildId = 1;
    char windowClass[300] = "Ziduvud";
    if (IsGraphicalClass(cls)) {
        strcpy(windowClass, "ThunderTRGraphical");
        WNDCLASSA wc = {};
        // The window class shared by graphical controls is registered when the first of them is
        // created; later ones find it present.
        if (!GetClassInfoA(GUIGetInstance(), windowClass, &wc)) {
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = TRControlWindowProc;
            wc.cbClsExtra = 2;
            wc.cbWndExtra = sizeof(LONG_PTR);
            wc.hInstance = GUIGetInstance();
            wc.lpszClassName = windowClass;
            RegisterClassA(&wc);
        }
    } else {
        // The name is appended to the 7-character prefix, so "Button" becomes "ZiduvudButton". A
        // change of prefix must change both sevens here.
        lstrcpynA(windowClass + 7, className, sizeof windowClass - 7);
    }
    // Messages reach the window procedure while CreateWindowExA is still running, before
    // object->window is set. The object is announced for that time and withdrawn right after.
    TRVBX_CreatingObject(object);
    HWND window = CreateWindowExA(0, windowClass, caption ? caption : "", style, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(UINT_PTR(g_nextChildId++)), GUIGetInstance(),
                                  reinterpret_cast<LPVOID>(UINT_PTR(object->form->instance)));
    object->window = window;
    TRVBX_CreatingObject(nullptr);
    if (window && cls->model.parentClass && lstrcmpiA(cls->model.parentClass, "combobox") == 0)
        IOBJSubclassComboChildren(object, window);
    // On failure the window field stays null and the caller gets no result, so later code has to
    // test the field.
    if (window) return;
    DebugOutput(0x4000, "\nIOBJCreateWindow() - CreateWindow() failed 0x%8.8lx", GetLastError());
    DebugOutput(0x4000, "\n.... _ChildId=%d  Inst=0x%p Class='%s'\n", g_nextChildId, GUIGetInstance(), windowClass);
    MessageBoxA(nullptr, className, "Error creating window", MB_SYSTEMMODAL | MB_OK);
}

int IOBJAssignNewId(HCTL object) {
    TRForm* form = object->form;
    int largest = 0;
    // The object itself is left out, so numbering it again does not push its id up. With others at
    // 1, 2 and 5 the result is 6; gaps are not filled, and the first object gets 1.
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i] != object && form->objects[i]->objectId > largest) largest = form->objects[i]->objectId;
    object->objectId = largest + 1;
    // Children made before this object knew its id keep naming their parent.
    return object->objectId;
}

LRESULT IDSGNFinishNewObject(void* formArgument, HCTL object) {
    auto* form = static_cast<TRForm*>(formArgument);
    PrepareNewObject(form, object);
    return TRVBX_CreatedObject(object);
}

// An OLE container control made from an OLE data object: a class that asks for load
// messages builds its object from the data (0x1030, whose answer is the result); the
// window takes the size the data describes.
LRESULT IDSGNFinishNewOleObject(void* formArgument, HCTL object, IDataObject* data, WORD word) {
    auto* form = static_cast<TRForm*>(formArgument);
    PrepareNewObject(form, object);
    bool design = FormIsDesign(form);
    LRESULT answer = 0;
    if (object->cls->model.flags & MODEL_LOADMSG)
        answer = TRSendControlMsg(object, 0x1030, word, reinterpret_cast<LPARAM>(data));
    else if (object->window && (design || (object->flags & OBJ_VISIBLE)))
        ShowWindow(object->window, SW_SHOWNA);
    // Measured after the control was built or shown, so the described size replaces whatever size
    // the window had until then.
    SIZE size = DescribedSize(data);
    if (object->window) {
        MoveWindow(object->window, 0, 0, size.cx, size.cy, TRUE);
        if (design) ShowWindow(object->window, SW_SHOWNA);
    }
    UINT events = IOBJGetEventCount(object);
    // InitialValues made no table if the form was loading or the object had no events at that
    // time, so it is made up for here.
    if (events && !object->scripts) object->scripts = NewScriptTable(form, events);
    return answer;
}

// Every control of this engine has a window of its own and paints itself there, so the
// draw action reaches no windowless child; the walk stays for classes that draw theirs.
void IOBJPaintParentControl(HCTL object) {
    if (!object || !object->window) return;
    HDC dc = GetDC(object->window);
    IOBJForEachObject(object, 0, IOBJObjectAction, FALSE, 0, reinterpret_cast<LPARAM>(dc), 0);
    ReleaseDC(object->window, dc);
}

// Deletes one object and not its children. The selection and the pointers to it are cleared before
// its window is destroyed, and the record is freed after its last use.
int IOBJDeleteObject(HCTL object) {
    if (!object) return 0;
    TRForm* form = object->form;
    object->deleting = 1;
    IDSGNSetScriptModified(form);
    if (object->flags & OBJ_SELECTED) IOBJSetSelected(object, FALSE);
    IOBJInvalidate(object);
    ForgetReferences(form, object);
    UINT classIndex = ObjectClassIndex(object);
    if (object->window && IOBJHasWindow(object)) DestroyWindow(object->window);
    object->window = nullptr;
    if (classIndex == kClassMenuBar) {
        form->menuBar = nullptr;
        FreeObjectRecord(form, object);
        return 0;
    }
    // The object leaves the table before the tab order is adjusted, so that the adjustment sees
    // only the remaining objects.
    RemoveFromTable(form, object);
    if (IOBJAllowTab(object)) IOBJAdjustTabList(form, object->tabIndex);
    IObject* parent = object->parent;
    if (parent && object->zPosition && parent->childCount) {
        --parent->childCount;
        IOBJEnumChildren(parent);
    }
    // Saved because the record is gone by the time the others are realigned.
    int align = object->align;
    FreeObjectRecord(form, object);
    if ((align == 1 || align == 2) && FormObject(form)) {
        // The edge is set back to the form's own border, so that the remaining aligned objects are
        // laid out from there and close the gap.
        if (align == 1) form->alignedTop = 0;
        else form->alignedBottom = FormObject(form)->height;
        IOBJRealignObjects(form, align);
    }
    return 0;
}

int IOBJDelete(HCTL object) {
    // Children are handled before their container, while the record their parent pointers name
    // still exists.
    if (IOBJIsParent(object)) IOBJForEachObject(object, 8, IOBJObjectAction, TRUE, 5, 0, 0);
    return IOBJDeleteObject(object);
}

int IDSGNDeleteSelection(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!FormIsDesign(form)) return 0;
    // The selection is asked for afresh each time, because deleting a container can take other
    // objects with it.
    while (IObject* selected = IDSGNGetSelected(form)) {
        IOBJDelete(selected);
        TRInternalCallback(form->instance, form, 417, reinterpret_cast<LPARAM>(selected));
    }
    return 1;
}

// Never returns null. A non-empty result is the object's own string, valid only until the script
// is set again or the object is deleted.
const char* IOBJGetScript(HCTL object, const char* eventName) {
    int index = IOBJGetEventNumber(object, eventName);
    if (!object->scripts || index < 0 || !object->scripts[index].text) return "";
    return object->scripts[index].text;
}

// An event the object does not have changes nothing: its script must not land on
// another event's entry.
int IOBJSetScript(HCTL object, const char* eventName, const char* text, BOOL notify) {
    int index = IOBJGetEventNumber(object, eventName);
    if (index < 0 || (IsOleContainerClass(object->cls) && !IOBJGetEvent(object, UINT(index)))) return -1;
    TRForm* form = object->form;
    IDSGNSetScriptModified(form);
    // The host hears of the new text before the old one is replaced, and not at all while the form
    // loads.
    if (notify && !form->loading)
        TRRaiseMessage(form->instance, form, 53, reinterpret_cast<LPARAM>(object), index,
                       reinterpret_cast<LPARAM>(text ? text : ""));
    // Without a table the text is not stored, yet the call still reports success.
    if (!object->scripts) return 0;
    SCRIPTENTRY& entry = object->scripts[index];
    MEMFree(entry.text);
    MEMFree(entry.name);
    entry.text = entry.name = nullptr;
    // Null removes the script together with its line range, while an empty string is stored as a
    // text.
    if (text) {
        entry.text = FormString(form, text);
    } else {
        entry.firstLine = entry.lastLine = 0;
        entry.markChanged = 0;
    }
    return 0;
}

// Keeps a script of an OLE container control by position and name until IOBJInitOleScripts can
// assign it to a real event.
int IOBJSetScriptByName(HCTL object, const char* eventName, const char* text, int index) {
    if (!text || !eventName || !IsOleContainerClass(object->cls)) return -1;
    UINT capacity = StagedCapacity(object);
    if (index < 0 || UINT(index) >= capacity) return -1;
    TRForm* form = object->form;
    if (!object->stagedScripts) object->stagedScripts = NewScriptTable(form, capacity);
    if (!object->stagedScripts) return -1;
    SCRIPTENTRY& entry = object->stagedScripts[index];
    FreeScriptEntry(entry);
    entry.text = FormString(form, text);
    entry.name = FormString(form, eventName);
    // This is the highest used position plus one, not a number of scripts: storing at 4 and then
    // at 2 leaves it at 5, with unused entries between.
    if (UINT(index) + 1 > object->stagedScriptCount) object->stagedScriptCount = UINT(index) + 1;
    return 0;
}

int IOBJInitOleScripts(HCTL object) {
    if (!IsOleContainerClass(object->cls)) return -1;
    TRForm* form = object->form;
    // With nothing staged, the only work is an empty table; having one already, or having no
    // events, gives -1.
    if (!object->stagedScripts) {
        UINT count = IOBJGetEventCount(object);
        if (!count || object->scripts) return -1;
        object->scripts = NewScriptTable(form, count);
        return object->scripts ? 0 : -1;
    }
    if (!object->scripts) object->scripts = NewScriptTable(form, IOBJGetEventCount(object));
    // Each script reaches its event with the line range it was read with.
    for (UINT i = 0; i < object->stagedScriptCount; ++i) {
        const SCRIPTENTRY& staged = object->stagedScripts[i];
        // Unused positions are skipped, and so are scripts whose event the control does not have.
        // The match goes by name, so the staged position plays no part in where a script lands.
        if (!staged.text || !staged.name || !object->scripts ||
            IOBJSetScript(object, staged.name, staged.text, TRUE) != 0)
            continue;
        SCRIPTENTRY& entry = object->scripts[IOBJGetEventNumber(object, staged.name)];
        entry.firstLine = staged.firstLine;
        entry.lastLine = staged.lastLine;
    }
    FreeScriptTable(object->stagedScripts, StagedCapacity(object));
    object->stagedScriptCount = 0;
    return 0;
}

// Changes made while a form loads or runs do not count as edits. Otherwise the host gets message 2
// on each call, even if the flag keeps its value.
int IDSGNSetModifyFlag(void* formArgument, BOOL flag) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || form->loading || form->mode == kModeRun) return 0;
    form->modified = UINT(flag);
    TRRaiseMessage(form->instance, form, 2, 0, 0, 0);
    return 0;
}

// A changed script is compiled again at the next switch to run; a form being loaded
// takes its compile state from its file instead.
int IDSGNSetScriptModified(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    form->scriptsModified = 1;
    if (!form->loading) form->compileNeeded = 1;
    return IDSGNSetModifyFlag(form, TRUE);
}

BOOL IDSGNInvalidateRect(HWND window, const RECT* rectangle) { return InvalidateRect(window, rectangle, TRUE); }

// The position is the index in the object table, 0 being the first entry; an object outside it,
// such as the menu bar, gives -1.
int IOBJGetZOrder(void* formArgument, HCTL object) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i] == object) return i;
    return -1;
}

int IOBJSupportsFormat(LPARAM) { return 0; }

}  // extern "C"
