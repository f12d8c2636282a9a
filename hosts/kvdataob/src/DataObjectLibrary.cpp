// kvdataob's one factory, "OleDataObject", returned for any class name.
#include <new>
#include "OleDataObjectImpl.h"
#include "kv/KvFactory.h"

namespace kvdataob {
namespace {
class OleDataObjectFactory final : public KvFactory {
public:
    OleDataObjectFactory() : KvFactory("OleDataObject") {}
    // The base class goes first and its failure is returned unchanged; a format that cannot be
    // registered fails the whole factory with KvFail.
    KvStatus Initialize() override {
        KvStatus status = KvFactory::Initialize();
        if (status != KvOk) return status;
        return table_.Build() ? KvOk : KvFail;
    }
    KvStatus Terminate() override {
        table_.Clear();
        return KvFactory::Terminate();
    }
    // Each object is built on the factory's one table. Failed allocation reaches Adopt as null,
    // not as an exception.
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) OleDataObjectImpl(table_), out);
    }

private:
    FormatTable table_;
};

OleDataObjectFactory factory;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &kvdataob::factory; }
