// The names of OLE variant types, as the type descriptions list them.
#include <cstdio>
#include "Module.h"

namespace {

// Turns a variant type number into a display name by using it as an index, so the order of entries
// must follow the VARTYPE values.
const char* const kNames[] = {
    "Void", "Null", "Integer", "Long", "Single", "Double", "Currency", "Date", "String", "Object", "SCODE",
    "Boolean", "Variant", "pIUnknown", "Unicode", "VT_15", "BYTE", "char", "USHORT", "ULONG", "int64", "uint64",
    "int", "UINT", "VOID", "HRESULT", "PTR", "SAFEARRAY", "CARRAY", "USERDEFINED", "LPSTR", "LPWSTR",
    "VT_32", "VT_33", "VT_34", "VT_35", "VT_36", "VT_37", "VT_38", "VT_39", "VT_40", "VT_41", "VT_42", "VT_43",
    "VT_44", "VT_45", "VT_46", "VT_47", "VT_48", "VT_49", "VT_50", "VT_51", "VT_52", "VT_53", "VT_54", "VT_55",
    "VT_56", "VT_57", "VT_58", "VT_59", "VT_60", "VT_61", "VT_62", "VT_63", "FILETIME", "BLOB", "STREAM",
    "STORAGE", "STREAMED_OBJECT", "STORED_OBJECT", "BLOB_OBJECT", "CF", "CLSID",
};
// Covers types 0 to 72; a dropped or doubled entry would shift later names.
static_assert(sizeof kNames / sizeof kNames[0] == 73);

char g_unknown[32];

}  // namespace

const char* VarTypeName(UINT vt) {
    // Removes the array and by-reference flags: 0x4003 becomes 3, "Long".
    UINT type = vt & 0xFFF;
    if (type < sizeof kNames / sizeof kNames[0]) return kNames[type];
    // Unknown types share one buffer, so the next unknown type overwrites this text.
    snprintf(g_unknown, sizeof g_unknown, "<Unknown %08X>", type);
    return g_unknown;
}
