// The form's item container and the enumerator of its embedded objects. Items are the
// form's OLE container controls, named by their control names, so a link to an object of
// the form finds it again through an item moniker.
#include <vector>
#include "CountedObject.h"
#include "FormContainerObject.h"
#include "FormImpl.h"

namespace formcomp {
namespace {

constexpr UINT kGetObjectUnknown = 0x121B;

// The object an OLE container control holds, with one reference; null when it holds none.
IUnknown* ObjectOfControl(HCTL control) {
    // It starts out null, so a control that leaves the answer unwritten counts as holding no
    // object.
    IUnknown* object = nullptr;
    TRSendControlMsg(control, kGetObjectUnknown, 0, reinterpret_cast<LPARAM>(&object));
    return object;
}

// A snapshot of objects, each held with one reference.
class FormObjectEnum final : public CountedObject<IEnumUnknown> {
public:
    // Takes over the one reference that comes with each pointer. The caller must not release them
    // afterwards, as the destructor does.
    explicit FormObjectEnum(std::vector<IUnknown*> objects) : objects_(std::move(objects)) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return AnswerFor(iid, out, {&IID_IEnumUnknown}); }

    STDMETHODIMP Next(ULONG wanted, IUnknown** out, ULONG* fetched) override {
        // This test comes first, so a request for nothing or a call at the end gives S_FALSE and a
        // count of 0 even when out is null.
        if (wanted == 0 || position_ >= objects_.size()) {
            if (fetched) *fetched = 0;
            return S_FALSE;
        }
        // Only a request for a single object may leave out the count, because S_OK or S_FALSE then
        // already tells whether one was written.
        if (wanted > 1 && !fetched) return E_INVALIDARG;
        if (!out) return E_POINTER;
        ULONG written = 0;
        // With three objects and position_ at 2, a request for two writes one, sets the count to 1
        // and returns S_FALSE. Each pointer written gets a reference of its own, which the
        // receiver releases.
        for (; written < wanted && position_ < objects_.size(); ++written, ++position_) {
            out[written] = objects_[position_];
            out[written]->AddRef();
        }
        if (fetched) *fetched = written;
        return written == wanted ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        // position_ never passes the size, so the subtraction cannot wrap, while adding a huge
        // count to position_ first could. With five objects and position_ at 3, Skip(2) reaches 5
        // with S_OK; Skip(3) also ends at 5, but with S_FALSE.
        if (count <= objects_.size() - position_) {
            position_ += count;
            return S_OK;
        }
        position_ = ULONG(objects_.size());
        return S_FALSE;
    }
    STDMETHODIMP Reset() override {
        position_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumUnknown** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }

private:
    ~FormObjectEnum() override {
        for (IUnknown* object : objects_) object->Release();
    }

    std::vector<IUnknown*> objects_;
    ULONG position_ = 0;
};

class FormItemContainer final : public CountedObject<IOleItemContainer> {
public:
    // The reference keeps the container object valid for as long as this object lives. The form
    // behind it may be gone, so Form() is tested for null at each use.
    explicit FormItemContainer(FormContainerObject* container) : container_(container) { container_->AddRef(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        return AnswerFor(iid, out, {&IID_IOleItemContainer, &IID_IOleContainer, &IID_IParseDisplayName});
    }

    STDMETHODIMP ParseDisplayName(IBindCtx*, LPOLESTR, ULONG* eaten, IMoniker** out) override {
        if (eaten) *eaten = 0;
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // The flags are ignored. Without a form, or without objects in its controls, the caller still
    // gets S_OK and an enumerator, which is then empty.
    STDMETHODIMP EnumObjects(DWORD, IEnumUnknown** out) override {
        if (!out) return E_POINTER;
        std::vector<IUnknown*> objects;
        if (FormImpl* form = container_->Form())
            for (HCTL control = form->FindFirstOleControl(); control; control = form->FindNextOleControl(control))
                if (IUnknown* object = ObjectOfControl(control)) objects.push_back(object);
        *out = new FormObjectEnum(std::move(objects));
        return S_OK;
    }
    STDMETHODIMP LockContainer(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetObject(LPOLESTR item, DWORD, IBindCtx*, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        IUnknown* object = ObjectNamed(item);
        if (!object) return MK_E_NOOBJECT;
        HRESULT result = object->QueryInterface(iid, out);
        // Gives back the reference from ObjectNamed, so the caller keeps only what QueryInterface
        // handed out.
        object->Release();
        return result;
    }
    STDMETHODIMP GetObjectStorage(LPOLESTR, IBindCtx*, REFIID, void**) override { return MK_E_NOOBJECT; }
    // An object that its control holds counts as running; nothing is started here.
    STDMETHODIMP IsRunning(LPOLESTR item) override {
        IUnknown* object = ObjectNamed(item);
        if (!object) return MK_E_NOOBJECT;
        object->Release();
        return S_OK;
    }

private:
    ~FormItemContainer() override { container_->Release(); }

    // The object of the OLE container control of that name, with one reference.
    IUnknown* ObjectNamed(LPCOLESTR item) const {
        FormImpl* form = container_->Form();
        if (!form || !item) return nullptr;
        char name[64] = "";
        // The length of -1 converts the terminator too, so 63 single-byte characters fit and 64 do
        // not. A name that is too long makes the call return 0 and is treated as not found, never
        // cut short.
        if (!WideCharToMultiByte(CP_ACP, 0, item, -1, name, sizeof name, nullptr, nullptr)) return nullptr;
        HCTL control = form->FindControlByName(name);
        // The name may belong to another kind of control, so the kind is checked before the
        // control is asked for its object.
        return control && FormImpl::IsOleControl(control) ? ObjectOfControl(control) : nullptr;
    }

    FormContainerObject* container_;   // referenced
};

}  // namespace

IUnknown* NewFormItemContainer(FormContainerObject* container) {
    return static_cast<IOleItemContainer*>(new FormItemContainer(container));
}

}  // namespace formcomp
