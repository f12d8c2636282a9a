// The toolkit's three info kinds and the handlers that binding an algorithm makes.
#include <new>
#include "ToolkitObjects.h"

namespace ck {
namespace {
// Turns caller parameters into bound information: a bind function copies what must outlive the
// call into its owner's tracked memory and appends an entry tagged with its kind. For algorithms,
// a make function then builds a handler that points at the first entry's data. The getters hand
// out the addresses of constant kind objects, and the method entries use those getters so that a
// begin can match a bound algorithm to its methods by address.
int Unsupported() { return CkAlgorithmOperationUnsupported; }
int NoConversion(void**, CkKey*) { return CkKeyOperationUnsupported; }

Handler* MakeHandler(DispatchKind dispatch, const AlgorithmInfoKind* kind, CkAlgorithm* algorithm) {
    auto* handler = new (std::nothrow) Handler{dispatch};
    if (!handler) return nullptr;
    handler->info = kind;
    // Bind has already run, so the first entry is this algorithm's own; its data is null for the
    // random kind.
    handler->infoData = algorithm->info.empty() ? nullptr : algorithm->info.front().data;
    return handler;
}

// A tracked copy of the parameters and of the salt bytes.
int BindRc4Check(CkAlgorithm* algorithm, const void* parameters) {
    auto* given = static_cast<const CkRc4CheckParameters*>(parameters);
    if (!given || given->checkLength < 2 || given->checkLength > 16) return CkBadParameters;
    if (given->saltLength && !given->salt) return CkBadParameters;
    // The salt and record blocks belong to the algorithm, so a failure of one needs no freeing of
    // the other here.
    uint8_t* salt = given->saltLength ? algorithm->memory.Copy(given->salt, given->saltLength) : nullptr;
    auto* copy = reinterpret_cast<CkRc4CheckParameters*>(algorithm->memory.Allocate(sizeof(CkRc4CheckParameters)));
    if ((given->saltLength && !salt) || !copy) return CkNoMemory;
    *copy = {salt, given->saltLength, given->checkLength};
    const AlgorithmInfoKind* kind = nullptr;
    // Goes through the getter because the kind object is defined further down.
    CkRc4CheckInfo(&kind);
    algorithm->info.push_back({kind, copy});
    return CkOk;
}

Handler* MakeCipherHandler(const AlgorithmInfoKind* kind, CkAlgorithm* algorithm) {
    return MakeHandler(DispatchCipher, kind, algorithm);
}

int BindMd5Random(CkAlgorithm* algorithm, const void*) {
    const AlgorithmInfoKind* kind = nullptr;
    CkMd5RandomInfo(&kind);
    algorithm->info.push_back({kind, nullptr});
    return CkOk;
}

Handler* MakeRandomHandler(const AlgorithmInfoKind* kind, CkAlgorithm* algorithm) {
    return MakeHandler(DispatchRandom, kind, algorithm);
}

// An empty key still gets a block, since Copy answers null only when out of memory; a length with
// no data is CkBadKeyLength.
int BindKeyBytes(CkKey* key, const void* parameters) {
    auto* given = static_cast<const CkKeyBytesParameters*>(parameters);
    if (!given || (given->length && !given->data)) return CkBadKeyLength;
    uint8_t* bytes = key->memory.Copy(given->data, given->length);
    auto* record = reinterpret_cast<CkKeyBytesParameters*>(key->memory.Allocate(sizeof(CkKeyBytesParameters)));
    if (!bytes || !record) return CkNoMemory;
    *record = {bytes, given->length};
    const KeyInfoKind* kind = nullptr;
    CkKeyBytesInfo(&kind);
    key->info.push_back({kind, record});
    return CkOk;
}

const AlgorithmInfoKind rc4CheckKind{BindRc4Check, MakeCipherHandler, Unsupported};
const AlgorithmInfoKind md5RandomKind{BindMd5Random, MakeRandomHandler, Unsupported};
const KeyInfoKind keyBytesKind{BindKeyBytes, NoConversion};
}

int CkRc4CheckInfo(const AlgorithmInfoKind** out) { *out = &rc4CheckKind; return 0; }
int CkMd5RandomInfo(const AlgorithmInfoKind** out) { *out = &md5RandomKind; return 0; }
// Answers 1 because key getters report success as non-zero.
int CkKeyBytesInfo(const KeyInfoKind** out) { *out = &keyBytesKind; return 1; }

const MethodEntry CkRc4CheckEncryptEntry{CkRc4CheckInfo, 1, CkKeyBytesInfo, &Rc4CheckEncryptMethods};
const MethodEntry CkRc4CheckDecryptEntry{CkRc4CheckInfo, 0, CkKeyBytesInfo, &Rc4CheckDecryptMethods};
const MethodEntry CkMd5RandomEntry{CkMd5RandomInfo, 0, nullptr, &Md5RandomMethods};
}
