// IKvOle, the type library's interface that the project control and the "Autoobject" (a
// project control made for automation) answer: its Link property names the hosted component.
#pragma once
#include "AutoObject.h"

namespace kvole {

// IKvOle, as the type library declares it: a dual interface.
struct IKvOle : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE get_Link(BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Link(BSTR path) = 0;
    virtual HRESULT STDMETHODCALLTYPE AboutBox() = 0;
};

// The create function of the table's control and automation rows: a new project control
// (the "Autoobject" is one too), its inner unknown with its one reference, or null.
IUnknown* CreateProjectControl(IUnknown* outer);

}
