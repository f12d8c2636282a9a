// The variant exports: the plain forms work for the current instance, the Ex forms for
// the named one; either way the instance's own context receives object errors.
#include <cstring>
#include "ClassRegistry.h"
#include "Instance.h"
#include "Variant.h"

namespace {

// A Variant a host hands these exports is its own: an object in it is of the class it names.
zelErrorSink* HostsVariant(ZEL_INSTANCE instance, const ZEL_VARIANT* v) {
    zelInstanceCore* core = instance ? CoreOf(instance) : engine::CurrentInstance();
    if (v) RecordObjectVariant(core, *v);
    return core;
}

}  // namespace

extern "C" {

ZEL_VARIANT* ZelVariantInit(ZEL_VARIANT* v) {
    if (v) memset(v, 0, 8);
    return v;
}

ZEL_STATUS ZelVariantClearEx(ZEL_INSTANCE instance, ZEL_VARIANT* v) { return ClearVariant(HostsVariant(instance, v), v); }
ZEL_STATUS ZelVariantClear(ZEL_VARIANT* v) { return ClearVariant(HostsVariant(nullptr, v), v); }

ZEL_STATUS ZelVariantCopyEx(ZEL_INSTANCE instance, ZEL_VARIANT* dest, const ZEL_VARIANT* src) {
    return dest && src ? CopyVariant(HostsVariant(instance, src), dest, src) : 5;
}
ZEL_STATUS ZelVariantCopy(ZEL_VARIANT* dest, const ZEL_VARIANT* src) { return ZelVariantCopyEx(nullptr, dest, src); }

ZEL_STATUS ZelVariantChangeTypeEx(ZEL_INSTANCE instance, ZEL_VARIANT* dest, const ZEL_VARIANT* src, uint16_t flags, ZEL_VT vt) {
    return dest && src ? ChangeVariantType(HostsVariant(instance, src), dest, src, flags, vt) : 5;
}
ZEL_STATUS ZelVariantChangeType(ZEL_VARIANT* dest, const ZEL_VARIANT* src, uint16_t flags, ZEL_VT vt) {
    return ZelVariantChangeTypeEx(nullptr, dest, src, flags, vt);
}

}  // extern "C"
