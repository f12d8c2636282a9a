// The writers of the data the OleDataObject renders. Each answers 0 or -1.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <string>
#include "kv/KvTypes.h"

class CompDesc;
class KvFactory;
class KvObject;

namespace kvdataob {

// What the embedding formats say about the class "Elvane.Component".
struct EmbeddingClass {
    CLSID classId = CLSID_NULL;
    DWORD miscStatus = 0;
    const wchar_t* userType = nullptr;   // null when the class is not registered
};

// The component in the environment's storage format. Its relations are kept: when the
// CommonUI's relation editor changes them for the copy, they are put back afterwards.
KvStatus WriteComponentStorage(KvFactory* factory, IStorage* storage, CompDesc* description);
// An embeddable object of the class: the component, or with Ctrl held at the drop a link.
KvStatus WriteEmbedSource(KvFactory* factory, IStorage* storage, CompDesc* description, const EmbeddingClass& embedding,
                          CLIPFORMAT embedSource, bool link);
// The stream "Elvane Link": a 16-bit little-endian length and the path's bytes.
KvStatus WriteLink(IStorage* storage, const std::string& path);
// "{file}project|component.child...": the path the environment resolves back to it.
std::string ComponentPathOf(CompDesc* description);
KvStatus WriteObjectDescriptor(STGMEDIUM* medium, KvObject* picture, const EmbeddingClass& embedding, bool allocate);
KvStatus WriteMetafilePict(STGMEDIUM* medium, KvObject* picture, bool allocate);

}
