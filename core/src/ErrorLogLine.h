// One line of the error log: the message padded to 40 columns, the source padded to 20
// (longer texts are written whole, unpadded), the code as "0x%08lX", then a line end.
// The file is opened in text mode, so the line ends with the platform's line end.
#pragma once
#include <cstdio>
#include "kv/KvTypes.h"

class KvStringBase;

inline constexpr int MessageColumnWidth = 40;
inline constexpr int SourceColumnWidth = 20;

// KvFail when any byte could not be written.
KvStatus WriteErrorLogLine(FILE* file, KvStringBase* message, KvStringBase* source, int32_t code);
