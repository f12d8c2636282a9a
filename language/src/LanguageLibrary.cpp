// KvLang: the library of the "Language" component. Its one factory answers every class
// name; the values scripts keep in the process-wide store are cleared when it ends.
#include "LanguageImpl.h"
#include "ValueStore.h"
#include "kv/KvFactory.h"

namespace {

class LanguageFactory : public KvFactory {
public:
    using KvFactory::KvFactory;
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        return Adopt(new (std::nothrow) kvlang::LanguageImpl(), out);
    }
    KvStatus Terminate() override {
        kvlang::ClearAllValues();
        return KvFactory::Terminate();
    }
};

LanguageFactory languageFactory("Language");

}  // namespace

KV_EXPORT KvFactory* GetDllFactory(const char*) { return &languageFactory; }
