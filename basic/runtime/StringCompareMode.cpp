// The six string-comparison rows of the operator table switch between binary and text
// comparison; the compiler sets the mode for every compile and for Option Compare.
#include <windows.h>
#include <cstring>
#include "NameList.h"
#include "OperatorTable.h"

namespace {

int16_t Truth(bool b) { return b ? -1 : 0; }

template <int (*Compare)(const char*, const char*)>
struct Fold {
    static int16_t Ne(const char* a, const char* b) { return Truth(Compare(a, b) != 0); }
    static int16_t Eq(const char* a, const char* b) { return Truth(Compare(a, b) == 0); }
    static int16_t Lt(const char* a, const char* b) { return Truth(Compare(a, b) < 0); }
    static int16_t Le(const char* a, const char* b) { return Truth(Compare(a, b) <= 0); }
    static int16_t Gt(const char* a, const char* b) { return Truth(Compare(a, b) > 0); }
    static int16_t Ge(const char* a, const char* b) { return Truth(Compare(a, b) >= 0); }
};

using Binary = Fold<strcmp>;
using Text = Fold<lstrcmpiA>;

// Opcodes: NE_STR_BIN 433, EQ_STR_BIN 434, LT_STR_BIN 1, LE_STR_BIN 436, GT_STR_BIN 400,
// GE_STR_BIN 435; NE_STR 139, EQ_STR 134, LT_STR 114, LE_STR 124, GT_STR 119, GE_STR 129.
const StringCompareRow kBinaryRows[kStringComparisons] = {
    {433, Binary::Ne}, {434, Binary::Eq}, {1, Binary::Lt}, {436, Binary::Le}, {400, Binary::Gt}, {435, Binary::Ge}};
const StringCompareRow kTextRows[kStringComparisons] = {
    {139, Text::Ne}, {134, Text::Eq}, {114, Text::Lt}, {124, Text::Le}, {119, Text::Gt}, {129, Text::Ge}};

StringCompareRow g_rows[kStringComparisons] = {
    kBinaryRows[0], kBinaryRows[1], kBinaryRows[2], kBinaryRows[3], kBinaryRows[4], kBinaryRows[5]};
int16_t g_mode = 1;

}  // namespace

void SetStringCompareMode(int16_t mode) {
    if (mode != 1 && mode != 2) return;
    const StringCompareRow* rows = mode == 1 ? kBinaryRows : kTextRows;
    for (int i = 0; i < kStringComparisons; ++i) g_rows[i] = rows[i];
    g_mode = mode;
    SetOperatorStringCompare(mode);
}

const StringCompareRow& GetStringCompareRow(StringComparison which) { return g_rows[which]; }

int16_t GetStringCompareMode() { return g_mode; }
