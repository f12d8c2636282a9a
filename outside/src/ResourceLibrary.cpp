// KVRES's class table.
#include "OutsideClasses.h"

namespace {
KvSimpleFactory<outside::ResourceModule> resourceFactory("Resource");
KvSimpleFactory<outside::PictureHandleImpl> pictureFactory("PictureHandle");
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) {
    if (!className) return nullptr;
    // Comparing through KvString lets a name match in any letter case: "picturehandle" finds
    // pictureFactory, while a part such as "Picture" finds nothing.
    KvString name(className);
    if (name == "Resource") return &resourceFactory;
    if (name == "PictureHandle") return &pictureFactory;
    return nullptr;
}
