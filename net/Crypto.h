#pragma once
// Thin wrappers over mbedTLS for the connection handshake and sealed packets:
// a CTR_DRBG per thread, RSA-2048 with OAEP-SHA256, HKDF-SHA256, SHA-256 and
// AES-128-GCM. Every failure is a false result; nothing throws. The
// wrappers' own blocks (key contexts) come from CryptoCalloc, so from the
// allocator stored by SetCryptoAllocator; mbedTLS's inner allocations use the standard heap,
// since this build of the library has no platform memory hooks.

#include "core/Threads.h"
#include "net/NetTransport.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kRsaModulusBytes = 256; // RSA-2048
inline constexpr std::size_t kSha256Bytes = 32;
inline constexpr std::size_t kAesKeyBytes = 16;
inline constexpr std::size_t kGcmNonceBytes = 12;
inline constexpr std::size_t kGcmTagBytes = 16;

// Random bytes from the calling thread's generator, seeded on first use from
// the entropy collector. False when seeding or drawing fails.
bool CryptoRandom(std::uint8_t* out, std::size_t size);

bool Sha256(const std::uint8_t* data, std::size_t size, std::uint8_t out[kSha256Bytes]);
bool HkdfSha256(const std::uint8_t* salt, std::size_t saltSize, const std::uint8_t* secret, std::size_t secretSize,
                const std::uint8_t* info, std::size_t infoSize, std::uint8_t* out, std::size_t outSize);

// AES-128-GCM. Seal writes size bytes of ciphertext to out (may equal in) and
// the tag; Open checks the tag first and writes nothing on a mismatch.
bool AesGcmSeal(const std::uint8_t key[kAesKeyBytes], const std::uint8_t nonce[kGcmNonceBytes],
                const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in, std::size_t size,
                std::uint8_t* out, std::uint8_t tag[kGcmTagBytes]);
bool AesGcmOpen(const std::uint8_t key[kAesKeyBytes], const std::uint8_t nonce[kGcmNonceBytes],
                const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in, std::size_t size,
                const std::uint8_t tag[kGcmTagBytes], std::uint8_t* out);

// OAEP-SHA256 under a peer's public key given as its big-endian modulus
// (e = 65537). False unless the key passes the library's public-key check
// with exactly 2048 bits, or when the message is too long.
bool RsaOaepEncrypt(const std::uint8_t modulus[kRsaModulusBytes], const std::uint8_t* message, std::size_t size,
                    std::uint8_t out[kRsaModulusBytes]);
// Whether a modulus would be taken by RsaOaepEncrypt.
bool IsRsaModulusAccepted(const std::uint8_t modulus[kRsaModulusBytes]);

// An RSA-2048 key pair (e = 65537). Its context lives in a block of the
// crypto allocator and is wiped on release.
class CRsaKeyPair {
public:
    CRsaKeyPair() = default;
    ~CRsaKeyPair() { Clear(); }
    CRsaKeyPair(const CRsaKeyPair&) = delete;
    CRsaKeyPair& operator=(const CRsaKeyPair&) = delete;

    // Slow (tens to hundreds of milliseconds): run it on CRsaKeyJob.
    bool Generate();
    void Clear();
    bool IsValid() const { return context != nullptr; }
    bool GetModulus(std::uint8_t out[kRsaModulusBytes]) const;
    // The plain message into out; false for a bad ciphertext or a message
    // longer than capacity.
    bool Decrypt(const std::uint8_t in[kRsaModulusBytes], std::uint8_t* out, std::size_t capacity,
                 std::size_t& size) const;

private:
    void* context = nullptr; // mbedtls_rsa_context
};

// Generates a key pair on a short thread (256 KiB stack) so the caller never
// waits. Poll IsDone; the pair is then valid when generation succeeded.
class CRsaKeyJob {
public:
    static constexpr std::uint32_t kStackBytes = 256 * 1024;

    CRsaKeyJob() = default;
    ~CRsaKeyJob() { Wait(); }
    CRsaKeyJob(const CRsaKeyJob&) = delete;
    CRsaKeyJob& operator=(const CRsaKeyJob&) = delete;

    // False when a job runs already or the thread does not start.
    bool Start();
    bool IsRunning() const { return started && !done.load(std::memory_order_acquire); }
    bool IsDone() const { return started && done.load(std::memory_order_acquire); }
    // Blocks until a started job ends (for tear-down).
    void Wait();
    // After IsDone: the key, or null when generation failed.
    const CRsaKeyPair* GetKey() const { return IsDone() && key.IsValid() ? &key : nullptr; }

private:
    static void Run(void* self);

    CThread thread;
    CRsaKeyPair key;
    std::atomic<bool> done{false};
    bool started = false;
};
