// String properties and the clipboard text for Basic code: each answer is a string
// descriptor made on a Basic thread with a copy of the text; the engine's handle that
// carried the text is freed at once.
#include <string>
#include "ScriptBridge.h"

namespace {

ZEL_STRING_DESCR OnRunningThread(const char* text, UINT length) {
    void* thread = nullptr;
    ZelGetCurrentThread(&thread);
    return ZelCreateStringDescr(thread, text ? text : "", uint16_t(length));
}

ZEL_STRING_DESCR FromHsz(TRHSZ hsz) {
    if (!hsz) return OnRunningThread("", 0);
    std::string text = TRDerefHsz(hsz);
    TRDestroyHsz(hsz);
    return OnRunningThread(text.c_str(), UINT(text.size()));
}

// Whole: the bytes with their length, zero bytes kept; otherwise up to the first zero.
ZEL_STRING_DESCR FromHlstr(HLSTR hlstr, bool whole) {
    if (!hlstr) return OnRunningThread("", 0);
    UINT length = 0;
    const char* bytes = TRDerefHlstrLen(hlstr, &length);
    std::string text = bytes ? std::string(bytes, length) : std::string();
    if (!whole) text = text.c_str();
    TRDestroyHlstr(hlstr);
    return OnRunningThread(text.data(), UINT(text.size()));
}

HLSTR HlstrOf(const ZEL_STRING_DESCR* text) {
    return text && text->length ? TRCreateHlstr(ZelDescrText(*text), text->length) : TRCreateHlstr("", 0);
}

}  // namespace

extern "C" {

ZEL_STRING_DESCR APIPropertyGetHSZ(HCTL object, int16_t property) {
    return FromHsz(PropertyGetHSZ(object, UINT(property)));
}

ZEL_STRING_DESCR APIPropertyGetHSZArray(HCTL object, int16_t property, int16_t index) {
    return FromHsz(PropertyGetHSZArray(object, UINT(property), index));
}

ZEL_STRING_DESCR APIPropertyGetHLSTR(HCTL object, int16_t property) {
    return FromHlstr(PropertyGetHLSTR(object, UINT(property)), true);
}

ZEL_STRING_DESCR APIPropertyGetHLSTRArray(HCTL object, int16_t property, int16_t index) {
    return FromHlstr(PropertyGetHLSTRArray(object, UINT(property), index), false);
}

int APIPropertySetHLSTR(HCTL object, int16_t property, const ZEL_STRING_DESCR* text) {
    HLSTR value = HlstrOf(text);
    int result = PropertySetHLSTR(object, UINT(property), value);
    TRDestroyHlstr(value);
    return result;
}

int APIPropertySetHLSTRArray(HCTL object, int16_t property, const ZEL_STRING_DESCR* text, int16_t index) {
    HLSTR value = HlstrOf(text);
    int result = PropertySetHLSTRArray(object, UINT(property), value, index);
    TRDestroyHlstr(value);
    return result;
}

// The text goes to the module of the object's form only while it runs: a descriptor
// belongs to a Basic thread, and a module that is not running has none to give it to.
ZEL_STRING_DESCR APIClipboardTextGet(HCTL object) {
    std::string text;
    if (TRHSZ hsz = ClipGetText(object)) {
        text = TRDerefHsz(hsz);
        TRDestroyHsz(hsz);
    }
    auto* macro = object && object->form ? static_cast<TRMacro*>(object->form->scriptModule) : nullptr;
    if (!macro || macro->runFlag != 1) return ZEL_STRING_DESCR{};
    return ZelCreateStringDescr(APITopThread(macro), text.c_str(), uint16_t(text.size()));
}

}  // extern "C"
