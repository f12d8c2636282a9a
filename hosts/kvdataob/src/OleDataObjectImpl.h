// The OleDataObject: the kinds offered with the component each renders, the registered
// class "Elvane.Component" the embedding formats name, and the key state at the last drop.
#pragma once
#include <string>
#include <vector>
#include "FormatTable.h"
#include "kv/OleDataObject.h"

class KvFactory;

namespace kvdataob {

struct Offer {
    const FormatKind* row;      // shared with the factory's table
    KvComponent* component;     // one reference, or null
};

class OleDataObjectImpl final : public OleDataObject {
public:
    explicit OleDataObjectImpl(const FormatTable& table);
    ~OleDataObjectImpl() override;

    KvStatus AddFormat(int32_t kind) override;
    KvStatus RemoveFormat(int32_t kind) override;
    KvStatus QueryData(int32_t kind, IDataObject* foreign, int16_t* yes) override;
    KvStatus LoadFromData(int32_t kind, IDataObject* foreign, KvComponent** out) override;
    KvStatus SetComponent(int32_t kind, KvComponent* component) override;
    KvStatus GetDataObject(IDataObject** out) override;
    KvStatus GetDropSource(IDropSource** out) override;

    // What the OLE objects read and do.
    const std::vector<Offer>& Offers() const { return offers_; }
    // The first offer whose rendered formats hold the clipboard format, or null.
    const Offer* OfferOf(CLIPFORMAT format) const;
    // Every rendered format, in offer order.
    std::vector<FORMATETC> OfferedFormats() const;
    HRESULT Render(const FORMATETC& format, STGMEDIUM* medium, bool allocate);
    void RememberKeyState(DWORD keyState) { keyState_ = keyState; }

private:
    Offer* Find(int32_t kind);
    KvStatus LoadComponentFrom(IDataObject* foreign, const FORMATETC& format, KvComponent** out);
    KvStatus LoadPictureFrom(IDataObject* foreign, KvComponent** out);
    KvStatus Refuse(int16_t message, const char* detail);

    const FormatTable& table_;
    std::vector<Offer> offers_;
    CLSID classId_ = CLSID_NULL;
    DWORD miscStatus_ = 0;
    wchar_t* userType_ = nullptr;   // task memory
    DWORD keyState_ = 0;
};

// The OLE objects over an OleDataObject; each holds a reference on it, so that a data
// object left on the clipboard stays whole after its maker let go.
IDataObject* NewDataObject(OleDataObjectImpl* owner);
IDropSource* NewDropSource(OleDataObjectImpl* owner);
IEnumFORMATETC* NewFormatEnumerator(OleDataObjectImpl* owner, std::vector<FORMATETC> formats, ULONG position);

// Error numbers of the library's messages (kvdataob.rc).
enum DataObjectMessage : int16_t {
    MessageNoComponentData = 1,
    MessageNoPictureData = 2,
};

}
