/*
 * Keeps a list of offered data kinds, each with at most one component reference, and serves both
 * directions of an OLE transfer from it. To give data, a caller adds a kind, sets its component
 * and takes a data object or drop source; those objects call back into Render, which finds the
 * offer by clipboard format and hands its component to a writer. To take data, QueryData tests a
 * foreign object and LoadFromData reads from it. Both directions look the kind up in offers_, so
 * it must be added first.
 */
#include "OleDataObjectImpl.h"
#include "Writers.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/ProjectStorage.h"
#include "kv/Resource.h"

namespace kvdataob {

OleDataObjectImpl::OleDataObjectImpl(const FormatTable& table) : table_(table) {
    // Without the registered class the id stays null, the status 0 and the type name null. The
    // object still works: the descriptor writer then leaves the type name out.
    if (FAILED(CLSIDFromProgID(L"Elvane.Component", &classId_))) {
        classId_ = CLSID_NULL;
        return;
    }
    if (FAILED(OleRegGetMiscStatus(classId_, DVASPECT_CONTENT, &miscStatus_))) miscStatus_ = 0;
    // OLE allocates this string as task memory, so the destructor frees it with CoTaskMemFree,
    // which accepts null.
    if (FAILED(OleRegGetUserType(classId_, USERCLASSTYPE_FULL, &userType_))) userType_ = nullptr;
}

OleDataObjectImpl::~OleDataObjectImpl() {
    for (Offer& offer : offers_)
        if (offer.component) offer.component->Release();
    CoTaskMemFree(userType_);
}

// AddFormat keeps kinds unique, so the first match is the only one. The pointer goes stale as soon
// as offers_ grows or shrinks.
Offer* OleDataObjectImpl::Find(int32_t kind) {
    for (Offer& offer : offers_)
        if (offer.row->kind == kind) return &offer;
    return nullptr;
}

KvStatus OleDataObjectImpl::AddFormat(int32_t kind) {
    // Adding a kind twice succeeds and keeps the component already set for it.
    if (Find(kind)) return KvOk;
    const FormatKind* row = table_.Find(kind);
    if (!row) return KvFail;
    offers_.push_back({row, nullptr});
    return KvOk;
}

KvStatus OleDataObjectImpl::RemoveFormat(int32_t kind) {
    for (auto it = offers_.begin(); it != offers_.end(); ++it) {
        if (it->row->kind != kind) continue;
        // Offer has no destructor, so its reference must be given back before the entry is erased.
        if (it->component) it->component->Release();
        offers_.erase(it);
        return KvOk;
    }
    return KvFail;
}

KvStatus OleDataObjectImpl::SetComponent(int32_t kind, KvComponent* component) {
    Offer* offer = Find(kind);
    if (!offer) return KvFail;
    // The new reference is taken before the old one is dropped; setting the same component again
    // would otherwise risk destroying it in between.
    if (component) component->AddRef();
    if (offer->component) offer->component->Release();
    offer->component = component;
    return KvOk;
}

KvStatus OleDataObjectImpl::QueryData(int32_t kind, IDataObject* foreign, int16_t* yes) {
    if (!yes) return KvFail;
    *yes = 0;
    Offer* offer = Find(kind);
    if (!offer) return KvFail;
    // A null foreign object asks about this object's own offer, which counts once its component is
    // set.
    if (!foreign) {
        *yes = kind != DataLink && offer->component ? 1 : 0;
        return KvOk;
    }
    // A link is asked for by its "Link Source" directly: the platform's link query is not
    // one every OLE implementation answers.
    HRESULT answer = S_FALSE;
    if (kind == DataEmbedding) {
        answer = OleQueryCreateFromData(foreign);
    } else {
        // QueryGetData wants a non-const pointer, hence the copy. Only the row's first format is
        // asked for, so the row must have one.
        FORMATETC first = offer->row->formats.front();
        answer = foreign->QueryGetData(&first);
    }
    *yes = answer == S_OK ? 1 : 0;
    return KvOk;
}

KvStatus OleDataObjectImpl::Refuse(int16_t message, const char* detail) {
    if (KvFactory* factory = GetFactory()) factory->ReportError(0, message, detail);
    return KvFail;
}

// Data of another process is read through the environment's storage reader, which
// checks what it reads; data it cannot read is refused with the library's message.
KvStatus OleDataObjectImpl::LoadComponentFrom(IDataObject* foreign, const FORMATETC& format, KvComponent** out) {
    FORMATETC wanted = format;
    STGMEDIUM medium{};
    if (FAILED(foreign->GetData(&wanted, &medium))) return Refuse(MessageNoComponentData, "the format is not there");
    if (medium.tymed != TYMED_ISTORAGE || !medium.pstg) {
        // Once GetData has succeeded the medium is the receiver's to release, on the refusal paths
        // too.
        ReleaseStgMedium(&medium);
        return Refuse(MessageNoComponentData, "the data is not a storage");
    }
    KvObject* reader = nullptr;
    CompDesc* root = nullptr;
    KvStatus status = KvFail;
    if (GetFactory() && GetFactory()->CreateComponent("Storage", &reader) == KvOk && reader) {
        ProjectStorageSource source{ProjectStorageSource::KindStorage, medium.pstg};
        // Loading takes two steps: the source yields a root description, then LoadComponent loads
        // that root. A success without a root is turned into a failure.
        status = static_cast<ProjectStorage*>(reader)->LoadFromSource(&source, &root);
        if (status == KvOk && root) status = static_cast<ProjectStorage*>(reader)->LoadComponent(root);
        else if (status == KvOk) status = KvFail;
        reader->Release();
    }
    // The storage belongs to the medium, so it is released only after the reader that used it.
    ReleaseStgMedium(&medium);
    if (status != KvOk) {
        if (root) root->Release();
        return Refuse(MessageNoComponentData, "the storage holds no readable component");
    }
    *out = root;
    return KvOk;
}

// The picture component takes over a copy of the metafile; the medium stays the foreign
// object's to release.
KvStatus OleDataObjectImpl::LoadPictureFrom(IDataObject* foreign, KvComponent** out) {
    FORMATETC wanted{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    if (FAILED(foreign->GetData(&wanted, &medium))) return Refuse(MessageNoPictureData, "the format is not there");
    HMETAFILE copy = nullptr;
    if (medium.tymed == TYMED_MFPICT && medium.hMetaFilePict) {
        if (auto* record = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict))) {
            // ReleaseStgMedium deletes the foreign metafile, so the copy has to be made before it.
            // The copy stays null if any step fails, and the test below refuses it.
            copy = record->hMF ? CopyMetaFileA(record->hMF, nullptr) : nullptr;
            GlobalUnlock(medium.hMetaFilePict);
        }
    }
    ReleaseStgMedium(&medium);
    KvObject* picture = nullptr;
    if (!copy || !GetFactory() || GetFactory()->CreateComponent("PictureHandle", &picture) != KvOk || !picture ||
        static_cast<PictureHandle*>(picture)->TakeHandle(reinterpret_cast<intptr_t>(copy)) != KvOk) {
        // The picture owns the copy only after TakeHandle succeeds; up to then it must be deleted
        // here.
        if (copy) DeleteMetaFile(copy);
        if (picture) picture->Release();
        return Refuse(MessageNoPictureData, "the data holds no metafile");
    }
    *out = static_cast<KvComponent*>(picture);
    return KvOk;
}

KvStatus OleDataObjectImpl::LoadFromData(int32_t kind, IDataObject* foreign, KvComponent** out) {
    if (!out) return KvFail;
    *out = nullptr;
    Offer* offer = Find(kind);
    if (!offer || kind == DataLink) return KvFail;
    if (foreign && kind == DataComponent) return LoadComponentFrom(foreign, offer->row->formats.front(), out);
    if (foreign && kind == DataPicture) return LoadPictureFrom(foreign, out);
    if (!offer->component) return KvFail;
    // A component is handed out as a clone, while the kinds below share the offered object under
    // an added reference.
    if (kind == DataComponent) return offer->component->Clone(out) == KvOk && *out ? KvOk : KvFail;
    offer->component->AddRef();
    *out = offer->component;
    return KvOk;
}

KvStatus OleDataObjectImpl::GetDataObject(IDataObject** out) {
    if (!out) return KvFail;
    *out = NewDataObject(this);
    return *out ? KvOk : KvFail;
}

KvStatus OleDataObjectImpl::GetDropSource(IDropSource** out) {
    if (!out) return KvFail;
    *out = NewDropSource(this);
    return *out ? KvOk : KvFail;
}

// Matches on the clipboard format alone; aspect and medium type are not compared. If two offers
// list the same format, the one added first wins.
const Offer* OleDataObjectImpl::OfferOf(CLIPFORMAT format) const {
    for (const Offer& offer : offers_) {
        if (!offer.row->rendered) continue;
        for (const FORMATETC& entry : offer.row->formats)
            if (entry.cfFormat == format) return &offer;
    }
    return nullptr;
}

std::vector<FORMATETC> OleDataObjectImpl::OfferedFormats() const {
    std::vector<FORMATETC> formats;
    for (const Offer& offer : offers_)
        if (offer.row->rendered) formats.insert(formats.end(), offer.row->formats.begin(), offer.row->formats.end());
    return formats;
}

HRESULT OleDataObjectImpl::Render(const FORMATETC& format, STGMEDIUM* medium, bool allocate) {
    const Offer* offer = OfferOf(format.cfFormat);
    if (!offer) return DV_E_FORMATETC;
    const ClipboardFormats& formats = table_.Formats();
    // Each format has exactly one medium type here. The request's tymed is a bit mask, so asking
    // for TYMED_MFPICT | TYMED_ISTORAGE with CF_METAFILEPICT passes the test below.
    DWORD tymed = format.cfFormat == CF_METAFILEPICT ? TYMED_MFPICT
                  : format.cfFormat == formats.objectDescriptor ? TYMED_HGLOBAL : TYMED_ISTORAGE;
    if (!(format.tymed & tymed)) return DV_E_TYMED;
    // An added kind has a null component until SetComponent is called.
    if (!offer->component) return E_FAIL;
    auto* description = static_cast<CompDesc*>(offer->component);
    const EmbeddingClass embedding{classId_, miscStatus_, userType_};
    KvStatus status = KvFail;
    if (tymed == TYMED_ISTORAGE) {
        // With allocate the storage is a temporary file that vanishes on its last release;
        // otherwise the caller's storage is written and stays the caller's.
        IStorage* storage = allocate ? nullptr : medium->pstg;
        if (allocate && FAILED(StgCreateDocfile(nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                                             STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage)))
            return E_FAIL;
        if (!storage) return E_INVALIDARG;
        // keyState_ is 0 until a drop source records a drop, so by default the embedding holds the
        // component and not a link.
        status = format.cfFormat == formats.componentText
                     ? WriteComponentStorage(GetFactory(), storage, description)
                     : WriteEmbedSource(GetFactory(), storage, description, embedding, formats.embedSource,
                                        (keyState_ & MK_CONTROL) != 0);
        // The new storage is transacted: what the writers put in takes effect only with this
        // commit.
        if (status == KvOk && FAILED(storage->Commit(STGC_DEFAULT))) status = KvFail;
        if (allocate && status == KvOk) {
            medium->tymed = TYMED_ISTORAGE;
            medium->pstg = storage;
        } else if (allocate) {
            storage->Release();
        }
    } else {
        // A picture offer renders its own component; any other the picture of a copy of
        // its description.
        KvObject* picture = nullptr;
        // If cloning or GetPicture yields nothing, picture stays null; both writers refuse a null
        // picture, so the request ends in E_FAIL.
        KvComponent* copy = nullptr;
        if (offer->row->kind == DataPicture) {
            picture = offer->component;
            picture->AddRef();
        } else if (description->Clone(&copy) == KvOk && copy) {
            static_cast<CompDesc*>(copy)->GetPicture(&picture);
            copy->Release();
        }
        status = tymed == TYMED_MFPICT ? WriteMetafilePict(medium, picture, allocate)
                                       : WriteObjectDescriptor(medium, picture, embedding, allocate);
        if (picture) picture->Release();
    }
    // A null pUnkForRelease makes ReleaseStgMedium free the medium itself instead of leaving that
    // to another object.
    medium->pUnkForRelease = nullptr;
    return status == KvOk ? S_OK : E_FAIL;
}

}
