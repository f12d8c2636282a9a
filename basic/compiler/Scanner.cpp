/*
 * Turns Basic source text into tokens and literal values for the parser. Bytes come up through
 * RawChar, which reads the innermost open source, and GetChar, which serves pushed-back characters
 * first; ScanToken picks a token by its first character and hands names, numbers, strings and
 * dates to their own routines, and NextToken adds end-of-file handling and the skipping of a
 * procedure body. Lookahead is done by reading and then pushing back, so characters must go back
 * in reverse order of reading. Small flags carry context from one token to the next: what
 * character came before, whether an operand just ended, whether a dot was just read. Metacommands
 * are carried out during scanning and can open a further source on the stack.
 */
#include "GrammarParser.h"   // first: its opcode tables meet windows.h's CONST otherwise
#include "Scanner.h"
#include <windows.h>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "Compiler.h"
#include "DateText.h"
#include "IntlSettings.h"
#include "FileSystemTable.h"
#include "Instance.h"
#include "Keywords.h"
#include "NameLookup.h"
#include "NumberText.h"

namespace compiler {

namespace {

// Longer names are reported and cut, so two names that agree in their first 40 bytes become the
// same name.
constexpr size_t kNameMax = 40;
// Limits both the text of a string literal and the number of characters that can wait in the
// push-back stack.
constexpr size_t kLiteralMax = 1024;
constexpr size_t kTokenMax = 1023;
// Must stay within 16 bits, because RawChar passes the buffer's size to the read call as a
// uint16_t.
constexpr size_t kReadBlock = 2048;
// Compared with the number of open sources, which counts the main one, so eight includes can be
// nested below the main source.
constexpr size_t kIncludeDepth = 8;
constexpr int kCtrlZ = 26;
// Lies outside the byte range, so it can't be mistaken for a character; RawChar goes on returning
// it once the main source has ended.
constexpr int kEndOfInput = -1;
// The host's instance flag that lets blanks stand around a member's dot (a . b): a
// dot after a name or ')' and blanks then separates members, as it does without blanks.
constexpr uint32_t kInstanceFlagSpacedMembers = 0x0100;

// Bytes from 0x80 up pass here whatever they are; ScanName checks them against the code page
// later. An underscore can continue a name but not start one.
bool IsNameStart(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch >= 0x80; }
bool IsNameChar(int ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '_'; }
bool IsBlank(int ch) { return ch == ' ' || ch == '\t' || ch == '\f'; }

// Zero means that the character is no type suffix, and ScanName uses it as a truth value.
uint32_t SuffixType(int ch) {
    switch (ch) {
    case '!': return kDtSingle;
    case '#': return kDtDouble;
    case '$': return kDtString;
    case '%': return kDtInteger;
    case '&': return kDtLong;
    case '@': return kDtCurrency;
    default: return 0;
    }
}

// Clears the whole operand, so the caller must store the value after this call; without a store
// the constant is zero.
void SetConstant(ParseValue* v, uint32_t type, uint16_t vt) {
    memset(&v->op, 0, sizeof v->op);
    v->op.type = type;
    v->op.flags = kOperandConstant;
    v->op.constant.type = vt;
}

// Compares two digit strings of equal length as numbers.
bool DigitsAbove(const std::string& digits, const char* limit) {
    // Strings of different length give false, so a caller tests for a longer one itself: "40000"
    // is above "32767", but "100000" has to be caught by its six digits. Leading zeros must be
    // gone before.
    return digits.size() == strlen(limit) && digits > limit;
}

}  // namespace

Scanner::Scanner(Compiler& compiler) : compiler_(compiler) {}

// The main source is never popped by RawChar, so its file is closed here, as are includes still
// open when a compile is aborted.
Scanner::~Scanner() {
    for (auto& s : sources_)
        if (s.file) ZelFSCloseFile(s.file);
}

// Sources are found along the instance's source path and read through its file-system
// table, so that a host which installed one serves them from wherever it keeps them.
int16_t Scanner::OpenFile(const char* name, Source* source, int16_t notFoundCode) {
    if (!name || !*name) return 64;
    auto* instance = static_cast<zelInstance*>(static_cast<zelInstanceCore*>(compiler_.GetInstance()));
    const char* extensions[] = {"ZEL"};
    char path[MAX_PATH] = "";
    uint16_t mode = instance->sourcePath ? 3 : 1;
    // A host's table gets an empty path list when no source path is set: its search then
    // knows the name is a source of its own (a memory file) rather than one on disk.
    const char* paths = instance->sourcePath;
    // An empty list differs from a null one here.
    if (!paths && (instance->fileSystem.flags & kFileSystemFromHost)) paths = "";
    if (filesystem::Search(instance, mode, paths, name, 1, extensions, path, MAX_PATH - 1) != 0)
        return notFoundCode;
    source->file = ZelFSOpenFile(reinterpret_cast<ZEL_INSTANCE>(instance), path, OF_READ | OF_SHARE_DENY_WRITE);
    if (!source->file) return notFoundCode;
    source->name = name;
    // Position and count are equal in a fresh source, which makes the first RawChar fill this
    // buffer.
    source->buffer.resize(kReadBlock);
    return 0;
}

int16_t Scanner::OpenSource(const char* name) {
    Source source;
    int16_t status = OpenFile(name, &source, 53);
    if (status) {
        // A null name fails in OpenFile with 64 and is reported as empty text, so the assignment
        // below never sees null.
        compiler_.Report(status, name ? name : "");
        return status;
    }
    sourceName_ = name;
    sources_.push_back(std::move(source));
    return 0;
}

// One byte of the innermost source with its line end made a single '\n'; Ctrl-Z or the
// physical end of the main source is given once as Ctrl-Z; an include file's end
// returns to its includer.
int Scanner::RawChar() {
    while (!sources_.empty()) {
        Source& s = sources_.back();
        // An ended include is closed and popped on the next pass, not where its end was found. The
        // line number is taken from the source before pop_back destroys it.
        if (s.ended) {
            if (sources_.size() == 1) return kEndOfInput;
            ZelFSCloseFile(s.file);
            line_ = s.line;
            pendingLines_ = 0;
            sources_.pop_back();
            continue;
        }
        if (s.position == s.count) {
            uint16_t got = ZelFSReadFile(s.file, s.buffer.data(), static_cast<uint16_t>(s.buffer.size()));
            // A failed read counts as an empty one and so ends the source.
            s.count = got == kFsFailure ? 0 : got;
            s.position = 0;
            if (s.count == 0) {
                s.ended = true;
                if (sources_.size() == 1) return kCtrlZ;
                continue;
            }
        }
        int ch = static_cast<unsigned char>(s.buffer[s.position++]);
        // A CR is returned as the line end at once and an LF right after it is swallowed, so CR
        // LF, a lone CR and a lone LF each give one '\n'. The flag is kept in the source, so a
        // pair split between two blocks still counts once.
        if (ch == '\n' && s.lastWasCr) { s.lastWasCr = false; continue; }
        s.lastWasCr = (ch == '\r');
        if (ch == '\r') return '\n';
        // Whatever follows a Ctrl-Z in a source is not read.
        if (ch == kCtrlZ) {
            s.ended = true;
            if (sources_.size() == 1) return kCtrlZ;
            continue;
        }
        return ch;
    }
    return kEndOfInput;
}

int Scanner::GetChar() {
    int ch;
    if (!pushBack_.empty()) {
        ch = pushBack_.back();
        pushBack_.pop_back();
    } else {
        ch = RawChar();
    }
    // Line ends are counted apart from line_ until the next ScanToken, so a message about the
    // current statement still shows its own line.
    if (ch == '\n') ++pendingLines_;
    return ch;
}

void Scanner::UngetChar(int ch) {
    // Nothing needs to be kept, since RawChar returns the end again.
    if (ch == kEndOfInput) return;
    if (ch == '\n') {
        // Takes back the count made by GetChar. If ScanToken has already moved that count into
        // line_, the line number itself steps back; otherwise a line end read twice would count
        // twice.
        if (pendingLines_) --pendingLines_;
        else --line_;
    }
    if (pushBack_.size() < kLiteralMax) pushBack_.push_back(ch);
}

void Scanner::SkipToLineEnd() {
    int ch;
    while ((ch = GetChar()) != '\n' && ch != kCtrlZ && ch != kEndOfInput) {}
    // The line end goes back so that the comment's line still yields its EOL token.
    UngetChar(ch);
}

int Scanner::NextToken(ParseValue* value) {
    // Tokens without a value reach the parser with a zeroed one, including a pending token
    // returned below.
    memset(value, 0, sizeof *value);
    if (eofPending_) {
        eofPending_ = false;
        return END_OF_FILE;
    }
    if (finished_) return 0;
    if (pendingToken_) {
        int token = pendingToken_;
        pendingToken_ = 0;
        return token;
    }
    int token = ScanToken(value);
    // Drops tokens up to END SUB or END FUNCTION. The parser then gets K_END from this call and
    // the SUB or FUNCTION from the next one through pendingToken_. Other pairs, such as END IF,
    // are skipped whole, and the end of the file stops the search.
    while (skippingProcedure_ && token != END_OF_FILE) {
        if (token == K_END) {
            ParseValue next;
            // The word after END goes into a value of its own, so the caller's value still
            // describes END when that token is returned.
            memset(&next, 0, sizeof next);
            int after = ScanToken(&next);
            if (after == K_SUB || after == K_FUNCTION) {
                pendingToken_ = after;
                break;
            }
            if (after == END_OF_FILE) { token = after; break; }
        }
        memset(value, 0, sizeof *value);
        token = ScanToken(value);
    }
    skippingProcedure_ = false;
    if (token == END_OF_FILE) {
        // The end of the file is handed over as END_OF_FILE first and as 0 on the following call;
        // from then on finished_ keeps the answer at 0.
        if (eofDelivered_) { finished_ = true; return 0; }
        eofDelivered_ = true;
    }
    return token;
}

int Scanner::ScanToken(ParseValue* value) {
    // The line feeds of the previous token count from now on, so a message about a
    // statement that its line end completed shows that statement's line.
    line_ += pendingLines_;
    pendingLines_ = 0;
    // True when the last token was a plain name or ')'. It decides whether a dot or '!' separates
    // members, so it is saved before the flag is cleared for the token now being read.
    bool operandBefore = operandEnded_;
    operandEnded_ = false;
    bool spacedMembers = static_cast<zelInstanceCore*>(compiler_.GetInstance())->HostFlags() & kInstanceFlagSpacedMembers;
    for (;;) {
        bool lineStart = previous_ == '\n';
        int ch = GetChar();
        if (ch == kEndOfInput || ch == kCtrlZ) { previous_ = '\n'; return END_OF_FILE; }
        if (IsBlank(ch)) {
            // Only a name in the line's first column is a label: indented, it is a name.
            previous_ = ch;
            // Unless the host allows spaced members, a blank ends the operand: "a.b" gives
            // MEMBER_DOT, while "a .b" gives a plain '.'.
            operandBefore = operandBefore && spacedMembers;
            // A blank, an underscore and the line end continue the line.
            int next = GetChar();
            while (IsBlank(next)) next = GetChar();
            if (next == '_') {
                int after = GetChar();
                while (IsBlank(after)) after = GetChar();
                // previous_ still holds the blank here, so a name in the first column of the
                // continued line is not taken for a label.
                if (after == '\n') continue;
                // The underscore goes back last and is read first. As it can't start a name, the
                // next pass reports it as an illegal character.
                UngetChar(after);
                UngetChar('_');
                continue;
            }
            UngetChar(next);
            continue;
        }
        if (ch == '\n') { previous_ = '\n'; afterDot_ = false; return EOL; }
        previous_ = ch;
        if (ch == '\'') {
            int next = GetChar();
            if (next == '$') {
                std::string text;
                while ((next = GetChar()) != '\n' && next != kCtrlZ && next != kEndOfInput) text += static_cast<char>(next);
                // The line end must go back before the metacommand runs: pushed-back characters
                // are served before any source, so an include's first line comes after this line's
                // EOL.
                UngetChar(next);
                Metacommand(text);
                continue;
            }
            UngetChar(next);
            SkipToLineEnd();
            continue;
        }
        if (IsNameStart(ch)) return ScanName(value, ch, lineStart);
        if (ch >= '0' && ch <= '9') return ScanNumber(value, ch);
        switch (ch) {
        case '"': return ScanString(value);
        case '#': return ScanDate(value);
        case '[': {
            std::string name;
            int next;
            // Anything up to the bracket is taken as the name, blanks and keywords too, with no
            // keyword lookup.
            while ((next = GetChar()) != ']' && next != '\n' && next != kEndOfInput && next != kCtrlZ)
                name += static_cast<char>(next);
            // Without a closing bracket the rest of the line is dropped and scanning resumes at
            // its line end.
            if (next != ']') { UngetChar(next); compiler_.Report(-2091, "["); continue; }
            snprintf(value->name, sizeof value->name, "%.40s", name.c_str());
            return IDENT;
        }
        case '&': {
            int next = GetChar();
            if (next == 'h' || next == 'H' || next == 'o' || next == 'O') return ScanHexOrOctal(value, next);
            UngetChar(next);
            return '&';
        }
        case '.': {
            int next = GetChar();
            // The digit goes back and ScanNumber starts from the dot, so .5 is read as a number
            // with no integer part.
            if (next >= '0' && next <= '9') { UngetChar(next); return ScanNumber(value, '.'); }
            if (operandBefore && spacedMembers)
                while (IsBlank(next)) next = GetChar();
            UngetChar(next);
            // Makes ScanName skip the keyword lookup for the next name, so a member may be called
            // End or Rem.
            afterDot_ = IsNameStart(next) || next == '[';
            return operandBefore ? MEMBER_DOT : '.';
        }
        case '<': {
            int next = GetChar();
            if (next == '=') return LE;
            if (next == '>') return NE;
            UngetChar(next);
            return '<';
        }
        case '>': {
            int next = GetChar();
            if (next == '=') return GE;
            // Both "<>" and "><" mean not equal.
            if (next == '<') return NE;
            UngetChar(next);
            return '>';
        }
        case ':': {
            int next = GetChar();
            if (next == '=') return NAMED_ASSIGN;
            UngetChar(next);
            return ':';
        }
        case '!': {
            // After an operand and before a name, '!' separates members as the dot does.
            int next = GetChar();
            UngetChar(next);
            if (operandBefore && (IsNameStart(next) || next == '[')) {
                afterDot_ = true;
                return MEMBER_DOT;
            }
            return ch;
        }
        case '(': case ')': case '*': case '+': case ',': case '-': case '/': case ';': case '=':
        case '\\': case '^':
            operandEnded_ = (ch == ')');
            return ch;
        // A character that starts no token is reported and passed over, and the scan goes on with
        // the next one.
        default: {
            char text[2] = {static_cast<char>(ch), 0};
            compiler_.Report(-2091, text);
            continue;
        }
        }
    }
}

// Callers test the character first and ask for room second, so the report comes when a further
// character would be added, not when a token exactly fills the limit. A refused character is not
// lost: the caller still holds it.
bool Scanner::TokenHasRoom(size_t length) {
    if (length < kTokenMax) return true;
    compiler_.Report(-2001, "Syntax Error");
    return false;
}

int Scanner::ScanName(ParseValue* value, int first, bool atLineStart) {
    std::string text(1, static_cast<char>(first));
    int ch;
    while (IsNameChar(ch = GetChar()) && TokenHasRoom(text.size())) text += static_cast<char>(ch);
    uint32_t suffix = SuffixType(ch);
    int suffixChar = 0;
    if (suffix) {
        // '&' followed by a name or a text is the operator, '!' followed by a name the
        // member separator; before '(' every suffix belongs to the name (a&(1), F#(2)).
        int next = GetChar();
        UngetChar(next);
        // Digits count as name characters here, so a&1 gives the name a, the operator '&' and the
        // number 1. The following character went back before the suffix does, which keeps their
        // order.
        if ((ch == '&' || ch == '#' || ch == '!') && (IsNameChar(next) || next == '"')) {
            suffix = 0;
            UngetChar(ch);
        } else {
            suffixChar = ch;
        }
    } else {
        UngetChar(ch);
    }
    bool wasAfterDot = afterDot_;
    // Holds for one name only; the old state is kept in wasAfterDot for the tests below.
    afterDot_ = false;
    if (atLineStart && !suffixChar) {
        int next = GetChar();
        UngetChar(next);
        if (next == ':') {
            // A keyword or built-in before a colon is a statement followed by a separator, not a
            // label. The colon stays unread and becomes a token of its own.
            const Keyword* k = FindKeyword(text.data(), text.size());
            if (!k && !LookupBuiltin(text.c_str(), static_cast<zelInstanceCore*>(compiler_.GetInstance()))) {
                snprintf(value->name, sizeof value->name, "%.40s", text.c_str());
                return LABEL;
            }
        }
    }
    // Rem starts a comment that runs to the end of the line, like the apostrophe.
    if (!wasAfterDot && !suffixChar && _stricmp(text.c_str(), "rem") == 0) {
        SkipToLineEnd();
        // Unlike the apostrophe, which leaves no token behind, Rem is passed to the parser as one.
        return REM;
    }
    const Keyword* keyword = wasAfterDot ? nullptr : FindKeyword(text.data(), text.size());
    if (keyword) {
        // EMIT and CRTEMIT are statements only for an instance that has an emit channel.
        auto* instance = static_cast<zelInstance*>(static_cast<zelInstanceCore*>(compiler_.GetInstance()));
        uint8_t enabled = kGroupDollar | (optionWords_ ? kGroupOption : 0) | (dialogWords_ ? kGroupDialog : 0) |
                          (instance->emitCallback ? kGroupEmit : 0);
        // A word whose group isn't enabled at the moment falls through to the end of the method
        // and becomes an ordinary name.
        if (keyword->groups != kGroupAlways && !(keyword->groups & enabled)) keyword = nullptr;
        if (keyword && typeMembers_ && keyword->token == K_END) {
            // Inside TYPE, END starts a member name unless END TYPE follows.
            int next;
            std::string rest;
            while (IsBlank(next = GetChar())) rest += static_cast<char>(next);
            std::string word;
            while (IsNameChar(next)) { word += static_cast<char>(next); next = GetChar(); }
            // The lookahead is undone backwards: first the character after the word, then the word
            // from its last letter, then the blanks. The parser thus reads TYPE again as its own
            // token.
            UngetChar(next);
            for (size_t i = word.size(); i-- > 0;) UngetChar(static_cast<unsigned char>(word[i]));
            for (size_t i = rest.size(); i-- > 0;) UngetChar(static_cast<unsigned char>(rest[i]));
            if (_stricmp(word.c_str(), "type") != 0) keyword = nullptr;
        }
    }
    if (keyword) {
        value->suffixType = suffixChar == '$' ? kDtString : 0;
        // These reports don't stop the token: the keyword is still returned, so parsing goes on. A
        // '$' is accepted only on words of the dollar group, and other suffixes on none.
        if (keyword->token == K_GOSUB)
            compiler_.ReportUnusableKeyword(text);
        else if ((suffixChar && suffixChar != '$') || (suffixChar == '$' && !(keyword->groups & kGroupDollar)))
            compiler_.Report(-2350, text);
        // Keywords carry the table's spelling, not the one in the source.
        snprintf(value->name, sizeof value->name, "%s", keyword->name);
        return keyword->token;
    }
    // A byte above 127 belongs to a name only as a letter or digit of the code page.
    for (char c : text)
        if (static_cast<unsigned char>(c) > 127 && !IsCharAlphaNumericA(c)) {
            compiler_.Report(-2091, std::string(1, c));
            // One report is enough for a name, however many such bytes it has.
            break;
        }
    if (text.size() > kNameMax) compiler_.Report(-2200, text.substr(0, kNameMax));
    snprintf(value->name, sizeof value->name, "%.40s", text.c_str());
    value->suffixType = suffix;
    // Keywords have returned by now, so a dot directly after one is a plain '.', not a member
    // separator.
    operandEnded_ = true;
    return IDENT;
}

int Scanner::ScanNumber(ParseValue* value, int first) {
    // Holds the integer part alone, for the range tests of whole numbers; text collects the
    // complete number for strtod and for messages.
    std::string digits;
    bool isFloat = false;
    int ch = first;
    if (ch != '.') {
        digits += static_cast<char>(ch);
        while ((ch = GetChar()) >= '0' && ch <= '9' && TokenHasRoom(digits.size())) digits += static_cast<char>(ch);
    }
    std::string text = digits;
    if (ch == '.' && TokenHasRoom(text.size())) {
        isFloat = true;
        text += '.';
        while ((ch = GetChar()) >= '0' && ch <= '9' && TokenHasRoom(text.size())) text += static_cast<char>(ch);
    }
    if (ch == 'e' || ch == 'E' || ch == 'd' || ch == 'D') {
        int sign = GetChar();
        int digit = sign;
        if (sign == '+' || sign == '-') digit = GetChar();
        if (digit >= '0' && digit <= '9') {
            isFloat = true;
            // The exponent letter is always stored as 'e', because strtod doesn't know Basic's
            // 'd': 1D5 is converted as 1e5.
            text += 'e';
            if (sign == '-' || sign == '+') text += static_cast<char>(sign);
            text += static_cast<char>(digit);
            while ((ch = GetChar()) >= '0' && ch <= '9' && TokenHasRoom(text.size())) text += static_cast<char>(ch);
        } else {
            // No digit follows, so the letter belongs to the next token. In 1Else the 'l' goes
            // back here and the 'e' further down, leaving the number 1 and the word Else.
            UngetChar(digit);
            if (digit != sign) UngetChar(sign);
        }
    }
    // A suffix character decides the type; anything else is given back.
    int suffix = 0;
    if (ch == '%' || ch == '&' || ch == '!' || ch == '#' || ch == '@') {
        int next = GetChar();
        UngetChar(next);
        // As after a name, '&' before a name, digit or quote is the operator: 1&2 gives three
        // tokens.
        if (ch == '&' && (IsNameChar(next) || next == '"')) UngetChar(ch);
        else suffix = ch;
    } else {
        UngetChar(ch);
    }
    // The error still yields a NUMBER, an Integer zero, so the parser can continue after the
    // message.
    auto illegal = [&]() {
        compiler_.Report(-2000, text);
        SetConstant(value, kDtInteger, kVtInteger);
        return NUMBER;
    };
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    if (!isFloat && suffix == '%') {
        // A minus sign is a token of its own, so the limit is that of the positive range and
        // 32768% is illegal even after a minus.
        if (digits.size() > 5 || DigitsAbove(digits, "32767")) return illegal();
        SetConstant(value, kDtInteger, kVtInteger);
        value->op.constant.value.i2 = static_cast<int16_t>(atoi(digits.c_str()));
        return NUMBER;
    }
    if (!isFloat && suffix == '&') {
        if (digits.size() > 10 || DigitsAbove(digits, "2147483647")) return illegal();
        SetConstant(value, kDtLong, kVtLong);
        value->op.constant.value.i4 = static_cast<int32_t>(strtoll(digits.c_str(), nullptr, 10));
        return NUMBER;
    }
    // Whole numbers with these suffixes have returned above; what arrives here has a fraction or
    // an exponent, like 1.5%.
    if (suffix == '%' || suffix == '&') return illegal();
    if (suffix == '@') {
        // Read as the run time reads Currency text, so the literal holds its amount exactly.
        int64_t amount = 0;
        if (TextToCurrency(text, &amount) != 0) return illegal();
        SetConstant(value, kDtCurrency, kVtCurrency);
        value->op.constant.value.cy = amount;
        return NUMBER;
    }
    // Without a suffix the smallest fitting type is chosen: 32767 is an Integer, 32768 a Long, and
    // 2147483648 falls through to Double.
    if (!isFloat && !suffix) {
        if (digits.size() < 5 || (digits.size() == 5 && !DigitsAbove(digits, "32767"))) {
            SetConstant(value, kDtInteger, kVtInteger);
            value->op.constant.value.i2 = static_cast<int16_t>(atoi(digits.c_str()));
            return NUMBER;
        }
        if (digits.size() < 10 || (digits.size() == 10 && !DigitsAbove(digits, "2147483647"))) {
            SetConstant(value, kDtLong, kVtLong);
            value->op.constant.value.i4 = static_cast<int32_t>(strtoll(digits.c_str(), nullptr, 10));
            return NUMBER;
        }
    }
    // strtod sets errno on a range error but doesn't clear it on success, so an old value would be
    // mistaken for an overflow.
    errno = 0;
    double d = strtod(text.c_str(), nullptr);
    if (suffix == '!') {
        if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) {
            compiler_.Report(6, text);
            d = 0;
        }
        SetConstant(value, kDtSingle, kVtSingle);
        value->op.constant.value.r4 = static_cast<float>(d);
        return NUMBER;
    }
    // ERANGE is also possible for numbers too close to zero; the size test lets those pass with
    // the tiny value strtod returned.
    if (!std::isfinite(d) || (errno == ERANGE && std::fabs(d) > 1)) {
        if (isFloat || suffix) compiler_.Report(6, text); else return illegal();
        d = 0;
    }
    SetConstant(value, kDtDouble, kVtDouble);
    value->op.constant.value.r8 = d;
    return NUMBER;
}

int Scanner::ScanHexOrOctal(ParseValue* value, int radixChar) {
    bool hex = (radixChar == 'h' || radixChar == 'H');
    std::string digits;
    int ch;
    for (;;) {
        ch = GetChar();
        bool digit = hex ? isxdigit(ch) != 0 : (ch >= '0' && ch <= '7');
        if (!digit || !TokenHasRoom(digits.size() + 2)) break;   // after the ampersand and the radix letter
        digits += static_cast<char>(ch);
    }
    int suffix = 0;
    if (ch == '%' || ch == '&') suffix = ch; else UngetChar(ch);
    if (digits.empty()) {
        // Not a number after all: the ampersand stands alone.
        if (suffix) UngetChar(suffix);
        UngetChar(radixChar);
        return '&';
    }
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    uint64_t v = strtoull(digits.c_str(), nullptr, hex ? 16 : 8);
    // Four hex digits are exactly 16 bits, so counting them is enough once leading zeros are gone.
    // Octal digits don't line up with 16 or 32 bits and are judged by value.
    bool fitsInteger = hex ? digits.size() <= 4 : v <= 0xFFFF;
    bool fitsLong = hex ? digits.size() <= 8 : v <= 0xFFFFFFFFull;
    // The type follows the written width: &HFFFF is an Integer, &H10000 a Long, and &HFFFF& a Long
    // of 65535.
    bool integer = suffix == '%' || (!suffix && fitsInteger);
    if ((integer && !fitsInteger) || (!integer && !fitsLong)) {
        compiler_.Report(-2000, digits);
        v = 0;
    }
    if (integer) {
        SetConstant(value, kDtInteger, kVtInteger);
        // The bits are kept rather than the amount, so &HFFFF becomes -1.
        value->op.constant.value.i2 = static_cast<int16_t>(static_cast<uint16_t>(v));
    } else {
        SetConstant(value, kDtLong, kVtLong);
        value->op.constant.value.i4 = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    return NUMBER;
}

int Scanner::ScanString(ParseValue* value) {
    std::string text;
    bool tooLong = false;
    for (;;) {
        int ch = GetChar();
        if (ch == '\n' || ch == kCtrlZ || ch == kEndOfInput) {
            // The literal ends at the line end, which stays unread; the text so far is still
            // returned as a string after the report.
            UngetChar(ch);
            compiler_.Report(-2377, text);
            break;
        }
        if (ch == '"') {
            // Outside C strings a doubled quote stands for one: "a""b" holds a"b. With C strings
            // on, a quote is written \" and is handled by the escape's default case.
            int next = GetChar();
            if (next == '"' && !cstrings_) ch = '"';
            else { UngetChar(next); break; }
        } else if (ch == '\\' && cstrings_) {
            int e = GetChar();
            switch (e) {
            case 'a': ch = 7; break;
            case 'b': ch = 8; break;
            case 'f': ch = 12; break;
            case 'n': ch = 10; break;
            case 'r': ch = 13; break;
            case 't': ch = 9; break;
            case 'v': ch = 11; break;
            case 'x': {
                int n = 0, count = 0, d;
                while (count < 3 && isxdigit(d = GetChar())) { n = n * 16 + (isdigit(d) ? d - '0' : (tolower(d) - 'a' + 10)); ++count; }
                // The loop stopped on a character that is no hex digit, which goes back. After
                // three digits nothing further was read.
                if (count < 3) UngetChar(d);
                if (count == 0 || n > 255) compiler_.Report(-2242);
                // A value above 255 is reported and its low byte kept: \x1FF is 511 and leaves
                // 255.
                ch = n & 0xFF;
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int n = e - '0', count = 1, d;
                    // Up to three octal digits count, the first being already in n: \101 goes
                    // through 1 and 8 to 65, the letter A.
                    while (count < 3 && (d = GetChar()) >= '0' && d <= '7') { n = n * 8 + d - '0'; ++count; }
                    if (count < 3 && !(d >= '0' && d <= '7')) UngetChar(d);
                    if (n > 255) compiler_.Report(-2242);
                    ch = n & 0xFF;
                } else if (e == '\n' || e == kEndOfInput || e == kCtrlZ) {
                    UngetChar(e);
                    // Leaves the unfinished literal to the test at the top of the loop, which
                    // reads the line end again and reports it.
                    continue;
                } else {
                    ch = e;
                }
            }
        }
        // Characters past the limit are dropped but still read up to the closing quote, so they
        // aren't scanned as code, and the message comes once after the loop.
        if (text.size() < kLiteralMax) text += static_cast<char>(ch);
        else tooLong = true;
    }
    if (tooLong) compiler_.Report(-2392);
    compiler_.MakeStringConstant(&value->op, text);
    return STRING_LITERAL;
}

int Scanner::ScanDate(ParseValue* value) {
    std::string text;
    int ch;
    while ((ch = GetChar()) != '#' && ch != '\n' && ch != kCtrlZ && ch != kEndOfInput) text += static_cast<char>(ch);
    if (ch == '#' && !text.empty()) {
        double date = 0;
        // The text decides whether this is a date at all; a refused one isn't reported, as '#'
        // also has other uses.
        if (ParseDateText(text, &date, DateTextMode::Literal)) {
            SetConstant(value, kDtDate, kVtDate);
            value->op.constant.value.r8 = date;
            return NUMBER;
        }
    }
    // Everything read goes back, the stopping character first and the text from its end, so in
    // "#1, x" the 1 is the next character after the '#' token.
    UngetChar(ch);
    for (size_t i = text.size(); i-- > 0;) UngetChar(static_cast<unsigned char>(text[i]));
    return '#';
}

void Scanner::Metacommand(const std::string& text) {
    // A quote ends the word as a blank does, so the file name may follow include directly.
    size_t end = text.find_first_of(" \t'\"");
    std::string word = text.substr(0, end);
    std::string argument = end == std::string::npos ? std::string() : text.substr(end);
    for (auto& ch : word) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    auto blanksCut = [](const std::string& s) {
        size_t a = s.find_first_not_of(" \t");
        if (a == std::string::npos) return std::string();
        return s.substr(a, s.find_last_not_of(" \t") - a + 1);
    };
    // The argument without blanks around it and without a trailing comment.
    auto trimmed = [&](const std::string& s) {
        size_t comment = s.find('\'');
        return blanksCut(s.substr(0, comment));
    };
    if (word == "include" || word == "include:") {
        if (sources_.size() > kIncludeDepth) {
            compiler_.Report(-2240, std::to_string(kIncludeDepth));
            // Errors in an include end the compile by exception, while those of the other
            // metacommands are reported and scanning goes on.
            throw CompileAbort{-2240};
        }
        // The comment-cutting helper can't be used here, because an apostrophe may be the quote
        // around the name. The name must close with the quote it opened with, and only an
        // apostrophe comment may follow.
        std::string arg = blanksCut(argument);
        size_t close = arg.size() < 2 || (arg[0] != '\'' && arg[0] != '"') ? std::string::npos : arg.find(arg[0], 1);
        std::string after = close == std::string::npos ? std::string() : blanksCut(arg.substr(close + 1));
        if (close == std::string::npos || (!after.empty() && after[0] != '\'')) {
            compiler_.Report(64, arg);
            throw CompileAbort{64};
        }
        std::string name = blanksCut(arg.substr(1, close - 1));
        if (name.empty()) {
            compiler_.Report(64, name);
            throw CompileAbort{64};
        }
        Source source;
        int16_t status = OpenFile(name.c_str(), &source, 53);
        if (status) {
            compiler_.Report(status == 53 ? -2241 : status, name);
            throw CompileAbort{status == 53 ? static_cast<int16_t>(-2241) : status};
        }
        // The metacommand's own line end (pushed back) ends its statement first; the
        // included lines follow, counted from 1, and then the includer's next line.
        source.line = line_ + 1;
        line_ = 0;
        sources_.push_back(std::move(source));
        return;
    }
    std::string arg = trimmed(argument);
    std::string lowerArg = arg;
    for (auto& ch : lowerArg) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    if (word == "cstrings" || word == "nocstrings") {
        bool on = word == "cstrings";
        if (lowerArg.empty()) { cstrings_ = on; return; }
        // Keeps the present setting before changing it: with C strings off, "cstrings save" stacks
        // off and switches on, and "cstrings restore" returns to off. Both words can save, but
        // restore is accepted with cstrings alone.
        if (lowerArg == "save") {
            if (cstringStack_.size() >= 32) { compiler_.Report(-2512); return; }
            cstringStack_.push_back(cstrings_);
            cstrings_ = on;
            return;
        }
        if (lowerArg == "restore" && on) {
            if (cstringStack_.empty()) { compiler_.Report(-2510); return; }
            cstrings_ = cstringStack_.back();
            cstringStack_.pop_back();
            return;
        }
        compiler_.Report(-2090, text);
        return;
    }
    if (word == "option:") {
        // The order in which the run time reads the three numbers of a date text; "restore"
        // takes the order the international settings give again.
        static const std::pair<const char*, DateOrder> orders[] = {
            {"ym", {true, true}}, {"yd", {true, false}}, {"my", {false, true}}, {"dy", {false, false}}};
        // The argument is compared as written, not in lower case, so "YM" matches nothing here and
        // is reported.
        for (const auto& [name, order] : orders)
            if (arg == name) { SetDateOrder(order); return; }
        if (arg == "restore") { RestoreDateOrder(); return; }
        compiler_.Report(-2090, text);
        return;
    }
    compiler_.Report(-2090, word);
}

}  // namespace compiler
