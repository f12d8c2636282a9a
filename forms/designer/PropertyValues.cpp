// Values in the property window: the display text of a property, the default drop-down
// lists, the checks of typed text and its conversion into the value that is set, and
// setting and reading a value on the current object or the selected objects.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Cursors.h"
#include "PaintInfo.h"
#include "Pictures.h"
#include "PropertyWindow.h"

namespace {

// Compared with the results of IOBJGetStdPropNumber. A property's index differs from class to
// class, so code that must recognise the name, a cursor or a data source goes by these numbers and
// not by the index.
enum { kStdName = 0, kStdCursor = 11, kStdFontName = 13, kStdDragCursor = 22, kStdDataSource = 40, kStdDataField = 41 };

// The type is the low byte of the flags; the mask must be applied before any comparison with a
// TRDATA_ constant.
int DataType(const PROPINFO* property) { return int(property->flags & 0xFF); }

bool IsIntegerType(int type) {
    switch (type) {
    case TRDATA_SHORT: case TRDATA_LONG: case TRDATA_BOOL: case TRDATA_XPOS: case TRDATA_XSIZE: case TRDATA_YPOS:
    case TRDATA_YSIZE: case TRDATA_ENUM: return true;
    default: return false;
    }
}

// The value a text of an enumeration stands for: the number it begins with ("4 - Sunken"),
// or its position in the list when it carries none ("False", "True"). Controls whose
// constants are not their positions (an OLE control's enumerations) number their texts
// with the constants.
int EnumTextValue(const char* text, int position) {
    // Both tests are needed: "4 - Sunken" gives 4 because " - " follows the digits, while a text
    // such as "3D" at position 1 begins with a digit but gives 1. Without digits `end` stays at
    // `text`.
    char* end = nullptr;
    long number = strtol(text, &end, 10);
    return end != text && strncmp(end, " - ", 3) == 0 ? int(number) : position;
}

// The text of a "\0"-separated list ended by an empty text that stands for `value`, or null.
const char* EnumText(const char* texts, int value) {
    // The position advances with the text, so in "False\0True\0" the value 1 finds "True". A null
    // list ends the loop at once.
    for (int i = 0; texts && *texts; ++i, texts += strlen(texts) + 1)
        if (EnumTextValue(texts, i) == value) return texts;
    return nullptr;
}

// The literal's own terminating null follows the last "\0" and so forms the empty text that ends
// the list.
const char kBooleanTexts[] = "False\0True\0";

const char* EnumTexts(const PROPINFO* property) {
    // A property's own texts come before the default ones, even for a Boolean. An enumeration
    // without texts gives null, and EnumValueText then asks the control.
    if (property->enumTexts && *property->enumTexts) return property->enumTexts;
    return DataType(property) == TRDATA_BOOL ? kBooleanTexts : nullptr;
}

// The object to read from and the id of the property in it.
IObject* Target(INFOWINDOW* window, int id, int* objectId) {
    *objectId = id;
    // The markers stored in place of an object, such as kSeveral, are not real objects and must
    // not be dereferenced.
    if (!window->several) return IsRealObject(window->object) ? window->object : nullptr;
    // With several objects `id` counts entries of the common list, so it has to be turned into the
    // index in the current object's own class.
    IObject* current = INFODesignerObject(window);
    *objectId = INFOFindMultiProperty(window, current, id);
    return *objectId >= 0 ? current : nullptr;
}

// The texts of the property are tried first; when none matches, the control is asked to fill a
// list box and the row is read from it. On any failure `out` stays as the caller left it.
void EnumValueText(INFOWINDOW* window, IObject* object, const PROPINFO* property, char* out, int size, int id,
                   int objectId) {
    LPARAM value = 0;
    // Takes `id` and not `objectId`, because INFOGetProperty does the translation for several
    // objects itself.
    INFOGetProperty(window, id, &value);
    const char* texts = EnumTexts(property);
    if (const char* text = EnumText(texts, int(value & 0xFF)); text && texts) {
        MEMCopyStringN(out, text, UINT(size));
        return;
    }
    // A list box that is never shown, used only to collect the control's texts. It has to be
    // destroyed below whether or not the control fills it.
    HWND list = CreateWindowExA(0, "listbox", "InfoList", WS_CHILD | LBS_HASSTRINGS, 0, 0, 0, 0, window->list, nullptr,
                                GUIGetInstance(), nullptr);
    if (!list) return;
    // Only an answer equal to the list's handle means that the control has filled it.
    if (HWND(TRSendControlMsg(object, 0x1009, WPARAM(objectId), reinterpret_cast<LPARAM>(list))) == list) {
        int row = texts ? int(value & 0xFF) : int(value);
        // A row past the end is shown as the last one: with a largest value of 3, a 7 shows row 3.
        // Zero means no limit.
        if (property->largestEnum && row > property->largestEnum) row = property->largestEnum;
        LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(row), 0);
        // The length excludes the terminating null, so it must be strictly smaller than `size`.
        if (length != LB_ERR && length < size) SendMessageA(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(out));
    }
    DestroyWindow(list);
}

void AddText(HWND list, const char* text) { SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

// Data controls of the form, walked from its first control.
template <class Visit>
void ForEachDataControl(IObject* object, Visit visit) {
    // The next control is found from the present one, so a visitor must not remove the control it
    // is given.
    for (HCTL control = TRGetControl(FormObject(object->form), 0x1002); control; control = TRGetControl(control, 0x1003))
        if (control->cls->model.flags & MODEL_RUNNOTICE) visit(control);
}

// One integer parse serves the check and the value, so what passes is what is set.
// Whitespace inside is as the checks allow it: around the number and between its sign
// and its digits.
int16_t ParseIntegerValue(const char* text, int64_t low, int64_t high, int32_t* value) {
    int16_t error = 0;
    int32_t ignored = 0;
    // This call only checks the form of the text. Its value is dropped and built again below in 64
    // bits, so that "- 5" gives -5 and a number beyond 32 bits can be recognised as out of range.
    if (INFOParseInteger(text, &ignored, &error)) return error;
    bool negative = false;
    int64_t magnitude = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '-') negative = true;
        if (*p < '0' || *p > '9') continue;
        magnitude = magnitude * 10 + (*p - '0');
        // Beyond 2^40 the number is outside every 32-bit range, so the outcome is settled.
        // Stopping here keeps a text of thirty digits from overflowing the 64-bit magnitude.
        if (magnitude > int64_t(1) << 40) break;
    }
    int64_t result = negative ? -magnitude : magnitude;
    // For a short, 40000 gives 5112 and -40000 gives 5113; `value` is not written in either case.
    if (result > high) return 5112;
    if (result < low) return 5113;
    *value = int32_t(result);
    return 0;
}

// Every type except TRDATA_SHORT gets the full 32-bit range, positions and sizes included.
void Range(int type, int64_t* low, int64_t* high) {
    *low = type == TRDATA_SHORT ? SHRT_MIN : INT_MIN;
    *high = type == TRDATA_SHORT ? SHRT_MAX : INT_MAX;
}

}  // namespace

// Writes `value` only on success and `error` only on failure, so a caller must initialise
// whichever it reads regardless of the outcome.
int INFOParseInteger(const char* text, int32_t* value, int16_t* error) {
    bool sign = false, digit = false, trailing = false;
    const char* p = text;
    for (; *p; ++p) {
        char c = *p;
        // One sign is taken, and only before the digits. A second one, as in "+-5", or a late one,
        // as in "5-", falls through to the last branch and ends the scan.
        if ((c == '+' || c == '-') && !sign && !digit) sign = true;
        else if (c >= '0' && c <= '9') {
            // A blank may follow the number but not split it: "12 34" gives 5102.
            if (trailing) {
                *error = 5102;
                return 1;
            }
            digit = true;
        } else if (c == ' ') {
            if (digit) trailing = true;
        } else {
            break;
        }
    }
    // The scan stopped before the end, so a foreign character is there. This is tested before the
    // missing digits, so "abc" gives 5101 and not 5110.
    if (*p) {
        *error = 5101;
        return 1;
    }
    // Reached by an empty text, by blanks alone and by a lone sign.
    if (!digit) {
        *error = 5110;
        return 1;
    }
    *value = int32_t(strtol(text, nullptr, 10));
    return 0;
}

// The error is set in advance so that every early return reports 5103; it is cleared only at the
// end.
int INFOParseHex(const char* text, uint32_t* value, int16_t* error) {
    *error = 5103;
    size_t length = strlen(text);
    // The longest text is "&H", eight digits and "&", eleven characters in all. The length is
    // tested first, so the indexing after it stays inside the text.
    if (length < 3 || length > 11 || text[0] != '&' || (text[1] != 'H' && text[1] != 'h') || text[length - 1] != '&')
        return 1;
    uint32_t result = 0;
    int digits = 0;
    bool ended = false;
    // Starts behind "&H" and stops before the closing "&".
    for (size_t i = 2; i + 1 < length; ++i) {
        char c = text[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (c == ' ') {
            // Blanks before the first digit are skipped, but one after a digit ends the number:
            // "&H FF&" passes and "&HF F&" does not.
            if (digits) ended = true;
            continue;
        }
        if (v < 0 || ended || digits == 8) return 1;
        result = result * 16 + uint32_t(v);
        ++digits;
    }
    // "&H &" passes the length test and still has no digit.
    if (!digits) return 1;
    *value = result;
    *error = 0;
    return 0;
}

// The check of typed text for the current property: 0, or the number of its message.
int16_t INFOValidate(INFOWINDOW* window, const char* text) {
    const PROPINFO* property = window->property;
    // Without a current property there is nothing to refuse.
    if (!property) return 0;
    int type = DataType(property);
    if (IsIntegerType(type)) {
        int64_t low, high;
        Range(type, &low, &high);
        int32_t value = 0;
        if (int16_t error = ParseIntegerValue(text, low, high, &value)) return error;
        // A largest value of zero means that the property sets no limit. INFOPropertyChange does
        // not compare with this limit itself.
        if (type == TRDATA_ENUM && property->largestEnum && value > property->largestEnum) return 5114;
        return 0;
    }
    if (type == TRDATA_COLOR) {
        uint32_t value = 0;
        int16_t error = 0;
        return INFOParseHex(text, &value, &error) ? error : 0;
    }
    // Text of the other types is accepted here; a picture or cursor file, for instance, is tried
    // only when the value is converted.
    return 0;
}

void INFOGetPropertyValue(INFOWINDOW* window, const PROPINFO* property, int id, char* out, int size) {
    // Emptied first, so that each early return below leaves a valid empty text.
    out[0] = 0;
    // A null property means the selected row, and `id` is then replaced by the id of that row.
    if (!property) property = INFOGetCurrentProp(window, int(SendMessageA(window->list, LB_GETCURSEL, 0, 0)), &id);
    if (!property) return;
    int objectId = id;
    IObject* object = Target(window, id, &objectId);
    if (!object) return;
    // The control words such a property itself. The string it hands back has to be destroyed here
    // after copying, and without one the text stays empty.
    if (property->flags & kPropControlText) {
        TRHSZ hsz = nullptr;
        TRSendControlMsg(object, 0x1008, WPARAM(objectId), reinterpret_cast<LPARAM>(&hsz));
        if (hsz) {
            if (const char* text = TRDerefHsz(hsz)) MEMCopyStringN(out, text, UINT(size));
            TRDestroyHsz(hsz);
        }
        return;
    }
    int type = DataType(property);
    if (type == TRDATA_BOOL || type == TRDATA_ENUM) {
        EnumValueText(window, object, property, out, size, id, objectId);
    } else if (type == TRDATA_COLOR) {
        LPARAM value = 0;
        INFOGetProperty(window, id, &value);
        INFOFormatColour(out, size, uint32_t(value));
    } else {
        IOBJFormatProperty(object, out, UINT(size < 255 ? size : 255), UINT(objectId));
    }
}

// Always eight digits and the closing "&", so that the text shown is one the check takes.
void INFOFormatColour(char* out, int size, uint32_t colour) { snprintf(out, size_t(size), "&H%08X&", colour); }

extern "C" {

// Returns the list's handle when a default list applies, even if it has no rows, and 0 when there
// is none.
LRESULT INFOHandleDefaultPropPopup(HCTL object, UINT index, HWND list) {
    const PROPINFO* property = object ? IOBJGetProperty(object, index) : nullptr;
    if (!property || !list) return 0;
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    int standard = IOBJGetStdPropNumber(object, index);
    if (standard == kStdFontName) {
        TRInstance* instance = object->form->instanceRecord;
        if (instance) GUIListPrinterFamilies(&instance->paint);
        for (int i = 0; instance && i < instance->paint.fontCount; ++i) AddText(list, instance->paint.fontList[i].face);
        return reinterpret_cast<LRESULT>(list);
    }
    // Offers the names of the form's data controls, the same names that the next case compares
    // with the object's data source.
    if (standard == kStdDataSource) {
        ForEachDataControl(object, [&](HCTL control) { AddText(list, IOBJGetName(control)); });
        return reinterpret_cast<LRESULT>(list);
    }
    if (standard == kStdDataField) {
        // The data control named by the object's data source, compared without regard to case,
        // adds the rows itself. If no name matches, the list stays empty but is still returned.
        ForEachDataControl(object, [&](HCTL control) {
            if (object->dataSource && lstrcmpiA(IOBJGetName(control), object->dataSource) == 0)
                TRSendControlMsg(control, 0x1203, 0, reinterpret_cast<LPARAM>(list));
        });
        return reinterpret_cast<LRESULT>(list);
    }
    const char* texts = EnumTexts(property);
    if (!texts) return 0;
    for (const char* text = texts; *text; text += strlen(text) + 1) AddText(list, text);
    return reinterpret_cast<LRESULT>(list);
}

// Turns the typed text or the chosen row into a value and sets it. Returns 0, also when there was
// nothing to set, or the number of a message.
int16_t INFOPropertyChange(INFOWINDOW* window, BOOL force) {
    const PROPINFO* property = window->property;
    if (!window->object || !property || (property->flags & kPropReadOnlyHere)) return 0;
    // Read before the next line clears the flag. The clearing keeps the same typing from being set
    // again by a later call.
    bool modified = window->editAllowed && SendMessageA(window->edit, EM_GETMODIFY, 0, 0);
    SendMessageA(window->edit, EM_SETMODIFY, FALSE, 0);
    int type = DataType(property);
    bool fromList = reinterpret_cast<HWND>(window->dropDown) == window->dropList && type != TRDATA_COLOR;
    int chosen = window->dropItem;   // the value of the row the user chose
    // Typed text wins over a chosen row. Otherwise the row's text goes into the edit, where the
    // conversion below reads it, and a row 2 reading "4 - Sunken" makes `chosen` 4.
    if (fromList && !modified && window->dropItem >= 0) {
        char text[256] = "";
        if (SendMessageA(window->dropList, LB_GETTEXTLEN, WPARAM(window->dropItem), 0) < LRESULT(sizeof text))
            SendMessageA(window->dropList, LB_GETTEXT, WPARAM(window->dropItem), reinterpret_cast<LPARAM>(text));
        SetWindowTextA(window->edit, text);
        chosen = EnumTextValue(text, window->dropItem);
    }
    // Choosing a row does not count as typing, so the caller has to pass `force` for it to be set.
    if (!modified && !force) {
        if (!IsWindowVisible(window->edit)) InvalidateRect(window->list, nullptr, FALSE);
        return 0;
    }
    IDSGNSetModifyFlag(window->form, TRUE);
    char text[256] = "";
    GetWindowTextA(window->edit, text, sizeof text);
    int16_t result = 0;
    LPARAM value = 0;
    bool set = true;
    int64_t low, high;
    switch (type) {
    // Points into the local buffer, so the value is good only until this call returns.
    case TRDATA_HSZ: value = reinterpret_cast<LPARAM>(text); break;
    case TRDATA_SHORT: case TRDATA_LONG: case TRDATA_XPOS: case TRDATA_XSIZE: case TRDATA_YPOS: case TRDATA_YSIZE: {
        Range(type, &low, &high);
        int32_t number = 0;
        result = ParseIntegerValue(text, low, high, &number);
        set = result == 0;
        value = type == TRDATA_SHORT ? LPARAM(int16_t(number)) : LPARAM(number);
        break;
    }
    case TRDATA_BOOL: case TRDATA_ENUM: {
        // A typed number is the value; the list's row only when the user chose from it.
        int32_t number = chosen;
        if (modified) {
            result = ParseIntegerValue(text, INT_MIN, INT_MAX, &number);
            set = result == 0;
        } else {
            // With neither typing nor a chosen row the property keeps its value and the result
            // stays 0.
            set = window->dropItem >= 0;
        }
        value = LPARAM(number);
        break;
    }
    case TRDATA_COLOR: {
        uint32_t colour = 0;
        int16_t error = 0;
        if (INFOParseHex(text, &colour, &error)) result = error, set = false;
        value = LPARAM(colour);
        break;
    }
    case TRDATA_REAL: {
        float number = strtof(text, nullptr);
        uint32_t bits = 0;
        // The value carries the bit pattern of the float: 1.5 travels as 0x3FC00000, where a plain
        // conversion would cut it to 1.
        memcpy(&bits, &number, sizeof bits);
        value = LPARAM(bits);
        break;
    }
    case TRDATA_PICTURE: {
        uint16_t picture = IOBJPICTURELoadPicture(text);
        if (!picture) result = 5118, set = false;
        value = LPARAM(picture);
        break;
    }
    case TRDATA_HLSTR: value = reinterpret_cast<LPARAM>(TRCreateHlstr(text, UINT(strlen(text)))); break;
    // A file that yields no cursor leaves the property alone, with the result still 0.
    case TRDATA_CURSOR: value = reinterpret_cast<LPARAM>(IOBJLoadCursorFile(text)); set = value != 0; break;
    default: set = false; break;
    }
    if (set) result = INFOSetProperty(window, window->propertyId, value);
    // A picture set is the property's own; a text block is copied by the set.
    if (type == TRDATA_PICTURE && value && (!set || result)) TRPictureRelease(uint16_t(value));
    if (type == TRDATA_HLSTR && value) TRDestroyHlstr(reinterpret_cast<HLSTR>(value));
    // The object list shows names, so it is rebuilt once a name has been set.
    if (result == 0 && !window->several && IOBJGetStdPropNumber(window->object, UINT(window->propertyId)) == kStdName)
        INFOSetName(window);
    // While the edit is hidden the row itself shows the value and has to be painted again.
    if (!IsWindowVisible(window->edit)) InvalidateRect(window->list, nullptr, FALSE);
    return result;
}

int16_t INFOSetProperty(INFOWINDOW* window, int id, LPARAM value) {
    // Keeps INFOPropertyWasSet from resetting the window in the middle of its own set; it must be
    // cleared again before returning.
    window->setting = true;
    int result = 0;
    if (window->several || !window->object) {
        bool first = true;
        // Stops at the first control that refuses; those before it keep the new value.
        for (HCTL control = window->form ? TRGetControl(FormObject(window->form), 0x1004) : nullptr; control && !result;
             control = TRGetControl(control, 0x1005)) {
            if (control == FormObject(window->form)) continue;
            // Looked up for each control, since the same property can have another index in
            // another class. Controls without it are passed over.
            int index = INFOFindMultiProperty(window, control, id);
            if (index < 0) continue;
            int standard = IOBJGetStdPropNumber(control, UINT(index));
            LPARAM own = value;
            // The first control takes the cursor itself and each later one a copy, so that no two
            // controls hold the same cursor.
            if (!first && (standard == kStdCursor || standard == kStdDragCursor) && value)
                own = reinterpret_cast<LPARAM>(IOBJCopyCursor(reinterpret_cast<void*>(value)));
            // Every control holds its own reference to one picture.
            const PROPINFO* property = IOBJGetProperty(control, UINT(index));
            if (!first && property && DataType(property) == TRDATA_PICTURE && value) TRPictureAddRef(uint16_t(value));
            result = TRSetControlProperty(control, UINT(index), own);
            first = false;
        }
    } else if (window->object == window->form->menuBar) {
        // The menu bar takes its value wrapped in a record that is passed by address;
        // INFOGetProperty reads it back through a record with the same other fields.
        TRArrayValue record = {value, 1, 2, -1};
        result = TRSetControlProperty(window->object, UINT(id), reinterpret_cast<LPARAM>(&record));
    } else {
        result = TRSetControlProperty(window->object, UINT(id), value);
    }
    window->setting = false;
    return int16_t(result);
}

int16_t INFOGetProperty(INFOWINDOW* window, int id, LPARAM* value) {
    // For several objects the value comes from the designer's current object alone. When that has
    // no such property the result is -1 and `value` is not written.
    if (window->several) {
        IObject* current = INFODesignerObject(window);
        int index = INFOFindMultiProperty(window, current, id);
        return index >= 0 ? int16_t(TRGetControlProperty(current, UINT(index), value)) : int16_t(-1);
    }
    if (!IsRealObject(window->object)) return -1;
    if (window->object == window->form->menuBar) {
        TRArrayValue record = {0, 1, 2, -1};
        TRGetControlProperty(window->object, UINT(id), reinterpret_cast<LPARAM*>(&record));
        *value = record.value;
        return 0;
    }
    return int16_t(TRGetControlProperty(window->object, UINT(id), value));
}

// The entry for callers that may have no window; INFOGetCurrentProp itself uses the pointer
// without a test.
const PROPINFO* INFOGetCurrentPropExport(INFOWINDOW* window, int row, int* id) {
    return window ? INFOGetCurrentProp(window, row, id) : nullptr;
}

}  // extern "C"
