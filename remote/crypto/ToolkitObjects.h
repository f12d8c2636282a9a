// The toolkit's objects as its own files see them: handles, bound information and the
// handler that binding makes.
#pragma once
#include "CryptoToolkit.h"

namespace ck {
struct InfoEntry {
    const void* kind;   // an AlgorithmInfoKind or a KeyInfoKind
    const void* data;   // a tracked block of the owning object, or null
};

enum DispatchKind { DispatchCipher, DispatchRandom };

struct Handler {
    DispatchKind dispatch;
    const void* selected = nullptr;   // the method table chosen at begin
    const AlgorithmInfoKind* info;
    const void* infoData;
    uint8_t* context = nullptr;       // cleared before it is freed or replaced
    uint32_t contextLength = 0;
    uint32_t extra = 0;
};

enum AlgorithmFlag : uint32_t { AlgorithmBegun = 1 };

struct CkAlgorithm {
    MemoryList memory;
    std::vector<InfoEntry> info;
    Handler* handler = nullptr;
    uint32_t flags = 0;
    const void* typeTag = nullptr;
    CkAlgorithm* self = nullptr;
};

struct CkKey {
    MemoryList memory;
    std::vector<InfoEntry> info;
    const void* typeTag = nullptr;
    CkKey* self = nullptr;
};

bool IsValidAlgorithm(const CkAlgorithm* algorithm);
bool IsValidKey(const CkKey* key);
// Replaces the handler's context with a zeroed one of the size asked for.
int ResizeContext(Handler* handler, uint32_t size);
void ReleaseHandler(Handler* handler);
}
