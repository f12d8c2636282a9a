// A small component library built on the framework: proves that a component made in
// one DLL is driven through its virtual slots by code in another.
#include <new>
#include "kv/KvFactory.h"
#include "kv/Stream.h"
#include "SampleComponent.h"

namespace {
class SampleComponentImpl : public SampleComponent {
public:
    KvStatus GetCounter(int32_t* out) override { *out = counter_; return KvOk; }
    KvStatus Bump(int32_t by) override { counter_ += by; return KvOk; }
private:
    int32_t counter_ = 0;
};

KvSimpleFactory<SampleComponentImpl> sampleFactory("Sample");
KvSimpleFactory<Stream> streamFactory("Stream");
}

KV_EXPORT KvFactory* GetDllFactory(const char* className) {
    KvString name(className ? className : "");
    if (name == "Sample") return &sampleFactory;
    if (name == "Stream") return &streamFactory;
    return nullptr;
}
