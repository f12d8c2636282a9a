// KVFILE's one class, "File", its class description and the library's entry point.
#include <new>
#include "FileImpl.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"
#include "kv/TypeDesc.h"

namespace kvfile {
namespace {
const StaticMethodEntry methods[] = {
    {"Export", 1, KvKindScalar, KvTypeBoolean, 0, 0},
    {"Import", 1, KvKindScalar, KvTypeBoolean, 0, 0},
};
const StaticParameterEntry methodParameters[] = {
    {"filename", KvKindScalar, KvTypeString, 0, 1, 0, 0},
    {"filename", KvKindScalar, KvTypeString, 0, 1, 0, 0},
};
const StaticAttributeEntry attributes[] = {
    {"FileName", KvTypeString, nullptr, 0x38},
};
const StaticClassDesc fileTable = {
    "File", "File", "KVFILE", 2, 0, 1, 1, 0x20, methods, nullptr, attributes, methodParameters, nullptr,
};

// A File made for an Instance takes the description attached to it; without one it
// has no description until one is given.
class FileFactory : public KvDescribedFactory<FileImpl> {
public:
    using KvDescribedFactory<FileImpl>::KvDescribedFactory;

    KvStatus CreateInstance(KvObject* creator, KvObject** out) override {
        *out = nullptr;
        KvComponent* description = nullptr;
        if (creator) static_cast<Instance*>(creator)->GetAttached(&description, 0);
        KvStatus status = Adopt(new (std::nothrow) FileImpl(static_cast<CompDesc*>(description)), out);
        if (description) description->Release();
        return status;
    }
};

FileFactory fileFactory("File", &fileTable);
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &kvfile::fileFactory; }
