// The international settings the formatters and the date reader use: separators, the
// currency symbol, AM and PM texts, the date patterns and the order in which a date's
// three numbers are read.
#pragma once
#include <string>

struct IntlSettings {
    int iCountry = 1, iMeasure = 1, iTime = 0, iTLZero = 0, iDigits = 2, iLzero = 0, iCurrency = 0,
        iCurrDigits = 2, iNegCurr = 0;
    std::string sCountry = "United States", sLanguage = "enu", s1159 = "AM", s2359 = "PM";
    std::string sShortDate = "M/d/yy", sLongDate = "dddd, MMMM dd, yyyy";
    char sList = ',', sTime = ':', sDate = '/', sCurrency = '$', sThousand = ',', sDecimal = '.';
};

struct DateOrder {
    bool yearFirst = false;
    bool monthBeforeDay = true;
};

// The settings in force: read from the user's [intl] profile section on first use.
const IntlSettings& Intl();
DateOrder CurrentDateOrder();

// Reads the [intl] section again (defaults for absent keys) and derives the date order.
void ReadIntlSettings();
// Replaces the settings (a host's or a test's own) and derives the date order from them.
void ApplyIntlSettings(const IntlSettings& settings);
// The date order set directly (the compiler's date-order option), until the next reading.
void SetDateOrder(DateOrder order);
// The date order the settings in force give, after one was set directly.
void RestoreDateOrder();
// The order a short date pattern gives: year first when a lower-case y precedes the first
// m, M, d or D; day before month when d or D comes before the first m or M.
DateOrder DateOrderOf(const std::string& shortDate);
