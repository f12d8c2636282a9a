// The handles of the inspection's enumerations: a state object that carries its kind's
// signature, checked on every call. Ending one clears the signature before the state
// is freed, so another kind's handle or a foreign pointer is refused.
#pragma once
#include <cstdint>

namespace inspection {

template <typename State> State* EnumerationOf(void* handle) {
    auto* state = static_cast<State*>(handle);
    return state && state->signature == State::kSignature ? state : nullptr;
}

template <typename State> int16_t EndEnumeration(void* handle, int16_t refused) {
    State* state = EnumerationOf<State>(handle);
    if (!state) return refused;
    state->signature = 0;
    delete state;
    return 0;
}

}  // namespace inspection
