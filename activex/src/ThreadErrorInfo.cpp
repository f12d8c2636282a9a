/*
 * Creates a COM error object, fills it and makes it the calling thread's current error.
 * SetErrorInfo takes a reference of its own, so both local ones are released; if creation fails,
 * the thread's previous error information stays.
 */
#include "ThreadErrorInfo.h"

namespace kvole {

void SetThreadErrorInfo(const wchar_t* description, const wchar_t* source, const GUID* guid) {
    ICreateErrorInfo* made = nullptr;
    if (FAILED(CreateErrorInfo(&made))) return;
    made->SetDescription(const_cast<LPOLESTR>(description));
    made->SetSource(const_cast<LPOLESTR>(source));
    if (guid) made->SetGUID(*guid);
    IErrorInfo* error = nullptr;
    if (SUCCEEDED(made->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
        SetErrorInfo(0, error);
        error->Release();
    }
    made->Release();
}

}
