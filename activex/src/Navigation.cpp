// Hyperlink navigation on behalf of a control: through the container's hyperlink frame
// (HLINK.DLL, loaded when first needed), else a browser object up the chain of
// containers, else by starting the web browser program with the URL.
#include <exdisp.h>
#include <hlink.h>
#include <shellapi.h>
#include <cwctype>
#include "DownloadControlBase.h"
#include "TextConversion.h"

namespace kvole {
namespace {
// Tries several ways of following a link, from the most integrated to the plainest.
// NavigateToString looks up the container chain with FindContainerService for a hyperlink frame
// and a browser object, builds a moniker and a hyperlink object, and navigates the frame, which a
// target name can replace. If that fails it turns to the browser object, and finally to a separate
// program, for which IsBrowsableUrl must accept the address. The hyperlink library's handle and
// entry point are shared by all calls and stay loaded.
const IID ITargetFrameIID = {0xD5F78C80, 0x5252, 0x11CF, {0x90, 0xFA, 0x00, 0xAA, 0x00, 0x42, 0x10, 0x6E}};

// The one method of the target-frame interface this file calls, in its vtable place.
struct ITargetFrameFindFrame : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetFrameName(LPCWSTR) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFrameName(LPWSTR*) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetParentFrame(IUnknown**) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindFrame(LPCWSTR, IUnknown*, DWORD, IUnknown**) = 0;
};

// Once loadFailed is set it stays set, so a missing library or entry point costs one attempt and
// later calls fail at once.
struct HyperlinkLibrary {
    bool loadFailed = false;
    HMODULE module = nullptr;
    decltype(&HlinkCreateFromMoniker) create = nullptr;
} hyperlinkLibrary;

// Has the parameters of HlinkCreateFromMoniker and passes them through unchanged, so its callers
// need no import of HLINK.DLL. It returns E_FAIL when the function could not be found.
HRESULT CreateHlinkFromMoniker(IMoniker* moniker, LPCWSTR location, LPCWSTR friendlyName, IHlinkSite* site,
                               DWORD siteData, IUnknown* outer, REFIID riid, void** out) {
    if (!hyperlinkLibrary.create && !hyperlinkLibrary.loadFailed) {
        hyperlinkLibrary.module = LoadLibraryA("HLINK.DLL");
        if (hyperlinkLibrary.module)
            hyperlinkLibrary.create = reinterpret_cast<decltype(&HlinkCreateFromMoniker)>(
                reinterpret_cast<void*>(GetProcAddress(hyperlinkLibrary.module, "HlinkCreateFromMoniker")));
        if (!hyperlinkLibrary.create) hyperlinkLibrary.loadFailed = true;
    }
    if (!hyperlinkLibrary.create) return E_FAIL;
    return hyperlinkLibrary.create(moniker, location, friendlyName, site, siteData, outer, riid, out);
}

// The container's bind host gets the first chance to make the moniker, so that it can apply its
// own rules to the URL. With no bind host, a failure, or a success that yields no moniker, the
// system makes one from the URL alone.
HRESULT CreateNavigationMoniker(IUnknown* unknown, LPCWSTR url, IMoniker** out) {
    *out = nullptr;
    IBindHost* bindHost = nullptr;
    IUnknown* service = nullptr;
    if (unknown) FindContainerService(unknown, IID_IBindHost, reinterpret_cast<void**>(&bindHost), SID_IBindHost,
                                      IID_IBindHost, reinterpret_cast<void**>(&service));
    // The lookup can return two references to the same bind host, one as the service and one as
    // the interface. Only the interface is used here, so the other is given back.
    if (service) service->Release();
    HRESULT result = E_FAIL;
    if (bindHost) {
        result = bindHost->CreateMoniker(const_cast<LPOLESTR>(url), nullptr, out, 0);
        bindHost->Release();
    }
    if (SUCCEEDED(result) && *out) return result;
    *out = nullptr;
    return CreateURLMoniker(nullptr, url, out);
}

}

bool IsBrowsableUrl(const wchar_t* url) {
    if (!url) return false;
    const wchar_t* schemes[] = {L"http://", L"https://", L"ftp://"};
    bool known = false;
    for (const wchar_t* scheme : schemes)
        if (_wcsnicmp(url, scheme, wcslen(scheme)) == 0 && url[wcslen(scheme)]) known = true;
    if (!known) return false;
    for (const wchar_t* c = url; *c; ++c)
        if (*c <= L' ' || *c == L'"' || *c == 0x7F) return false;
    return true;
}

// Climbs from an embedded object to its containers. At each level it asks the client site for the
// service and the service for the interface, then asks the container itself for the interface, and
// then treats the container as an embedded object in turn. Either output may be filled without the
// other, so callers test the pointers; each one that is not null carries a reference to release.
// The unknown passed in must not be null.
HRESULT FindContainerService(IUnknown* unknown, REFIID interfaceIID, void** interfaceOut, REFGUID serviceSID,
                             REFIID serviceIID, void** serviceOut) {
    *interfaceOut = nullptr;
    *serviceOut = nullptr;
    IOleObject* object = nullptr;
    HRESULT result = unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
    // A chain of containers ends; the bound only guards against one that loops.
    for (int level = 0; SUCCEEDED(result) && object && level < 64; ++level) {
        IOleClientSite* site = nullptr;
        result = object->GetClientSite(&site);
        ReleaseAndClear(object);
        if (FAILED(result) || !site) break;
        // The first service found is kept, even if it lacks the wanted interface. From then on
        // outer levels are asked for the interface only through their containers.
        if (!*serviceOut) {
            IServiceProvider* provider = nullptr;
            if (SUCCEEDED(site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider)))) {
                if (FAILED(provider->QueryService(serviceSID, serviceIID, serviceOut))) *serviceOut = nullptr;
                provider->Release();
            }
            if (*serviceOut) {
                result = static_cast<IUnknown*>(*serviceOut)->QueryInterface(interfaceIID, interfaceOut);
                if (SUCCEEDED(result)) {
                    site->Release();
                    break;
                }
                *interfaceOut = nullptr;
            }
        }
        IOleContainer* container = nullptr;
        result = site->GetContainer(&container);
        site->Release();
        if (FAILED(result) || !container) break;
        result = container->QueryInterface(interfaceIID, interfaceOut);
        if (SUCCEEDED(result)) {
            container->Release();
            break;
        }
        *interfaceOut = nullptr;
        result = container->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object));
        container->Release();
    }
    // An object is left here when the level bound, not the end of the chain, stopped the loop.
    ReleaseAndClear(object);
    return result;
}

// The result carries success or failure from one way to the next. A failure to make the moniker or
// the hyperlink skips both the frame and the browser object and goes straight to the program. The
// four interface pointers start null and are released at the single exit.
HRESULT NavigateToString(LPCWSTR url, LPCWSTR location, LPCWSTR targetFrame, IUnknown* unknown, IBindCtx* bindContext,
                         IBindStatusCallback* bindCallback, DWORD flags, DWORD) {
    IWebBrowserApp* browser = nullptr;
    IHlinkFrame* frame = nullptr;
    IMoniker* moniker = nullptr;
    IHlink* hyperlink = nullptr;
    HRESULT result = S_OK;
    if (unknown) FindContainerService(unknown, IID_IWebBrowserApp, reinterpret_cast<void**>(&browser), SID_SHlinkFrame,
                                      IID_IHlinkFrame, reinterpret_cast<void**>(&frame));
    // Without a URL the moniker stays null and the jump is to a location inside the current
    // document.
    if (url && *url) result = CreateNavigationMoniker(unknown, url, &moniker);
    else flags |= HLNF_INTERNALJUMP;
    if (SUCCEEDED(result))
        result = CreateHlinkFromMoniker(moniker, location, L"TheName", nullptr, 0, nullptr, IID_IHlink,
                                        reinterpret_cast<void**>(&hyperlink));
    if (SUCCEEDED(result) && frame && targetFrame && *targetFrame) {
        if (_wcsicmp(targetFrame, L"_blank") == 0) {
            flags |= HLNF_OPENINNEWWINDOW;
        } else {
            IUnknown* targets = nullptr;
            IUnknown* service = nullptr;
            // No test of unknown is needed: frame can be set only by the lookup above, which ran
            // only if unknown was given.
            FindContainerService(unknown, ITargetFrameIID, reinterpret_cast<void**>(&targets), ITargetFrameIID,
                                 ITargetFrameIID, reinterpret_cast<void**>(&service));
            IUnknown* named = nullptr;
            if (targets &&
                SUCCEEDED(static_cast<ITargetFrameFindFrame*>(targets)->FindFrame(targetFrame, frame, 1, &named)) && named) {
                IServiceProvider* provider = nullptr;
                IHlinkFrame* namedFrame = nullptr;
                if (SUCCEEDED(named->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider)))) {
                    if (SUCCEEDED(provider->QueryService(IID_IWebBrowserApp, IID_IHlinkFrame,
                                                         reinterpret_cast<void**>(&namedFrame))) && namedFrame) {
                        // The named frame takes over the variable and its reference. If a step
                        // before this fails, the navigation goes on in the frame first found.
                        frame->Release();
                        frame = namedFrame;
                    }
                    provider->Release();
                }
                named->Release();
            }
            ReleaseAndClear(targets);
            ReleaseAndClear(service);
        }
    }
    if (SUCCEEDED(result)) {
        // Having no frame counts as a failure, which is what lets the browser object and then the
        // program have their turn.
        result = frame ? frame->Navigate(flags, bindContext, bindCallback, hyperlink) : E_FAIL;
        if (FAILED(result) && browser && url) {
            BSTR address = SysAllocString(url);
            VARIANT none;
            VariantInit(&none);
            result = browser->Navigate(address, &none, &none, &none, &none);
            SysFreeString(address);
        }
    }
    // The last way out: the web browser program, given the URL as one argument, and only
    // a web or file-transfer address (never a text that could act as an option or a
    // second argument of the program).
    if (FAILED(result)) {
        // A null URL is refused too, so a jump inside a document that no frame could carry out
        // ends with E_INVALIDARG.
        if (!IsBrowsableUrl(url)) {
            result = E_INVALIDARG;
        } else {
            std::string argument = "\"" + AnsiFromWide(url) + "\"";
            HINSTANCE started = ShellExecuteA(nullptr, "open", "iexplore.exe", argument.c_str(), nullptr, SW_SHOWNORMAL);
            // ShellExecute reports success with a value above 32; smaller values are error codes.
            result = reinterpret_cast<INT_PTR>(started) > 32 ? S_OK : E_FAIL;
        }
    }
    ReleaseAndClear(browser);
    ReleaseAndClear(frame);
    ReleaseAndClear(moniker);
    ReleaseAndClear(hyperlink);
    return result;
}

}
