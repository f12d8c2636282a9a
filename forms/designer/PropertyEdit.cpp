// The property window's edit cycle: a row is selected and its value loaded into the edit
// field with the drop-down its property calls for; typed or chosen values are checked,
// converted and set when the user moves away; errors show below the edit field and keep
// the text selected for correction. The mouse and keys of the list, the edit field and
// the drop list.
#include <cstring>
#include "Cursors.h"
#include "PropertyWindow.h"

namespace {

// Takes a row of the property list from selection through editing to commit, with the state kept
// in one INFOWINDOW that the three window procedures share. INFOSelectProperty loads the value and
// settles the kind of drop-down; the dropDown field then steers the button, the keys and
// INFOToggleDropDown. INFOCommitEdit checks and sets a changed value, and a nonzero answer keeps
// the user on the row. The selecting and committing flags stop the messages sent along the way
// from starting another commit.
constexpr int kErrorInValue = 5111;

// The low byte of the flags is the property's data type; a null property matches no type, so
// callers need no check of their own.
bool IsType(const PROPINFO* property, int type) { return property && int(property->flags & 0xFF) == type; }
bool IsGraphic(const PROPINFO* property) { return IsType(property, TRDATA_PICTURE) || IsType(property, TRDATA_CURSOR); }
bool Flag(const PROPINFO* property, uint32_t bit) { return property && (property->flags & bit); }

// dropDown holds a marker (none or file dialog), the handle of the shared drop list, or the handle
// of a window supplied by the control. This is true for the last case.
bool IsControlWindow(INFOWINDOW* window) {
    return window->dropDown != kDropNone && window->dropDown != kDropFileDialog &&
           reinterpret_cast<HWND>(window->dropDown) != window->dropList;
}

HWND DropWindow(INFOWINDOW* window) { return reinterpret_cast<HWND>(window->dropDown); }

int RowHeight(INFOWINDOW* window) { return int(SendMessageA(window->list, LB_GETITEMHEIGHT, 0, 0)); }

RECT RowRect(INFOWINDOW* window, int row) {
    RECT r = {};
    SendMessageA(window->list, LB_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The button is a square as wide as a row is high, at the right end of the selected row: with rows
// 16 high ending at 200 it spans 184 to 200. Callers test that row is not negative before they
// rely on it.
RECT ButtonRect(INFOWINDOW* window) {
    RECT r = RowRect(window, window->row);
    r.top += 1;
    r.left = r.right - RowHeight(window);
    return r;
}

void RedrawButton(INFOWINDOW* window) { INFOShowEIPBitmap(window, nullptr, window->row); }

void RepaintRow(INFOWINDOW* window, int row) {
    if (row < 0) return;
    RECT r = RowRect(window, row);
    InvalidateRect(window->list, &r, FALSE);
}

// The popup's place below the row (above it when it would leave the screen).
void PlacePopup(RECT* popup, int rowHeight) {
    int bottom = GetSystemMetrics(SM_CYSCREEN);
    // The popup's top must lie just under the row. On a 768 high screen with rows of 16, a popup
    // from 700 to 800 moves up by 100 + 16 to 584 to 684, clear of the row.
    if (popup->bottom > bottom) OffsetRect(popup, 0, -((popup->bottom - popup->top) + rowHeight));
}

bool Point(LPARAM lParam, POINT* p) {
    // The casts to short keep the sign: while the mouse is captured, a point left of or above the
    // window is negative.
    p->x = short(LOWORD(lParam));
    p->y = short(HIWORD(lParam));
    return true;
}

void RightClickRow(INFOWINDOW* window, int row) {
    int id = 0;
    if (window->several || !IsRealObject(window->object) || !INFOGetCurrentProp(window, row, &id)) return;
    RECT r = RowRect(window, row);
    r.left = window->nameWidth;
    MapWindowPoints(window->list, nullptr, reinterpret_cast<POINT*>(&r), 2);
    // The control gets the property's index and the value column in screen coordinates. Multiple
    // selections never get here, since their row ids do not belong to one object.
    TRSendControlMsg(window->object, 0x1202, WPARAM(id), reinterpret_cast<LPARAM>(&r));
}

// Moves the selection one row and loads it after the edit was committed.
bool StepRow(INFOWINDOW* window, int delta) {
    // False means the value was refused and its error is showing; the callers then swallow the key
    // so that the list stays on this row.
    if (INFOCommitEdit(window, true, false)) return false;
    int rows = int(SendMessageA(window->list, LB_GETCOUNT, 0, 0));
    int row = window->row + delta;
    // At either end of the list the commit has been done but the row stays; the answer is still
    // true.
    if (row < 0 || row >= rows) return true;
    INFOSelectProperty(window, row);
    INFORefreshEdit(window);
    return true;
}

void ChooseDropRow(INFOWINDOW* window) {
    LRESULT row = SendMessageA(window->dropList, LB_GETCURSEL, 0, 0);
    window->dropItem = row == LB_ERR ? -1 : int(row);
    window->buttonPressed = false;
    INFOToggleDropDown(window, 1);
    if (!window->selecting) {
        // The change is forced because choosing from the list leaves the edit field's modify flag
        // unset.
        int16_t error = INFOPropertyChange(window, TRUE);
        if (error) INFOShowValueError(window, error);
    }
    int id = 0;
    char text[256];
    // The value is read back rather than copied from the list, so the field shows what the
    // property now holds, also after a refusal.
    INFOGetPropertyValue(window, window->property, window->propertyId, text, sizeof text);
    (void)id;
    SetWindowTextA(window->edit, text);
    SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
    if (IsWindowVisible(window->edit)) INFORefreshEdit(window);
    RedrawButton(window);
}

// The pending edit is committed before the selection moves, and a refusal leaves the old row
// selected. The list's own handling comes last, after the record already names the new row.
void ListMouseDown(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SetCapture(hwnd);
    POINT p;
    Point(lParam, &p);
    int top = int(SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0));
    // With top index 4, rows 16 high and y = 40 the click falls on row 4 + 2 = 6. A height of 0 is
    // replaced by 1 to avoid a division by zero.
    int clicked = top + p.y / (RowHeight(window) ? RowHeight(window) : 1);
    // This is the button of the row selected before the click, so it has to be taken before
    // INFOSelectProperty changes the row.
    RECT button = ButtonRect(window);
    bool inButton = window->row >= 0 && PtInRect(&button, p);
    // A press on the button of a row without a drop-down forces the commit, so the property change
    // runs even though nothing was typed.
    if (INFOCommitEdit(window, true, inButton && window->dropDown == kDropNone)) return;
    int previous = window->row;
    int rows = int(SendMessageA(hwnd, LB_GETCOUNT, 0, 0));
    if (clicked < rows) INFOSelectProperty(window, clicked);
    if (inButton && window->dropDown != kDropNone) {
        if (!IsWindowVisible(window->popup)) {
            window->buttonPressed = true;
            RedrawButton(window);
        }
        // File and font dialogs wait for the button's release in ListMouseUp; other drop-downs
        // open or close on the press.
        if (window->dropDown != kDropFileDialog && !INFOIsFontDialogRow(window)) INFOToggleDropDown(window, 3);
    } else if (inButton) {
        window->buttonPressed = true;
        RedrawButton(window);
        if (IsWindowVisible(window->edit)) INFOApplyControlStyle(window);
    }
    // A popup left open would belong to the previous row, so it is hidden when the click lands on
    // another one.
    if (clicked != previous) {
        if (IsWindowVisible(window->popup)) {
            ShowWindow(window->popup, SW_HIDE);
            window->dropOpen = false;
        }
        RepaintRow(window, previous);
    }
    INFOCallList(hwnd, message, wParam, lParam);
}

void ListMouseMove(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(wParam & MK_LBUTTON)) {
        INFOCallList(hwnd, message, wParam, lParam);
        return;
    }
    POINT p;
    Point(lParam, &p);
    RECT button = ButtonRect(window), client;
    GetClientRect(hwnd, &client);
    if (window->row >= 0 && PtInRect(&button, p)) {
        if (!window->buttonPressed) {
            window->buttonPressed = true;
            RedrawButton(window);
        }
        return;
    }
    POINT screen = p;
    ClientToScreen(hwnd, &screen);
    HWND under = WindowFromPoint(screen);
    if (under == hwnd) {
        int top = int(SendMessageA(hwnd, LB_GETTOPINDEX, 0, 0));
        int row = top + p.y / (RowHeight(window) ? RowHeight(window) : 1);
        int rows = int(SendMessageA(hwnd, LB_GETCOUNT, 0, 0));
        // Dragging selects rows as it passes them, except while a drop-down is open or an error is
        // showing, when the row must hold still.
        if (!window->dropOpen && !window->errorShown && row != window->row && row < rows) {
            INFOSelectProperty(window, row);
            INFOCallList(hwnd, message, wParam, lParam);
        }
        return;
    }
    if (!window->property) {
        INFOCallList(hwnd, message, wParam, lParam);
    } else if (under == window->popup || under == window->dropList) {
        // Handing over the capture lets one drag run from the button into the popup and choose a
        // row on release; INFODropListProc turns the moves that follow into presses.
        SetCapture(IsWindowVisible(window->dropList) ? window->dropList : window->popup);
    } else {
        if (window->buttonPressed) {
            window->buttonPressed = false;
            RedrawButton(window);
        }
        INFOCallList(hwnd, message, wParam, lParam);
    }
}

void ListMouseUp(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetCapture() == hwnd) ReleaseCapture();
    // The list handles the release first so that LB_GETCURSEL below gives its final selection.
    INFOCallList(hwnd, message, wParam, lParam);
    window->buttonPressed = false;
    LRESULT selected = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
    if (!window->errorShown && selected != LB_ERR && int(selected) != window->row && !INFOCommitEdit(window, true, false)) {
        INFOSelectProperty(window, int(selected));
        INFORefreshEdit(window);
    }
    RedrawButton(window);
    INFORefreshEdit(window);
    POINT p;
    Point(lParam, &p);
    // The rectangle belongs to the row as it is now selected, so a single click at the right end
    // of another row both selects it and opens its file or font dialog.
    RECT button = ButtonRect(window);
    if (window->row < 0 || !PtInRect(&button, p)) return;
    if (window->dropDown == kDropFileDialog) INFOToggleDropDown(window, 3);
    else if (INFOIsFontDialogRow(window)) INFOChooseFont(window);
}

void StepDropItem(INFOWINDOW* window) {
    int rows = int(SendMessageA(window->dropList, LB_GETCOUNT, 0, 0));
    if (rows <= 0) return;
    // Steps round the list, starting at the top when nothing is chosen: with 3 rows, -1, 0, 1, 2
    // become 0, 1, 2, 0.
    window->dropItem = window->dropItem < 0 || window->dropItem + 1 >= rows ? 0 : window->dropItem + 1;
    SendMessageA(window->dropList, LB_SETCURSEL, WPARAM(window->dropItem), 0);
    if (window->selecting) return;
    if (int16_t error = INFOPropertyChange(window, TRUE)) INFOShowValueError(window, error);
    char text[256];
    INFOGetPropertyValue(window, window->property, window->propertyId, text, sizeof text);
    SetWindowTextA(window->edit, text);
    SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
}

void ListDoubleClick(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT p;
    Point(lParam, &p);
    RECT button = ButtonRect(window);
    if (window->row >= 0 && PtInRect(&button, p)) {
        // The second press of a quick pair arrives as a double click, so on the button it is
        // treated as another plain press.
        ListMouseDown(window, hwnd, WM_LBUTTONDOWN, wParam, lParam);
        return;
    }
    if (!window->property) return;
    if (window->dropDown == kDropNone) {
        // Without a drop-down the commit is forced, so the property change runs on unmodified text
        // too.
        if (!window->selecting) INFOCommitEdit(window, true, true);
    } else if (DropWindow(window) == window->dropList) {
        // A colour row keeps no choices in the drop list to step through, so its popup is opened
        // instead.
        if (IsType(window->property, TRDATA_COLOR)) INFOToggleDropDown(window, 2);
        else StepDropItem(window);
    } else {
        INFOToggleDropDown(window, 2);
    }
    (void)message;
}

LRESULT ListKey(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYUP) {
        // Keys that jump over rows: the row reached is the one to show.
        if (wParam == VK_NEXT || wParam == VK_PRIOR || wParam == VK_HOME || wParam == VK_END) {
            LRESULT row = SendMessageA(hwnd, LB_GETCURSEL, 0, 0);
            if (row != LB_ERR) INFOSelectProperty(window, int(row));
            INFORefreshEdit(window);
            RedrawButton(window);
        } else if (wParam == VK_RETURN && window->dropDown == kDropFileDialog) {
            INFOToggleDropDown(window, 3);
        }
        return INFOCallList(hwnd, message, wParam, lParam);
    }
    switch (wParam) {
    case VK_F1: INFOHelp(window); TRProcessHelp(nullptr); return 0;
    // Right counts as Down and Left as Up. StepRow has updated the record, and the key passed on
    // then moves the list's own highlight.
    case VK_RIGHT: case VK_DOWN:
        if (!StepRow(window, 1)) return 0;
        return INFOCallList(hwnd, message, VK_DOWN, lParam);
    case VK_LEFT: case VK_UP:
        if (!StepRow(window, -1)) return 0;
        return INFOCallList(hwnd, message, VK_UP, lParam);
    case VK_TAB: INFOSetFocusTo(window, kWinEdit); return 0;
    case VK_ESCAPE: if (window->dropDown != kDropNone) INFOToggleDropDown(window, 1); return 0;
    case VK_RETURN: if (window->dropDown != kDropNone && window->dropDown != kDropFileDialog) INFOToggleDropDown(window, 3); return 0;
    default: return INFOCallList(hwnd, message, wParam, lParam);
    }
}

// Without a form, or in run mode, INFOEditProc hands every message straight on.
bool EditActive(INFOWINDOW* window) { return window->form && window->form->mode != kModeRun; }

LRESULT EditKeyDown(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (wParam) {
    case VK_F1: INFOHelp(window); return 0;
    // Paging keys go to the list on press and on release, since ListKey selects the row reached on
    // the release.
    case VK_NEXT: case VK_PRIOR: return SendMessageA(window->list, message, wParam, lParam);
    case VK_DOWN: case VK_UP:
        if (!StepRow(window, wParam == VK_DOWN ? 1 : -1)) return 0;
        // The list never sees this key, so its highlight has to be set to the new row here.
        SendMessageA(window->list, LB_SETCURSEL, WPARAM(window->row), 0);
        return 0;
    default: return INFOCallEdit(hwnd, message, wParam, lParam);
    }
}

LRESULT EditChar(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before any commit: Return needs to know afterwards whether the user had typed
    // something.
    bool modified = SendMessageA(hwnd, EM_GETMODIFY, 0, 0);
    switch (wParam) {
    case '\t':
        // A refused value closes the drop-down and keeps the focus here; an accepted one moves it
        // to the list.
        if (INFOCommitEdit(window, true, false)) INFOToggleDropDown(window, 1);
        else INFOSetFocusTo(window, kWinList);
        return 0;
    case '\r':
        // For a file row the commit is left to EditKeyUp, which sees the same Return when it is
        // released.
        if (modified && !window->selecting && window->dropDown != kDropFileDialog) {
            if (INFOCommitEdit(window, true, true)) return 0;
            INFOApplyControlStyle(window);
        }
        if (window->dropDown != kDropNone) {
            // After typing, Return closes the drop-down; on an untouched field it opens or closes
            // it.
            if (modified) INFOToggleDropDown(window, 1);
            else if (window->dropDown != kDropFileDialog) INFOToggleDropDown(window, 3);
        }
        return 0;
    case 27: INFOToggleDropDown(window, 1); return 0;
    default: return INFOCallEdit(hwnd, message, wParam, lParam);
    }
}

LRESULT EditKeyUp(INFOWINDOW* window, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam == VK_NEXT || wParam == VK_PRIOR) return SendMessageA(window->list, message, wParam, lParam);
    if (wParam == VK_RETURN && window->dropDown == kDropFileDialog) {
        // A typed file name is committed; Return on an untouched field opens the file dialog
        // instead.
        if (SendMessageA(hwnd, EM_GETMODIFY, 0, 0)) {
            if (INFOCommitEdit(window, true, true)) return 0;
            INFOApplyControlStyle(window);
            if (IsType(window->property, TRDATA_CURSOR)) {
                char text[256];
                INFOGetPropertyValue(window, window->property, window->propertyId, text, sizeof text);
                SetWindowTextA(hwnd, text);
                SendMessageA(hwnd, EM_SETMODIFY, FALSE, 0);
            }
        } else {
            INFOToggleDropDown(window, 3);
        }
        return 0;
    }
    return INFOCallEdit(hwnd, message, wParam, lParam);
}

}  // namespace

// The shared message popup below the edit field, or above it where the screen ends below;
// the text stays selected and unmodified, so that moving on discards it.
void INFOShowValueError(INFOWINDOW* window, int stringId) {
    GUIBeep();
    window->errorShown = true;
    // The popup destroys itself on a key or loss of focus, so the stored handle may be dead and is
    // tested before use.
    if (window->errorPopup && IsWindow(window->errorPopup)) DestroyWindow(window->errorPopup);
    window->errorPopup = nullptr;
    SendMessageA(window->edit, EM_SETSEL, 0, -1);
    // The popup is about to take the focus, and the clear flag keeps the resulting WM_KILLFOCUS
    // from committing the refused text again.
    SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
    // A refusal the engine has no text for (a control's own error number) still tells
    // the user that the value was not taken.
    char text[8] = "";
    WORD id = TRErrorString(UINT(stringId), text, sizeof text) ? WORD(stringId) : WORD(kErrorInValue);
    RECT field;
    GetWindowRect(window->edit, &field);
    // The zero width and height ask DisplayMessage to work out the size and write it back, which
    // the test below depends on. With a field from 740 to 756, a popup 38 high and a 768 high
    // screen, 794 is too low and the popup moves to 702.
    int rectangle[4] = {int(field.left), int(field.bottom), 0, 0};
    // Closing the message gives the focus back to the field the value came from: the
    // edit field, or the list when the value was chosen without it.
    HWND back = IsWindowVisible(window->edit) ? window->edit : window->list;
    HWND popup = DisplayMessage(window->instance, window->edit, id, rectangle, nullptr, back);
    if (popup && rectangle[1] + rectangle[3] > GetSystemMetrics(SM_CYSCREEN))
        SetWindowPos(popup, nullptr, rectangle[0], int(field.top) - rectangle[3], 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    window->errorPopup = popup;
}

// Leaves the record untouched when there is no object or the row has no property. Otherwise it
// ends with the edit field hidden and unmodified, and callers that go on editing follow it with
// INFORefreshEdit. It does not commit, so a pending edit must be committed first or it is lost.
void INFOSelectProperty(INFOWINDOW* window, int row) {
    if (!window->object || row < 0) return;
    int id = 0;
    const PROPINFO* property = INFOGetCurrentProp(window, row, &id);
    if (!property) return;
    window->property = property;
    window->row = row;
    window->propertyId = id;
    // While this is set INFOCommitEdit returns at once, so messages caused by the loading cannot
    // write a half-loaded row back.
    window->selecting = true;
    window->rememberedRow = row;
    MEMCopyStringN(window->rememberedName, property->name, 63);
    window->editAllowed = true;
    // The window supplied for the previous row is destroyed here, before dropDown loses the handle
    // to it.
    if (IsControlWindow(window) && IsWindow(DropWindow(window))) DestroyWindow(DropWindow(window));
    window->dropDown = kDropNone;
    char text[256] = "";
    INFOGetPropertyValue(window, property, id, text, sizeof text);
    SendMessageA(window->dropList, LB_RESETCONTENT, 0, 0);
    IObject* target = window->object;
    int targetId = id;
    if (window->several) {
        target = INFODesignerObject(window);
        // With several objects selected the id belongs to the merged list and is translated to the
        // designer object's own index; a negative one means that object is not asked.
        targetId = INFOFindMultiProperty(window, target, id);
    }
    if (target && targetId >= 0)
        window->dropDown = LONG_PTR(TRSendControlMsg(target, 0x1009, WPARAM(targetId), reinterpret_cast<LPARAM>(window->dropList)));
    window->dropItem = -1;
    if (window->dropDown == kDropNone) {
        if (IsType(property, TRDATA_COLOR)) {
            window->glyph = kGlyphEllipsis;
            // Colours borrow the drop list's handle to share its popup, though INFOToggleDropDown
            // hides the list itself when it opens for them.
            window->dropDown = reinterpret_cast<LONG_PTR>(window->dropList);
        } else if (IsGraphic(property)) {
            window->dropDown = kDropFileDialog;
            window->glyph = kGlyphEllipsis;
        } else {
            window->glyph = kGlyphCheck;
        }
    } else {
        if (DropWindow(window) == window->dropList) {
            window->glyph = kGlyphArrow;
            window->dropCount = int(SendMessageA(window->dropList, LB_GETCOUNT, 0, 0));
            // Marks the choice that equals the current value. Without a match dropItem is -1,
            // which also clears the list's selection.
            LRESULT found = SendMessageA(window->dropList, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
            window->dropItem = found == LB_ERR ? -1 : int(found);
            SendMessageA(window->dropList, LB_SETCURSEL, WPARAM(window->dropItem), 0);
        } else if (window->dropDown != kDropFileDialog) {
            window->glyph = kGlyphEllipsis;
        }
        // With a drop-down from the control, typing is allowed for pictures and for properties
        // flagged for it; other values have to be chosen.
        window->editAllowed = Flag(property, kPropTypeWithDrop) || IsType(property, TRDATA_PICTURE);
    }
    // The font row's list of faces opens with the keys; its button opens the font dialog.
    if (INFOIsFontDialogRow(window)) window->glyph = kGlyphEllipsis;
    // This comes after the choices above so that a read-only property stays closed to typing
    // whatever its drop-down allows.
    if (Flag(property, kPropReadOnlyHere)) window->editAllowed = false;
    window->selecting = false;
    ShowWindow(window->edit, SW_HIDE);
    SetWindowTextA(window->edit, text);
    SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
}

// Answers 0 when the value was taken or there was nothing to do, otherwise the error, which has
// already been shown. Typed text is validated before it is set. With force an unmodified value is
// set too, but without validation.
int16_t INFOCommitEdit(INFOWINDOW* window, bool apply, bool force) {
    // The committing test matters when an error popup takes the focus: the edit field's
    // WM_KILLFOCUS calls back in here and must not start a second commit.
    if (window->selecting || window->committing || !window->property) return 0;
    window->errorShown = false;
    window->committing = true;
    int16_t result = 0;
    if (SendMessageA(window->edit, EM_GETMODIFY, 0, 0) || force) {
        char text[256] = "";
        GetWindowTextA(window->edit, text, sizeof text);
        bool typed = SendMessageA(window->edit, EM_GETMODIFY, 0, 0);
        result = typed ? INFOValidate(window, text) : 0;
        if (!result && apply) result = INFOPropertyChange(window, force);
        if (result) INFOShowValueError(window, result);
    }
    window->committing = false;
    return result;
}

// Puts the edit field over the value column and the popup under the row, right edges aligned. With
// nameWidth 80, a right edge of 200 and rows 16 high, the field starts at 81 and is 103 wide,
// ending at 184 where the button begins.
void INFOArrangeEIPWindows(INFOWINDOW* window, int row) {
    if (row < 0 || !window->property) return;
    RECT r = RowRect(window, row);
    int h = RowHeight(window);
    MoveWindow(window->edit, window->nameWidth + 1, r.top + 2, r.right - h - window->nameWidth - 1, r.bottom - r.top - 2,
               TRUE);
    int width, height;
    if (IsType(window->property, TRDATA_COLOR)) {
        width = 257 + 2;
        height = 65 + 2;
    } else {
        width = r.right - r.left - window->nameWidth;
        // A value column of 120 is raised to 150 and gives a popup 125 wide; one of 200 gives 175.
        if (width < 151) width = 150;
        width -= 25;
        // The popup shows at most six rows: ten items 16 high make it 6 * 16 + 2 = 98 high.
        int rows = window->dropCount < 6 ? window->dropCount : 6;
        height = rows * window->itemHeight[2] + 2;
    }
    POINT corner = {r.right, r.bottom + 1};
    ClientToScreen(window->list, &corner);
    RECT popup = {corner.x - width, corner.y, corner.x, corner.y + height};
    PlacePopup(&popup, h);
    MoveWindow(window->popup, popup.left, popup.top, width, height, TRUE);
    RECT client;
    GetClientRect(window->popup, &client);
    MoveWindow(window->dropList, 0, 0, client.right, client.bottom, TRUE);
}

// Serves the list of properties; messages left over, and WM_VSCROLL after closing the drop-down,
// go on to INFOCallList.
LRESULT CALLBACK PropertyListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    INFOWINDOW* window = INFORecordOf(hwnd);
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        if (wParam & MK_SHIFT) return INFOApplyValueToAllObjects(window);
        ListMouseDown(window, hwnd, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE: ListMouseMove(window, hwnd, message, wParam, lParam); return 0;
    case WM_LBUTTONUP: ListMouseUp(window, hwnd, message, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK: ListDoubleClick(window, hwnd, message, wParam, lParam); return 0;
    case WM_RBUTTONDOWN: {
        POINT p;
        Point(lParam, &p);
        LRESULT hit = SendMessageA(hwnd, LB_ITEMFROMPOINT, 0, lParam);
        // LB_ITEMFROMPOINT sets the high word when the point is outside the client area; the low
        // word is the row.
        if (!HIWORD(hit)) RightClickRow(window, LOWORD(hit));
        return 0;
    }
    case WM_KEYDOWN: case WM_KEYUP: return ListKey(window, hwnd, message, wParam, lParam);
    // Characters are dropped so that the list box does not jump to a row by its first letter.
    case WM_CHAR: return 0;
    // The popup was placed against a row that is about to move, so it is closed before the list
    // scrolls.
    case WM_VSCROLL: INFOToggleDropDown(window, 1); break;
    case WM_CTLCOLOREDIT: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The edit field asks its parent for colours. CLR_INVALID means that no colour of its own
        // was given and the system's text colour applies.
        SetTextColor(dc, window->controlTextColour == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : window->controlTextColour);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        TRPaintInfo* paint = INFOPaint(window);
        return reinterpret_cast<LRESULT>(paint ? paint->brushes[kBrushWindow] : GetSysColorBrush(COLOR_WINDOW));
    }
    default: break;
    }
    return INFOCallList(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK INFOEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    INFOWINDOW* window = INFORecordOf(hwnd);
    if (!window || !EditActive(window)) return INFOCallEdit(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN: return EditKeyDown(window, hwnd, message, wParam, lParam);
    case WM_KEYUP: return EditKeyUp(window, hwnd, message, wParam, lParam);
    case WM_CHAR: return EditChar(window, hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        if (wParam & MK_SHIFT) return INFOApplyValueToAllObjects(window);
        break;
    case WM_LBUTTONDBLCLK:
        if (window->dropDown != kDropNone) {
            POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            // ListDoubleClick tests the point against the list's button, so it is converted from
            // the edit field's coordinates first.
            MapWindowPoints(hwnd, window->list, &p, 1);
            ListDoubleClick(window, window->list, message, wParam, MAKELPARAM(p.x, p.y));
            return 0;
        }
        break;
    case WM_RBUTTONDOWN: RightClickRow(window, window->row); return 0;
    case WM_KILLFOCUS:
        // Leaving the field commits it; after a refusal the message stops here. While the window
        // is closing nothing is committed.
        if (!window->closing && INFOCommitEdit(window, true, false)) return 0;
        break;
    case WM_NCPAINT: return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        TRPaintInfo* paint = INFOPaint(window);
        FillRect(reinterpret_cast<HDC>(wParam), &r, paint ? paint->brushes[kBrushWindow] : GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    default: break;
    }
    return INFOCallEdit(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK INFODropListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    INFOWINDOW* window = INFORecordOf(hwnd);
    if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            INFOHelp(window);
            return 0;
        }
        if (wParam == VK_ESCAPE) {
            INFOToggleDropDown(window, 1);
            return 0;
        }
        if (wParam == VK_RETURN) {
            ChooseDropRow(window);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        break;
    case WM_MOUSEMOVE:
        if (wParam & MK_LBUTTON) {
            RECT client;
            GetClientRect(hwnd, &client);
            POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
            // While the button is held, each move inside the list is posted as a press, so the row
            // under the pointer becomes the selected one, even in a drag that began on the row's
            // button.
            if (PtInRect(&client, p)) PostMessageA(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        }
        break;
    case WM_LBUTTONUP: {
        // The list box finishes its own release first, so that ChooseDropRow reads the final
        // selection; its answer is kept for the return.
        LRESULT answer = INFOCallDropList(hwnd, message, wParam, lParam);
        if (GetCapture() == hwnd) ReleaseCapture();
        ChooseDropRow(window);
        return answer;
    }
    case WM_SETCURSOR: SetCursor(LoadCursor(nullptr, IDC_ARROW)); return TRUE;
    // Ignoring WM_CLOSE keeps the drop list alive, as it is shared by the rows and only shown or
    // hidden.
    case WM_CLOSE: return 0;
    default: break;
    }
    return INFOCallDropList(hwnd, message, wParam, lParam);
}

extern "C" {

// The argument is 1 to close, 2 to open and 3 to switch, which is turned into 1 or 2 by what is
// visible now. The answer is 1 when the file dialog was run and 0 otherwise.
int INFOToggleDropDown(INFOWINDOW* window, int how) {
    if (!window || !window->property) return 0;
    if (how == 3) how = IsWindowVisible(window->popup) || (IsControlWindow(window) && IsWindowVisible(DropWindow(window))) ? 1 : 2;
    if (how == 1) {
        if (window->dropDown == kDropNone || window->dropDown == kDropFileDialog) return 0;
        if (DropWindow(window) == window->dropList) {
            ShowWindow(window->popup, SW_HIDE);
            window->dropOpen = false;
        } else if (IsWindow(DropWindow(window))) {
            // A control's own window is just hidden, so it can be shown again until
            // INFOSelectProperty destroys it.
            ShowWindow(DropWindow(window), SW_HIDE);
        }
        return 0;
    }
    if (window->dropDown == kDropNone || Flag(window->property, kPropReadOnlyHere)) return 0;
    if (window->dropDown == kDropFileDialog) {
        if (!IsGraphic(window->property)) return 0;
        // The kind passed on is 1 for a cursor, 2 for a picture property named "Icon" in any case,
        // and 0 for other pictures.
        int kind = IsType(window->property, TRDATA_CURSOR) ? 1 : lstrcmpiA(window->property->name, "Icon") == 0 ? 2 : 0;
        char file[256] = "";
        // An answer of 0 means a file was chosen. Its name is set as if typed, and the field is
        // then refilled from the property, so a refused file does not stay in it.
        if (IOBJGetGraphicFileName(window->instance, file, sizeof file, kind) == 0) {
            SetWindowTextA(window->edit, file);
            SendMessageA(window->edit, EM_SETMODIFY, TRUE, 0);
            if (int16_t error = INFOPropertyChange(window, TRUE)) INFOShowValueError(window, error);
            char text[256];
            INFOGetPropertyValue(window, window->property, window->propertyId, text, sizeof text);
            SetWindowTextA(window->edit, text);
            SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
        }
        window->buttonPressed = false;
        RedrawButton(window);
        return 1;
    }
    if (DropWindow(window) == window->dropList) {
        // The place is worked out at each opening because the row may have scrolled or the window
        // moved since the last one.
        INFOArrangeEIPWindows(window, window->row);
        ShowWindow(window->dropList, IsType(window->property, TRDATA_COLOR) ? SW_HIDE : SW_SHOW);
        ShowWindow(window->popup, SW_SHOW);
        window->dropOpen = true;
        // The focus goes where the keys are handled: the popup itself for colours, the drop list
        // for other choices.
        SetFocus(IsType(window->property, TRDATA_COLOR) ? window->popup : window->dropList);
    } else {
        ShowWindow(DropWindow(window), SW_SHOW);
    }
    return 0;
}

// The edit text goes to every selected object, changed or not.
int INFOApplyValueToAllObjects(INFOWINDOW* window) {
    if (!window || !window->several || !window->property) return 0;
    char text[256] = "";
    GetWindowTextA(window->edit, text, sizeof text);
    // The text is validated before the change, as in a normal commit, so a bad value reaches none
    // of the objects.
    int16_t error = INFOValidate(window, text);
    if (!error) {
        SendMessageA(window->edit, EM_SETMODIFY, TRUE, 0);
        error = INFOPropertyChange(window, TRUE);
    }
    if (error) INFOShowValueError(window, error);
    return 0;
}

void INFOHelp(INFOWINDOW* window) {
    if (!window || !window->property) return;
    if (!window->several) {
        if (IsRealObject(window->object)) TRVBX_Help(window->object, 0, UINT(window->propertyId));
        return;
    }
    IObject* current = INFODesignerObject(window);
    // Help needs the property's index in a single object, so the merged id is translated; when the
    // object lacks the property no help is shown.
    int index = INFOFindMultiProperty(window, current, window->propertyId);
    if (current && index >= 0) TRVBX_Help(current, 0, UINT(index));
}

// The slot is never filled in this system, so every message answers 0.
LRESULT CALLBACK VBXStateSaverProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // extern "C"
