// Internal consistency checks report through the engine's assertion box.
#pragma once
#include <cstdint>

void AssertionFailed(const char* expression, const char* file, int32_t line);
int ShowAssertionBox(const char* text);
