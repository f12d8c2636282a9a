// The one enumerator class of the library: an IEnumX over a heap array of elements, each
// handed out through the element type's copy routine. A clone shares the array and keeps
// the enumerator it came from alive.
#pragma once
#include <ole2.h>
#include <ocidl.h>
#include <new>
#include <vector>
#include "ComObjectBase.h"

namespace kvole {

// Copying and releasing one element of an enumerated array.
template <class Element>
struct ElementTraits;

template <>
struct ElementTraits<IConnectionPoint*> {
    // The structure of ownership is one reference per copy: the caller releases what it was
    // handed, and the array keeps its own reference until Free.
    static HRESULT Copy(IConnectionPoint** to, IConnectionPoint* const* from) {
        *to = *from;
        (*to)->AddRef();
        return S_OK;
    }
    static void Free(IConnectionPoint*& element) { element->Release(); }
};

template <>
struct ElementTraits<CONNECTDATA> {
    // The member copy brings the cookie along as a plain number; only pUnk is counted, and Free
    // gives that one reference back.
    static HRESULT Copy(CONNECTDATA* to, const CONNECTDATA* from) {
        *to = *from;
        to->pUnk->AddRef();
        return S_OK;
    }
    static void Free(CONNECTDATA& element) { element.pUnk->Release(); }
};

template <>
struct ElementTraits<FORMATETC> {
    static HRESULT Copy(FORMATETC* to, const FORMATETC* from) {
        *to = *from;
        return S_OK;
    }
    static void Free(FORMATETC&) {}
};

// A verb handed out carries its name loaded from the library's string resource.
template <>
struct ElementTraits<OLEVERB> {
    static HRESULT Copy(OLEVERB* to, const OLEVERB* from);
    static void Free(OLEVERB&) {}
};

template <class Interface, class Element>
class ArrayEnumerator final : public ComObjectBase, public Interface {
public:
    using Array = std::vector<Element>;

    // Takes the array; null when out of memory.
    static Interface* Make(REFIID iid, Array elements) {
        // std::move is only a cast, and the vector's constructor does not run when the allocation
        // returns null. The parameter therefore still holds all its elements on the failure path
        // and they can be released from it.
        auto* array = new (std::nothrow) Array(std::move(elements));
        if (!array) {
            for (Element& element : elements) ElementTraits<Element>::Free(element);
            return nullptr;
        }
        auto* made = new (std::nothrow) ArrayEnumerator(iid, array, nullptr);
        // The array is not yet owned by an enumerator here, and deleting a vector of raw pointers
        // releases none of them, so each element is freed by hand first.
        if (!made) {
            for (Element& element : *array) ElementTraits<Element>::Free(element);
            delete array;
            return nullptr;
        }
        return made;
    }

    // A null source_ marks the enumerator that owns the array. A clone only drops its reference on
    // its source, so elements and array go away after the last clone has let go.
    ~ArrayEnumerator() override {
        if (source_) {
            source_->Release();
        } else {
            for (Element& element : *array_) ElementTraits<Element>::Free(element);
            delete array_;
        }
    }

    HRESULT InternalQueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, iid_)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        return ControllingUnknown()->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ControllingUnknown()->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return ControllingUnknown()->Release(); }

    // With 5 elements and position 3, a request for 4 copies 2, moves the position to 5, reports 2
    // in fetched and answers S_FALSE. A request for 0 answers S_OK even with a null out.
    HRESULT STDMETHODCALLTYPE Next(ULONG wanted, Element* out, ULONG* fetched) override {
        ULONG copied = 0;
        if (!out && wanted) return E_POINTER;
        while (copied < wanted && position_ < array_->size()) {
            // The position moves only after a copy has succeeded, so an element whose copy failed
            // is the first one tried by the next call.
            if (FAILED(ElementTraits<Element>::Copy(&out[copied], &(*array_)[position_]))) break;
            ++copied;
            ++position_;
        }
        if (fetched) *fetched = copied;
        return copied == wanted ? S_OK : S_FALSE;
    }
    // With 5 elements and position 3, skipping 2 ends at 5 with S_OK; skipping 3 stops at 5 as
    // well but answers S_FALSE.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        if (position_ + count > array_->size()) {
            position_ = array_->size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Interface** out) override {
        if (!out) return E_POINTER;
        auto* made = new (std::nothrow) ArrayEnumerator(iid_, array_, this);
        *out = made;
        return made ? S_OK : E_OUTOFMEMORY;
    }

private:
    // The object's own reference is its inner unknown's first count.
    ArrayEnumerator(REFIID iid, Array* array, ArrayEnumerator* source)
        : ComObjectBase(nullptr, nullptr), iid_(iid), array_(array), source_(source) {
        SetObjectInterface(static_cast<Interface*>(this));
        // This pairs with the Release in the destructor; without it the shared array could be
        // deleted while the clone still reads it.
        if (source_) source_->AddRef();
    }

    IID iid_;
    Array* array_;
    // Index of the next element to hand out, from 0 up to the array's size, where the enumeration
    // is at its end.
    size_t position_ = 0;
    ArrayEnumerator* source_;
};

}
