// Text formatting: @ takes a character or gives a blank, & takes one or gives nothing;
// ! fills from the left; < and > change case.
#include <windows.h>
#include "DataTypes.h"
#include "Format.h"
#include "FormatParts.h"
#include "NumberText.h"
#include "BuiltinSupport.h"

namespace {

// What ScanSection learns in a first pass over a section. Walk needs the placeholder count before
// it writes anything, because filling from the right depends on how many places are still to come.
struct TextSection {
    int placeholders = 0;
    bool fromLeft = false, lower = false, upper = false;
};

TextSection ScanSection(const std::string& s) {
    TextSection t;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Quoted text is jumped over, so an @ between quotes is not counted; an unclosed quote
        // ends the scan. Walk treats quotes the same way, which keeps the count equal to the
        // placeholders it meets.
        if (c == '"') { size_t close = s.find('"', i + 1); i = close == std::string::npos ? s.size() : close; }
        else if (c == '\\') ++i;
        else if (c == '@' || c == '&') ++t.placeholders;
        else if (c == '!') t.fromLeft = true;
        else if (c == '<') t.lower = true;
        else if (c == '>') t.upper = true;
    }
    // Both case marks in one section cancel out and the text keeps its case.
    if (t.lower && t.upper) t.lower = t.upper = false;
    return t;
}

void Convert(std::string& text, const TextSection& t) {
    if (text.empty()) return;
    if (t.upper) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
    if (t.lower) CharLowerBuffA(text.data(), static_cast<DWORD>(text.size()));
}

std::string Walk(const std::string& section, std::string text, const TextSection& t) {
    Convert(text, t);
    std::string out;
    size_t next = 0;
    int placeholdersLeft = t.placeholders;
    // Filling from the right, text that outnumbers the placeholders goes out first: "abcde" in @@@
    // puts "ab" in front and leaves c, d and e for the three places.
    if (!t.fromLeft && text.size() > size_t(t.placeholders)) {
        next = text.size() - t.placeholders;
        out = text.substr(0, next);
    }
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (c == '"') {
            size_t close = section.find('"', i + 1);
            if (close == std::string::npos) close = section.size();
            out.append(section, i + 1, close - i - 1);
            i = close;
        } else if (c == '\\') {
            if (i + 1 < section.size()) out += section[++i];
        } else if (c == '@' || c == '&') {
            size_t remaining = text.size() - next;
            // From the right, a place takes a character once the places left no longer outnumber
            // the characters left: "abc" in @@@@@ passes two places (3 < 5, 3 < 4), then fills
            // three.
            bool take = t.fromLeft ? remaining > 0 : remaining >= size_t(placeholdersLeft);
            if (take) out += text[next++];
            else if (c == '@') out += ' ';
            --placeholdersLeft;
        } else if (c != '!' && c != '<' && c != '>') {
            out += c;
        }
    }
    if (t.fromLeft) out.append(text, next);
    return out;
}

}  // namespace

// Splits at semicolons outside quotes and escapes. Quotes and backslashes stay in the sections
// because ScanSection and Walk interpret them again. There is at least one section, even for an
// empty format, so sections[0] exists.
std::vector<std::string> FormatSections(const std::string& format) {
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == ';') { sections.emplace_back(); continue; }
        sections.back() += c;
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            size_t end = close == std::string::npos ? format.size() - 1 : close;
            sections.back().append(format, i + 1, end - i);
            i = end;
        } else if ((c == '\\' || c == '*') && i + 1 < format.size()) {
            // The character after a backslash or * is copied here, so an escaped semicolon does
            // not start a new section.
            sections.back() += format[++i];
        }
    }
    return sections;
}

bool NumericValue(const ZEL_VARIANT& v, double* out) {
    switch (v.type) {
    case kVtInteger: *out = v.value.i2; return true;
    case kVtLong: *out = v.value.i4; return true;
    case kVtSingle: *out = v.value.r4; return true;
    case kVtDouble:
    case kVtDate: *out = v.value.r8; return true;
    // Currency is an integer count of ten-thousandths: 12500 gives 1.25.
    case kVtCurrency: *out = double(v.value.cy) / 10000; return true;
    default: return false;
    }
}

bool ValueText(const ZEL_VARIANT& v, std::string* text) {
    switch (v.type) {
    case kVtEmpty:
    case kVtNull: text->clear(); return true;
    case kVtInteger: *text = std::to_string(v.value.i2); return true;
    case kVtLong: *text = std::to_string(v.value.i4); return true;
    case kVtSingle: *text = StrSingleText(v.value.r4); return true;
    case kVtDouble: *text = DoubleText(v.value.r8); return true;
    case kVtCurrency: *text = CurrencyToText(v.value.cy); return true;
    case kVtDate: *text = DateTextWithoutFormat(v.value.r8); return true;
    case kVtString: *text = std::string(BstrText(v.value.bstr)); return true;
    default: return false;
    }
}

int16_t FormatText(const ZEL_VARIANT& value, const std::string& format, std::string* out) {
    std::string text;
    if (!ValueText(value, &text)) return kErrMismatch;
    std::vector<std::string> sections = FormatSections(format);
    // Empty text, which Empty and Null also give, selects the second section: @;none yields
    // "none". With a single section the result is empty.
    if (text.empty()) {
        *out = sections.size() > 1 ? Walk(sections[1], "", ScanSection(sections[1])) : std::string();
        return 0;
    }
    *out = Walk(sections[0], text, ScanSection(sections[0]));
    return 0;
}
