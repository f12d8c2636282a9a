// Algorithm and key objects: creation, validity, binding and freeing, and the tracked
// memory whose every byte is cleared before it is released.
#include <cstdlib>
#include <cstring>
#include <new>
#include <windows.h>
#include "ToolkitObjects.h"

namespace ck {
namespace {
// Creates, checks, binds and frees the algorithm and key handles, and owns the memory behind them.
// The addresses of these two tags, not their characters, mark an object's type, and its self
// pointer marks it as live. Binding reads a kind from the getter, lets it store its data in the
// object's memory list and, for an algorithm, asks it for a handler. Freeing clears the handler's
// context and the tracked blocks before their memory goes back.
const char algorithmTag = 'A';
const char keyTag = 'K';
}

void WipeAndFree(uint8_t* data, uint32_t length) {
    if (!data) return;
    // SecureZeroMemory is used because a compiler may drop a plain memset on memory about to be
    // freed.
    SecureZeroMemory(data, length);
    free(data);
}

MemoryList::~MemoryList() {
    for (TrackedBlock& block : blocks_) {
        if (block.release) block.release(block.data, block.length);
        else WipeAndFree(block.data, block.length);
    }
}

uint8_t* MemoryList::Allocate(uint32_t length) {
    auto* data = static_cast<uint8_t*>(calloc(length ? length : 1, 1));
    if (!data) return nullptr;
    try {
        // Growing the list can throw; the block is then freed here because nothing tracks it yet.
        blocks_.push_back({data, length ? length : 1, nullptr});
    } catch (const std::bad_alloc&) {
        free(data);
        return nullptr;
    }
    return data;
}

uint8_t* MemoryList::Copy(const void* data, uint32_t length) {
    uint8_t* copy = Allocate(length);
    if (copy && length) memcpy(copy, data, length);
    return copy;
}

bool IsValidAlgorithm(const CkAlgorithm* algorithm) {
    // A bytewise copy fails, as its self still points at the original.
    return algorithm && algorithm->self == algorithm && algorithm->typeTag == &algorithmTag;
}

bool IsValidKey(const CkKey* key) { return key && key->self == key && key->typeTag == &keyTag; }

int ResizeContext(Handler* handler, uint32_t size) {
    // The old context is kept until the new one exists, so a failure leaves the handler unchanged.
    auto* context = static_cast<uint8_t*>(calloc(size ? size : 1, 1));
    if (!context) return CkNoMemory;
    WipeAndFree(handler->context, handler->contextLength);
    handler->context = context;
    handler->contextLength = size ? size : 1;
    return CkOk;
}

void ReleaseHandler(Handler* handler) {
    if (!handler) return;
    WipeAndFree(handler->context, handler->contextLength);
    delete handler;
}

int CkNewAlgorithm(CkAlgorithm** out) {
    *out = new (std::nothrow) CkAlgorithm;
    if (!*out) return CkNoMemory;
    (*out)->typeTag = &algorithmTag;
    (*out)->self = *out;
    return CkOk;
}

void CkFreeAlgorithm(CkAlgorithm** handle) {
    if (!handle) return;
    CkAlgorithm* algorithm = *handle;
    *handle = nullptr;
    if (!IsValidAlgorithm(algorithm)) return;
    ReleaseHandler(algorithm->handler);
    algorithm->self = nullptr;
    delete algorithm;   // the memory list clears every tracked block
}

int CkBindAlgorithm(CkAlgorithm* algorithm, AlgorithmInfoGetter getter, const void* parameters) {
    if (!IsValidAlgorithm(algorithm)) return CkInvalidAlgorithm;
    const AlgorithmInfoKind* kind = nullptr;
    if (!getter || getter(&kind) != 0 || !kind) return CkAlgorithmGetterFailed;
    // An algorithm is bound once; another binding needs a new handle.
    if (!algorithm->info.empty()) return CkAlreadyBound;
    // Must come before makeHandler, which reads the entry that bind adds.
    int error = kind->bind(algorithm, parameters);
    if (error != CkOk) return error;
    if (!kind->makeHandler) return CkOk;
    algorithm->handler = kind->makeHandler(kind, algorithm);
    return algorithm->handler ? CkOk : CkNoMemory;
}

int CkNewKey(CkKey** out) {
    *out = new (std::nothrow) CkKey;
    if (!*out) return CkNoMemory;
    (*out)->typeTag = &keyTag;
    (*out)->self = *out;
    return CkOk;
}

void CkFreeKey(CkKey** handle) {
    if (!handle) return;
    CkKey* key = *handle;
    *handle = nullptr;
    if (!IsValidKey(key)) return;
    key->self = nullptr;
    delete key;
}

int CkBindKey(CkKey* key, KeyInfoGetter getter, const void* parameters) {
    if (key && !IsValidKey(key)) return CkInvalidKey;
    const KeyInfoKind* kind = nullptr;
    if (!getter || getter(&kind) == 0 || !kind) return CkWrongKind;
    // Tested after the getter, so a null key with a bad getter answers CkWrongKind.
    if (!key) return CkInvalidKey;
    if (!key->info.empty()) return CkKeyAlreadyBound;
    return kind->bind(key, parameters);
}
}
