/*
 * Runs the crypto functions against published vectors, round trips and damaged input. The tests
 * that need RSA share one key pair, made before the suite's first test and deleted after its last.
 * They export its modulus as bytes and encrypt with those alone, while decryption goes through the
 * pair itself. Symmetric tests first prove that a good input works, then change one thing at a
 * time and expect a refusal.
 */
#include "net/Crypto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns each pair of digits into one byte, so "0b0c" gives 0x0b and 0x0c. The bound i + 1 < size
// drops an odd last digit and, unlike size - 1, does not wrap around for an empty string.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// One key for the suite: generation is slow under the sanitizers.
class Crypto : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        key = new CRsaKeyPair();
        ASSERT_TRUE(key->Generate());
    }
    static void TearDownTestSuite()
    {
        delete key;
        key = nullptr;
    }
    static CRsaKeyPair* key;
};
CRsaKeyPair* Crypto::key = nullptr;

// Plain counters for the two hooks below. They live as long as the process, so a test zeroes them
// before it installs the hooks.
int allocations = 0;
int releases = 0;
void* CountingAllocate(std::size_t size)
{
    ++allocations;
    return std::malloc(size);
}
void CountingRelease(void* block)
{
    ++releases;
    std::free(block);
}

} // namespace

TEST_F(Crypto, KeyContextsComeFromTheStoredAllocator)
{
    allocations = releases = 0;
    SetCryptoAllocator(CountingAllocate);
    SetCryptoRelease(CountingRelease);
    std::uint8_t modulus[kRsaModulusBytes];
    ASSERT_TRUE(key->GetModulus(modulus));
    EXPECT_TRUE(IsRsaModulusAccepted(modulus));
    SetCryptoAllocator(nullptr);
    SetCryptoRelease(nullptr);
    // The two key calls above take one block through the hooks between them and give it back. The
    // count still being 1 after the next modulus check shows that the hook is out of use.
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(releases, 1);
    // Back on the standard heap.
    EXPECT_TRUE(IsRsaModulusAccepted(modulus));
    EXPECT_EQ(allocations, 1);
}

TEST_F(Crypto, RandomDrawsDifferAndLongDrawsAreFilled)
{
    Bytes a(32), b(32);
    ASSERT_TRUE(CryptoRandom(a.data(), a.size()));
    ASSERT_TRUE(CryptoRandom(b.data(), b.size()));
    // Two honest 32-byte draws are equal with odds of 1 in 2^256, so equality means a generator
    // that repeats itself.
    EXPECT_NE(a, b);
    // Longer than one generator request; the tail must be written too.
    Bytes longDraw(5000, 0);
    ASSERT_TRUE(CryptoRandom(longDraw.data(), longDraw.size()));
    // The buffer started as zeros, so 64 zero bytes at its end mean the tail was not written.
    EXPECT_NE(Bytes(longDraw.end() - 64, longDraw.end()), Bytes(64, 0));
    // A null buffer is accepted for zero bytes and refused once bytes are asked for.
    EXPECT_TRUE(CryptoRandom(nullptr, 0));
    EXPECT_FALSE(CryptoRandom(nullptr, 4));
}

TEST_F(Crypto, HkdfAndShaMatchPublishedVectors)
{
    // RFC 5869, test case 1.
    const Bytes ikm(22, 0x0b);
    const Bytes salt = FromHex("000102030405060708090a0b0c");
    const Bytes info = FromHex("f0f1f2f3f4f5f6f7f8f9");
    // SHA-256 gives 32 bytes a block, so 42 bytes need a second expand round, cut to its first 10
    // bytes.
    Bytes okm(42);
    ASSERT_TRUE(HkdfSha256(salt.data(), salt.size(), ikm.data(), ikm.size(), info.data(), info.size(), okm.data(),
                           okm.size()));
    EXPECT_EQ(okm, FromHex("3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"));

    std::uint8_t digest[kSha256Bytes];
    const std::string abc = "abc";
    ASSERT_TRUE(Sha256(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size(), digest));
    EXPECT_EQ(Bytes(digest, digest + kSha256Bytes),
              FromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(Crypto, GcmMatchesItsVectorAndRefusesAnyChange)
{
    // The published GCM test vector with a zero key, a zero nonce and 16 zero bytes.
    const Bytes zeroKey(kAesKeyBytes, 0), zeroNonce(kGcmNonceBytes, 0), plain(16, 0);
    Bytes sealed(16);
    std::uint8_t tag[kGcmTagBytes];
    ASSERT_TRUE(AesGcmSeal(zeroKey.data(), zeroNonce.data(), nullptr, 0, plain.data(), plain.size(), sealed.data(),
                           tag));
    EXPECT_EQ(sealed, FromHex("0388dace60b6a392f328c2b971b2fe78"));
    EXPECT_EQ(Bytes(tag, tag + kGcmTagBytes), FromHex("ab6e47d42cec13bdf53a67b21257bddf"));

    Bytes key(kAesKeyBytes), nonce(kGcmNonceBytes), aad(22), body(100);
    // The cast keeps the low byte: i = 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_TRUE(CryptoRandom(key.data(), key.size()));
    ASSERT_TRUE(CryptoRandom(nonce.data(), nonce.size()));
    Bytes cipher(body.size());
    ASSERT_TRUE(AesGcmSeal(key.data(), nonce.data(), aad.data(), aad.size(), body.data(), body.size(), cipher.data(),
                           tag));
    Bytes opened(body.size());
    ASSERT_TRUE(AesGcmOpen(key.data(), nonce.data(), aad.data(), aad.size(), cipher.data(), cipher.size(), tag,
                           opened.data()));
    EXPECT_EQ(opened, body);

    struct SCase {
        const char* name;
        Bytes* target;
        std::size_t at;
    };
    // The tag is copied into a vector so that all five cases can point at the same type.
    Bytes tagBytes(tag, tag + kGcmTagBytes);
    const SCase cases[] = {
        {"ciphertext", &cipher, 50}, {"tag", &tagBytes, 3}, {"aad", &aad, 21}, {"nonce", &nonce, 11}, {"key", &key, 0},
    };
    // Each case flips one bit, expects the open to fail, and flips the bit back, as the same XOR
    // undoes itself. Every case thus starts from a valid message; the successful open after the
    // loop confirms that nothing stayed changed.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        (*c.target)[c.at] ^= 0x01;
        EXPECT_FALSE(AesGcmOpen(key.data(), nonce.data(), aad.data(), aad.size(), cipher.data(), cipher.size(),
                                tagBytes.data(), opened.data()));
        (*c.target)[c.at] ^= 0x01;
    }
    EXPECT_TRUE(AesGcmOpen(key.data(), nonce.data(), aad.data(), aad.size(), cipher.data(), cipher.size(),
                           tagBytes.data(), opened.data()));
}

TEST_F(Crypto, OaepCarriesASecretToTheKeyOwnerOnly)
{
    std::uint8_t modulus[kRsaModulusBytes];
    ASSERT_TRUE(key->GetModulus(modulus));
    // The modulus is stored with its highest byte first, so this bit being set makes it a full
    // 2048-bit number.
    EXPECT_NE(modulus[0] & 0x80, 0);
    Bytes secret(32);
    ASSERT_TRUE(CryptoRandom(secret.data(), secret.size()));
    std::uint8_t cipher[kRsaModulusBytes];
    ASSERT_TRUE(RsaOaepEncrypt(modulus, secret.data(), secret.size(), cipher));

    Bytes out(64);
    std::size_t size = 0;
    ASSERT_TRUE(key->Decrypt(cipher, out.data(), out.size(), size));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size)), secret);
    // Too little room for the message.
    EXPECT_FALSE(key->Decrypt(cipher, out.data(), 16, size));
    // One flipped bit of the ciphertext.
    cipher[100] ^= 0x10;
    EXPECT_FALSE(key->Decrypt(cipher, out.data(), out.size(), size));
    // After a failure size is 0, so a caller that looks at it finds no message to read.
    EXPECT_EQ(size, 0u);
    // A message beyond what OAEP-SHA256 carries in 2048 bits.
    const Bytes tooLong(191, 1);
    // OAEP uses up two hashes and two bytes of the 256-byte block: 256 - 2 * 32 - 2 = 190. A
    // message of 191 bytes is the shortest one that no longer fits.
    EXPECT_FALSE(RsaOaepEncrypt(modulus, tooLong.data(), tooLong.size(), cipher));
}

TEST_F(Crypto, ModuliThatAreNotSound2048BitKeysAreRefused)
{
    std::uint8_t good[kRsaModulusBytes];
    ASSERT_TRUE(key->GetModulus(good));
    const Bytes secret(32, 9);
    std::uint8_t cipher[kRsaModulusBytes];
    struct SCase {
        const char* name;
        void (*spoil)(std::uint8_t*);
    };
    const SCase cases[] = {
        {"short: top bit clear", [](std::uint8_t* m) { m[0] &= 0x7f; }},
        {"2040 bits", [](std::uint8_t* m) { m[0] = 0; }},
        {"even", [](std::uint8_t* m) { m[kRsaModulusBytes - 1] &= 0xfe; }},
        {"all zero", [](std::uint8_t* m) { std::fill(m, m + kRsaModulusBytes, 0); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // spoil writes in place and nothing undoes it, so each case works on a fresh copy of the
        // good modulus.
        std::uint8_t modulus[kRsaModulusBytes];
        std::copy(good, good + kRsaModulusBytes, modulus);
        c.spoil(modulus);
        EXPECT_FALSE(IsRsaModulusAccepted(modulus));
        // Encryption has to refuse the modulus by itself, as its caller need not have asked
        // IsRsaModulusAccepted first.
        EXPECT_FALSE(RsaOaepEncrypt(modulus, secret.data(), secret.size(), cipher));
    }
}
