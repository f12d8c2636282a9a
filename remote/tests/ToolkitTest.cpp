// Handles, binding, method lists and the toolkit's error codes.
#include "CryptoTestSupport.h"

namespace {
// These tests walk the toolkit's handles through their life and expect a particular code for each
// wrong turn. The working order is to create a handle, bind it, begin with a null-terminated
// method list, and only then step, fill or seed. Handles supplies two algorithms and a key, all
// unbound, and each test binds just what it needs, so the code it expects depends on the calls
// made before. Where a call has two things wrong with it, the expected code also fixes which check
// comes first.
int FailingAlgorithmGetter(const ck::AlgorithmInfoKind** out) { *out = nullptr; return 1; }
// Returns 0 like a getter that worked but hands back no kind, so the bind has to notice the null
// itself.
int FailingKeyGetter(const ck::KeyInfoKind** out) { *out = nullptr; return 0; }

struct Handles {
    ck::CkAlgorithm* cipher = nullptr;
    ck::CkAlgorithm* random = nullptr;
    ck::CkKey* key = nullptr;
    Handles() {
        ck::CkNewAlgorithm(&cipher);
        ck::CkNewAlgorithm(&random);
        ck::CkNewKey(&key);
    }
    // The free calls take the address of the handle and set it to null; they run here for bound
    // and unbound handles alike.
    ~Handles() {
        ck::CkFreeAlgorithm(&cipher);
        ck::CkFreeAlgorithm(&random);
        ck::CkFreeKey(&key);
    }
    // The code is returned rather than asserted, so a test can also expect the bind to fail.
    int BindCipher() {
        ck::CkRc4CheckParameters parameters{nullptr, 0, 4};
        return ck::CkBindAlgorithm(cipher, ck::CkRc4CheckInfo, &parameters);
    }
    int BindKey(const Bytes& bytes) {
        ck::CkKeyBytesParameters parameters{bytes.data(), static_cast<uint32_t>(bytes.size())};
        return ck::CkBindKey(key, ck::CkKeyBytesInfo, &parameters);
    }
};
}

TEST(Toolkit, BindingTwiceAndFailingGetters) {
    Handles h;
    EXPECT_EQ(h.BindCipher(), 0);
    // A handle takes one binding only, and repeating the same parameters makes no difference.
    EXPECT_EQ(h.BindCipher(), ck::CkAlreadyBound);
    // This uses random because cipher is already bound by now.
    EXPECT_EQ(ck::CkBindAlgorithm(h.random, FailingAlgorithmGetter, nullptr), ck::CkAlgorithmGetterFailed);
    EXPECT_EQ(h.BindKey(FromHex("0102")), 0);
    EXPECT_EQ(h.BindKey(FromHex("0102")), ck::CkKeyAlreadyBound);
    ck::CkKeyBytesParameters bytes{nullptr, 0};
    EXPECT_EQ(ck::CkBindKey(nullptr, ck::CkKeyBytesInfo, &bytes), ck::CkInvalidKey);
    // The key is already bound here, yet the answer is CkWrongKind and not CkKeyAlreadyBound: the
    // missing kind is noticed first.
    EXPECT_EQ(ck::CkBindKey(h.key, FailingKeyGetter, &bytes), ck::CkWrongKind);
}

TEST(Toolkit, InvalidAndFreedHandlesAreRefused) {
    Handles h;
    ck::CkAlgorithm* freed = nullptr;
    ck::CkNewAlgorithm(&freed);
    ck::CkAlgorithm* alias = freed;
    ck::CkFreeAlgorithm(&freed);
    EXPECT_EQ(freed, nullptr);
    ck::CkFreeAlgorithm(&freed);   // a second free finds the handle null
    ck::CkKey* freedKey = nullptr;
    ck::CkNewKey(&freedKey);
    ck::CkFreeKey(&freedKey);
    ck::CkFreeKey(&freedKey);
    EXPECT_EQ(freedKey, nullptr);
    uint32_t length = 0;
    uint8_t out[8];
    EXPECT_EQ(ck::CkBindAlgorithm(nullptr, ck::CkMd5RandomInfo, nullptr), ck::CkInvalidAlgorithm);
    EXPECT_EQ(ck::CkEncryptBegin(nullptr, h.key, allMethods, nullptr), ck::CkInvalidAlgorithm);
    // The random calls have their own code for a bad handle, although they take the same
    // CkAlgorithm type.
    EXPECT_EQ(ck::CkRandomFill(nullptr, out, 1, nullptr), ck::CkInvalidRandom);
    ASSERT_EQ(h.BindCipher(), 0);
    auto* foreign = reinterpret_cast<ck::CkAlgorithm*>(h.key);   // a key is not an algorithm
    // The foreign handle is not null and points to a live object, so a null check alone would let
    // it through. The cipher has not begun either, but the random handle is judged first; with a
    // null one, the same step answers CkNotBegun in the next test.
    EXPECT_EQ(ck::CkEncryptStep(h.cipher, out, &length, 8, out, 0, foreign, nullptr), ck::CkInvalidRandom);
    EXPECT_EQ(ck::CkEncryptBegin(h.cipher, reinterpret_cast<ck::CkKey*>(h.random), allMethods, nullptr), ck::CkInvalidKey);
    (void)alias;
}

TEST(Toolkit, OrderOfUseAndKindsOfAlgorithm) {
    Handles h;
    uint32_t length = 0;
    uint8_t out[8];
    // Neither the cipher nor the key is bound, and the cipher is reported first.
    EXPECT_EQ(ck::CkEncryptBegin(h.cipher, h.key, allMethods, nullptr), ck::CkNotBound);
    ASSERT_EQ(h.BindCipher(), 0);
    EXPECT_EQ(ck::CkEncryptStep(h.cipher, out, &length, 8, out, 1, nullptr, nullptr), ck::CkNotBegun);
    EXPECT_EQ(ck::CkDecryptEnd(h.cipher, out, &length, 8, nullptr, nullptr), ck::CkNotBegun);
    EXPECT_EQ(ck::CkEncryptBegin(h.cipher, nullptr, allMethods, nullptr), ck::CkInvalidKey);
    // A live key with nothing bound to it is told apart from a null one, which gives CkInvalidKey.
    EXPECT_EQ(ck::CkEncryptBegin(h.cipher, h.key, allMethods, nullptr), ck::CkKeyEmpty);
    EXPECT_EQ(ck::CkRandomBegin(h.cipher, allMethods, nullptr), ck::CkWrongKind);

    ASSERT_EQ(ck::CkBindAlgorithm(h.random, ck::CkMd5RandomInfo, nullptr), 0);
    EXPECT_EQ(ck::CkRandomSeed(h.random, out, 1, nullptr), ck::CkRandomNotBegun);
    EXPECT_EQ(ck::CkRandomFill(h.random, out, 1, nullptr), ck::CkRandomNotBegun);
    // The key is still empty, so CkWrongKind shows that the algorithm's kind is checked before the
    // key.
    EXPECT_EQ(ck::CkEncryptBegin(h.random, h.key, allMethods, nullptr), ck::CkWrongKind);
    EXPECT_EQ(ck::CkRandomBegin(h.random, allMethods, nullptr), 0);
    EXPECT_EQ(ck::CkRandomSeed(h.random, out, 1, nullptr), 0);
}

TEST(Toolkit, MethodListsChooseTheImplementation) {
    Handles h;
    ASSERT_EQ(h.BindCipher(), 0);
    // RC4 can use at most 256 key bytes. Binding accepts 300, and the length is refused only at
    // begin.
    ASSERT_EQ(h.BindKey(Bytes(300, 1)), 0);
    EXPECT_EQ(ck::CkEncryptBegin(h.cipher, h.key, allMethods, nullptr), ck::CkBadKeyLength);
    // The key in h stays bound to the 300 bytes, so a usable key needs new handles.
    Handles g;
    ASSERT_EQ(g.BindCipher(), 0);
    ASSERT_EQ(g.BindKey(FromHex("0102")), 0);
    // The list has a decrypt entry but none for encryption, so the same cipher and key fail one
    // begin and pass the other.
    const ck::MethodEntry* const decryptOnly[] = {&ck::CkRc4CheckDecryptEntry, nullptr};
    const ck::MethodEntry* const none[] = {nullptr};
    EXPECT_EQ(ck::CkEncryptBegin(g.cipher, g.key, decryptOnly, nullptr), ck::CkNoMethod);
    EXPECT_EQ(ck::CkEncryptBegin(g.cipher, g.key, none, nullptr), ck::CkNoMethod);
    EXPECT_EQ(ck::CkDecryptBegin(g.cipher, g.key, decryptOnly, nullptr), 0);
    uint32_t length = 0;
    uint8_t out[8];
    // A failed begin leaves the algorithm not begun.
    EXPECT_EQ(ck::CkEncryptBegin(g.cipher, g.key, none, nullptr), ck::CkNoMethod);
    // The decrypt begin that worked above does not count as a begin for an encrypt step.
    EXPECT_EQ(ck::CkEncryptStep(g.cipher, out, &length, 8, out, 1, nullptr, nullptr), ck::CkNotBegun);
}
