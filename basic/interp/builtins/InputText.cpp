/*
 * Gives a field's text a Variant type by trying readings in a fixed order: the # forms, a type
 * suffix, plain numbers from narrow to wide, and String when nothing else fits. Number attempts go
 * through ConvertText, which wraps the text in a temporary String variant and converts that; a
 * failed attempt simply leads on to the next reading.
 */
#include "InputText.h"
#include <cstring>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DateText.h"
#include "NumberText.h"
#include "VariantArguments.h"

namespace {

// The text converted to a variant type through the engine's String conversions.
bool ConvertText(zelContext* context, std::string_view text, uint16_t type, ZEL_VARIANT* out) {
    ZEL_VARIANT source{};
    if (!VariantStringResult(context, &source, text)) return false;
    bool ok = ConvertVariant(context, out, &source, type) == 0;
    // The temporary string is released whether or not the conversion worked.
    ClearValue(context, &source);
    return ok;
}

bool Suffixed(zelContext* context, std::string_view text, ZEL_VARIANT* out) {
    static const char kSuffixes[] = "!#%&@";
    static const uint16_t kTypes[] = {kVtSingle, kVtDouble, kVtInteger, kVtLong, kVtCurrency};
    const char* at = strchr(kSuffixes, text.back());
    // strchr also matches the terminating zero of kSuffixes, so text ending in a zero byte must be
    // turned away here. The caller has already excluded empty text, which back() requires.
    if (!at || !*at) return false;
    std::string_view number = text.substr(0, text.size() - 1);
    bool integer = *at == '%' || *at == '&';
    if (!(integer ? IsIntegerText(number) : IsNumberText(number))) return false;
    return ConvertText(context, number, kTypes[at - kSuffixes], out);
}

}  // namespace

void InputTextToVariant(zelContext* context, ZEL_VARIANT* out, std::string_view text) {
    VariantResult(out, kVtEmpty);
    if (text.empty()) return;
    if (text[0] == '#') {
        if (text == "#NULL#") { VariantResult(out, kVtNull); return; }
        double serial = 0;
        if (text.size() >= 2 && text.back() == '#' && ParseDateText(text.substr(1, text.size() - 2), &serial, DateTextMode::FileData)) {
            VariantResult(out, kVtDate)->value.r8 = serial;
            return;
        }
    } else if (Suffixed(context, text, out)) {
        return;
    } else {
        static const uint16_t kWhole[] = {kVtInteger, kVtLong, kVtDouble, 0};
        static const uint16_t kShortFraction[] = {kVtCurrency, kVtDouble, 0};
        static const uint16_t kLongFraction[] = {kVtDouble, 0};
        size_t point = text.find('.');
        // Up to four characters after the point try Currency first: "1.2345" does, while "1.23456"
        // goes straight to Double.
        const uint16_t* order = point == std::string_view::npos ? kWhole
                                : (text.size() - point - 1 > 4 ? kLongFraction : kShortFraction);
        for (; *order; ++order)
            if (ConvertText(context, text, *order, out)) return;
    }
    // Also reached by text beginning with # that is neither #NULL# nor a readable date.
    VariantStringResult(context, out, text);
}
