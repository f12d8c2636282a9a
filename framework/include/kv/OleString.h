// The interface of the "OleString" component class: a text value over the BSTR of a
// caller's VARIANT (VT_BSTR or VT_BYREF | VT_BSTR). Slots 37 to 39 are KvStringBase's.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "kv/KvValue.h"

class OleString : public KvStringBase {
public:
    virtual KvStatus AttachVariant(VARIANT* variant) = 0;                 // 40
};
