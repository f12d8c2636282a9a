// The thread's error state seen from Basic (Err, Erl, Error$, the Err statement) and the
// bounds of arrays.
#include <cstring>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "ErrorText.h"
#include "Instance.h"
#include "VariantArguments.h"

namespace {

// One byte more than the longest error text a thread keeps, for the closing null.
constexpr uint16_t kErrorTextBuffer = kThreadErrorTextMax + 1;

// The text of an error: the thread's own text for its current error, the engine's
// string table, then the host's error-text callback.
std::string ErrorText(zelContext* context, int16_t code) {
    BuiltinThreadState& state = ThreadStateOf(context);
    // The thread's own text belongs to its current error alone; asking for another code skips it
    // and goes to the string table.
    if (code == state.errorNumber && state.errorText[0]) return state.errorText;
    char buffer[kErrorTextBuffer] = "";
    if (ErrorTextWithoutArguments(code, buffer, sizeof buffer) != 0) return buffer;
    zelInstanceCore* instance = context ? context->GetInstance() : nullptr;
    // Asked last, when the string table has no text for the code; an answer of 0 means the host
    // has none either.
    if (instance && instance->errorTextCallback && instance->errorTextCallback(code, buffer, sizeof buffer) != 0) {
        // The host fills the buffer itself, so the last byte is forced to null before the text is
        // read as a C string.
        buffer[sizeof buffer - 1] = 0;
        return buffer;
    }
    return {};
}

// Lower (0) or upper (1) bound of a dimension counted from 1; false after raising 9.
bool Bound(zelContext* context, ZEL_ARRAY_DESCR* array, int32_t dimension, int which, int16_t* out) {
    // Lower and upper bounds alternate, one pair per dimension: the upper bound of dimension 2 is
    // bounds[2 * 1 + 1], element 3.
    int16_t bounds[2 * 255];
    ZEL_ARRAY_INFO info{};
    // The order matters: a null array stops the chain before either call, and info.dimensions is
    // compared only after it has been filled in.
    if (!array || ZelGetArrayInfo(array, &info, 10) != 0 || ZelGetArrayBounds(array, bounds, 255) != 0 ||
        dimension < 1 || dimension > info.dimensions) {
        RaiseError(context, kErrSubscript);
        return false;
    }
    *out = bounds[2 * (dimension - 1) + which];
    return true;
}

}  // namespace

int16_t Err(zelContext* context) { return ThreadStateOf(context).errorNumber; }
int32_t Erl(zelContext* context) { return ThreadStateOf(context).errorLine; }

ZEL_STRING_DESCR ErrorString(zelContext* context) {
    return StringResult(context, ErrorText(context, ThreadStateOf(context).errorNumber));
}
ZEL_STRING_DESCR ErrorStringOf(zelContext* context, int32_t code) {
    // The code is cut to 16 bits before the lookup, so 65589 gives the text of error 53.
    return StringResult(context, ErrorText(context, static_cast<int16_t>(code)));
}
ZEL_VARIANT* ErrorVariant(ZEL_VARIANT* result, zelContext* context) {
    return VariantStringResult(context, result, ErrorText(context, ThreadStateOf(context).errorNumber));
}
ZEL_VARIANT* ErrorVariantOf(ZEL_VARIANT* result, zelContext* context, int32_t code) {
    return VariantStringResult(context, result, ErrorText(context, static_cast<int16_t>(code)));
}

// Sets the error number without raising that error. The value is cut to 16 bits first, so 40000
// becomes -25536 and is refused as negative.
void ErrStatement(zelContext* context, int32_t widened) {
    auto n = static_cast<int16_t>(widened);
    if (n < 0) { RaiseError(context, kErrIllegalCall); return; }
    ThreadStateOf(context).errorNumber = n;
}

// A failed lookup also returns 0, which is a valid bound too; the raised error is what tells the
// two apart.
int16_t LowerBound(zelContext* context, ZEL_ARRAY_DESCR* array, int32_t dimension) {
    int16_t v = 0;
    return Bound(context, array, static_cast<int16_t>(dimension), 0, &v) ? v : 0;
}
int16_t UpperBound(zelContext* context, ZEL_ARRAY_DESCR* array, int32_t dimension) {
    int16_t v = 0;
    return Bound(context, array, static_cast<int16_t>(dimension), 1, &v) ? v : 0;
}
