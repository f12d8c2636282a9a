// kvcolumn's one factory, "Column", returned for any class name.
#include "ColumnImpl.h"
#include "kv/CompDescBuilder.h"
#include "kv/Instance.h"

namespace column {
namespace {
const StaticAttributeEntry columnAttributes[] = {
    {"AllowZeroLength", KvTypeBoolean, "1", 0x38},
    {"Size", KvTypeLong, "0", 0x38},
    {"ScalarType", KvTypeShort, "0", 0x38},
};

const StaticClassDesc columnTable = {
    "Column", "Column", "kvcolumn", 0, 0, 3, 0, 0x20, nullptr, nullptr, columnAttributes, nullptr, nullptr,
};

// A column made for an Instance takes the description attached to it; any other a
// copy of the class description.
class ColumnFactory : public KvDescribedFactory<ColumnImpl> {
public:
    using KvDescribedFactory<ColumnImpl>::KvDescribedFactory;

    KvStatus CreateInstance(KvObject* source, KvObject** out) override {
        *out = nullptr;
        KvComponent* description = nullptr;
        if (source) static_cast<Instance*>(source)->GetAttached(&description, 0);
        else if (classDescription_) classDescription_->Clone(&description);
        if (!description) return KvFail;
        KvStatus status = Adopt(new (std::nothrow) ColumnImpl(static_cast<CompDesc*>(description)), out);
        description->Release();
        return status;
    }
};

ColumnFactory columnFactory("Column", &columnTable);
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &column::columnFactory; }
