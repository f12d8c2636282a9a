// The minimal standard generator (multiplier 16807, modulus 2^31 - 1) in Schrage's form,
// on a thread's signed 32-bit state.
#pragma once
#include <cstdint>

// Advances the state (a zero state becomes 16807) and returns it.
int32_t NextRandomState(int32_t* state);
// A state as a value in [0, 1): single precision, never 1.0.
float RandomValue(int32_t state);
