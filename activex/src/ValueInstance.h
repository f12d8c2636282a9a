// Instances of the OLE value classes ("OleVariant", "OleArray") that automation calls
// hand to a component, made by class name through the environment.
#pragma once
#include <windows.h>
#include "kv/KvComponent.h"

namespace kvole {
// A new instance of `className` and its implementation (kept alive by the instance; no
// reference of its own). E_OUTOFMEMORY when either cannot be had; *instance may still
// hold a reference the caller releases.
HRESULT NewValueInstance(KvObject* environment, const char* className, KvComponent** instance, KvComponent** impl);
}
