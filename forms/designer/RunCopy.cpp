// The run copy of a design form: a second set of objects with their own windows on a
// second surface, built from the design objects, so that running scripts can change
// properties and add or remove objects without touching the design. Switching back
// discards the copy and shows the design objects again.
//
// The copy is made in memory: record fields are copied directly and each saved property
// of the class's own goes through the property path (read from the design object, set on
// the run object), so no temporary file can fail and leave a run on the design objects.
#include <cstring>
#include "ObjectActions.h"
#include "Cursors.h"

namespace {

enum : uint32_t { kArray = 0x100, kSavedAsData = 0x10000, kSavedByMessage = 0x20000, kBeforeWindow = 0x200000 };

bool IsLoadOnly(uint32_t flags) {
    return (flags & 0x20010000) == 0x20010000 || (flags & 0x20020000) == 0x20020000;
}

bool Copied(const PROPINFO* property) {
    return property && (property->flags & (kSavedAsData | kSavedByMessage)) && !(property->flags & kArray) &&
           !IsLoadOnly(property->flags);
}

// One of the class's own saved properties, from the design object to the run object.
void CopyProperty(HCTL design, HCTL run, UINT index, const PROPINFO* property) {
    LPARAM value = (property->flags & 0xFF) == TRDATA_HLSTR ? -1 : 0;
    TRGetControlProperty(design, index, &value);
    switch (property->flags & 0xFF) {
    case TRDATA_HSZ:
        TRSetControlPropertyNC(run, index, LPARAM(TRDerefHsz(reinterpret_cast<TRHSZ>(value))));
        TRDestroyHsz(reinterpret_cast<TRHSZ>(value));
        break;
    case TRDATA_HLSTR:
        if (value != -1) TRSetControlPropertyNC(run, index, value);
        TRDestroyHlstr(reinterpret_cast<HLSTR>(value));
        break;
    case TRDATA_PICTURE:
        if (value) TRSetControlPropertyNC(run, index, TRCopyHPic(HPIC(value)));
        break;
    case TRDATA_CURSOR: case TRDATA_OBJECT: break;  // references are not the copy's to own
    default: TRSetControlPropertyNC(run, index, value); break;
    }
}

void CopyProperties(HCTL design, HCTL run, bool beforeWindow) {
    for (UINT index = 0; index < IOBJNumProps(design); ++index) {
        const PROPINFO* property = IOBJGetProperty(design, index);
        if (IOBJGetStdPropNumber(design, index) >= 0 || !Copied(property)) continue;
        if (((property->flags & kBeforeWindow) != 0) == beforeWindow) CopyProperty(design, run, index, property);
    }
}

void CopyRecordFields(TRForm* form, HCTL design, HCTL run) {
    FormStringReplace(form, &run->name, IOBJGetName(design));
    FormStringReplace(form, &run->tag, IOBJGetTag(design));
    FormStringReplace(form, &run->dropData, IOBJGetDropData(design));
    FormStringReplace(form, &run->dataSource, MEMStringOrEmpty(design->dataSource));
    FormStringReplace(form, &run->dataField, MEMStringOrEmpty(design->dataField));
    FormStringReplace(form, &run->fontName, IOBJGetFontName(design));
    run->fontSize = design->fontSize;
    run->fontStyle = design->fontStyle;
    run->borderStyle = design->borderStyle;
    run->dragMode = design->dragMode;
    run->align = design->align;
    run->tabIndex = design->tabIndex;
    run->backColor = design->backColor;
    run->foreColor = design->foreColor;
    run->helpContext = design->helpContext;
    run->flags = design->flags & ~OBJ_SELECTED;
    run->controlFlags = design->controlFlags;
    // The run object owns copies: a designed cursor shows while the form runs.
    run->mousePointer = IOBJCopyCursor(design->mousePointer);
    run->dragCursor = IOBJCopyCursor(design->dragCursor);
    run->dragOverCursor = IOBJCopyCursor(design->dragOverCursor);
    if (ObjectClassIndex(design) != kClassForm) return;
    run->hasCaption = design->hasCaption;
    run->minButton = design->minButton;
    run->maxButton = design->maxButton;
    run->sysMenu = design->sysMenu;
    run->tiled = design->tiled;
    run->windowState = design->windowState;
    run->left = design->left, run->top = design->top, run->width = design->width, run->height = design->height;
    run->picture = TRCopyHPic(design->picture);
    run->icon = TRCopyHPic(design->icon);
}

// The run copy of one design object, inside the run copy of its container.
HCTL DuplicateObject(TRForm* form, HCTL design) {
    bool isForm = ObjectClassIndex(design) == kClassForm;
    HCTL container = isForm ? nullptr : IOBJFindParentById(form, design->containerId, nullptr);
    HCTL run = IDSGNBeginNewObject(form, ObjectClassIndex(design), container);
    if (!run) return nullptr;
    run->designCounterpart = design;
    run->objectId = design->objectId;
    run->containerId = design->containerId;
    run->zPosition = design->zPosition;
    run->childCount = 0;
    CopyProperties(design, run, true);
    CopyRecordFields(form, design, run);
    if (isForm) {
        run->window = form->surface;
    } else {
        HWND parent = container && container != FormObject(form) ? container->window : form->surface;
        IOBJCreateWindow(run, run->cls->model.className, IOBJGetText(design), parent);
    }
    TRSendControlMsg(run, 0x1210, 0, LPARAM(design));
    CopyProperties(design, run, false);
    run->scripts = design->scripts;  // shared with the design object
    if (!isForm) IOBJSetText(run, IOBJGetText(design));
    IOBJChangeFont(run);
    TRVBX_CreatedObject(run);
    if (!isForm) {
        RECT place = design->rect;
        IOBJSetPosition(run, &place);
    }
    TRRaiseMessage(form->instance, form, 51, LPARAM(design), LPARAM(run), 0);
    return run;
}

void SetPositionFields(HCTL formObject, const RECT& kept) {
    formObject->left = kept.left;
    formObject->top = kept.top;
    formObject->width = kept.right - kept.left;
    formObject->height = kept.bottom - kept.top;
}

HWND NewRunSurface(TRForm* form) {
    RECT client;
    GetClientRect(form->surface, &client);
    HWND surface = CreateWindowExA(0, "GuiWindow", IOBJGetText(FormObject(form)),
                                   WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, client.right, client.bottom,
                                   form->container, nullptr, GUIGetInstance(), nullptr);
    if (surface) SetWindowLongPtrA(surface, 0, reinterpret_cast<LONG_PTR>(form));
    return surface;
}

// Run objects share their design object's scripts; they are detached before deletion.
void DeleteRunObjects(TRForm* form) {
    for (int i = form->objectCount - 1; i >= 0; --i) {
        IObject* run = form->objects[i];
        if (run->designCounterpart && run->scripts == run->designCounterpart->scripts) run->scripts = nullptr;
        if (ObjectClassIndex(run) == kClassForm) run->window = nullptr;  // the run surface goes separately
        IOBJDeleteObject(run);
    }
}

}  // namespace

// Only while the form runs on a run copy: a copy shares its design object's scripts, and
// only the run copy's end lets go of them before deleting it.
HCTL IDSGNDuplicateObject(TRForm* form, HCTL design) {
    return form && design && form->savedSurface ? DuplicateObject(form, design) : nullptr;
}

int IDSGNCreateRunForm(TRForm* form) {
    IObject* designForm = FormObject(form);
    if (!designForm) return 1;
    IOBJGetPosition(designForm, &form->keptPosition);
    form->loading = 1;
    HWND runSurface = NewRunSurface(form);
    if (!runSurface) {
        DebugOutput(0x4000, "Run surface failure in IDSGNCreateRunForm()");
        form->loading = 0;
        return 1;
    }
    form->savedSurface = form->surface;
    form->savedObjects = form->objects;
    form->savedCount = form->objectCount;
    form->savedCapacity = form->objectCapacity;
    form->surface = runSurface;
    form->objects = nullptr;
    form->objectCount = form->objectCapacity = 0;
    HCTL runForm = DuplicateObject(form, designForm);
    if (runForm) IOBJForEachObject(designForm, 6, IOBJObjectAction, TRUE, 2, LPARAM(form), 0);
    if (form->objectCount > 1) IOBJBringToTopInOrder(form->objects + 1, form->objectCount - 1);
    if (runForm) SetPositionFields(runForm, form->keptPosition);
    ShowWindow(form->savedSurface, SW_HIDE);
    FORMArrangeContainer(form);
    ShowWindow(runSurface, SW_SHOWNA);
    form->loading = 0;
    return runForm ? 0 : 1;
}

int IDSGNLoadDesignForm(TRForm* form) {
    if (!form->savedSurface) return 0;
    form->loading = 1;
    if (!form->closing)
        for (int i = 0; i < form->objectCount; ++i) {
            IObject* run = form->objects[i];
            TRSendControlMsg(run, 0x1211, 0, LPARAM(run->designCounterpart));
            TRRaiseMessage(form->instance, form, 81, LPARAM(run), LPARAM(run->designCounterpart), 0);
        }
    for (int i = 0; i < form->objectCount; ++i) BASEMethodClear(form->objects[i]);
    UINT scriptsModified = form->scriptsModified;
    HWND runSurface = form->surface;
    DeleteRunObjects(form);
    SetWindowLongPtrA(runSurface, 0, 0);
    if (!form->closing) DestroyWindow(runSurface);
    MEMFree(form->objects);
    form->surface = form->savedSurface;
    form->objects = form->savedObjects;
    form->objectCount = form->savedCount;
    form->objectCapacity = form->savedCapacity;
    form->savedSurface = nullptr;
    form->savedObjects = nullptr;
    form->savedCount = form->savedCapacity = 0;
    form->scriptsModified = scriptsModified;
    if (IObject* designForm = FormObject(form)) SetPositionFields(designForm, form->keptPosition);
    form->loading = 0;
    if (form->closing) return 0;
    form->mode = kModeDesign;
    FORMArrangeContainer(form);
    ShowWindow(form->surface, SW_SHOWNA);
    InvalidateRect(form->container, nullptr, TRUE);
    return 0;
}
