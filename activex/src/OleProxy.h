// The library's component-library side: the "OleProxy" factory, which wraps a component
// of the environment into a new automation object.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include "kv/KvFactory.h"

namespace kvole {
class OleProxy final : public KvFactory {
public:
    OleProxy() : KvFactory("OleProxy") {}
    KvStatus Initialize() override { return KvOk; }
    // Not the ordinary create: `outer` is the component to wrap and `out` receives an
    // IDispatch* with one reference.
    KvStatus CreateInstance(KvObject* component, KvObject** out) override;
    KvStatus Wrap(KvObject* component, IDispatch** out);
};
}
