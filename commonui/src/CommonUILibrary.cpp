// kvcommui's one class and its export: GetDllFactory answers the CommonUI factory for
// every class name.
#include <new>
#include "kv/KvFactory.h"
#include "CommonUIComponent.h"

namespace commonui {
namespace {
class CommonUIFactory : public KvFactory {
public:
    CommonUIFactory() : KvFactory("CommonUI") {}
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) CommonUIComponent(this), out);
    }
};

CommonUIFactory factory;
}
}

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &commonui::factory; }
