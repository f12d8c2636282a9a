// The interface of the "OleDataObject" component class (kvdataob): turns a component
// description into OLE clipboard and drag-and-drop data, and takes such data back from a
// foreign data object. Statuses are 0 or -1.
#pragma once
#include <oleidl.h>
#include "kv/KvObject.h"

class KvComponent;

// The kinds of data an OleDataObject offers and takes.
enum OleDataKind : int32_t {
    DataComponent = 0,      // "KvClipBoardComponentText": the component in storage format
    DataEmbedding = 1,      // metafile picture, "Embed Source", "Object Descriptor"
    DataPicture = 2,        // the metafile picture alone
    DataLink = 3,           // "Link Source", "Link Source Descriptor"
    DataComponentOnly = 4,  // "KvClipBoardComponentText", not taken back
};

class OleDataObject : public KvObject {
public:
    virtual KvStatus AddFormat(int32_t kind) = 0;                                              // 10
    virtual KvStatus RemoveFormat(int32_t kind) = 0;                                           // 11
    // *yes: 1 when the kind can be taken, from `foreign` or (without one) from the component set here.
    virtual KvStatus QueryData(int32_t kind, IDataObject* foreign, int16_t* yes) = 0;         // 12
    virtual KvStatus LoadFromData(int32_t kind, IDataObject* foreign, KvComponent** out) = 0; // 13
    virtual KvStatus SetComponent(int32_t kind, KvComponent* component) = 0;                  // 14
    // New OLE objects for the clipboard or a drag, one reference for the caller.
    virtual KvStatus GetDataObject(IDataObject** out) = 0;                                     // 15
    virtual KvStatus GetDropSource(IDropSource** out) = 0;                                     // 16
};
