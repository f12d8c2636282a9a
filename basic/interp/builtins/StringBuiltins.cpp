// Text built-ins: length, trimming, substrings, character codes, case, search,
// repetition, comparison and the field functions.
#include <windows.h>
#include <algorithm>
#include <string>
#include "BasicStrings.h"
#include "BuiltinEntries.h"
#include "BuiltinTable.h"
#include "Variant.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "VariantArguments.h"

namespace {

// Carries out the text functions and statements as thin entry points over shared helpers that work
// on byte views. The String and Variant entries of a function share a helper and differ in how
// they read arguments and report failure: after raising, a String-valued entry returns an empty
// descriptor and a Variant-valued one an Empty Variant. The Mid, LSet and RSet statements first
// get the target's writable text and then overwrite it without changing its length. 32767 bounds
// positions and lengths, and is also passed as the length meaning "the rest of the text".
constexpr uint32_t kMaxPosition = 32767;

// Lengths and positions are 16-bit; a negative Integer counts as a value above 32767.
uint32_t Unsigned16(int32_t widened) { return static_cast<uint16_t>(widened); }

// Worked out once, on the first call, and kept. The module is looked up from this function's own
// address, so the answer concerns the module holding this code and not the host program.
bool DoubleByteText() {
    static const int flag = [] {
        HMODULE module = nullptr;
        // With the unchanged-refcount flag the handle is only borrowed, so it must not be passed
        // to FreeLibrary.
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&DoubleByteText), &module);
        return IsDbcsBuild(module);
    }();
    return flag != 0;
}

// In a double-byte build a lead byte and the byte after it count as one character; otherwise the
// count is the byte count. Left, Right, Mid and InStr work in bytes in either build.
int32_t CharacterCount(std::string_view text) {
    if (!DoubleByteText()) return static_cast<int32_t>(text.size());
    int32_t n = 0;
    // A lead byte that ends the text has no partner and counts as one character by itself. With
    // code page 932 the bytes 82 A0 41 give 2, and a lone 82 gives 1.
    for (size_t i = 0; i < text.size(); ++i, ++n)
        if (IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size()) ++i;
    return n;
}

// The text of a Variant argument: false for Null (result Null), or after raising 13.
enum class Arg { Text, Null, Failed };
// Null is tested before the conversion, so callers can tell a Null argument, which is no error,
// from a value that has no text.
Arg VariantArgText(zelContext* context, const ZEL_VARIANT* v, std::string* text) {
    if (IsNullArg(v)) return Arg::Null;
    return VariantText(context, v, text) ? Arg::Text : Arg::Failed;
}

using Transform = std::string (*)(std::string_view);

// The transform runs only when there is a text. Null passes through as Null, and a failed
// conversion, whose error is already raised, leaves Empty in the result.
ZEL_VARIANT* VariantTransform(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* v, Transform f) {
    std::string text;
    switch (VariantArgText(context, v, &text)) {
    case Arg::Null: return VariantResult(result, kVtNull);
    case Arg::Failed: return VariantResult(result, kVtEmpty);
    default: return VariantStringResult(context, result, f(text));
    }
}

// Only blanks are trimmed; tabs and line ends stay. A text of blanks alone finds no other
// character and becomes empty.
std::string LTrimText(std::string_view t) { size_t i = t.find_first_not_of(' '); return i == t.npos ? "" : std::string(t.substr(i)); }
std::string RTrimText(std::string_view t) { size_t i = t.find_last_not_of(' '); return i == t.npos ? "" : std::string(t.substr(0, i + 1)); }
// The temporary from LTrimText lives until the end of the full expression, and RTrimText returns a
// string of its own, so no view outlives its text.
std::string TrimText(std::string_view t) { return RTrimText(LTrimText(t)); }
// A text of ASCII characters only: every code page maps them alike (none of its lead
// bytes is below 0x80), so their case is changed here rather than through the system's
// mapping, which converts the text to UTF-16 and back.
bool AllAscii(std::string_view t) {
    // The cast matters where char is signed: there a byte such as 0xE9 would be negative and would
    // pass for ASCII.
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}
std::string LowerText(std::string_view t) {
    std::string s(t);
    if (AllAscii(s)) {
        for (char& c : s) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else {
        // The length is given explicitly, so the mapping covers the whole buffer even when the
        // text contains zero bytes. The case is changed in place.
        CharLowerBuffA(s.data(), static_cast<DWORD>(s.size()));
    }
    return s;
}
std::string UpperText(std::string_view t) {
    std::string s(t);
    if (AllAscii(s)) {
        for (char& c : s) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    } else {
        CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    }
    return s;
}

std::string Repeat(uint32_t count, char c) { return std::string(count, c); }

// The part of a text for Left, Right and Mid; false after raising 5.
bool LeftPart(zelContext* context, std::string_view t, int32_t length, std::string* out) {
    // A length of -1 becomes 65535 and is refused, while 65536 becomes 0 and gives an empty text.
    // A length beyond the text is no error, since substr stops at the end.
    uint32_t n = Unsigned16(length);
    if (n > kMaxPosition) { RaiseError(context, kErrIllegalCall); return false; }
    *out = std::string(t.substr(0, n));
    return true;
}
bool RightPart(zelContext* context, std::string_view t, int32_t length, std::string* out) {
    // The length is capped at the text's size before the subtraction, which would otherwise wrap
    // around. For "abc", 2 starts at offset 1 and gives "bc", and 5 gives all of "abc".
    uint32_t n = Unsigned16(length);
    if (n > kMaxPosition) { RaiseError(context, kErrIllegalCall); return false; }
    *out = std::string(t.substr(t.size() - std::min<size_t>(n, t.size())));
    return true;
}
// Unlike start, length arrives already reduced to 16 bits by the caller. With "abcde", start 2 and
// length 3 the result is "bcd".
bool MidPart(zelContext* context, std::string_view t, int32_t start, uint32_t length, std::string* out) {
    uint32_t s = Unsigned16(start);
    // A start of 0 is refused, which also keeps s - 1 from wrapping below. A start past the end is
    // no error and gives an empty text, tested before substr because substr throws on such a
    // position.
    if (s < 1 || s > kMaxPosition || length > kMaxPosition) { RaiseError(context, kErrIllegalCall); return false; }
    *out = s > t.size() ? std::string() : std::string(t.substr(s - 1, length));
    return true;
}

using Part = bool (*)(zelContext*, std::string_view, int32_t, std::string*);

ZEL_STRING_DESCR StringPart(zelContext* context, ZEL_STRING_DESCR* s, int32_t n, Part part) {
    std::string out;
    return part(context, TextOf(s), n, &out) ? StringResult(context, out) : ZEL_STRING_DESCR{};
}
// Null is answered before the part function checks the length, so a Null text with a length of -1
// gives Null and raises nothing. MidVariant checks in the opposite order.
ZEL_VARIANT* VariantPart(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* v, int32_t n, Part part) {
    std::string text, out;
    switch (VariantArgText(context, v, &text)) {
    case Arg::Null: return VariantResult(result, kVtNull);
    case Arg::Failed: return VariantResult(result, kVtEmpty);
    default: break;
    }
    return part(context, text, n, &out) ? VariantStringResult(context, result, out) : VariantResult(result, kVtEmpty);
}

// Mid statement: overwrite target[start..] with at most length bytes of the replacement.
void MidAssignInto(zelContext* context, std::string_view replacement, uint32_t length, int32_t start, char* target,
                   uint32_t targetLength) {
    uint32_t s = Unsigned16(start);
    // The start must lie inside the target, so an empty target always raises, and a null text
    // pointer, which comes with length 0, is never written. Passing this test also guarantees that
    // targetLength - s + 1 below is at least 1.
    if (targetLength < s || length > kMaxPosition || length == 0 || s == 0) { RaiseError(context, kErrIllegalCall); return; }
    // The smallest of the requested length, the room left and the replacement's size wins. For a
    // 5-byte target, start 4 and a 3-byte replacement with length 3, the room is 5 - 4 + 1 = 2, so
    // bytes 4 and 5 are overwritten.
    uint32_t n = std::min({length, targetLength - s + 1, static_cast<uint32_t>(replacement.size())});
    if (n > 0) memcpy(target + s - 1, replacement.data(), n);
}

// The text of a Variant target, converted to a String in place; false after raising.
bool VariantTarget(zelContext* context, ZEL_VARIANT* target, char** text, uint32_t* length) {
    // Null has no text to overwrite, so here it is an error, whereas the functions that read a
    // Variant answer it with Null.
    if (IsNullArg(target)) { RaiseError(context, kErrNullUse); return false; }
    // Source and destination are the same Variant, so the caller's variable itself becomes a
    // String and stays one, even if the statement then refuses its other arguments.
    if (target->type != kVtString && ChangeVariantType(SinkOf(context), target, target, 0, kVtString) != 0) {
        RaiseError(context, kErrMismatch);
        return false;
    }
    *text = static_cast<char*>(engine::PointerAt(target->value.bstr));
    *length = *text ? ZelStringLen(*text) : 0;
    return true;
}

ZEL_VARIANT IntegerVariant(int16_t v) {
    ZEL_VARIANT x{};
    x.type = kVtInteger;
    x.value.i2 = v;
    return x;
}

// The text of a String target, to be written in place. A shared one-character text is
// first copied into a block of the target's own; false after raising 7 when that fails.
bool DescrTarget(zelContext* context, ZEL_STRING_DESCR* d, char** text, uint32_t* length) {
    *text = nullptr;
    *length = 0;
    // A missing or empty target succeeds with no text and length 0. Pad then does nothing, while
    // MidAssignInto raises because no start fits.
    if (!d || !d->length) return true;
    // Writing into a shared one-character text would change every other string that uses it, hence
    // the private copy first.
    if (IsSharedCharacterText(*d)) {
        ZEL_STRING_DESCR own = MakeStringDescr(HeapOf(context), ZelDescrText(*d), d->length);
        // Checked before the descriptor is replaced, so the target keeps its old text when memory
        // runs out.
        if (!own.text) { RaiseError(context, kErrNoMemory); return false; }
        *d = own;
    }
    *text = static_cast<char*>(engine::PointerAt(d->text));
    *length = d->length;
    return true;
}

// LSet and RSet: the target keeps its length.
void Pad(std::string_view source, char* target, uint32_t t, bool right) {
    // Covers the empty targets that DescrTarget and VariantTarget report as length 0.
    if (t == 0 || !target) return;
    uint32_t s = static_cast<uint32_t>(source.size());
    // A source that is too long loses its end in both directions: "abcdef" set into 4 bytes leaves
    // "abcd" for RSet as well as for LSet.
    if (s >= t) { memcpy(target, source.data(), t); return; }
    // For "ab" in a 5-byte target, RSet writes three blanks and then "ab"; LSet writes "ab" and
    // then three blanks.
    if (right) {
        memset(target, ' ', t - s);
        memcpy(target + (t - s), source.data(), s);
    } else {
        memcpy(target, source.data(), s);
        memset(target + s, ' ', t - s);
    }
}
void PadVariant(zelContext* context, ZEL_STRING_DESCR* source, ZEL_VARIANT* target, bool right) {
    uint32_t t = 0;
    char* text = nullptr;
    if (VariantTarget(context, target, &text, &t)) Pad(TextOf(source), text, t, right);
}

// Position of sought in text from start (1-based), or 0.
int32_t Find(std::string_view text, std::string_view sought, uint32_t start, bool ignoreCase) {
    // This must come before the test for an empty sought text, which is found at start only if
    // start lies within the text: in "abc" it is found at 3 for start 3, but start 4 gives 0.
    if (text.size() < start) return 0;
    if (sought.empty()) return static_cast<int32_t>(start);
    if (sought.size() > text.size()) return 0;
    if (!ignoreCase) {
        // The caller must have refused a start of 0, because start - 1 would wrap to a huge
        // offset.
        size_t found = text.find(sought, start - 1);
        return found == std::string_view::npos ? 0 : static_cast<int32_t>(found + 1);
    }
    // Tries each position in turn and returns the first match. Searching "Hello" for "LO" from 1
    // matches at offset 3 and returns 4.
    for (size_t p = start - 1; p + sought.size() <= text.size(); ++p) {
        std::string_view candidate = text.substr(p, sought.size());
        // The user's locale decides which letters are equal. Both lengths are passed because the
        // views need not end in a zero byte. A candidate has as many bytes as the sought text, so
        // equal texts of different byte lengths are not matched.
        if (CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, candidate.data(), static_cast<int>(candidate.size()),
                           sought.data(), static_cast<int>(sought.size())) == CSTR_EQUAL)
            return static_cast<int32_t>(p + 1);
    }
    return 0;
}

ZEL_VARIANT* InstrResult(ZEL_VARIANT* result, uint32_t start, std::string_view text, std::string_view sought,
                         int32_t compare) {
    // Only the low 16 bits of the mode count, and any nonzero value ignores case. StrComp is
    // stricter and accepts just 0 and 1.
    int32_t at = text.empty() ? 0 : Find(text, sought, start, static_cast<int16_t>(compare) != 0);
    VariantResult(result, kVtLong)->value.i4 = at;
    return result;
}

ZEL_VARIANT* InstrVariant(ZEL_VARIANT* result, zelContext* context, int32_t start, ZEL_VARIANT* text, ZEL_VARIANT* sought,
                          int32_t compare) {
    uint32_t s = Unsigned16(start);
    // The start is checked before the texts, so a bad start raises even when one of them is Null.
    if (s == 0 || s > kMaxPosition) { RaiseError(context, kErrIllegalCall); return VariantResult(result, kVtEmpty); }
    if (IsNullArg(text) || IsNullArg(sought)) return VariantResult(result, kVtNull);
    // These are the stores VariantTextView is given for the views below, so they must live until
    // the search is done.
    std::string copies[2];
    std::string_view t, f;
    if (!VariantTextView(context, text, &copies[0], &t) || !VariantTextView(context, sought, &copies[1], &f))
        return VariantResult(result, kVtEmpty);
    return InstrResult(result, s, t, f, compare);
}

// InStr of two String variables or values: their own text is searched where it lies, with
// the Variant form's result (a Long in a Variant) and its checks of the start.
ZEL_VARIANT* InstrStrings(ZEL_VARIANT* result, zelContext* context, int32_t start, ZEL_STRING_DESCR* text,
                          ZEL_STRING_DESCR* sought, int32_t compare) {
    uint32_t s = Unsigned16(start);
    if (s == 0 || s > kMaxPosition) { RaiseError(context, kErrIllegalCall); return VariantResult(result, kVtEmpty); }
    return InstrResult(result, s, TextOf(text), TextOf(sought), compare);
}

// The repeated character of String(): false after raising.
bool RepeatedCharacter(zelContext* context, ZEL_VARIANT* character, char* out) {
    ZEL_VARIANT v = ValueOf(character);
    // A String contributes its first byte and the rest is ignored; an empty one has nothing to
    // repeat and raises.
    if (v.type == kVtString) {
        std::string_view t = BstrText(v.value.bstr);
        if (t.empty()) { RaiseError(context, kErrIllegalCall); return false; }
        *out = t[0];
        return true;
    }
    // Any other type goes through Integer, and only the low byte of the number is used: 321 is
    // 0x141, which leaves 0x41, the letter A.
    ZEL_VARIANT i;
    if (v.type == kVtInteger) i = v;
    else if (!CoerceVariant(context, &i, &v, kVtInteger)) return false;
    *out = static_cast<char>(i.value.i2 & 0xFF);
    return true;
}

bool RepeatArguments(zelContext* context, int32_t count, ZEL_VARIANT* character, std::string* out) {
    // The count is read as a signed 16-bit number, so 40000 becomes -25536 and is refused. It is
    // checked before the character, whose errors appear only with a valid count; a count of 0
    // still needs a valid character.
    auto n = static_cast<int16_t>(count);
    char c = 0;
    if (n < 0) { RaiseError(context, kErrIllegalCall); return false; }
    if (!RepeatedCharacter(context, character, &c)) return false;
    *out = Repeat(static_cast<uint32_t>(n), c);
    return true;
}

// Where FindField stopped. When the text has too few fields, start is the end of the text, length
// is 0, and found tells SetField how many separators are there.
struct Field {
    size_t start = 0;    // 0-based
    size_t found = 0;    // separators passed
    size_t length = 0;
};

// Each byte of separators is a separator by itself, and two in a row enclose an empty field. For
// field 2 of "a,b,c" the loop passes one comma and stops at offset 2; the scan for the end then
// gives length 1.
Field FindField(std::string_view text, uint32_t n, std::string_view separators) {
    Field f;
    size_t i = 0;
    while (f.found + 1 < n && i < text.size()) {
        if (separators.find(text[i]) != std::string_view::npos) ++f.found;
        ++i;
    }
    // The loop can also end because the text ran out. For field 4 of "a,b" only one separator was
    // passed, so start is 3, the end of the text.
    f.start = f.found + 1 < n ? text.size() : i;
    size_t end = f.start;
    while (end < text.size() && separators.find(text[end]) == std::string_view::npos) ++end;
    f.length = end - f.start;
    return f;
}

bool FieldArguments(zelContext* context, int32_t number, std::string_view separators) {
    // Both field functions rely on this: SetField takes the first separator as padding, and the
    // field number has to be 1 to 32767 once cut to 16 bits.
    if (separators.empty() || static_cast<int16_t>(number) <= 0) { RaiseError(context, kErrIllegalCall); return false; }
    return true;
}

}  // namespace

int32_t Len(zelContext*, ZEL_STRING_DESCR* s) { return CharacterCount(TextOf(s)); }
ZEL_VARIANT* LenVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* v) {
    ZEL_VARIANT value = ValueOf(v);
    if (value.type == kVtNull) return VariantResult(result, kVtNull);
    int32_t n = 0;
    // A String is counted where it lies, without a copy. Empty counts as 0, and any other type is
    // measured by the text it converts to.
    if (value.type == kVtString) n = CharacterCount(BstrText(value.value.bstr));
    else if (value.type != kVtEmpty) {
        std::string text;
        if (!VariantText(context, v, &text)) return VariantResult(result, kVtEmpty);
        n = CharacterCount(text);
    }
    VariantResult(result, kVtLong)->value.i4 = n;
    return result;
}

ZEL_STRING_DESCR LTrimString(zelContext* c, ZEL_STRING_DESCR* s) { return StringResult(c, LTrimText(TextOf(s))); }
ZEL_STRING_DESCR RTrimString(zelContext* c, ZEL_STRING_DESCR* s) { return StringResult(c, RTrimText(TextOf(s))); }
ZEL_STRING_DESCR TrimString(zelContext* c, ZEL_STRING_DESCR* s) { return StringResult(c, TrimText(TextOf(s))); }
ZEL_VARIANT* LTrimVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantTransform(r, c, v, LTrimText); }
ZEL_VARIANT* RTrimVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantTransform(r, c, v, RTrimText); }
ZEL_VARIANT* TrimVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantTransform(r, c, v, TrimText); }
ZEL_STRING_DESCR LCaseString(zelContext* c, ZEL_STRING_DESCR* s) { return StringResult(c, LowerText(TextOf(s))); }
ZEL_STRING_DESCR UCaseString(zelContext* c, ZEL_STRING_DESCR* s) { return StringResult(c, UpperText(TextOf(s))); }
ZEL_VARIANT* LCaseVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantTransform(r, c, v, LowerText); }
ZEL_VARIANT* UCaseVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return VariantTransform(r, c, v, UpperText); }

ZEL_STRING_DESCR LeftString(zelContext* c, ZEL_STRING_DESCR* s, int32_t n) { return StringPart(c, s, n, LeftPart); }
ZEL_STRING_DESCR RightString(zelContext* c, ZEL_STRING_DESCR* s, int32_t n) { return StringPart(c, s, n, RightPart); }
ZEL_VARIANT* LeftVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v, int32_t n) { return VariantPart(r, c, v, n, LeftPart); }
ZEL_VARIANT* RightVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v, int32_t n) { return VariantPart(r, c, v, n, RightPart); }

ZEL_STRING_DESCR MidString(zelContext* context, ZEL_STRING_DESCR* s, int32_t start, int32_t length) {
    std::string out;
    return MidPart(context, TextOf(s), start, Unsigned16(length), &out) ? StringResult(context, out) : ZEL_STRING_DESCR{};
}
// The greatest length MidPart accepts stands for "to the end", since the cut stops there anyway.
ZEL_STRING_DESCR MidStringRest(zelContext* context, ZEL_STRING_DESCR* s, int32_t start) {
    std::string out;
    return MidPart(context, TextOf(s), start, kMaxPosition, &out) ? StringResult(context, out) : ZEL_STRING_DESCR{};
}
ZEL_VARIANT* MidVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* v, int32_t start, int32_t length) {
    uint32_t s = Unsigned16(start), n = Unsigned16(length);
    // Position and length are checked before the Variant is looked at, so a start of 0 raises even
    // for a Null text.
    if (s == 0 || s > kMaxPosition || n > kMaxPosition) { RaiseError(context, kErrIllegalCall); return VariantResult(result, kVtEmpty); }
    std::string text, out;
    switch (VariantArgText(context, v, &text)) {
    case Arg::Null: return VariantResult(result, kVtNull);
    case Arg::Failed: return VariantResult(result, kVtEmpty);
    default: break;
    }
    // The result can be ignored: these are the same limits as checked above, so the call cannot
    // fail here.
    MidPart(context, text, start, n, &out);
    return VariantStringResult(context, result, out);
}
ZEL_VARIANT* MidVariantRest(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* v, int32_t start) {
    return MidVariant(result, context, v, start, kMaxPosition);
}

void MidAssign(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t length, int32_t start, ZEL_STRING_DESCR* target) {
    uint32_t t = 0;
    char* text = nullptr;
    if (DescrTarget(c, target, &text, &t)) MidAssignInto(c, TextOf(replacement), Unsigned16(length), start, text, t);
}
// The replacement's own length is the limit, so a null or empty replacement passes 0, which
// MidAssignInto refuses with an error. The Variant form passes 32767 instead, and there an empty
// replacement leaves the text as it is.
void MidAssign2(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t start, ZEL_STRING_DESCR* target) {
    MidAssign(c, replacement, replacement ? replacement->length : 0, start, target);
}
// A fixed-length target has no descriptor: the caller supplies its storage and size, so there is
// no shared text to detach and nothing to convert.
void MidAssignFixed(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t length, int32_t start, int32_t targetLength,
                    char* target) {
    MidAssignInto(c, TextOf(replacement), Unsigned16(length), start, target, Unsigned16(targetLength));
}
void MidAssign2Fixed(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t start, int32_t targetLength, char* target) {
    MidAssignFixed(c, replacement, replacement ? replacement->length : 0, start, targetLength, target);
}
void MidAssignVariant(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t length, int32_t start, ZEL_VARIANT* target) {
    uint32_t t = 0;
    char* text = nullptr;
    // The target is converted first, so a number in it has already become a String when a bad
    // start is refused.
    if (VariantTarget(c, target, &text, &t)) MidAssignInto(c, TextOf(replacement), Unsigned16(length), start, text, t);
}
void MidAssign2Variant(zelContext* c, ZEL_STRING_DESCR* replacement, int32_t start, ZEL_VARIANT* target) {
    MidAssignVariant(c, replacement, kMaxPosition, start, target);
}

ZEL_STRING_DESCR ChrString(zelContext* context, int32_t code) {
    auto c = static_cast<int16_t>(code);
    // The code is judged by its low 16 bits, and 256 or a negative one raises. Code 0 is valid and
    // gives a one-byte text, which is why the length is passed along with the character.
    if (c < 0 || c > 255) { RaiseError(context, kErrIllegalCall); return {}; }
    char character = static_cast<char>(c);
    return StringResult(context, std::string_view(&character, 1));
}
ZEL_VARIANT* ChrVariant(ZEL_VARIANT* result, zelContext* context, int32_t code) {
    auto c = static_cast<int16_t>(code);
    if (c < 0 || c > 255) { RaiseError(context, kErrIllegalCall); return VariantResult(result, kVtEmpty); }
    return VariantStringResult(context, result, std::string(1, static_cast<char>(c)));
}
int16_t Asc(zelContext* context, ZEL_STRING_DESCR* s) {
    std::string_view t = TextOf(s);
    if (t.empty()) { RaiseError(context, kErrIllegalCall); return 0; }
    // The unsigned cast keeps bytes from 0x80 up positive: 0xE9 gives 233, not -23. Only the first
    // byte is read, also in double-byte text.
    return static_cast<uint8_t>(t[0]);
}

// The last parameter is ignored and the search always distinguishes case. The result is a plain
// Integer, with 0 both for "not found" and after raising.
int16_t InstrBinaryFrom(zelContext* context, int32_t start, ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* sought, int32_t) {
    uint32_t s = Unsigned16(start);
    if (s < 1 || s > kMaxPosition) { RaiseError(context, kErrIllegalCall); return 0; }
    return static_cast<int16_t>(Find(TextOf(text), TextOf(sought), s, false));
}
int16_t InstrBinary(zelContext* context, ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* sought, int32_t unused) {
    return InstrBinaryFrom(context, 1, text, sought, unused);
}
ZEL_VARIANT* Instr(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* text, ZEL_VARIANT* sought, int32_t compare) {
    return InstrVariant(r, c, 1, text, sought, compare);
}
ZEL_VARIANT* InstrFrom(ZEL_VARIANT* r, zelContext* c, int32_t start, ZEL_VARIANT* text, ZEL_VARIANT* sought, int32_t compare) {
    return InstrVariant(r, c, start, text, sought, compare);
}
ZEL_VARIANT* InstrText(ZEL_VARIANT* r, zelContext* c, ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* sought, int32_t compare) {
    return InstrStrings(r, c, 1, text, sought, compare);
}
ZEL_VARIANT* InstrTextFrom(ZEL_VARIANT* r, zelContext* c, int32_t start, ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* sought,
                           int32_t compare) {
    return InstrStrings(r, c, start, text, sought, compare);
}

void LSet(zelContext* c, ZEL_STRING_DESCR* source, ZEL_STRING_DESCR* target) {
    uint32_t t = 0;
    char* text = nullptr;
    if (DescrTarget(c, target, &text, &t)) Pad(TextOf(source), text, t, false);
}
void RSet(zelContext* c, ZEL_STRING_DESCR* source, ZEL_STRING_DESCR* target) {
    uint32_t t = 0;
    char* text = nullptr;
    if (DescrTarget(c, target, &text, &t)) Pad(TextOf(source), text, t, true);
}
// No context is needed because nothing here can raise: Pad skips a null or zero-length target.
void LSetFixed(zelContext*, ZEL_STRING_DESCR* source, int32_t length, char* target) {
    Pad(TextOf(source), target, Unsigned16(length), false);
}
void RSetFixed(zelContext*, ZEL_STRING_DESCR* source, int32_t length, char* target) {
    Pad(TextOf(source), target, Unsigned16(length), true);
}
void LSetVariant(zelContext* c, ZEL_STRING_DESCR* source, ZEL_VARIANT* target) { PadVariant(c, source, target, false); }
void RSetVariant(zelContext* c, ZEL_STRING_DESCR* source, ZEL_VARIANT* target) { PadVariant(c, source, target, true); }

ZEL_STRING_DESCR SpaceString(zelContext* context, int32_t count) {
    // 32 is the code of the blank. StringString does the rest, including refusing a negative
    // count.
    ZEL_VARIANT blank = IntegerVariant(32);
    return StringString(context, count, &blank);
}
ZEL_VARIANT* SpaceVariant(ZEL_VARIANT* result, zelContext* context, int32_t count) {
    ZEL_VARIANT blank = IntegerVariant(32);
    return StringVariant(result, context, count, &blank);
}
ZEL_STRING_DESCR StringString(zelContext* context, int32_t count, ZEL_VARIANT* character) {
    std::string out;
    return RepeatArguments(context, count, character, &out) ? StringResult(context, out) : ZEL_STRING_DESCR{};
}
ZEL_VARIANT* StringVariant(ZEL_VARIANT* result, zelContext* context, int32_t count, ZEL_VARIANT* character) {
    std::string out;
    return RepeatArguments(context, count, character, &out) ? VariantStringResult(context, result, out)
                                                            : VariantResult(result, kVtEmpty);
}

namespace {

// StrComp's modes: 0 binary, 1 text; anything else raises 5.
bool IsCompareMode(int32_t compare) { return static_cast<int16_t>(compare) == 0 || static_cast<int16_t>(compare) == 1; }
ZEL_VARIANT* RefuseCompareMode(ZEL_VARIANT* result, zelContext* context) {
    RaiseError(context, kErrIllegalCall);
    return VariantResult(result, kVtEmpty);
}

// StrComp's order of two texts in a valid mode, as -1, 0 or 1 in an Integer Variant.
ZEL_VARIANT* StrCompResult(ZEL_VARIANT* result, std::string_view x, std::string_view y, int32_t compare) {
    auto mode = static_cast<int16_t>(compare);
    auto lx = static_cast<uint32_t>(x.size()), ly = static_cast<uint32_t>(y.size());
    // Mode 0 compares the bytes as they are; mode 1 hands lstrcmpiA to the counted comparison, so
    // case is ignored by the system's rules.
    int16_t order = mode == 0 ? CompareCountedBytes(x.data(), lx, y.data(), ly)
                              : CompareCountedText(x.data(), lx, y.data(), ly, lstrcmpiA);
    // The comparison's sign alone is kept, so callers see exactly -1, 0 or 1 whatever size the
    // difference had.
    VariantResult(result, kVtInteger)->value.i2 = static_cast<int16_t>(order < 0 ? -1 : (order > 0 ? 1 : 0));
    return result;
}

}  // namespace

ZEL_VARIANT* StrComp(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* a, ZEL_VARIANT* b, int32_t compare) {
    // Null wins over every other check: even an invalid mode gives Null here and raises nothing.
    if (IsNullArg(a) || IsNullArg(b)) return VariantResult(result, kVtNull);
    ZEL_VARIANT sa, sb;
    if (ConvertVariant(context, &sa, a, kVtString) != 0) {
        RaiseError(context, kErrStrCompArguments);
        return VariantResult(result, kVtEmpty);
    }
    if (ConvertVariant(context, &sb, b, kVtString) != 0) {
        // The first conversion already succeeded, so its text has to be released before leaving on
        // the second one's failure.
        ClearValue(context, &sa);
        RaiseError(context, kErrStrCompArguments);
        return VariantResult(result, kVtEmpty);
    }
    // The mode is judged after both conversions, so an argument that has no text is reported
    // first. The error itself is raised only after both converted values are cleared.
    bool valid = IsCompareMode(compare);
    // The views point into sa and sb, so the comparison must finish before they are cleared. The
    // Integer it stores refers to neither.
    if (valid) StrCompResult(result, BstrText(sa.value.bstr), BstrText(sb.value.bstr), compare);
    ClearValue(context, &sa);
    ClearValue(context, &sb);
    return valid ? result : RefuseCompareMode(result, context);
}
// StrComp of two Strings compares their own text.
ZEL_VARIANT* StrCompStrings(ZEL_VARIANT* result, zelContext* context, ZEL_STRING_DESCR* a, ZEL_STRING_DESCR* b,
                            int32_t compare) {
    return IsCompareMode(compare) ? StrCompResult(result, TextOf(a), TextOf(b), compare) : RefuseCompareMode(result, context);
}

ZEL_STRING_DESCR GetField(zelContext* context, ZEL_STRING_DESCR* text, int32_t number, ZEL_STRING_DESCR* separators) {
    if (!FieldArguments(context, number, TextOf(separators))) return {};
    std::string_view t = TextOf(text);
    // A number past the last field yields an empty text and no error. With the separators ";,"
    // field 3 of "a;b,c" is "c".
    Field f = FindField(t, Unsigned16(number), TextOf(separators));
    return StringResult(context, t.substr(f.start, f.length));
}

ZEL_STRING_DESCR SetField(zelContext* context, ZEL_STRING_DESCR* text, int32_t number, ZEL_STRING_DESCR* replacement,
                          ZEL_STRING_DESCR* separators) {
    std::string_view seps = TextOf(separators);
    if (!FieldArguments(context, number, seps)) return {};
    std::string_view t = TextOf(text);
    uint32_t n = Unsigned16(number);
    Field f = FindField(t, n, seps);
    // Separators to add so that the field exists. For field 5 of "a,b" one was passed, so 5 - 1 -
    // 1 = 3 are added, and setting "x" gives "a,b,,,x".
    size_t missing = n > f.found + 1 ? n - f.found - 1 : 0;
    std::string out(t.substr(0, f.start));
    // Padding uses the first separator, whichever ones the text already contains.
    out.append(missing, seps[0]);
    out.append(TextOf(replacement));
    // The rest begins with the separator that ended the old field, so later fields keep their
    // numbers. After padding, the offset is the end of the text and nothing is added.
    out.append(t.substr(f.start + f.length));
    return StringResult(context, out);
}
