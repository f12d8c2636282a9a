// Numbers and Currency amounts as text and back: the forms every reader of number text
// accepts, the digits Str and Print write, and the Currency text. Every writer is
// bounded by the buffer it is given.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int16_t kErrIllegalNumber = -2000;

// Decimal number text: blanks, sign, digits, point, exponent (e, E, d or D), blanks.
bool IsNumberText(std::string_view text);
// Blanks, an optional sign, digits, blanks.
bool IsIntegerText(std::string_view text);
// 0 and the value; -1 when the text is not a number. Empty text is 0.
int16_t TextToDouble(std::string_view text, double* out);
// 0 and the amount scaled by 10000; kErrIllegalNumber for text that does not end
// properly; 6 when the amount leaves the Currency range.
int16_t ParseCurrencyText(std::string_view text, int64_t* out);
// Any number text as a Currency amount, scaled by 10000: plain decimal text digit by digit
// (so every amount the type holds is read exactly, up to 922337203685477.5807), an exponent
// form through its value. 13 for text that is no number, 6 out of the Currency range.
int16_t TextToCurrency(std::string_view text, int64_t* out);

// The n significant digits of the value (n from 1 to 17), rounded, in the engine's
// number form: .5, 100, .00001, 1.5E+20, 1E-20 (exponent as written, no padding).
std::string NumberToText(double value, int digits);
// Currency text: 1.5, .5, -.25, 100, 0.
std::string CurrencyToText(int64_t scaled);
// Every number's text (Print, Write, CStr, &, a Variant made String): a Single's 7
// digits, a Double's 15.
std::string SingleText(float value);
std::string DoubleText(double value);
// Str's text of a Single (and Format's, which follows Str): its exponent is padded to two
// digits, E+5 as E+05, where every other text keeps it as written.
std::string StrSingleText(float value);

// Every white-space character removed.
std::string RemoveWhiteSpace(std::string_view text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEvenDouble(double value);
