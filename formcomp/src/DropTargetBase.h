// The COM identity the library's OLE drop targets share: one reference count, and
// IDropTarget (with IUnknown) as the only interface. The last Release deletes the target.
#pragma once
#include <windows.h>
#include <ole2.h>
#include "CountedObject.h"

namespace formcomp {

class DropTargetBase : public CountedObject<IDropTarget> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return AnswerFor(iid, out, {&IID_IDropTarget}); }

protected:
    DropTargetBase() = default;
};

}  // namespace formcomp
