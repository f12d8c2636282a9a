// Begin, step and end: choosing a method from the caller's list, checking handles and
// state, and mapping method errors to the toolkit's codes.
#include "ToolkitObjects.h"

namespace ck {
namespace {
// Errors that stop the walk over a method list instead of trying the next entry.
bool StopsTheWalk(int error) { return error == CkNoMemory || error == CkMethodError1 || error == 523; }

// Finds the key's data in the form a method wants by comparing the address of the kind. A miss
// asks the kind to convert and keeps the result on the key, so a later begin with that key finds
// it in the loop.
int KeyInfoFor(CkKey* key, KeyInfoGetter getter, const void** out) {
    if (!key || !IsValidKey(key)) return CkInvalidKey;
    if (key->info.empty()) return CkKeyEmpty;
    const KeyInfoKind* wanted = nullptr;
    // Key getters answer non-zero on success, the reverse of algorithm getters, so 0 is the
    // failure here.
    if (getter(&wanted) == 0 || !wanted) return CkWrongKind;
    for (const InfoEntry& entry : key->info)
        if (entry.kind == wanted) { *out = entry.data; return CkOk; }
    void* converted = nullptr;
    int error = wanted->convert(&converted, key);
    if (error != CkOk) return error;
    key->info.push_back({wanted, converted});
    *out = converted;
    return CkOk;
}

// Order matters: the method sizes its context from the key and bound parameters, ResizeContext
// supplies that many zeroed bytes, and only then may init write.
int SelectCipher(Handler* handler, const MethodEntry* entry, const void* keyInfo) {
    auto* methods = static_cast<const CipherMethods*>(entry->methods);
    uint32_t size = 0;
    int error = MapMethodError(methods->contextSize(&size, keyInfo, handler->infoData));
    if (error == CkOk) error = ResizeContext(handler, size);
    if (error == CkOk) error = MapMethodError(methods->init(handler->context, keyInfo, handler->infoData));
    return error;
}

int SelectRandom(Handler* handler, const MethodEntry* entry) {
    auto* methods = static_cast<const RandomMethods*>(entry->methods);
    uint32_t size = 0;
    int error = MapMethodError(methods->contextSize(&size));
    if (error == CkOk) error = ResizeContext(handler, size);
    if (error == CkOk) error = MapMethodError(methods->init(handler->context));
    return error;
}

// A begin replaces the context, so the algorithm is not begun until one succeeds.
int Begin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, int direction) {
    Handler* handler = algorithm->handler;
    // Cleared before anything can fail, since a failed attempt may already have replaced the
    // context that the earlier method was using.
    algorithm->flags &= ~AlgorithmBegun;
    // Answered as it stands when the list is null, empty or holds no entry of this kind and
    // direction.
    int last = CkNoMethod;
    for (MethodList walk = methods; walk && *walk; ++walk) {
        const MethodEntry* entry = *walk;
        const AlgorithmInfoKind* served = nullptr;
        // Info kinds are compared by address, so a getter must hand out the same object every
        // time.
        if (entry->info(&served) != 0 || served != handler->info || entry->direction != direction) continue;
        const void* keyInfo = nullptr;
        int error = entry->keyInfo ? KeyInfoFor(key, entry->keyInfo, &keyInfo) : CkOk;
        if (error == CkOk)
            error = handler->dispatch == DispatchCipher ? SelectCipher(handler, entry, keyInfo) : SelectRandom(handler, entry);
        if (error == CkOk) {
            // Set together with the begun flag, so step, end, seed and fill can use it without a
            // null check.
            handler->selected = entry->methods;
            algorithm->flags |= AlgorithmBegun;
            return CkOk;
        }
        // These errors end the begin at once; others, such as CkBadKeyLength, let a later entry
        // try, and the last one seen is answered if none succeeds.
        if (StopsTheWalk(error)) return error;
        last = error;
    }
    return last;
}

// The order of checks picks the code: both handles are validated before the handler is read, and
// the dispatch kind is checked before the flag, so a random algorithm answers CkWrongKind even if
// it has begun.
int CheckCipher(CkAlgorithm* algorithm, CkAlgorithm* random, bool needsBegun) {
    if (!IsValidAlgorithm(algorithm)) return CkInvalidAlgorithm;
    if (random && !IsValidAlgorithm(random)) return CkInvalidRandom;
    if (!algorithm->handler) return CkNotBound;
    if (algorithm->handler->dispatch != DispatchCipher) return CkWrongKind;
    if (needsBegun && !(algorithm->flags & AlgorithmBegun)) return CkNotBegun;
    return CkOk;
}

// For a bad handle this answers CkInvalidRandom where CheckCipher answers CkInvalidAlgorithm, and
// CkRandomNotBegun in place of CkNotBegun.
int CheckRandom(CkAlgorithm* algorithm, bool needsBegun) {
    if (!IsValidAlgorithm(algorithm)) return CkInvalidRandom;
    if (!algorithm->handler) return CkNotBound;
    if (algorithm->handler->dispatch != DispatchRandom) return CkWrongKind;
    if (needsBegun && !(algorithm->flags & AlgorithmBegun)) return CkRandomNotBegun;
    return CkOk;
}

// Valid only after a check with needsBegun, which ensures a handler, the cipher dispatch kind and
// a selected table.
const CipherMethods* Cipher(CkAlgorithm* algorithm) { return static_cast<const CipherMethods*>(algorithm->handler->selected); }
const RandomMethods* Random(CkAlgorithm* algorithm) { return static_cast<const RandomMethods*>(algorithm->handler->selected); }

int CipherBegin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, int direction) {
    int error = CheckCipher(algorithm, nullptr, false);
    if (error != CkOk) return error;
    // A null key passes, as an entry without a key getter needs none; an entry that has one then
    // fails with CkInvalidKey in KeyInfoFor.
    if (key && !IsValidKey(key)) return CkInvalidKey;
    return Begin(algorithm, key, methods, direction);
}

int CipherStep(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in,
               uint32_t inLength, CkAlgorithm* random) {
    int error = CheckCipher(algorithm, random, true);
    if (error != CkOk) return error;
    return MapMethodError(Cipher(algorithm)->step(algorithm->handler->context, out, outLength, outCapacity, in, inLength));
}

int CipherEnd(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, CkAlgorithm* random) {
    int error = CheckCipher(algorithm, random, true);
    if (error != CkOk) return error;
    return MapMethodError(Cipher(algorithm)->end(algorithm->handler->context, out, outLength, outCapacity));
}
}

// Works on bare numbers, some of which MethodError does not name. For example 12 gives
// CkBadKeyLength (528), while an unlisted 2 gives CkMethodError (520).
int MapMethodError(int methodError) {
    switch (methodError) {
    case 0: return CkOk;
    case 1: return CkMethodError1;
    case 3: return CkMethodError3;
    case 4: return CkMethodError4;
    case 5: return CkCheckMismatch;
    case 6: return CkInputShorterThanCheck;
    case 7: return CkMethodError7;
    case 9: return CkNoInfoOfKind;
    case 10: return CkOutputTooSmall;
    case 11: return CkNotKeyed;
    case 12: return CkBadKeyLength;
    case 13: return CkMethodError13;
    case 15: return CkBadParameters;
    case 128: return CkNoMemory;
    default: return CkMethodError;
    }
}

// Direction 1 picks encryption entries; steps and ends need no direction, since the table chosen
// here already fixes it.
int CkEncryptBegin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, void*) { return CipherBegin(algorithm, key, methods, 1); }
int CkDecryptBegin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, void*) { return CipherBegin(algorithm, key, methods, 0); }

int CkEncryptStep(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in,
                  uint32_t inLength, CkAlgorithm* random, void*) {
    return CipherStep(algorithm, out, outLength, outCapacity, in, inLength, random);
}
int CkDecryptStep(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in,
                  uint32_t inLength, CkAlgorithm* random, void*) {
    return CipherStep(algorithm, out, outLength, outCapacity, in, inLength, random);
}
int CkEncryptEnd(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, CkAlgorithm* random, void*) {
    return CipherEnd(algorithm, out, outLength, outCapacity, random);
}
int CkDecryptEnd(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, CkAlgorithm* random, void*) {
    return CipherEnd(algorithm, out, outLength, outCapacity, random);
}

int CkRandomBegin(CkAlgorithm* algorithm, MethodList methods, void*) {
    int error = CheckRandom(algorithm, false);
    // Random entries carry direction 0 and the walk has no key, so an entry with a key getter
    // fails with CkInvalidKey and is passed over.
    return error != CkOk ? error : Begin(algorithm, nullptr, methods, 0);
}

int CkRandomSeed(CkAlgorithm* algorithm, const uint8_t* data, uint32_t length, void*) {
    int error = CheckRandom(algorithm, true);
    if (error != CkOk) return error;
    return MapMethodError(Random(algorithm)->seed(algorithm->handler->context, data, length));
}

int CkRandomFill(CkAlgorithm* algorithm, uint8_t* out, uint32_t length, void*) {
    int error = CheckRandom(algorithm, true);
    if (error != CkOk) return error;
    return MapMethodError(Random(algorithm)->fill(algorithm->handler->context, out, length));
}
}
