// The connection points of a control (its event interface and IPropertyNotifySink), the
// firing of an event to every sink of the events point, and the enumerator class every
// enumeration of this library is made of.
#pragma once
#include <ole2.h>
#include <ocidl.h>
#include <vector>

namespace kvole {

class ControlBase;

// One event of a control's event interface: its DISPID and argument types in order.
struct EventDescription {
    DISPID dispid;
    UINT argumentCount;
    const VARTYPE* argumentTypes;
};

// Embedded in its control, never allocated alone: its references are the control's.
class ConnectionPointObject final : public IConnectionPoint {
public:
    enum Kind : uint8_t { KindEvents = 0, KindPropertyNotify = 1 };
    ConnectionPointObject(ControlBase* owner, Kind kind) : owner_(owner), kind_(kind) {}
    ~ConnectionPointObject();
    ConnectionPointObject(const ConnectionPointObject&) = delete;
    ConnectionPointObject& operator=(const ConnectionPointObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* out) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** out) override;

    const std::vector<IUnknown*>& Sinks() const { return sinks_; }
    // Releases every sink.
    void ReleaseSinks();

private:
    ControlBase* owner_;
    Kind kind_;
    std::vector<IUnknown*> sinks_;   // in the order of advising; one reference each
};

// Calls the event on every sink of the control's events point through IDispatch::Invoke.
// The arguments follow in declaration order, each as its VARTYPE is passed in a variable
// argument list (a 16-bit type widened to int, VT_R4 promoted to double, a pointer type
// as a pointer, VT_VARIANT as a VARIANT*); the values stay the caller's.
void FireEvent(ControlBase* control, const EventDescription& description, ...);

// The size in bytes of a value of the type as VARIANT data; 0 for types without data.
size_t ValueSize(VARTYPE type);

}
