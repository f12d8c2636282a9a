// Checks of new property values before they are stored. The answer is 0 or the id of a
// message of the engine's string table (5105 to 5119), which goes back to the setter at
// design time and is raised in the form's script at run time.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "Engine.h"

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsLetterOrDigit(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// Letters, digits, "_" and blanks after the first letter; blanks may only end the name.
int CheckNameCharacters(const char* name) {
    if (!IsLetter(name[0])) return 5108;
    bool blankSeen = false;
    for (const char* c = name + 1; *c; ++c) {
        if (*c == ' ') {
            blankSeen = true;
            continue;
        }
        if (!IsLetterOrDigit(*c) && *c != '_') return 5109;
        if (blankSeen) return 5107;
    }
    return 0;
}

}  // namespace

extern "C" {

int TRCheckRange(long value, long minimum, long maximum) {
    if (value > maximum) return 5112;
    if (value < minimum) return 5113;
    return 0;
}

int TRCheckObjectName(HCTL object, const char* name) {
    if (!name) name = "";
    HCTL other = name[0] ? IDSGNGetDuplicateObject(object->form, name) : nullptr;
    if (other && other != object) return 5105;
    int answer = name[0] ? 0 : 5106;
    if (lstrcmpiA(name, "menubar") == 0 || lstrcmpiA(name, "clipboard") == 0) return 5107;
    LPARAM hostAnswer = 0;
    if (TRRaiseMessage(object->form->instance, object->form, 79, LPARAM(object), LPARAM(name), LPARAM(&hostAnswer)))
        return int(hostAnswer);
    if (!name[0]) return answer;
    return CheckNameCharacters(name);
}

int TRCheckStandardProperty(HCTL object, int standard, LPARAM value) {
    int small = int16_t(value);
    switch (standard) {
    case 0: return TRCheckObjectName(object, reinterpret_cast<const char*>(value));
    case 3: case 4: return (value & 0x80000000) && (value & 0xFF) > 20 ? 5114 : 0;
    case 18: return small < 7 || small > 72 ? 5117 : 0;
    case 19:
        // The tab order holds every object but the form object.
        if (small < 0) return 5115;
        return small >= IOBJGetMaxTabObjects(object->form) ? 5112 : 0;
    case 21: return small == 0 || small == 1 ? 0 : 5114;
    case 23: case 28: return small >= 0 && small <= 2 ? 0 : 5114;
    case 38: return small < 0 ? 5115 : small > 2 ? 5116 : 0;
    default: return 0;
    }
}

int TRCheckPropertyValue(HCTL object, UINT index, LPARAM value, const PROPINFO* property, int standard) {
    if (!property) return 0;
    if ((property->flags & 0xFF) == TRDATA_ENUM && !(property->flags & 0x100)) {
        if (int answer = TRCheckRange(long(uint16_t(value)), 0, property->largestEnum)) return answer;
    }
    if (standard < 0) return (property->flags & 0x8000) ? int16_t(TRSendControlMsg(object, 0x1004, index, value)) : 0;
    return TRCheckStandardProperty(object, standard, value);
}

void IOBJFormatHex(char* buffer, uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%#08lX", static_cast<unsigned long>(value));
    text[0] = '&';
    text[1] = 'H';
    if (strlen(text) >= 10) text[10] = '&', text[11] = 0;
    memcpy(buffer, text, strlen(text) + 1);
}

}  // extern "C"
