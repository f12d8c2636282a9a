// Reading date and time text: "1/2/95", "Jan 5, 1995", "5-Jan-95", "10:30 PM",
// "1995-01-02 10:30:00" and their combinations, by the date order of the settings.
#pragma once
#include <string_view>

enum class DateTextMode {
    Conversion,   // String to Date, DateValue, IsDate: the settings' date order
    FileData,     // items read by Input #: three numbers are year, month, day
    Literal,      // a #...# literal in source: month, day, year whatever the settings say
};

// True and the serial date when the text is a date, a time, or both.
bool ParseDateText(std::string_view text, double* out, DateTextMode mode);
