// The script methods of the edit, list box and combo box: their method tables and the
// exports they name. Each export sends one message to the control's window and hands the
// message's result to the script unchanged.
#include <cstring>
#include "Models.h"
#include "kvservices.h"

namespace {

// Argument type codes, one per argument: 1 goes with the LONG parameters of the exports, 20 with
// const char* and 22 with int16_t*. A table with no arguments still needs one element, since C++
// has no empty arrays; its count of 0 keeps the entry out of use.
const uint16_t kNone[] = {0};
const uint16_t kInt[] = {1};
const uint16_t kText[] = {20};
const uint16_t kIntText[] = {1, 20};
const uint16_t kIntInt[] = {1, 1};
const uint16_t kThreeInts[] = {1, 1, 1};
const uint16_t kTwoRefs[] = {22, 22};

constexpr const char kFile[] = "KVCNTRL.KVX";

// The words value counts 16-bit units: an integer takes one, a text or reference two. FindString
// with {1, 20} therefore has count 2 and words 3, and GetSelection with two references has count 2
// and words 4. Both numbers must follow any change to the type list.
#define METHOD(name, count, words, types, result, exportName, ordinal) \
    {name, count, words, types, result, 0, kFile, exportName, ordinal}
// TRGETMETHODS hands out a bare pointer without a length, so the null name is the only mark of a
// table's end.
#define END_OF_TABLE {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0}

// The script name and the export name may differ: GetCharFromLine leads to EDITGetCharIndex. The
// export is named by a string, so the compiler does not notice when a function below is renamed
// and its row is not.
const METHODINFO kEditMethods[] = {
    METHOD("EmptyUndoBuffer", 0, 0, kNone, 0, "EDITEmptyUndoBuffer", 201),
    METHOD("Undo", 0, 0, kNone, 0, "EDITUndo", 202),
    METHOD("FormatLines", 1, 1, kInt, 0, "EDITFmtLines", 203),
    METHOD("GetCharFromLine", 1, 1, kInt, 1, "EDITGetCharIndex", 216),
    METHOD("GetLineFromChar", 1, 1, kInt, 1, "EDITGetLineFromCharIndex", 208),
    METHOD("ReplaceSelection", 1, 2, kText, 0, "EDITReplaceSelection", 210),
    METHOD("SetSelection", 3, 3, kThreeInts, 0, "EDITSetSelection", 212),
    METHOD("GetSelection", 2, 4, kTwoRefs, 0, "EDITGetSelection", 215),
    METHOD("SetReadOnly", 1, 1, kInt, 0, "EDITSetReadOnly", 211),
    METHOD("scrolltext", 2, 2, kIntInt, 0, "EDITScrollText", 213),
    END_OF_TABLE,
};

const METHODINFO kListMethods[] = {
    METHOD("AddString", 1, 2, kText, 0, "LBOXAddString", 300),
    METHOD("DeleteString", 1, 1, kInt, 0, "LBOXDeleteString", 302),
    METHOD("GetCount", 0, 0, kNone, 1, "LBOXGetCount", 303),
    METHOD("Directory", 2, 3, kIntText, 0, "LBOXDir", 304),
    METHOD("FindString", 2, 3, kIntText, 1, "LBOXFindString", 305),
    METHOD("FindStringExact", 2, 3, kIntText, 1, "LBOXFindStringExact", 306),
    METHOD("GetCaretIndex", 0, 0, kNone, 1, "LBOXGetCaretIndex", 307),
    METHOD("GetSel", 1, 1, kInt, 1, "LBOXGetSel", 309),
    METHOD("GetSelCount", 0, 0, kNone, 1, "LBOXGetSelCount", 310),
    METHOD("InsertString", 2, 3, kIntText, 0, "LBOXInsertString", 312),
    METHOD("ResetContent", 0, 0, kNone, 0, "LBOXResetContent", 301),
    METHOD("SelectString", 2, 3, kIntText, 0, "LBOXSelectString", 313),
    METHOD("SelItemRange", 3, 3, kThreeInts, 0, "LBOXSelItemRange", 314),
    METHOD("SetCaretIndex", 1, 1, kInt, 0, "LBOXSetCaretIndex", 315),
    METHOD("SetSel", 2, 2, kIntInt, 0, "LBOXSetSel", 316),
    METHOD("Fonts", 0, 0, kNone, 0, "LBOXFonts", 318),
    END_OF_TABLE,
};

const METHODINFO kComboMethods[] = {
    METHOD("AddString", 1, 2, kText, 0, "CBOXAddString", 600),
    METHOD("DeleteString", 1, 1, kInt, 0, "CBOXDeleteString", 601),
    METHOD("Directory", 2, 3, kIntText, 1, "CBOXDir", 602),
    METHOD("FindString", 2, 3, kIntText, 1, "CBOXFindString", 603),
    METHOD("InsertString", 2, 3, kIntText, 0, "CBOXInsertString", 607),
    METHOD("ResetContent", 0, 0, kNone, 0, "CBOXResetContent", 608),
    METHOD("SelectString", 2, 3, kIntText, 0, "CBOXSelectString", 609),
    METHOD("Fonts", 0, 0, kNone, 0, "CBOXFonts", 618),
    END_OF_TABLE,
};

// Integer arguments are 16-bit values in 32-bit slots.
WPARAM Int(LONG value) { return WPARAM(INT_PTR(int16_t(value))); }
// Passes the pointer itself, without a copy; that suffices because SendMessageA returns only after
// the message has been handled.
LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

// The result is narrowed to 32 bits, which keeps the error answers -1 and -2 intact.
LONG Send(HCTL control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return LONG(SendMessageA(TRGetControlHwnd(control), message, wParam, lParam));
}

// Listing a folder shows local file names to the script. Host kinds that run untrusted
// forms (OLE control 2, web browser 3, engine-only 4, automation server 5) have no way to
// grant that here, so the listing is refused there and the method answers -1 (LB_ERR).
bool MayListDirectories(HCTL control) {
    int hostKind = TRSendClientMsg(control, 91, 0, 0, 0);
    return hostKind < 2 || hostKind > 5;
}

}  // namespace

extern "C" {

// The class name decides the table, so the older "TR" spelling gets the same methods as "KV". A
// null class and kinds without methods both give null. The tables are static and are not to be
// freed.
const METHODINFO* WINAPI TRGETMETHODS(TRClass* cls) {
    switch (cls ? KindOfClassName(cls->model.className) : kUnknownKind) {
    case kEdit: return kEditMethods;
    case kListBox: return kListMethods;
    case kComboBox: return kComboMethods;
    default: return nullptr;
    }
}

// Answers the new item's index, which in a sorted list depends on the text, or a negative error
// code.
LONG WINAPI LBOXAddString(HCTL c, const char* text) { return Send(c, LB_ADDSTRING, 0, Text(text)); }
LONG WINAPI LBOXResetContent(HCTL c) { return Send(c, LB_RESETCONTENT); }
LONG WINAPI LBOXDeleteString(HCTL c, LONG index) { return Send(c, LB_DELETESTRING, Int(index)); }
LONG WINAPI LBOXGetCount(HCTL c) { return Send(c, LB_GETCOUNT); }
LONG WINAPI LBOXDir(HCTL c, LONG attributes, const char* pattern) {
    // A refusal sends no message, so the list keeps its content.
    return MayListDirectories(c) ? Send(c, LB_DIR, Int(attributes), Text(pattern)) : LB_ERR;
}
// Finds items beginning with the text, ignoring case. The search starts after item start and wraps
// round to the top; -1 searches the whole list, and Int keeps a 16-bit 0xFFFF as that -1.
LONG WINAPI LBOXFindString(HCTL c, LONG start, const char* text) { return Send(c, LB_FINDSTRING, Int(start), Text(text)); }
LONG WINAPI LBOXFindStringExact(HCTL c, LONG start, const char* text) {
    return Send(c, LB_FINDSTRINGEXACT, Int(start), Text(text));
}
LONG WINAPI LBOXGetCaretIndex(HCTL c) { return Send(c, LB_GETCARETINDEX); }
LONG WINAPI LBOXGetCurSel(HCTL c) { return Send(c, LB_GETCURSEL); }
LONG WINAPI LBOXGetSel(HCTL c, LONG index) { return Send(c, LB_GETSEL, Int(index)); }
LONG WINAPI LBOXGetSelCount(HCTL c) { return Send(c, LB_GETSELCOUNT); }
// Index -1 appends. Unlike LBOXAddString, this does not sort the item in, even in a sorted list.
LONG WINAPI LBOXInsertString(HCTL c, LONG index, const char* text) {
    return Send(c, LB_INSERTSTRING, Int(index), Text(text));
}
LONG WINAPI LBOXSelectString(HCTL c, LONG start, const char* text) {
    return Send(c, LB_SELECTSTRING, Int(start), Text(text));
}
LONG WINAPI LBOXSelItemRange(HCTL c, LONG select, LONG first, LONG last) {
    // Both ends travel in one parameter, 16 bits each: items 2 to 5 become 0x00050002. MAKELPARAM
    // cuts the values itself, so Int is not needed here.
    return Send(c, LB_SELITEMRANGE, Int(select), MAKELPARAM(first, last));
}
LONG WINAPI LBOXSetCaretIndex(HCTL c, LONG index) { return Send(c, LB_SETCARETINDEX, Int(index)); }
// The script gives the index first, but the message wants the flag in wParam and the index in
// lParam. Index -1 sets or clears every item, which needs the sign extension of Int.
LONG WINAPI LBOXSetSel(HCTL c, LONG index, LONG select) { return Send(c, LB_SETSEL, Int(select), LPARAM(Int(index))); }
LONG WINAPI LBOXFonts(HCTL c) {
    _TRLBFonts(c);
    return 0;
}
LONG WINAPI LBOXGetTopIndex(HCTL c) { return Send(c, LB_GETTOPINDEX); }

LONG WINAPI EDITCanUndo(HCTL c) { return Send(c, EM_CANUNDO); }
LONG WINAPI EDITEmptyUndoBuffer(HCTL c) { return Send(c, EM_EMPTYUNDOBUFFER); }
LONG WINAPI EDITUndo(HCTL c) { return Send(c, EM_UNDO); }
LONG WINAPI EDITFmtLines(HCTL c, LONG flag) { return Send(c, EM_FMTLINES, Int(flag)); }
LONG WINAPI EDITGetVisibleLine(HCTL c) { return Send(c, EM_GETFIRSTVISIBLELINE); }
LONG WINAPI EDITGetLineCount(HCTL c) { return Send(c, EM_GETLINECOUNT); }
LONG WINAPI EDITGetModify(HCTL c) { return Send(c, EM_GETMODIFY); }
LONG WINAPI EDITGetLineFromCharIndex(HCTL c, LONG index) { return Send(c, EM_LINEFROMCHAR, Int(index)); }
LONG WINAPI EDITSetModify(HCTL c, LONG flag) { return Send(c, EM_SETMODIFY, Int(flag)); }
// The 0 in wParam makes the replacement one that Undo cannot take back. Without a selection the
// text is inserted at the caret.
LONG WINAPI EDITReplaceSelection(HCTL c, const char* text) { return Send(c, EM_REPLACESEL, 0, Text(text)); }
LONG WINAPI EDITSetReadOnly(HCTL c, LONG flag) { return Send(c, EM_SETREADONLY, Int(flag)); }
// The third value is part of the method's signature and changes nothing.
LONG WINAPI EDITSetSelection(HCTL c, LONG start, LONG end, LONG) {
    // Start 0 with end -1 selects the whole text, and start -1 removes the selection; both rely on
    // Int carrying the sign.
    return Send(c, EM_SETSEL, Int(start), LPARAM(Int(end)));
}
LONG WINAPI EDITScrollText(HCTL c, LONG columns, LONG lines) {
    return Send(c, EM_LINESCROLL, Int(columns), LPARAM(Int(lines)));
}
LONG WINAPI EDITGetSelection(HCTL c, int16_t* start, int16_t* end) {
    // Sent without pointers, so both positions come packed in the answer: a selection from 3 to 8
    // gives 0x00080003, start 3 and end 8. Either reference may be null, and the packed value is
    // returned as well.
    LONG answer = Send(c, EM_GETSEL);
    if (start) *start = int16_t(LOWORD(answer));
    if (end) *end = int16_t(HIWORD(answer));
    return answer;
}
// Gives the index of the line's first character; line -1 means the line with the caret.
LONG WINAPI EDITGetCharIndex(HCTL c, LONG line) { return Send(c, EM_LINEINDEX, Int(line)); }

// Each of the first 32 characters is one tab stop whose value in dialog units is the
// character's code, sign-extended from 8 bits; an empty text restores the default stops.
LONG WINAPI EDITSetTabStops(HCTL c, const char* text) {
    size_t count = text ? strnlen(text, 32) : 0;
    if (count == 0) return Send(c, EM_SETTABSTOPS, 0, 0);
    INT stops[32];
    // A text with the codes 16 and 32 sets stops at 16 and 32 dialog units. A single character is
    // not one lone stop but the distance between evenly spaced ones.
    for (size_t i = 0; i < count; ++i) stops[i] = INT(int8_t(text[i]));
    return Send(c, EM_SETTABSTOPS, count, reinterpret_cast<LPARAM>(stops));
}

LONG WINAPI CBOXAddString(HCTL c, const char* text) { return Send(c, CB_ADDSTRING, 0, Text(text)); }
LONG WINAPI CBOXDeleteString(HCTL c, LONG index) { return Send(c, CB_DELETESTRING, Int(index)); }
LONG WINAPI CBOXDir(HCTL c, LONG attributes, const char* pattern) {
    return MayListDirectories(c) ? Send(c, CB_DIR, Int(attributes), Text(pattern)) : CB_ERR;
}
LONG WINAPI CBOXFindString(HCTL c, LONG start, const char* text) { return Send(c, CB_FINDSTRING, Int(start), Text(text)); }
LONG WINAPI CBOXGetCount(HCTL c) { return Send(c, CB_GETCOUNT); }
LONG WINAPI CBOXGetCurSel(HCTL c) { return Send(c, CB_GETCURSEL); }
LONG WINAPI CBOXInsertString(HCTL c, LONG index, const char* text) {
    return Send(c, CB_INSERTSTRING, Int(index), Text(text));
}
LONG WINAPI CBOXResetContent(HCTL c) { return Send(c, CB_RESETCONTENT); }
LONG WINAPI CBOXSelectString(HCTL c, LONG start, const char* text) {
    return Send(c, CB_SELECTSTRING, Int(start), Text(text));
}
// Sets the current item, as a combo box has no multiple selection. Index -1 clears it, and the
// answer is then CB_ERR although nothing failed.
LONG WINAPI CBOXSetSel(HCTL c, LONG index) { return Send(c, CB_SETCURSEL, Int(index)); }
LONG WINAPI CBOXFonts(HCTL c) {
    _TRCBFonts(c);
    return 0;
}

}  // extern "C"
