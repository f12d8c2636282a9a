// The property window: its windows, the object it shows (one, or the common properties
// of a multiple selection), the list of properties and the frame's messages.
#include "PropertyWindow.h"
#include <cstdio>
#include <cstring>
#include "Designer.h"
#include "PaintInfo.h"

namespace {

const char kFrameClass[] = "InfoBox";
const char kPopupClass[] = "InfoPopup";
// The name under which Subclass attaches the record to a child and INFORecordOf finds it again.
const char kRecordProp[] = "InfoWindowRecord";
// The procedures the children had before subclassing, to which INFOCallList, INFOCallEdit and
// INFOCallDropList pass messages on. One of each serves every property window, since the children
// come from the same system classes.
WNDPROC g_listProc, g_editProc, g_dropProc;

enum { kMinTrackWidth = 60, kMinTrackHeight = 150 };

LRESULT CALLBACK INFOProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Children start with no size; ArrangeWindows and the in-place arrangement position them later.
// For a child window the menu argument carries its id.
HWND Child(const char* cls, const char* name, DWORD style, HWND parent, int id) {
    return CreateWindowExA(0, cls, name, style, 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(INT_PTR(id)),
                           GUIGetInstance(), nullptr);
}

WNDPROC Subclass(HWND hwnd, WNDPROC procedure, INFOWINDOW* window) {
    // The record has to be attached before the procedure is exchanged, because the new procedure
    // can be called at once and looks for its record. The old procedure is returned and must be
    // kept.
    SetPropA(hwnd, kRecordProp, window);
    return reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

// Rows are rebuilt with drawing off to avoid flicker. Nothing was painted meanwhile, so turning it
// on again invalidates the whole list.
void Redraw(INFOWINDOW* window, bool on) {
    SendMessageA(window->list, WM_SETREDRAW, on, 0);
    if (on) {
        InvalidateRect(window->list, nullptr, TRUE);
        UpdateWindow(window->list);
    }
}

void EnableChildren(INFOWINDOW* window, BOOL enable) {
    // The combo exists only when the style asks for it, hence the test for null.
    for (HWND child : {window->list, window->combo, window->edit, window->dropList, window->popup})
        if (child) EnableWindow(child, enable);
}

bool Flag(const PROPINFO* property, uint32_t bit) { return property && (property->flags & bit); }

// The property entries of a class without the hidden and (for lists of several objects)
// the not-common ones.
bool Listable(const PROPINFO* property, bool forSeveral) {
    return property && property->name && !Flag(property, kPropHidden) && !(forSeveral && Flag(property, kPropNotCommon));
}

// The type must agree as well as the name, since one typed value is going to be set on all the
// objects.
bool SameProperty(const PROPINFO* a, const PROPINFO* b) {
    return lstrcmpiA(a->name, b->name) == 0 && (a->flags & 0xFF) == (b->flags & 0xFF);
}

const PROPINFO** NewList(INFOWINDOW* window, int capacity) {
    // One slot more than the capacity holds the null that ends the list. The memory comes from the
    // window's own heap, and FreeCommonList gives it back.
    return static_cast<const PROPINFO**>(MEMAlloc(window->heap, UINT((capacity + 1) * sizeof(PROPINFO*))));
}

// Several objects of one class: every listable property of the designer's current object.
const PROPINFO** SameClassList(INFOWINDOW* window, IObject* current) {
    // Objects of one class share their properties, so no comparison is needed, only the filter. Of
    // 30 properties with 22 listable, entryCount becomes 22 and entry 22 is the closing null.
    int count = int(IOBJNumProps(current));
    const PROPINFO** list = NewList(window, count);
    if (!list) return nullptr;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (const PROPINFO* property = IOBJGetProperty(current, UINT(i)); Listable(property, true)) list[n++] = property;
    list[n] = nullptr;
    window->entryCount = n;
    return list;
}

bool ClassHas(IObject* object, const PROPINFO* wanted) {
    // The candidate has to be listable too, so a property hidden in just one of the classes is not
    // offered for the selection.
    for (UINT i = 0, count = IOBJNumProps(object); i < count; ++i)
        if (const PROPINFO* property = IOBJGetProperty(object, i); Listable(property, true) && SameProperty(property, wanted))
            return true;
    return false;
}

// Several objects of different classes: the properties every class has by name and type.
const PROPINFO** INFOBuildMultiEditList(INFOWINDOW* window) {
    HCTL* selection = nullptr;
    int count = 0;
    // The array is handed over to this method, which may reorder it and frees it below.
    IDSGNGetSelectionList(window->form, &selection, &count);
    if (!selection) return nullptr;
    // One object per class, the first of each.
    int classes = 0;
    // Packs the array in place: the classes A A B A C become A B C. `classes` never exceeds `i`,
    // so no entry is overwritten before it has been read.
    for (int i = 0; i < count; ++i) {
        bool seen = false;
        for (int j = 0; j < classes && !seen; ++j) seen = selection[j]->cls->classIndex == selection[i]->cls->classIndex;
        if (!seen) selection[classes++] = selection[i];
    }
    // A common property must exist in the first class, so the number of its properties is enough
    // room for the result.
    const PROPINFO** list = classes ? NewList(window, int(IOBJNumProps(selection[0]))) : nullptr;
    int n = 0;
    for (UINT i = 0; list && i < IOBJNumProps(selection[0]); ++i) {
        const PROPINFO* property = IOBJGetProperty(selection[0], i);
        if (!Listable(property, true)) continue;
        bool everywhere = true;
        // Starts at 1 because the property was taken from class 0; the first class without it ends
        // the search.
        for (int c = 1; c < classes && everywhere; ++c) everywhere = ClassHas(selection[c], property);
        if (everywhere) list[n++] = property;
    }
    MEMFree(selection);
    // Nothing in common is returned as null, the same as a failed allocation, with entryCount 0.
    if (list && n == 0) {
        MEMFree(list);
        list = nullptr;
    }
    if (list) list[n] = nullptr;
    window->entryCount = n;
    return list;
}

// The count goes with the list, because the lookups use it as the bound for indexes. For a single
// object INFOSetCurrentObject sets it again.
void FreeCommonList(INFOWINDOW* window) {
    if (window->commonList) MEMFree(window->commonList);
    window->commonList = nullptr;
    window->entryCount = 0;
}

// The caller must have freed the former common list, as the pointer is simply overwritten here.
void INFOSetCurrentObject(INFOWINDOW* window, IObject* object, int count, int same) {
    window->object = object;
    if (!object) return;
    window->several = count >= 2;
    if (window->several) {
        // From here on the object is a marker and not a pointer; code that needs a real object
        // takes the designer's current one.
        window->object = kSeveral;
        IObject* current = INFODesignerObject(window);
        // `same` says that the selection is of one class, which allows the shorter way without
        // comparing classes.
        window->commonList = same && current ? SameClassList(window, current) : INFOBuildMultiEditList(window);
        window->defaultProperty = 255;
        window->maskValues = true;
    } else {
        window->defaultProperty = object->cls->model.defaultProperty;
        // Counts every property of the class, the hidden ones included; INFOSetProperties filters
        // them while adding rows.
        window->entryCount = int(IOBJNumProps(object));
        window->maskValues = false;
    }
}

// Row ids: the property's index in the object's class, or for several objects the
// index of the entry in the common list.
void INFOSetItemInfo(INFOWINDOW* window) {
    // Works from the finished rows and not during adding, because a sorted list moves rows as
    // others are added. The name in the row is what ties it to its property.
    int rows = int(SendMessageA(window->list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row) {
        char name[128] = "";
        // A name that does not fit the buffer is skipped, and the row's data is left as it was.
        if (SendMessageA(window->list, LB_GETTEXTLEN, WPARAM(row), 0) >= LRESULT(sizeof name)) continue;
        SendMessageA(window->list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(name));
        int id = 0;
        if (window->several) {
            for (int i = 0; window->commonList && window->commonList[i]; ++i)
                if (strcmp(window->commonList[i]->name, name) == 0) {
                    id = i;
                    break;
                }
        } else {
            IOBJFindPropertyByName(window->object, name, &id);
        }
        SendMessageA(window->list, LB_SETITEMDATA, WPARAM(row), LPARAM(id));
    }
}

void AddRow(INFOWINDOW* window, const PROPINFO* property, bool isDefault) {
    SendMessageA(window->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(property->name));
    // The default property is remembered only while no name is, so a remembered property can be
    // found again in the next object.
    if (isDefault && !window->rememberedName[0]) MEMCopyStringN(window->rememberedName, property->name, 63);
}

void INFOSetProperties(INFOWINDOW* window) {
    SendMessageA(window->list, LB_RESETCONTENT, 0, 0);
    // The old property may belong to the former object or to a common list already freed, so it is
    // dropped before anything can use it.
    window->property = nullptr;
    window->row = -1;
    if (!window->object) return;
    if (window->several) {
        for (int i = 0; window->commonList && window->commonList[i]; ++i) AddRow(window, window->commonList[i], false);
    } else {
        for (int i = 0; i < window->entryCount; ++i) {
            const PROPINFO* property = IOBJGetProperty(window->object, UINT(i));
            // The index in the class is compared with the default property, not the row, since
            // hidden properties and sorting make the two differ.
            if (Listable(property, false)) AddRow(window, property, i == window->defaultProperty);
        }
    }
    // Must come after all rows are added and before one is selected, because INFOGetCurrentProp
    // turns a row into a property through this data.
    INFOSetItemInfo(window);
    LRESULT row = SendMessageA(window->list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(window->rememberedName));
    // An object without the remembered property starts at its first row. An empty list has no row
    // 0 to select, hence the count test that follows.
    window->rememberedRow = row == LB_ERR ? 0 : int(row);
    if (SendMessageA(window->list, LB_GETCOUNT, 0, 0) == 0) return;
    SendMessageA(window->list, LB_SETCURSEL, WPARAM(window->rememberedRow), 0);
    INFOSelectProperty(window, window->rememberedRow);
}

void AddObjectRow(INFOWINDOW* window, IObject* object) {
    char text[160];
    // An object without a name appears as "[] - ".
    snprintf(text, sizeof text, "[%s] - ", IOBJGetName(object) ? IOBJGetName(object) : "");
    LRESULT row = SendMessageA(window->combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // Both error results of the combo box are negative.
    if (row < 0) return;
    // ComboChosen reads the object back from the row's data, so the text need not be unique.
    SendMessageA(window->combo, CB_SETITEMDATA, WPARAM(row), reinterpret_cast<LPARAM>(object));
    if (object == window->object) SendMessageA(window->combo, CB_SETCURSEL, WPARAM(row), 0);
}

void ArrangeWindows(INFOWINDOW* window) {
    RECT client;
    GetClientRect(window->frame, &client);
    const TRINFOSTYLE* style = window->style;
    bool bordered = style->head.options & 0x4;
    // Margin and gap apply only with option 0x4; otherwise the children fill the frame.
    int margin = bordered ? style->numbers[2] : 0;
    int gap = bordered ? style->numbers[1] : 0;
    int top = 0;
    if (window->combo) {
        // Item -1 is the closed field of the combo box and item 0 stands for the rows of its list;
        // each has to be set separately.
        SendMessageA(window->combo, CB_SETITEMHEIGHT, WPARAM(-1), window->itemHeight[2] + 3);
        SendMessageA(window->combo, CB_SETITEMHEIGHT, 0, window->itemHeight[2]);
        // The height of a drop-down combo box includes its opened list, so eight row heights are
        // given although the closed field is much lower.
        MoveWindow(window->combo, margin, margin, client.right - 2 * margin, 8 * window->itemHeight[2], TRUE);
        // With a row height of 16, a gap of 4 and a margin of 6 the list begins at 29.
        top = window->itemHeight[2] + 3 + gap + margin;
    }
    // The negated combo pointer counts as 1 when there is no combo, which adds the upper margin
    // that `top` otherwise contains. For a client height of 300 and a margin of 6 the list is 288
    // high without a combo, and 265 below a `top` of 29.
    MoveWindow(window->list, margin, top + margin * !window->combo, client.right - 2 * margin,
               client.bottom - top - margin * (1 + !window->combo), TRUE);
    // Comes last, because the in-place windows belong to a row of the list that has just been
    // moved.
    INFOArrangeEIPWindows(window, window->row);
}

void PaintFrame(INFOWINDOW* window) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a paint record; otherwise the area would stay
    // invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(window->frame, &ps);
    TRPaintInfo* paint = INFOPaint(window);
    if (paint) {
        // The paint record belongs to the instance and is shared, so its device context is
        // borrowed for this painting and put back afterwards.
        HDC kept = paint->dc;
        paint->dc = dc;
        RECT r;
        GetClientRect(window->frame, &r);
        IWNDPAINTBorder(paint, &r, 2);
        for (HWND child : {window->combo, window->list}) {
            if (!child) continue;
            GetWindowRect(child, &r);
            // Converts both corners from screen to frame coordinates.
            MapWindowPoints(nullptr, window->frame, reinterpret_cast<POINT*>(&r), 2);
            // The border lies one pixel outside the child, where the child does not paint over it.
            InflateRect(&r, 1, 1);
            IWNDPAINTBorder(paint, &r, 3);
        }
        paint->dc = kept;
    }
    EndPaint(window->frame, &ps);
}

// The frame calls this when it is hidden, moved or clicked in its non-client area, since an open
// popup would otherwise stay behind at its old place on the screen.
void HideDropDowns(INFOWINDOW* window) {
    if (window->combo) SendMessageA(window->combo, CB_SHOWDROPDOWN, FALSE, 0);
    INFOToggleDropDown(window, 1);
}

void ComboChosen(INFOWINDOW* window) {
    LRESULT row = SendMessageA(window->combo, CB_GETCURSEL, 0, 0);
    if (row == CB_ERR || !window->form) return;
    auto object = reinterpret_cast<IObject*>(SendMessageA(window->combo, CB_GETITEMDATA, WPARAM(row), 0));
    // The "Multiple Objects" row carries 0 and so selects nothing.
    if (!object || object == kSeveral) return;
    IDSGNSelectObject(window->form, object, FALSE);
    TRInternalCallback(window->instance, window->form, 402, 0);
}

void Destroyed(INFOWINDOW* window) {
    // The text is committed first, while the edit and the list still exist: WM_DESTROY reaches the
    // frame before its children are destroyed.
    INFOCommitEdit(window, true, false);
    window->closing = true;
    if (window->errorPopup && IsWindow(window->errorPopup)) DestroyWindow(window->errorPopup);
    if (window->popup && IsWindow(window->popup)) DestroyWindow(window->popup);
    // `dropDown` holds either a marker or a window handle, and the markers must be excluded before
    // it is used as a handle. The drop list is left out because, as a child of the popup, it has
    // already gone with it.
    if (window->dropDown != kDropNone && window->dropDown != kDropFileDialog &&
        reinterpret_cast<HWND>(window->dropDown) != window->dropList && IsWindow(reinterpret_cast<HWND>(window->dropDown)))
        DestroyWindow(reinterpret_cast<HWND>(window->dropDown));
    TRInternalCallback(window->instance, window->form, 200, 0);
}

// The children go after the frame's WM_DESTROY; the record outlives them.
void Released(INFOWINDOW* window) {
    // Any message that still arrives finds no record and gets the default handling.
    SetWindowLongPtrA(window->frame, 0, 0);
    if (window->boldFont) DeleteObject(window->boldFont);
    FreeCommonList(window);
    // The record lies in the heap it names, so the handle is copied out before the record is
    // freed, and the heap goes last.
    UINT_PTR heap = window->heap;
    MEMFree(window);
    MEMDeleteHeap(heap);
}

bool Runs(INFOWINDOW* window) { return window->form && window->form->mode == kModeRun; }

LRESULT CALLBACK INFOProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* window = reinterpret_cast<INFOWINDOW*>(GetWindowLongPtrA(hwnd, 0));
    // There is no record while the frame is being created, since INFOCreate stores it afterwards,
    // nor after Released.
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        TRPaintInfo* paint = INFOPaint(window);
        // The system's button colour serves when the instance has no paint record.
        FillRect(reinterpret_cast<HDC>(wParam), &r, paint ? paint->brushes[kBrushFace] : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_PAINT: PaintFrame(window); return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // While there is no object to show, or the form is running, rows are reported as drawn and
        // left blank.
        if (!window->object || !window->form || Runs(window)) return TRUE;
        if (item->hwndItem == window->list) INFOPaintListboxItem(window, item);
        else if (item->hwndItem == window->combo) INFOPaintObjectsComboboxItem(window, item);
        return TRUE;
    }
    case WM_SIZE:
        ArrangeWindows(window);
        TRInternalCallback(window->instance, window->form, 201, 0);
        return 0;
    case WM_MOVE:
        if (window->form) INFOArrangeEIPWindows(window, window->row);
        TRInternalCallback(window->instance, window->form, 201, 0);
        return 0;
    case WM_SETFOCUS:
        TRSetActiveSystem(window->instance, 2, 0);
        INFOSetFocusTo(window, kWinEdit);
        return 0;
    case WM_ACTIVATE:
        if (window->combo) SendMessageA(window->combo, CB_SHOWDROPDOWN, FALSE, 0);
        // The high word is set when the window is minimised, and then the focus is left alone.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            TRSetActiveSystem(window->instance, 2, 0);
            if (window->editAllowed) {
                // The default handling gives the focus to the frame itself, so it has to run
                // before the focus is passed on to the right child.
                LRESULT answer = DefWindowProcA(hwnd, message, wParam, lParam);
                INFOSetFocusTo(window, -1);
                return answer;
            }
        }
        break;
    case WM_SHOWWINDOW:
        if (!wParam) HideDropDowns(window);
        break;
    case WM_WINDOWPOSCHANGED:
    // Goes on to DefWindowProcA, which must see WM_WINDOWPOSCHANGED: it is what sends the WM_SIZE
    // and WM_MOVE handled above.
    case WM_NCLBUTTONDOWN: HideDropDowns(window); break;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
        return 0;
    case WM_COMMAND:
        // A command from a menu or an accelerator has a null handle, which would equal a combo
        // that does not exist; the second test excludes it.
        if (reinterpret_cast<HWND>(lParam) == window->combo && window->combo && HIWORD(wParam) == CBN_SELCHANGE)
            ComboChosen(window);
        return 0;
    // Nothing to measure, because the row heights are set by messages after creation.
    case WM_MEASUREITEM: return TRUE;
    case WM_DESTROY: Destroyed(window); return 0;
    // The last message a window receives, so nothing uses the record after this.
    case WM_NCDESTROY: Released(window); return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void CreateChildren(INFOWINDOW* window) {
    // Option 0x1 asks for the object combo, 0x2 for sorted properties and 0x4 for borders.
    DWORD options = window->style->head.options;
    DWORD listStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                      LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | ((options & 0x2) ? LBS_SORT : 0) |
                      ((options & 0x4) ? WS_BORDER : 0);
    window->list = Child("listbox", "infoProperties", listStyle, window->frame, 2);
    // A child of the list, so that it lies over a row in the list's own coordinates and is clipped
    // to it. It starts hidden.
    window->edit = Child("edit", "infoEdit", WS_CHILD | ES_AUTOHSCROLL | ES_NOHIDESEL, window->list, 3);
    // A popup window and not a child, so it can reach beyond the frame; the frame is its owner.
    window->popup = CreateWindowExA(0, kPopupClass, "infoDropPopup", WS_POPUP | WS_BORDER | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                    window->frame, nullptr, GUIGetInstance(), nullptr);
    if (window->popup) SetWindowLongPtrA(window->popup, 0, reinterpret_cast<LONG_PTR>(window));
    // Needs the popup as its parent and therefore comes after it.
    window->dropList = Child("listbox", "infoDropList",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                 LBS_NOINTEGRALHEIGHT,
                             window->popup, 1);
    if (options & 0x1)
        window->combo = Child("combobox", "infoObjects",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                              window->frame, 4);
}

}  // namespace

TRPaintInfo* INFOPaint(INFOWINDOW* window) {
    // Looked up on each call and not stored; callers must expect null when the instance is not
    // found.
    TRInstance* instance = TRSystemFromHandle(window->instance);
    return instance ? &instance->paint : nullptr;
}

// The object that stands for the whole selection whenever one value or one property list is
// needed. Null without a form or a current object.
IObject* INFODesignerObject(INFOWINDOW* window) {
    if (!window->form) return nullptr;
    return window->form->anchor ? window->form->anchor : nullptr;
}

// The index of the property of `object` named as entry `index` of the common list.
int INFOFindMultiProperty(INFOWINDOW* window, IObject* object, int index) {
    // -1 covers a missing list, an index out of range and a missing object alike, and callers test
    // for a negative result.
    if (!window->commonList || index < 0 || index >= window->entryCount || !object) return -1;
    int found = -1;
    return IOBJFindPropertyByName(object, window->commonList[index]->name, &found) ? found : -1;
}

const PROPINFO* INFOGetCurrentProp(INFOWINDOW* window, int row, int* id) {
    if (row < 0) return nullptr;
    LRESULT data = SendMessageA(window->list, LB_GETITEMDATA, WPARAM(row), 0);
    // An error result and the data -1 or -2 name no property, and `id` is then left untouched.
    if (data == LB_ERR || data == -1 || data == -2) return nullptr;
    *id = int(data);
    // The data is an index into the common list here, so it is checked against the number of
    // entries before use.
    if (window->several) return window->commonList && data < window->entryCount ? window->commonList[data] : nullptr;
    return IsRealObject(window->object) ? IOBJGetProperty(window->object, UINT(data)) : nullptr;
}

void INFOSetName(INFOWINDOW* window) {
    if (!window->combo) return;
    SendMessageA(window->combo, CB_RESETCONTENT, 0, 0);
    if (window->several) {
        SendMessageA(window->combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Multiple Objects"));
        // The zero tells ComboChosen that this row stands for no object.
        SendMessageA(window->combo, CB_SETITEMDATA, 0, 0);
        SendMessageA(window->combo, CB_SETCURSEL, 0, 0);
        return;
    }
    if (!window->form) return;
    SendMessageA(window->combo, WM_SETREDRAW, FALSE, 0);
    // With option 0x8 the form itself is not offered. It is object 0, so the loop starts at 1.
    bool withoutForm = window->style->head.options & 0x8;
    for (int i = withoutForm ? 1 : 0; i < window->form->objectCount; ++i)
        if (window->form->objects[i]) AddObjectRow(window, window->form->objects[i]);
    // The menu bar is held apart from the form's object array and gets its row here.
    if (window->form->menuBar) AddObjectRow(window, window->form->menuBar);
    SendMessageA(window->combo, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(window->combo, nullptr, TRUE);
}

void INFOSetFocusTo(INFOWINDOW* window, int which) {
    HWND target = nullptr;
    switch (which) {
    case kWinFrame: target = window->frame; break;
    case kWinList: target = window->list; break;
    case kWinCombo: target = window->combo; break;
    case kWinEdit: target = window->edit; break;
    case kWinPopup: target = window->popup; break;
    case kWinDropList: target = window->dropList; break;
    default:
        // For any other number the target follows from the state: an open drop-down first, then
        // the list when the edit is not usable, then the edit. While an error is shown the target
        // stays null and the focus does not move.
        if (window->dropOpen) target = IsWindowVisible(window->dropList) ? window->dropList : window->popup;
        else if (!window->editAllowed || !IsWindowVisible(window->edit)) target = window->list;
        else if (!window->errorShown) target = window->edit;
        // Set to kWinEdit so that the caret is placed below just as for a direct request.
        which = target == window->edit ? kWinEdit : 0;
        break;
    }
    if (!target) return;
    // After a refused value its text stays selected, so that typing replaces it.
    if (which == kWinEdit && !window->errorShown) {
        int length = GetWindowTextLengthA(window->edit);
        // Equal start and end select nothing and put the caret behind the last character.
        SendMessageA(window->edit, EM_SETSEL, WPARAM(length), LPARAM(length));
    }
    SetFocus(target);
}

HWND INFOFrame(INFOWINDOW* window) { return window ? window->frame : nullptr; }

HWND INFOChildWindow(INFOWINDOW* window, UINT which) {
    // A child that was not created, such as the combo without option 0x1, also gives null.
    if (!window) return nullptr;
    switch (which) {
    case 1: return window->frame;
    case 2: return window->list;
    case 3: return window->combo;
    case 4: return window->edit;
    case 5: return window->dropList;
    case 6: return window->popup;
    default: return nullptr;
    }
}

TRForm* INFOShownForm(INFOWINDOW* window) { return window ? window->form : nullptr; }

void INFOPropertyWasSet(INFOWINDOW* window, HCTL object) {
    // Changes made by the window itself are ignored through `setting`. With several objects
    // `window->object` is the marker, so no single object matches and nothing is reset.
    if (!window || window->setting || !window->form || object != window->object) return;
    // Nothing is committed, so pending text cannot overwrite the new value, and `force` is needed
    // because the object is still the same one.
    INFOReset(window, window->form, nullptr, FALSE, TRUE);
}

extern "C" {

ATOM INFOInit(void) {
    WNDCLASSA popup = {};
    popup.style = CS_DBLCLKS;
    popup.lpfnWndProc = InfoPopupProc;
    // Room for one pointer at offset 0, where the record of the window is kept; the frame class
    // does the same.
    popup.cbWndExtra = sizeof(void*);
    popup.hInstance = GUIGetInstance();
    popup.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    popup.lpszClassName = kPopupClass;
    popup.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&popup);
    WNDCLASSA frame = {};
    frame.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    frame.lpfnWndProc = INFOProc;
    frame.cbWndExtra = sizeof(void*);
    frame.hInstance = GUIGetInstance();
    frame.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame.lpszClassName = kFrameClass;
    ATOM atom = RegisterClassA(&frame);
    // INFOCreate calls this for each window, and registering a class a second time fails. The
    // class found then counts as success.
    return atom ? atom : ATOM(GetClassInfoA(GUIGetInstance(), kFrameClass, &frame));
}

INFOWINDOW* INFOCreate(UINT instance, UINT, const TRINFOSTYLE* style) {
    UINT_PTR heap = 0;
    // Each window has a heap of its own, which holds the record and its lists and is deleted as a
    // whole at the end.
    if (!style || MEMCreateHeap(&heap) != 0) return nullptr;
    auto* window = static_cast<INFOWINDOW*>(MEMAlloc(heap, sizeof(INFOWINDOW)));
    if (!window) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    memset(window, 0, sizeof *window);
    window->instance = instance;
    window->heap = heap;
    // The style is kept by pointer and not copied, so it must live as long as the window.
    window->style = const_cast<TRINFOSTYLE*>(style);
    window->parent = style->head.parent;
    // Row 0 is a valid row, so "none" has to be -1 and cannot be left to the memset.
    window->row = window->rememberedRow = -1;
    window->dropItem = window->paletteCell = -1;
    window->controlTextColour = CLR_INVALID;
    INFOInit();
    // Created hidden even if the style asks for a visible window, since it has neither children
    // nor a size yet.
    window->frame = CreateWindowExA(0, kFrameClass, style->head.caption, style->head.windowStyle & ~WS_VISIBLE, 0, 0, 0, 0,
                                    style->head.parent, nullptr, GUIGetInstance(), nullptr);
    if (!window->frame) {
        MEMFree(window);
        MEMDeleteHeap(heap);
        return nullptr;
    }
    // The children are created before the frame knows its record, so the messages this causes get
    // the default handling and meet no half-filled record.
    CreateChildren(window);
    SetWindowLongPtrA(window->frame, 0, reinterpret_cast<LONG_PTR>(window));
    g_listProc = Subclass(window->list, PropertyListBoxProc, window);
    g_editProc = Subclass(window->edit, INFOEditProc, window);
    g_dropProc = Subclass(window->dropList, INFODropListProc, window);
    // Must precede the lines that use rowHeight and itemHeight, which are still zero from the
    // memset.
    INFOInitPaint(window);
    int tab = 50;
    SendMessageA(window->list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    SendMessageA(window->list, LB_SETITEMHEIGHT, 0, window->rowHeight + 2);
    window->paletteCursor = LoadCursor(nullptr, IDC_CROSS);
    ArrangeWindows(window);
    return window;
}

void INFODelete(INFOWINDOW* window) {
    // Destroying the frame also frees the record, in WM_NCDESTROY, so the pointer must not be used
    // after this call.
    if (window && window->frame) DestroyWindow(window->frame);
}

void INFOMove(INFOWINDOW* window, int x, int y, int width, int height) {
    if (window && window->frame) MoveWindow(window->frame, x, y, width, height, TRUE);
}

void INFOReset(INFOWINDOW* window, TRForm* form, HCTL object, BOOL commit, BOOL force) {
    if (!window || !form) return;
    // Object -1 (or form -1) detaches the window from every form.
    if (form == reinterpret_cast<TRForm*>(INT_PTR(-1)) || object == kSeveral) {
        SendMessageA(window->list, LB_RESETCONTENT, 0, 0);
        if (window->combo) SendMessageA(window->combo, CB_RESETCONTENT, 0, 0);
        window->object = nullptr;
        window->form = nullptr;
        window->property = nullptr;
        window->row = -1;
        // The common list goes together with the form, so no later lookup finds entries of the
        // former selection.
        FreeCommonList(window);
        SetWindowTextA(window->edit, "");
        ShowWindow(window->edit, SW_HIDE);
        EnableChildren(window, FALSE);
        return;
    }
    // A form that is being copied is left alone, and the window keeps what it shows.
    if (form->copying) return;
    EnableChildren(window, TRUE);
    // An object passed by the caller counts as a selection of one; only without it is the designer
    // asked, and then both numbers are replaced.
    int count = 1, same = 1;
    if (!object) object = IDSGNGetCurrentObject(form, &count, &same);
    // With option 0x8 the form is not shown, so selecting it leaves the window without an object.
    if ((window->style->head.options & 0x8) && object == FormObject(form)) object = nullptr;
    // An answer other than zero refuses the change. This is asked before drawing is turned off, so
    // returning here leaves the list working.
    if (TRRaiseMessage(window->instance, form, 61, LPARAM(object), count >= 2, 0)) return;
    if (IsRealObject(object)) TRSendControlMsg(object, 0x1219, 0, 0);
    Redraw(window, false);
    // Pending text belongs to the former object and must be set before the form, the object and
    // the common list are replaced below.
    if (window->form && commit) INFOCommitEdit(window, true, false);
    IObject* previous = window->object;
    window->form = form;
    FreeCommonList(window);
    INFOSetCurrentObject(window, object, count, same);
    // The same object needs no new rows unless forced, but drawing must be turned on again before
    // returning. The menu bar is always refilled, and a multiple selection is too, since its
    // marker is no real object.
    if (!force && IsRealObject(previous) && previous == window->object && object->cls->classIndex != kClassMenuBar) {
        Redraw(window, true);
        return;
    }
    if (IsRealObject(window->object)) TRSendControlMsg(window->object, 0x1028, 0, 0);
    // The order matters: filling the rows selects one, the in-place windows are then arranged for
    // that row, and the edit is refreshed last.
    INFOSetProperties(window);
    INFOArrangeEIPWindows(window, window->row);
    INFOSetName(window);
    INFORefreshEdit(window);
    Redraw(window, true);
    // Without an object the cleared window stays visible but takes no input.
    if (!window->object) {
        EnableChildren(window, FALSE);
        ShowWindow(window->edit, SW_HIDE);
    }
}

int INFOUpdate(INFOWINDOW* window, BOOL force) { return window ? INFOCommitEdit(window, true, force) : 0; }

BOOL INFOIsOwnWindow(INFOWINDOW* window, HWND handle) {
    if (!window || !handle) return FALSE;
    // Only these six windows count; an error popup or another open drop-down does not.
    for (HWND own : {window->frame, window->list, window->combo, window->edit, window->dropList, window->popup})
        if (own && own == handle) return TRUE;
    return FALSE;
}

}  // extern "C"

// The subclassed children call on to their class's own procedure.
LRESULT INFOCallList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(g_listProc, hwnd, message, wParam, lParam);
}
LRESULT INFOCallEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(g_editProc, hwnd, message, wParam, lParam);
}
LRESULT INFOCallDropList(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(g_dropProc, hwnd, message, wParam, lParam);
}
// Gives null for a window to which Subclass has attached no record.
INFOWINDOW* INFORecordOf(HWND hwnd) { return static_cast<INFOWINDOW*>(GetPropA(hwnd, kRecordProp)); }
