// The interfaces of the "Resource" and "PictureHandle" component classes, served by
// libraries outside the component core. Both are plain objects: their own operations
// follow the root object's slots 0-9.
#pragma once
#include <cstdarg>
#include "kv/KvObject.h"

class KvStringBase;

class Resource : public KvObject {
public:
    virtual KvStatus SetModule(const char* moduleName) = 0;                                 // 10
    virtual KvStatus ResourceSlot11() { return KvFail; }                                    // 11
    virtual KvStatus ResourceSlot12() { return KvFail; }                                    // 12
    virtual KvStatus FormatMessage(int32_t languageId, KvStringBase* out, int16_t code, va_list args) = 0; // 13
    virtual KvStatus ResourceSlot14() { return KvFail; }                                    // 14
    virtual KvStatus LoadPicture(int32_t id, int32_t kind, intptr_t* handle) = 0;           // 15
};

class PictureHandle : public KvObject {
public:
    virtual KvStatus TakeHandle(intptr_t handle) = 0;                                       // 10
    virtual KvStatus ShowInstancePicture(KvObject* instance) = 0;                           // 11
    virtual KvStatus Draw(HDC dc, const RECT* bounds) = 0;                                  // 12
    // The picture's own rectangle in pixels, from (0, 0).
    virtual KvStatus GetRect(RECT* out) = 0;                                                // 13
    // A new metafile that draws the picture into its rectangle; the caller owns it.
    virtual KvStatus GetMetafile(HMETAFILE* out) = 0;                                       // 14
};
