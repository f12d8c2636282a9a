// The dialog variable: the caller's record of control values, addressed by byte offset.
// A text box or editable combo box holds a string descriptor at its field; every other
// control with a value a 16-bit signed integer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class zelContext;

struct DialogValues {
    uint8_t* base = nullptr;
    zelContext* context = nullptr;   // whose heap new texts go on

    int16_t Integer(uint16_t field) const;
    void SetInteger(uint16_t field, int16_t value) const;
    std::string Text(uint16_t field) const;
    // False when memory for the text fails (the field is then empty).
    bool SetText(uint16_t field, std::string_view text) const;
};
