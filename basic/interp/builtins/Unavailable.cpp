/*
 * Raises kErrNotAvailable with a message naming the built-in, cut to 79 characters if longer.
 */
#include "Unavailable.h"

namespace builtin {

void RaiseNotAvailable(zelContext* context, uint32_t id) {
    char text[80];
    snprintf(text, sizeof text, "Built-in %s is not available", GetBuiltinName(id));
    RaiseErrorWithText(context, kErrNotAvailable, text);
}

}  // namespace builtin
