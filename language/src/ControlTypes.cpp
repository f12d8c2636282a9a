/*
 * Translates forms-engine type codes to Basic types by searching small tables, with picture,
 * cursor and object properties resolved at run time because their class types come from the
 * Language or the Basic engine.
 */
#include "ControlTypes.h"
#include "LanguageImpl.h"

namespace kvlang {
namespace {

struct TypePair {
    uint32_t from;
    ZEL_DT to;
};

// Entries with 0x100 are passed by value: type 3 gives 0x182, a Single (130) by value, while type
// 6 gives 4, a String without that flag. An unlisted type such as 7 gives 0x181.
constexpr TypePair kParameterTypes[] = {
    {1, 0x180}, {2, 0x181}, {3, 0x182}, {4, 0x183}, {5, 0x184}, {6, 4}, {20, 0x104}, {21, 7}, {22, 0x80},
};
constexpr ZEL_DT kUnlistedParameterType = 0x181;

// Forms-engine property data types (TRDATA_*) of plain Basic types.
constexpr TypePair kPropertyTypes[] = {
    {1, 4},   {13, 4},                              // HSZ, HLSTR: String
    {2, 128}, {4, 128}, {6, 128},                   // SHORT, BOOL, ENUM: Integer
    {3, 129}, {5, 129}, {8, 129}, {9, 129}, {10, 129}, {11, 129},   // LONG, COLOR, positions and sizes
    {7, 130},                                       // REAL: Single
};
constexpr uint32_t kPicture = 12, kCursor = 0x80, kObject = 0x20;
constexpr ZEL_DT kByValue = 0x100;

}  // namespace

ZEL_DT PropertyTypeToScriptType(uint16_t parameterType) {
    for (const TypePair& pair : kParameterTypes)
        if (pair.from == parameterType) return pair.to;
    return kUnlistedParameterType;
}

int GetScriptClassOfType(LanguageImpl* language, uint32_t propertyType, ZEL_DT* out, bool byValue) {
    if (!out) return 0;
    // Plain types ignore byValue and need no Language.
    for (const TypePair& pair : kPropertyTypes)
        if (pair.from == propertyType) return *out = pair.to, 1;
    uint32_t classType = 0;
    if (propertyType == kPicture && language) classType = language->PictureClass();
    if (propertyType == kCursor && language) classType = language->CursorClass();
    // A class type of 0 means no class was available, so the output stays untouched.
    if (classType) return *out = classType + (byValue ? kByValue : 0), 1;
    if (propertyType == kObject && language && language->Basic()) {
        uint32_t object = ZelGetClass(language->Basic(), "object");
        if ((object & 0xFFFF) != 15) return *out = object, 1;
    }
    return 0;
}

}  // namespace kvlang
