// Basic integer types of the component world: 16-bit statuses, counts and indices,
// 32-bit ids and flag words, as every component library agrees on them.
#pragma once
#include <cstdint>

using KvStatus = int16_t;   // 0 success, -1 failure (some operations answer other codes)
inline constexpr KvStatus KvOk = 0;
inline constexpr KvStatus KvFail = -1;

#if defined(_WIN32)
#define KV_EXPORT extern "C" __declspec(dllexport)
#else
#define KV_EXPORT extern "C"
#endif
