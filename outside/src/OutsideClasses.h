// The classes KVRES serves: a factory's resource module and an owned picture.
#pragma once
#include "kv/KvFactory.h"
#include "kv/Resource.h"

class Instance;

namespace outside {
// Formats string-table messages and loads bitmaps and icons of one module: a library
// already loaded in the process (the library that asked), or else a file loaded as data.
class ResourceModule : public Resource {
public:
    ~ResourceModule() override { Forget(); }
    KvStatus SetModule(const char* moduleName) override;
    KvStatus FormatMessage(int32_t languageId, KvStringBase* out, int16_t code, va_list args) override;
    KvStatus LoadPicture(int32_t id, int32_t kind, intptr_t* handle) override;

private:
    void Forget();
    bool LoadMessageText(uint16_t code, int32_t languageId, KvString* out) const;

    HMODULE module_ = nullptr;
    bool ownsModule_ = false;
};

// Owns one loaded bitmap, icon or metafile and draws it stretched into a rectangle, or
// shows a component instance by letting it paint itself.
class PictureHandleImpl : public PictureHandle {
public:
    ~PictureHandleImpl() override;
    KvStatus TakeHandle(intptr_t handle) override;
    KvStatus ShowInstancePicture(KvObject* instance) override;
    KvStatus Draw(HDC dc, const RECT* bounds) override;
    KvStatus GetRect(RECT* out) override;
    KvStatus GetMetafile(HMETAFILE* out) override;

private:
    void Discard();
    KvStatus DrawBitmap(HDC dc, const RECT& bounds) const;
    bool OpenInstance();
    KvStatus DrawInstance(HDC dc, const RECT* bounds);
    void ForgetInstance();

    intptr_t handle_ = 0;
    bool isBitmap_ = false;
    bool isMetafile_ = false;
    Instance* instance_ = nullptr;
    bool activated_ = false;   // the handle opened the instance and closes it
};
}
