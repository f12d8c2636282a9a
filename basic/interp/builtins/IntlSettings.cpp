/*
 * Holds one process-wide copy of the international settings and the date order derived from its
 * short date pattern. The accessors go through EnsureRead, which fills the copy from the user's
 * profile the first time and afterwards costs one atomic load. Reading again or applying explicit
 * settings first marks that initial read as done and then replaces both values through Store. The
 * date order can also be changed alone, which lasts until the next Store or RestoreDateOrder.
 */
#include "IntlSettings.h"
#include <windows.h>
#include <atomic>
#include <mutex>

namespace {

constexpr DWORD kTextBuffer = 80;   // longer values are cut to 79 characters

IntlSettings gSettings;
DateOrder gOrder;
std::once_flag gRead;
// Set once the first reading (or an explicit setting) is done: every Format and date
// conversion asks, and the C library's call_once takes a lock each time it is asked.
std::atomic<bool> gReadDone{false};

IntlSettings ReadProfile();

void Store(const IntlSettings& settings) {
    gSettings = settings;
    gOrder = DateOrderOf(settings.sShortDate);
}

void EnsureRead() {
    // Pairs with the release store below: a thread that sees true here also sees the settings
    // stored before it.
    if (gReadDone.load(std::memory_order_acquire)) return;
    std::call_once(gRead, [] { Store(ReadProfile()); });
    gReadDone.store(true, std::memory_order_release);
}

int ProfileInt(const char* key, int fallback) { return static_cast<int>(GetProfileIntA("intl", key, fallback)); }

std::string ProfileText(const char* key, const std::string& fallback) {
    char buffer[kTextBuffer] = "";
    GetProfileStringA("intl", key, fallback.c_str(), buffer, kTextBuffer);
    return buffer;
}

// Just the first character of a value counts, so a currency text of "kr" gives k.
char ProfileChar(const char* key, char fallback) { return ProfileText(key, std::string(1, fallback))[0]; }

IntlSettings ReadProfile() {
    // Left at its defaults, to supply the fallback for each key the profile lacks.
    IntlSettings d;
    IntlSettings s;
    s.iCountry = ProfileInt("iCountry", d.iCountry);
    s.iMeasure = ProfileInt("iMeasure", d.iMeasure);
    s.iTime = ProfileInt("iTime", d.iTime);
    s.iTLZero = ProfileInt("iTLZero", d.iTLZero);
    s.iDigits = ProfileInt("iDigits", d.iDigits);
    s.iLzero = ProfileInt("iLzero", d.iLzero);
    s.iCurrency = ProfileInt("iCurrency", d.iCurrency);
    s.iCurrDigits = ProfileInt("iCurrDigits", d.iCurrDigits);
    s.iNegCurr = ProfileInt("iNegCurr", d.iNegCurr);
    s.sCountry = ProfileText("sCountry", d.sCountry);
    s.sLanguage = ProfileText("sLanguage", d.sLanguage);
    s.s1159 = ProfileText("s1159", d.s1159);
    s.s2359 = ProfileText("s2359", d.s2359);
    s.sShortDate = ProfileText("sShortDate", d.sShortDate);
    s.sLongDate = ProfileText("sLongDate", d.sLongDate);
    s.sList = ProfileChar("sList", d.sList);
    s.sTime = ProfileChar("sTime", d.sTime);
    s.sDate = ProfileChar("sDate", d.sDate);
    s.sCurrency = ProfileChar("sCurrency", d.sCurrency);
    s.sThousand = ProfileChar("sThousand", d.sThousand);
    s.sDecimal = ProfileChar("sDecimal", d.sDecimal);
    return s;
}

}  // namespace

DateOrder DateOrderOf(const std::string& shortDate) {
    DateOrder order;
    // Scanning stops at the first day or month letter. "dd/MM/yy" puts the day first; "yyyy-MM-dd"
    // sets yearFirst and stops at M; in "M/d/yy" the y comes too late to count.
    for (char c : shortDate) {
        if (c == 'y') order.yearFirst = true;
        if (c == 'd' || c == 'D') { order.monthBeforeDay = false; break; }
        if (c == 'm' || c == 'M') break;
    }
    return order;
}

void ReadIntlSettings() {
    // The empty call uses up the flag, so a later EnsureRead cannot run the first read again; if
    // another thread is in that read, this waits for it.
    std::call_once(gRead, [] {});
    gReadDone.store(true, std::memory_order_release);
    Store(ReadProfile());
}

void ApplyIntlSettings(const IntlSettings& settings) {
    std::call_once(gRead, [] {});   // an explicit setting is not overwritten by a later first read
    gReadDone.store(true, std::memory_order_release);
    Store(settings);
}

// The reference is to the shared copy, so a later reading or ApplyIntlSettings changes what its
// holder sees.
const IntlSettings& Intl() {
    EnsureRead();
    return gSettings;
}

DateOrder CurrentDateOrder() {
    EnsureRead();
    return gOrder;
}

void SetDateOrder(DateOrder order) {
    // The first read has to happen before the assignment; otherwise it would come later and its
    // Store would replace the order set here.
    EnsureRead();
    gOrder = order;
}

void RestoreDateOrder() {
    EnsureRead();
    gOrder = DateOrderOf(gSettings.sShortDate);
}
