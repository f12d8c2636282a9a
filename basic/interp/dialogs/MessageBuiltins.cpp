// MsgBox, InputBox and PasswordBox: Variant arguments converted and handed to the
// engine's own boxes.
#include <string>
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "MessageDialogs.h"
#include "VariantArguments.h"

namespace {

// A missing optional argument gives the empty text.
bool OptionalText(zelContext* context, const ZEL_VARIANT* v, std::string* text) {
    // The text is cleared before the check, so a missing argument succeeds without a conversion;
    // false means a present argument did not convert.
    text->clear();
    return IsMissingArg(v) || VariantText(context, v, text);
}

// A coordinate: null when the argument is missing.
bool OptionalCoordinate(zelContext* context, const ZEL_VARIANT* v, int16_t* value, const int16_t** out) {
    *out = nullptr;
    // A missing coordinate counts as success with *out still null, and BuildInputDialog then uses
    // kCentred for that axis.
    if (IsMissingArg(v)) return true;
    ZEL_VARIANT converted{};
    // The conversion goes into a separate variant, whose 16-bit i2 member is then copied to
    // storage the caller owns, because *out points there.
    if (!CoerceVariant(context, &converted, v, kVtInteger)) return false;
    *value = converted.value.i2;
    *out = value;
    return true;
}

// Converts the arguments into a request and runs the box. *ok tells the callers whether the
// returned text counts.
std::string AskInput(zelContext* context, ZEL_VARIANT* prompt, ZEL_VARIANT* title, ZEL_VARIANT* defaultText,
                     ZEL_VARIANT* x, ZEL_VARIANT* y, bool password, bool* ok) {
    InputBoxRequest request;
    // Both must outlive RunInputDialog, since request.x and request.y point at them.
    int16_t xValue = 0, yValue = 0;
    // The && chain below converts in argument order and stops at the first failure, so nothing is
    // converted after an error.
    request.password = password;
    *ok = VariantText(context, prompt, &request.prompt) && OptionalText(context, title, &request.title) &&
          OptionalText(context, defaultText, &request.defaultText) &&
          OptionalCoordinate(context, x, &xValue, &request.x) && OptionalCoordinate(context, y, &yValue, &request.y);
    if (!*ok) return {};
    // An empty text cannot tell a failure from an empty entry, so the error state of the context
    // decides *ok afterwards.
    std::string text = RunInputDialog(context, request);
    *ok = !ErrorRaised(context);
    return text;
}

// A failure gives a zeroed descriptor instead of a string result.
ZEL_STRING_DESCR InputString(zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d, ZEL_VARIANT* x,
                             ZEL_VARIANT* y, bool password) {
    bool ok = false;
    std::string text = AskInput(c, p, t, d, x, y, password, &ok);
    return ok ? StringResult(c, text) : ZEL_STRING_DESCR{};
}

// A failure gives an Empty variant, whereas a successful empty entry still goes through
// VariantStringResult.
ZEL_VARIANT* InputVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d,
                          ZEL_VARIANT* x, ZEL_VARIANT* y, bool password) {
    bool ok = false;
    std::string text = AskInput(c, p, t, d, x, y, password, &ok);
    return ok ? VariantStringResult(c, r, text) : VariantResult(r, kVtEmpty);
}

}  // namespace

// Any argument that fails to convert ends the call with 0, which is no button's number.
int16_t MsgBoxFull(zelContext* context, ZEL_VARIANT* prompt, ZEL_VARIANT* buttons, ZEL_VARIANT* title) {
    std::string message, caption;
    if (!VariantText(context, prompt, &message)) return 0;
    uint16_t type = 0;
    if (!IsMissingArg(buttons)) {
        ZEL_VARIANT converted{};
        if (!CoerceVariant(context, &converted, buttons, kVtInteger)) return 0;
        // The signed value is kept as a bit pattern, so -32768 becomes 0x8000 and the type masks
        // work on unsigned bits.
        type = static_cast<uint16_t>(converted.value.i2);
    }
    if (!OptionalText(context, title, &caption)) return 0;
    return RunMessageDialog(context, message, &type, caption);
}

int16_t MsgBoxPrompt(zelContext* context, ZEL_VARIANT* prompt) {
    std::string message;
    if (!VariantText(context, prompt, &message)) return 0;
    // A null type word acts as type 0, one OK button without an icon, and the empty title selects
    // the kSetBoxTitle caption.
    return RunMessageDialog(context, message, nullptr, {});
}

ZEL_STRING_DESCR InputBoxString(zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d, ZEL_VARIANT* x, ZEL_VARIANT* y) {
    return InputString(c, p, t, d, x, y, false);
}
ZEL_VARIANT* InputBoxVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d,
                             ZEL_VARIANT* x, ZEL_VARIANT* y) {
    return InputVariant(r, c, p, t, d, x, y, false);
}
ZEL_STRING_DESCR PasswordBoxString(zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d, ZEL_VARIANT* x,
                                   ZEL_VARIANT* y) {
    return InputString(c, p, t, d, x, y, true);
}
ZEL_VARIANT* PasswordBoxVariant(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* p, ZEL_VARIANT* t, ZEL_VARIANT* d,
                                ZEL_VARIANT* x, ZEL_VARIANT* y) {
    return InputVariant(r, c, p, t, d, x, y, true);
}
