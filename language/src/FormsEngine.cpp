/*
 * Forwards requests for the Basic instance, cursors and pictures to the forms engine, looking up
 * the entry by name on each call. When the entry is missing, lookups and loads answer null or 0
 * and the other calls do nothing, so callers need not test for the engine first.
 */
#include "FormsEngine.h"

namespace kvlang {
namespace {
template <class F> F Entry(const char* name) { return FormsEngineEntry<F>(name); }
}  // namespace

ZEL_INSTANCE FormsEngineBasicInstance(UINT engine) {
    auto entry = Entry<ZEL_INSTANCE (*)(UINT)>("TRGetNativeMacroHandle");
    return entry ? entry(engine) : nullptr;
}

void* FormsEngineLoadCursor(void* language, const char* file) {
    auto entry = Entry<void* (*)(void*, const char*)>("TRLoadCursor");
    return entry && file ? entry(language, file) : nullptr;
}

uint16_t FormsEngineLoadPicture(void* language, const char* file) {
    auto entry = Entry<uint16_t (*)(void*, const char*)>("TRLoadPicture");
    return entry && file ? entry(language, file) : 0;
}

void FormsEngineReferencePicture(uint16_t picture) {
    auto entry = Entry<uint16_t (*)(uint16_t)>("TRRefPic");
    if (entry && picture) entry(picture);
}

void FormsEngineReleasePicture(uint16_t picture) {
    // The entry's return value is dropped. Handle 0 stands for no picture and is not passed on.
    auto entry = Entry<uint16_t (*)(uint16_t)>("TRFreePic");
    if (entry && picture) entry(picture);
}

void FormsEngineDeleteCursor(void* cursor) {
    auto entry = Entry<void (*)(void*)>("IOBJDeleteCursor");
    if (entry && cursor) entry(cursor);
}

}  // namespace kvlang
