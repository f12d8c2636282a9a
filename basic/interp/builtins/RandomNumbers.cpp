// Timer, Rnd and Randomize.
#include "RandomNumbers.h"
#include <windows.h>
#include <cmath>
#include <cstring>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "VariantArguments.h"

int32_t NextRandomState(int32_t* state) {
    int32_t s = *state;
    // 127773 and 2836 are the quotient and remainder of 2147483647 by 16807. Splitting the state
    // this way keeps both products within 32 bits. State 127773 gives hi 1, lo 0 and t = -2836,
    // which becomes 2147480811.
    int32_t hi = s / 127773, lo = s - 127773 * hi;
    int32_t t = 16807 * lo - 2836 * hi;
    // Zero would reproduce itself at every step, so it is replaced.
    if (t == 0) t = 16807;
    else if (t <= 0) t += 2147483647;
    *state = t;
    return t;
}

// Rounding the largest states to single precision gives exactly 1.0, which would let
// Int(Rnd * n) reach n; such values become the largest Single below 1.
float RandomValue(int32_t state) {
    float v = static_cast<float>(state) / 2147483648.0f;
    return v < 1.0f ? v : std::nextafter(1.0f, 0.0f);
}

namespace {

float Draw(BuiltinThreadState& state) {
    // The value is kept because Rnd(0) returns it again.
    state.lastRandom = RandomValue(NextRandomState(&state.randomState));
    return state.lastRandom;
}

}  // namespace

float Timer(zelContext*) { return static_cast<float>(GetTickCount()) / 1000.0f; }

float Rnd(zelContext* context, ZEL_VARIANT* number) {
    BuiltinThreadState& state = ThreadStateOf(context);
    if (!number || IsMissingArg(number)) return Draw(state);
    ZEL_VARIANT n;
    if (!CoerceVariant(context, &n, number, kVtLong)) return 0;
    // The first call that passes a number draws even for 0, as there may be no value to repeat
    // yet.
    if (!state.randomUsed) {
        state.randomUsed = true;
        if (n.value.i4 == 0) return Draw(state);
    }
    if (n.value.i4 > 0) return Draw(state);
    if (n.value.i4 < 0) {
        // The number itself becomes the state, so the same negative argument gives the same value
        // each time.
        state.randomState = n.value.i4;
        return Draw(state);
    }
    return state.lastRandom;
}

void Randomize(zelContext* context, ZEL_VARIANT* number) {
    BuiltinThreadState& state = ThreadStateOf(context);
    int32_t seed = 0;
    if (!number || IsMissingArg(number)) {
        seed = static_cast<int32_t>(GetTickCount() / 1000);
    } else {
        ZEL_VARIANT single;
        if (!CoerceVariant(context, &single, number, kVtSingle)) return;
        memcpy(&seed, &single.value.r4, sizeof seed);   // the bit pattern, not the value
    }
    state.randomState = seed;
    // One step is taken at once, so the first Rnd does not start from the raw seed.
    NextRandomState(&state.randomState);
}
