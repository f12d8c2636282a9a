// "Stream": KVCORE serves the framework's Stream class by name.
#include "CoreLibrary.h"
#include "kv/Stream.h"

namespace {
KvSimpleFactory<Stream> streamFactory("Stream");
core::FactoryRegistration registration(&streamFactory);
}
