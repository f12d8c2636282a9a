// The font row's "..." button: the platform's font dialog, opened on the selected object's
// font, whose choice goes into the font rows as if the user had given each value there, so
// the same checks apply and every selected object takes it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "PropertyWindow.h"

namespace {

constexpr int kStdFontName = 13;

// The value text of a row, "" when the object has no such row.
std::string RowText(INFOWINDOW* window, const char* name) {
    LRESULT row = SendMessageA(window->list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name));
    int id = 0;
    const PROPINFO* property = row == LB_ERR ? nullptr : INFOGetCurrentProp(window, int(row), &id);
    char text[256] = "";
    if (property) INFOGetPropertyValue(window, property, id, text, sizeof text);
    return text;
}

// Typed into the edit field, or for a row that takes no typing, chosen as the drop list's
// row of that text. 0 when set or when the object has no such row; else the check's error.
int16_t EnterRowValue(INFOWINDOW* window, const char* name, const char* text) {
    LRESULT row = SendMessageA(window->list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(name));
    if (row == LB_ERR) return 0;
    INFOSelectProperty(window, int(row));
    if (!window->property || (window->property->flags & kPropReadOnlyHere)) return 0;
    if (window->editAllowed) {
        SetWindowTextA(window->edit, text);
        SendMessageA(window->edit, EM_SETMODIFY, TRUE, 0);
    } else {
        LRESULT item = SendMessageA(window->dropList, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text));
        if (item == LB_ERR) return 0;
        window->dropItem = int(item);
    }
    return INFOPropertyChange(window, TRUE);
}

bool IsTrue(const std::string& text) { return text == "True" || text == "-1" || text == "1"; }

}  // namespace

bool INFOIsFontDialogRow(INFOWINDOW* window) {
    IObject* target = window->several ? INFODesignerObject(window) : window->object;
    int id = window->several ? INFOFindMultiProperty(window, target, window->propertyId) : window->propertyId;
    return IsRealObject(target) && id >= 0 && window->property && IOBJGetStdPropNumber(target, UINT(id)) == kStdFontName;
}

void INFOChooseFont(INFOWINDOW* window) {
    if (!window->property || !INFOIsFontDialogRow(window)) return;
    const int row = window->row;
    LOGFONTA font = {};
    lstrcpynA(font.lfFaceName, RowText(window, "FontName").c_str(), LF_FACESIZE);
    HDC screen = GetDC(nullptr);
    const int size = atoi(RowText(window, "FontSize").c_str());
    font.lfHeight = -MulDiv(size > 0 ? size : 8, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    font.lfWeight = IsTrue(RowText(window, "FontBold")) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = IsTrue(RowText(window, "FontItalic"));
    font.lfUnderline = IsTrue(RowText(window, "FontUnderLine"));
    font.lfStrikeOut = IsTrue(RowText(window, "FontStrikeThru"));
    CHOOSEFONTA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window->frame;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    const bool chosen = ChooseFontA(&choose);
    window->buttonPressed = false;
    if (!chosen) {
        INFOSelectProperty(window, row);
        INFORefreshEdit(window);
        return;
    }
    char points[16];
    snprintf(points, sizeof points, "%g", choose.iPointSize / 10.0);
    const struct {
        const char* row;
        const char* text;
    } values[] = {
        {"FontName", font.lfFaceName},
        {"FontSize", points},
        {"FontBold", font.lfWeight >= FW_BOLD ? "True" : "False"},
        {"FontItalic", font.lfItalic ? "True" : "False"},
        {"FontUnderLine", font.lfUnderline ? "True" : "False"},
        {"FontStrikeThru", font.lfStrikeOut ? "True" : "False"},
    };
    int16_t error = 0;
    for (const auto& value : values)
        if ((error = EnterRowValue(window, value.row, value.text)) != 0) break;
    // The row in error stays selected for correction; otherwise the font row again.
    if (!error) INFOSelectProperty(window, row);
    SendMessageA(window->list, LB_SETCURSEL, WPARAM(window->row), 0);
    INFORefreshEdit(window);
    InvalidateRect(window->list, nullptr, FALSE);
    if (error) INFOShowValueError(window, error);
}
