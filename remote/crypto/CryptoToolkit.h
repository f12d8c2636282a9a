// The crypto toolkit of KVCRYPTO: algorithm and key handles, info kinds, method lists
// and the begin / step / end dispatch. Every function answers 0 or an error code.
#pragma once
#include <cstdint>
#include <vector>

namespace ck {

// Lets a caller encrypt, decrypt and draw pseudo-random bytes through opaque algorithm and key
// handles. A handle is created, then bound once through a getter that names its info kind; binding
// an algorithm also makes the handler that later holds its context. A begin call walks the
// caller's method list for an entry that fits the bound kind and direction and sets up that
// context. Step and end, or seed and fill, then work on it and answer a not-begun error until a
// begin has succeeded.
enum CkError : int {
    CkOk = 0,
    CkAlreadyBound = 512,
    CkBadParameters = 513,
    CkNotBegun = 514,
    CkNotBound = 515,
    CkInvalidAlgorithm = 516,
    CkWrongKind = 517,
    CkNoMemory = 518,
    CkMethodError1 = 519,
    CkMethodError = 520,
    CkMethodError3 = 521,
    CkMethodError4 = 522,
    CkCheckMismatch = 524,
    CkInputShorterThanCheck = 525,
    CkKeyAlreadyBound = 526,
    CkMethodError13 = 527,
    CkBadKeyLength = 528,
    CkKeyEmpty = 529,
    CkInvalidKey = 530,
    CkAlgorithmGetterFailed = 531,
    CkMethodError7 = 533,
    CkNotKeyed = 534,
    CkNoInfoOfKind = 535,
    CkOutputTooSmall = 536,
    CkRandomNotBegun = 538,
    CkInvalidRandom = 539,
    CkAlgorithmOperationUnsupported = 541,
    CkKeyOperationUnsupported = 542,
    CkNoMethod = 545,
};

// Errors a method returns; the toolkit maps them to its own codes.
enum MethodError : int {
    MethodOk = 0,
    MethodCheckMismatch = 5,
    MethodInputShort = 6,
    MethodOutputTooSmall = 10,
    MethodNotKeyed = 11,
    MethodBadKeyLength = 12,
    MethodBadCheckLength = 15,
    MethodNoMemory = 128,
};
// Values without a case of their own become CkMethodError; MethodNoMemory (128) becomes
// CkNoMemory, which also ends a begin's walk.
int MapMethodError(int methodError);

// A block the toolkit owns for an object: cleared before its memory goes back.
struct TrackedBlock {
    uint8_t* data = nullptr;
    uint32_t length = 0;
    // Null means WipeAndFree, which is what Allocate leaves here.
    void (*release)(uint8_t*, uint32_t) = nullptr;
};

// Owns its blocks until it is destroyed; there is no freeing of a single one, so pointers handed
// out stay valid as long as the object that holds the list.
class MemoryList {
public:
    MemoryList() = default;
    // A copied list would release the same blocks twice.
    MemoryList(const MemoryList&) = delete;
    MemoryList& operator=(const MemoryList&) = delete;
    ~MemoryList();
    uint8_t* Allocate(uint32_t length);          // zeroed; null when out of memory
    // A zero length still gives a non-null block, so null means out of memory alone.
    uint8_t* Copy(const void* data, uint32_t length);
private:
    std::vector<TrackedBlock> blocks_;
};
void WipeAndFree(uint8_t* data, uint32_t length);

struct CkAlgorithm;
struct CkKey;
struct Handler;

struct AlgorithmInfoKind {
    // Copies what it needs of the parameters and appends an InfoEntry; the handler is made
    // afterwards from the first entry.
    int (*bind)(CkAlgorithm* algorithm, const void* parameters);
    Handler* (*makeHandler)(const AlgorithmInfoKind* kind, CkAlgorithm* algorithm);
    int (*unsupported)();
};
struct KeyInfoKind {
    int (*bind)(CkKey* key, const void* parameters);
    // Called at begin when the key has no entry of the kind a method wants; on success the result
    // is added to the key's entries.
    int (*convert)(void** out, CkKey* key);
};

// A getter names an info kind: algorithm getters answer 0 on success, key getters
// non-zero.
using AlgorithmInfoGetter = int (*)(const AlgorithmInfoKind** out);
using KeyInfoGetter = int (*)(const KeyInfoKind** out);

struct CkRc4CheckParameters {
    const uint8_t* salt;
    uint32_t saltLength;
    // 2 to 16, or binding fails with CkBadParameters.
    uint32_t checkLength;
};
struct CkKeyBytesParameters {
    const uint8_t* data;
    uint32_t length;
};

int CkRc4CheckInfo(const AlgorithmInfoKind** out);
int CkMd5RandomInfo(const AlgorithmInfoKind** out);
int CkKeyBytesInfo(const KeyInfoKind** out);

struct CipherMethods {
    int (*contextSize)(uint32_t* size, const void* keyInfo, const void* parameters);
    // Runs on a zeroed context of the size contextSize gave; keyInfo is null for an entry without
    // a key getter.
    int (*init)(uint8_t* context, const void* keyInfo, const void* parameters);
    int (*step)(uint8_t* context, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in, uint32_t inLength);
    int (*end)(uint8_t* context, uint8_t* out, uint32_t* outLength, uint32_t outCapacity);
    int (*endSize)(uint8_t* context, uint32_t* size, uint32_t inLength);
    int (*blockSize)(uint32_t* size);
};
struct RandomMethods {
    int (*contextSize)(uint32_t* size);
    int (*init)(uint8_t* context);
    int (*seed)(uint8_t* context, const uint8_t* data, uint32_t length);
    int (*fill)(uint8_t* context, uint8_t* out, uint32_t length);
};

struct MethodEntry {
    AlgorithmInfoGetter info;
    int direction;            // 1 encryption; 0 decryption or random generation
    KeyInfoGetter keyInfo;    // null when the method needs no key
    // Cast according to the handler's dispatch kind, so an entry must pair its info getter with
    // the matching table type.
    const void* methods;      // CipherMethods or RandomMethods
};
extern const MethodEntry CkRc4CheckEncryptEntry;
extern const MethodEntry CkRc4CheckDecryptEntry;
extern const MethodEntry CkMd5RandomEntry;
extern const CipherMethods Rc4CheckEncryptMethods;
extern const CipherMethods Rc4CheckDecryptMethods;
extern const RandomMethods Md5RandomMethods;

// A method list is a null-terminated array of entries.
using MethodList = const MethodEntry* const*;

int CkNewAlgorithm(CkAlgorithm** out);
void CkFreeAlgorithm(CkAlgorithm** handle);
int CkBindAlgorithm(CkAlgorithm* algorithm, AlgorithmInfoGetter getter, const void* parameters);
int CkNewKey(CkKey** out);
void CkFreeKey(CkKey** handle);
int CkBindKey(CkKey* key, KeyInfoGetter getter, const void* parameters);
int CkEncryptBegin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, void* ctx);
// random may be null; otherwise it must be a valid algorithm handle.
int CkEncryptStep(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in,
                  uint32_t inLength, CkAlgorithm* random, void* ctx);
int CkEncryptEnd(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, CkAlgorithm* random, void* ctx);
int CkDecryptBegin(CkAlgorithm* algorithm, CkKey* key, MethodList methods, void* ctx);
int CkDecryptStep(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, const uint8_t* in,
                  uint32_t inLength, CkAlgorithm* random, void* ctx);
int CkDecryptEnd(CkAlgorithm* algorithm, uint8_t* out, uint32_t* outLength, uint32_t outCapacity, CkAlgorithm* random, void* ctx);
int CkRandomBegin(CkAlgorithm* algorithm, MethodList methods, void* ctx);
int CkRandomSeed(CkAlgorithm* algorithm, const uint8_t* data, uint32_t length, void* ctx);
int CkRandomFill(CkAlgorithm* algorithm, uint8_t* out, uint32_t length, void* ctx);
}
