// The state of one Basic thread's input statement: the bytes read ahead from the file
// (or the host's reply) and how far the fields have consumed them.
#pragma once
#include <cstdint>
#include <string>

struct InputState {
    int16_t fileNumber = 0;   // 0: the user's reply
    std::string buffer;
    size_t position = 0;
    bool atEnd = false;       // no further read adds bytes
    int32_t startOffset = 0;  // file offset of the first buffer byte
    bool active = false;
};
