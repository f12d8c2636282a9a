// MD5 against RFC 1321's test suite and RC4 against RFC 6229's keystreams and the
// widely published short vectors.
#include <cstring>
#include "CryptoTestSupport.h"
#include "Md5.h"
#include "Rc4.h"

namespace {
// Runs the whole text through one update and returns the digest as lowercase hex, the form in
// which the expected values are written.
std::string Md5Hex(const std::string& text) {
    ck::Md5 md5;
    ck::Md5Init(&md5);
    ck::Md5Update(&md5, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    uint8_t digest[16];
    ck::Md5Final(&md5, digest);
    // 32 digits plus the terminator. Each snprintf writes two digits and a null that the next
    // round overwrites; the last null stays at index 32.
    char hex[33];
    for (int k = 0; k < 16; ++k) snprintf(hex + 2 * k, 3, "%02x", digest[k]);
    return hex;
}

// RC4 XORs its keystream with the input, so encrypting zeros yields the bare keystream.
Bytes Keystream(const Bytes& key, size_t length) {
    ck::Rc4 rc4;
    ck::Rc4Schedule(&rc4, key.data(), key.size());
    Bytes zeros(length, 0), out(length);
    ck::Rc4Crypt(&rc4, out.data(), zeros.data(), length);
    return out;
}
}

TEST(Md5, Rfc1321TestSuite) {
    // The 62-byte text leaves no room in its 64-byte block for the padding byte and the 8-byte
    // length, which forces a second block; the 80-byte text fills more than one block by itself.
    struct Case { std::string text; const char* digest; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
}

TEST(Md5, ChunksGiveTheSameDigestAsOneUpdate) {
    std::string text(200, 'q');
    ck::Md5 md5;
    ck::Md5Init(&md5);
    // 200 bytes make 28 chunks of 7 and a last one of 4. As 64 is no multiple of 7, chunks
    // straddle block borders: the one at 63 covers bytes 63 to 69.
    for (size_t k = 0; k < text.size(); k += 7)
        ck::Md5Update(&md5, reinterpret_cast<const uint8_t*>(text.data()) + k, std::min<size_t>(7, text.size() - k));
    uint8_t digest[16];
    ck::Md5Final(&md5, digest);
    char hex[33];
    for (int k = 0; k < 16; ++k) snprintf(hex + 2 * k, 3, "%02x", digest[k]);
    EXPECT_EQ(hex, Md5Hex(text));
}

TEST(Rc4, Rfc6229Keystreams) {
    Bytes forty = Keystream(FromHex("0102030405"), 272);
    EXPECT_EQ(Bytes(forty.begin(), forty.begin() + 32),
              FromHex("b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"));
    // These 32 bytes span offset 255, where RC4's 8-bit index wraps to 0.
    EXPECT_EQ(Bytes(forty.begin() + 240, forty.begin() + 272),
              FromHex("28cb1132c96ce286421dcaadb8b69eae1cfcf62b03eddb641d77dfcf7f8d8c93"));
    Bytes sixtyFour = Keystream(FromHex("0102030405060708"), 16);
    EXPECT_EQ(sixtyFour, FromHex("97ab8a1bf0afb96132f2f67258da15a8"));
}

TEST(Rc4, PublishedShortVectorsAndRunsOfAnySize) {
    struct Case { const char* key; const char* plain; const char* cipher; } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const Case& c : cases) {
        Bytes key = FromText(c.key), plain = FromText(c.plain), out(plain.size());
        ck::Rc4 rc4;
        // Scheduled once per case, since the state must carry over between runs. The 14 bytes of
        // "Attack at dawn" go as 1, 2, 3, 4 and a final 4, cut down from 5.
        ck::Rc4Schedule(&rc4, key.data(), key.size());
        // Runs of 1, 2, 3, ... bytes take both the four-byte path and the tail.
        for (size_t done = 0, run = 1; done < plain.size(); done += run, ++run)
            ck::Rc4Crypt(&rc4, out.data() + done, plain.data() + done, std::min(run, plain.size() - done));
        EXPECT_EQ(out, FromHex(c.cipher)) << c.key;
    }
}
