// Helpers of the crypto tests: hex texts, and the RC4-with-check toolkit driven as a
// caller would, in one step or in chunks.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "CryptoToolkit.h"

using Bytes = std::vector<uint8_t>;

// Reads two digits per byte, so "0102" gives 01 and 02. An odd last digit is dropped silently.
inline Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
    return bytes;
}
inline Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The list ends with a null pointer instead of carrying a count. Both directions are begun with
// this same list.
const ck::MethodEntry* const allMethods[] = {&ck::CkRc4CheckEncryptEntry, &ck::CkRc4CheckDecryptEntry, &ck::CkMd5RandomEntry, nullptr};

// An algorithm bound to RC4 with check and begun in one direction; freed with it.
struct CheckedCipher {
    ck::CkAlgorithm* algorithm = nullptr;
    ck::CkKey* key = nullptr;
    // Holds the first error among binding the algorithm, binding the key and beginning, or 0.
    // Tests of bad keys and check lengths read it instead of expecting the constructor to fail.
    int begin = -1;
    CheckedCipher(const Bytes& keyBytes, uint32_t checkLength, bool encrypt, const Bytes& salt = {}) {
        ck::CkNewAlgorithm(&algorithm);
        ck::CkNewKey(&key);
        ck::CkRc4CheckParameters parameters{salt.empty() ? nullptr : salt.data(), static_cast<uint32_t>(salt.size()), checkLength};
        ck::CkKeyBytesParameters bytes{keyBytes.data(), static_cast<uint32_t>(keyBytes.size())};
        int bound = ck::CkBindAlgorithm(algorithm, ck::CkRc4CheckInfo, &parameters);
        // Skipped after a failed bind, so the earlier error is the one kept.
        if (bound == 0) bound = ck::CkBindKey(key, ck::CkKeyBytesInfo, &bytes);
        begin = bound != 0 ? bound
                           : encrypt ? ck::CkEncryptBegin(algorithm, key, allMethods, nullptr)
                                     : ck::CkDecryptBegin(algorithm, key, allMethods, nullptr);
    }
    // Frees both handles, so a CheckedCipher must not be copied: the copy would free them again.
    ~CheckedCipher() {
        ck::CkFreeAlgorithm(&algorithm);
        ck::CkFreeKey(&key);
    }
};

inline Bytes Encrypt(const Bytes& key, const Bytes& plain, uint32_t checkLength = 4, const Bytes& salt = {}) {
    CheckedCipher cipher(key, checkLength, true, salt);
    EXPECT_EQ(cipher.begin, 0);
    Bytes out(plain.size() + checkLength);
    uint32_t produced = 0, ended = 0;
    // The capacity is exactly the plaintext size, so the step must not write any of the check;
    // that comes from the end call. The 43-byte message gives 43 + 4 = 47 bytes.
    EXPECT_EQ(ck::CkEncryptStep(cipher.algorithm, out.data(), &produced, static_cast<uint32_t>(plain.size()), plain.data(),
                                static_cast<uint32_t>(plain.size()), nullptr, nullptr), 0);
    EXPECT_EQ(ck::CkEncryptEnd(cipher.algorithm, out.data() + produced, &ended, checkLength, nullptr, nullptr), 0);
    out.resize(produced + ended);
    return out;
}

// Decrypts in steps of the given sizes (the last size repeats); answers the end's code.
inline int Decrypt(const Bytes& key, const Bytes& cipherText, Bytes* plain, std::vector<uint32_t> steps = {0x7FFFFFFF},
                   uint32_t checkLength = 4, const Bytes& salt = {}) {
    CheckedCipher cipher(key, checkLength, false, salt);
    if (cipher.begin != 0) return cipher.begin;
    // The 16 spare bytes cover the capacity promised to the end call, even when the steps have
    // filled the rest.
    plain->assign(cipherText.size() + 16, 0);
    uint32_t done = 0, made = 0;
    for (size_t k = 0; done < cipherText.size(); ++k) {
        // With {46, 1} and 47 bytes the chunks are 46 and 1; with {0, 2, 7} they are 0, 2, six of
        // 7 and a last 3. The list must not be empty or end in 0, or the loop could not finish.
        uint32_t size = std::min<uint32_t>(steps[std::min(k, steps.size() - 1)], static_cast<uint32_t>(cipherText.size()) - done);
        uint32_t produced = 0;
        int error = ck::CkDecryptStep(cipher.algorithm, plain->data() + made, &produced, static_cast<uint32_t>(plain->size()) - made,
                                      cipherText.data() + done, size, nullptr, nullptr);
        if (error != 0) return error;
        done += size;
        made += produced;
    }
    uint32_t ended = 0;
    int error = ck::CkDecryptEnd(cipher.algorithm, plain->data() + made, &ended, 16, nullptr, nullptr);
    // Cuts the buffer to what the steps produced, even on a mismatch, so the contents count as
    // plaintext only if the answer is 0. A failing step returns earlier and leaves the padded
    // size.
    plain->resize(made);
    return error;
}
