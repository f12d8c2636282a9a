// Input #, Line Input #, Input$ and Input from the user: fields scanned from a buffer
// filled from the file in 128-byte steps (or holding the host's reply). Each statement
// gives back what it read ahead, so between statements the file position is exact.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DateText.h"
#include "EngineAddress.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "NumberText.h"
#include "InputText.h"
#include "VariantArguments.h"

namespace {

constexpr size_t kFillStep = 128;
constexpr size_t kInputBufferMax = 65535;
constexpr size_t kNumberTextMax = 40;
constexpr char kCtrlZ = 0x1A;

InputState& StateOf(zelContext* context) { return ThreadStateOf(context).input; }

// Appends up to n bytes from the file; 0 or a Basic error.
int16_t Fill(zelContext* context, size_t n) {
    InputState& s = StateOf(context);
    if (s.atEnd) return 0;
    // Tested before the read, so a refused fill leaves the buffer as it was; with n = 128 that
    // happens once more than 65407 bytes are held.
    if (s.buffer.size() + n > kInputBufferMax) return kErrInputTooLarge;
    FileSlotScope hold(FileTableOf(context), s.fileNumber);
    OpenFileRecord* f = hold.File();
    if (!f) return kErrIllegalCall;
    if (int16_t e = CheckDriveOfPath(f->fullPath)) return e;
    std::string part(n, '\0');
    DWORD got = 0;
    {
        QuietFileErrors quiet;
        if (!ReadFile(f->handle, part.data(), DWORD(n), &got, nullptr)) got = 0;
    }
    part.resize(got);
    // Ctrl-Z ends the data: it and what follows are dropped. The part is then shorter than n,
    // which sets atEnd below just as a short read does, so no later fill reads beyond the mark.
    size_t stop = part.find(kCtrlZ);
    if (stop != std::string::npos) part.resize(stop);
    s.buffer += part;
    if (part.size() < n) s.atEnd = true;
    if (!s.atEnd && !s.buffer.empty() && s.buffer.back() == '\r') return Fill(context, 1);   // never split CR LF
    return 0;
}

// True when a byte is available at index i, reading more as needed.
void FailInput(zelContext* context, int16_t error);

// Reading can move the buffer's storage, so callers keep indexes into it, not pointers. The loop
// runs again after a successful fill because one step may not reach i.
bool Available(zelContext* context, size_t i) {
    InputState& s = StateOf(context);
    while (i >= s.buffer.size()) {
        // File number 0 is the user's reply, which is complete from the start and has no file to
        // read from.
        if (s.atEnd || s.fileNumber == 0) return false;
        int16_t e = Fill(context, kFillStep);
        if (e == 0) continue;
        // A field that outgrows the 64K buffer fails the statement; any other failed read
        // counts as the end of the data.
        s.atEnd = true;
        // FailInput empties the buffer and sets the position to 0, so an index the caller worked
        // out earlier may now lie beyond the data.
        if (e == kErrInputTooLarge) FailInput(context, e);
        return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool LineEndAt(zelContext* context, size_t i) {
    InputState& s = StateOf(context);
    // A CR without LF is ordinary data. Each Available call must come before the access it guards,
    // since it may have to read the byte first.
    return Available(context, i) && s.buffer[i] == '\r' && Available(context, i + 1) && s.buffer[i + 1] == '\n';
}

void SkipBlanks(zelContext* context) {
    InputState& s = StateOf(context);
    while (Available(context, s.position) && IsBlank(s.buffer[s.position])) ++s.position;
}

// Passes blanks and then at most one comma or line end. After 12 in "12 ,5" the position lands on
// 5; in "12 34" the blank alone separates the fields. In "1,,2" the second comma remains, so the
// middle field is empty.
void EndOfInputField(zelContext* context) {
    InputState& s = StateOf(context);
    SkipBlanks(context);
    if (Available(context, s.position) && s.buffer[s.position] == ',') ++s.position;
    else if (LineEndAt(context, s.position)) s.position += 2;
}

// The index of the first delimiter from the position on (a comma, a line end and, when
// asked, a blank), or npos at the end of the data.
size_t FindDelimiter(zelContext* context, bool blanks) {
    InputState& s = StateOf(context);
    for (size_t i = s.position; Available(context, i); ++i) {
        char c = s.buffer[i];
        if (c == ',' || (blanks && IsBlank(c)) || LineEndAt(context, i)) return i;
    }
    return std::string::npos;
}

// Moves past the delimiter at i: one character, or two for a line end.
void PassDelimiter(zelContext* context, size_t i) {
    InputState& s = StateOf(context);
    if (i == std::string::npos) { s.position = s.buffer.size(); return; }
    s.position = i + (LineEndAt(context, i) ? 2 : 1);
}

void EndInput(zelContext* context) {
    InputState& s = StateOf(context);
    // The buffer mirrors the file byte for byte from startOffset, so the offset plus the consumed
    // count is the true position: start 100 with 12 of 128 bytes used moves the file back to 112.
    // Nothing moves when the whole buffer was consumed.
    if (s.active && s.fileNumber > 0 && s.position != s.buffer.size()) {
        FileSlotScope hold(FileTableOf(context), s.fileNumber);
        if (OpenFileRecord* f = hold.File()) MoveFilePosition(*f, int64_t(s.startOffset) + int64_t(s.position));
    }
    s.buffer.clear();
    // Clearing alone would keep the capacity, up to 64K, in the thread's state.
    s.buffer.shrink_to_fit();
    s.position = 0;
    s.active = false;
}

// The file position is put back before the error is raised. EndInput also clears the active flag,
// so an InputTerm that follows a failure does not move the file again.
void FailInput(zelContext* context, int16_t error) {
    EndInput(context);
    RaiseError(context, error);
}

// Blanks skipped; false at the end of the data (a file then fails with 62).
bool FieldStarts(zelContext* context) {
    SkipBlanks(context);
    InputState& s = StateOf(context);
    if (Available(context, s.position)) return true;
    // A user's reply that runs out gives false without an error, so callers check ErrorRaised to
    // tell that case from a failed file read.
    if (s.fileNumber > 0) FailInput(context, kErrInputPastEnd);
    return false;
}

// The number at the position (0 when the text does not begin with one); the field is
// then consumed.
bool NumberField(zelContext* context, double* value) {
    *value = 0;
    if (!FieldStarts(context)) return false;
    InputState& s = StateOf(context);
    // Called for its effect of bringing the next 40 characters into the buffer; the result does
    // not matter, because a number may be shorter than that and substr stops at the end of the
    // data.
    Available(context, s.position + kNumberTextMax - 1);
    std::string text = s.buffer.substr(s.position, kNumberTextMax);
    *value = strtod(text.c_str(), nullptr);
    // The whole field is passed, not just what strtod used: "12abc,7" gives 12 and the next field
    // starts at 7.
    size_t end = FindDelimiter(context, true);
    if (end == std::string::npos) s.position = s.buffer.size();
    else { s.position = end; EndOfInputField(context); }
    return true;
}

// Needs a byte at the position, which callers establish through FieldStarts. Between quotes,
// commas and line ends belong to the text, and a missing closing quote takes the rest of the data.
std::string QuotedOrPlainText(zelContext* context) {
    InputState& s = StateOf(context);
    if (s.buffer[s.position] == '"') {
        ++s.position;
        size_t i = s.position;
        while (Available(context, i) && s.buffer[i] != '"') ++i;
        std::string text = s.buffer.substr(s.position, i - s.position);
        if (i < s.buffer.size()) { s.position = i + 1; EndOfInputField(context); }
        else s.position = s.buffer.size();
        return text;
    }
    // Blanks do not end plain text, so those before the comma stay: "ab ,c" gives "ab" with its
    // trailing blank. Leading ones were already skipped by FieldStarts.
    size_t end = FindDelimiter(context, false);
    std::string text = s.buffer.substr(s.position, end == std::string::npos ? std::string::npos : end - s.position);
    PassDelimiter(context, end);
    return text;
}

void StoreString(zelContext* context, ZEL_STRING_DESCR* target, const std::string& text) {
    // The length is narrowed to 16 bits below, so longer text has to be refused first.
    if (text.size() > kDescrMaxLength) { FailInput(context, kErrOutOfStringSpace); return; }
    AssignStringDescr(HeapOf(context), SinkOf(context), target, text.data(), static_cast<uint16_t>(text.size()));
}

bool SetVariantString(zelContext* context, ZEL_VARIANT* target, const std::string& text) {
    if (text.size() > kDescrMaxLength) { FailInput(context, kErrOutOfStringSpace); return false; }
    // Empty text is stored as a zero address without an allocation; a null pointer therefore means
    // failure just when there was text to copy.
    ZEL_BSTR s = text.empty() ? nullptr : ZelAllocStringLen(text.data(), static_cast<uint16_t>(text.size()));
    if (!text.empty() && !s) { FailInput(context, kErrNoMemory); return false; }
    target->type = kVtString;
    target->value.bstr = s ? engine::AddressOf(s) : 0;
    return true;
}

}  // namespace

void FileInputInit(zelContext* context, int32_t number) {
    auto n = static_cast<int16_t>(number);
    // The error is collected while the file slot is held and raised after the hold has ended.
    int16_t error = 0;
    int32_t start = 0;
    if (!ValidFileNumber(n)) error = kErrBadFileNumber;
    else {
        FileSlotScope hold(FileTableOf(context), n);
        OpenFileRecord* f = hold.File();
        if (!f) error = kErrBadFileNumber;
        else if (f->Mode() != kModeInput) error = kErrInputPastEnd;
        else start = FilePosition(*f);
    }
    if (error) { RaiseError(context, error); return; }
    InputState& s = StateOf(context);
    // A full reset, so nothing left by an earlier statement, such as atEnd, reaches this one.
    s = InputState{};
    s.fileNumber = n;
    // Taken before the first Fill moves the file; EndInput counts from it.
    s.startOffset = start;
    s.active = true;
    if (int16_t e = Fill(context, kFillStep)) FailInput(context, e);
}

void InputTerm(zelContext* context) { EndInput(context); }

void InputInteger(zelContext* context, int16_t* target) {
    double v = 0;
    // When the user's reply has run out there is no error and v is still 0, so the target becomes
    // 0. A failed file read returns with the target untouched.
    if (!NumberField(context, &v) && ErrorRaised(context)) return;
    // The range is tested before the fraction is cut off: 32767.5 overflows although it would
    // truncate to 32767, while -2.7 is stored as -2.
    if (v > 32767 || v < -32768) { FailInput(context, kErrOverflow); return; }
    *target = static_cast<int16_t>(std::trunc(v));
}

void InputLong(zelContext* context, int32_t* target) {
    double v = 0;
    if (!NumberField(context, &v) && ErrorRaised(context)) return;
    if (v > 2147483647.0 || v < -2147483648.0) { FailInput(context, kErrOverflow); return; }
    *target = static_cast<int32_t>(std::trunc(v));
}

void InputSingle(zelContext* context, float* target) {
    double v = 0;
    if (!NumberField(context, &v) && ErrorRaised(context)) return;
    // The limit is the largest finite float. Converting a larger double has no defined result, so
    // the test precedes the cast.
    if (std::fabs(v) > 3.4028234663852886e+38) { FailInput(context, kErrOverflow); return; }
    *target = static_cast<float>(v);
}

void InputDouble(zelContext* context, double* target) {
    double v = 0;
    if (!NumberField(context, &v) && ErrorRaised(context)) return;
    if (std::fabs(v) > 1.79769313486232e+308) { FailInput(context, kErrOverflow); return; }
    *target = v;
}

// The text goes to ParseCurrencyText and not through a double as in NumberField. Text it does not
// accept raises nothing here: the target keeps the 0 set at the start and the field is still
// passed.
void InputCurrency(zelContext* context, int64_t* target) {
    *target = 0;
    if (!FieldStarts(context)) return;
    InputState& s = StateOf(context);
    size_t end = FindDelimiter(context, true);
    std::string text = s.buffer.substr(s.position, end == std::string::npos ? std::string::npos : end - s.position);
    int64_t amount = 0;
    if (ParseCurrencyText(text, &amount) == 0) *target = amount;
    if (end == std::string::npos) s.position = s.buffer.size();
    else { s.position = end; EndOfInputField(context); }
}

void InputStringField(zelContext* context, ZEL_STRING_DESCR* target) {
    if (!FieldStarts(context)) {
        // A user's reply with no fields left gives an empty string; after a file error the target
        // is left alone.
        if (!ErrorRaised(context)) StoreString(context, target, "");
        return;
    }
    StoreString(context, target, QuotedOrPlainText(context));
}

void InputVariant(zelContext* context, ZEL_VARIANT* target) {
    ClearValue(context, target);
    if (!FieldStarts(context)) return;
    InputState& s = StateOf(context);
    char first = s.buffer[s.position];
    // Quoted text becomes a String even when it holds digits, since it bypasses
    // InputTextToVariant.
    if (first == '"') { SetVariantString(context, target, QuotedOrPlainText(context)); return; }
    if (first == '#') {
        size_t close = s.position + 1;
        while (Available(context, close) && s.buffer[close] != '#' && s.buffer[close] != ',' && !LineEndAt(context, close))
            ++close;
        if (close < s.buffer.size() && s.buffer[close] == '#') {
            // Both # marks stay in the literal because InputTextToVariant recognizes dates and
            // #NULL# by them.
            std::string literal = s.buffer.substr(s.position, close - s.position + 1);
            s.position = close + 1;
            EndOfInputField(context);
            InputTextToVariant(context, target, literal);
        } else {
            // No closing # before a comma, line end or the end of the data: the text is kept as a
            // String. "#12,5" gives "#12" and the next field starts at 5.
            std::string text = s.buffer.substr(s.position, close - s.position);
            s.position = close;
            if (close < s.buffer.size()) EndOfInputField(context);
            SetVariantString(context, target, text);
        }
        return;
    }
    size_t end = FindDelimiter(context, false);
    std::string text = s.buffer.substr(s.position, end == std::string::npos ? std::string::npos : end - s.position);
    PassDelimiter(context, end);
    InputTextToVariant(context, target, text);
}

// Commas, quotes and leading blanks are plain data here. "a,b" followed by CR LF and c gives "a,b"
// and moves the position from 0 to 5, past the line end.
void LineInput(zelContext* context, ZEL_STRING_DESCR* target) {
    InputState& s = StateOf(context);
    size_t i = s.position;
    while (Available(context, i) && !LineEndAt(context, i)) ++i;
    std::string line = s.buffer.substr(s.position, i - s.position);
    bool hadLineEnd = i < s.buffer.size();
    // An empty line that has its CR LF is a valid empty string; the error is for data that is used
    // up.
    if (line.empty() && !hadLineEnd) { FailInput(context, kErrInputPastEnd); return; }
    s.position = hadLineEnd ? i + 2 : s.buffer.size();
    StoreString(context, target, line);
}

void UserInputInit(zelContext* context, ZEL_STRING_DESCR* prompt) {
    std::string text(TextOf(prompt));
    std::string reply = UserIO(context, &text, kUserIOInput);
    InputState& s = StateOf(context);
    s = InputState{};
    s.buffer = reply;
    // With atEnd set and file number 0, the field readers work on the reply exactly as on a file's
    // last bytes, and EndInput moves no file.
    s.atEnd = true;
    s.active = true;
}

namespace {
// Input$: count bytes exactly as stored; "" and the error raised when it fails.
std::string InputBytes(zelContext* context, int32_t count, int32_t number) {
    // The count is taken as a signed 16-bit number, so 40000 becomes -25536 and is refused.
    if (int16_t(count) < 0) { RaiseError(context, kErrIllegalCall); return {}; }
    FileInputInit(context, number);
    if (ErrorRaised(context)) return {};
    InputState& s = StateOf(context);
    size_t wanted = static_cast<size_t>(int16_t(count));
    if (s.buffer.size() < wanted) {
        if (s.atEnd) { FailInput(context, kErrInputPastEnd); return {}; }
        // FileInputInit has already buffered the first bytes and left the file just after them, so
        // one direct read adds the rest: for 300 bytes with 128 buffered it asks for 172.
        size_t missing = wanted - s.buffer.size();
        FileSlotScope hold(FileTableOf(context), s.fileNumber);
        OpenFileRecord* f = hold.File();
        std::string part(missing, '\0');
        DWORD got = 0;
        bool read = f && ReadFile(f->handle, part.data(), DWORD(missing), &got, nullptr);
        s.buffer.append(part.data(), got);
        if (!read || got < missing) {
            s.atEnd = true;
            // A read that fails outright and one that comes back short raise different errors.
            FailInput(context, read ? kErrInputPastEnd : kErrDiskNotReady);
            return {};
        }
    }
    std::string result = s.buffer.substr(0, wanted);
    // Marks just the requested bytes as used, so EndInput returns the others: with a count of 10
    // the file ends up 10 bytes past its start offset even though 128 were read.
    s.position = wanted;
    EndInput(context);
    return result;
}
}  // namespace

ZEL_STRING_DESCR InputBytesString(zelContext* context, int32_t count, int32_t number) {
    std::string bytes = InputBytes(context, count, number);
    return ErrorRaised(context) ? ZEL_STRING_DESCR{} : StringResult(context, bytes);
}

ZEL_VARIANT* InputBytesVariant(ZEL_VARIANT* result, zelContext* context, int32_t count, int32_t number) {
    std::string bytes = InputBytes(context, count, number);
    if (ErrorRaised(context)) return VariantResult(result, kVtEmpty);
    return VariantStringResult(context, result, bytes);
}
