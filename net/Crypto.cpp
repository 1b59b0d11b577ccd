/*
 * Wraps mbedTLS so that its status codes become plain booleans and bad pointers are mostly refused
 * before the library sees them. Randomness has one source: CryptoRandom draws from the calling
 * thread's generator, and RandomCallback passes the same bytes to the RSA operations. RSA contexts
 * are made by NewRsaContext and must end in DeleteRsaContext, which wipes them. CRsaKeyJob runs
 * the slow key generation on its own thread and publishes the result through an atomic flag.
 */
#include "net/Crypto.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/gcm.h>
#include <mbedtls/hkdf.h>
#include <mbedtls/md.h>
#include <mbedtls/platform_util.h>
#include <mbedtls/rsa.h>
#include <mbedtls/sha256.h>

#include <cstdlib>
#include <new>

namespace {

constexpr int kRsaExponent = 65537;
constexpr unsigned kRsaBits = 2048;
// The same exponent as kRsaExponent in big-endian bytes, 0x010001 = 65536 + 1, for the raw import.
// The two must agree, or generated keys would not match imported ones.
const std::uint8_t kExponentBytes[3] = {0x01, 0x00, 0x01};

// One generator per thread: CTR_DRBG is not safe to share without a lock.
struct SThreadRandom {
    // Once seeded, drbg keeps a pointer to entropy for later reseeding, so the two must stay
    // together at a fixed address.
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    bool seeded = false;
    bool failed = false;

    SThreadRandom()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
    }
    ~SThreadRandom()
    {
        // The generator goes first, as it refers to the entropy context.
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
    bool Ready()
    {
        // Seeding is tried once per thread. After a failure the thread gets no random bytes for
        // the rest of its life.
        if (!seeded && !failed) {
            static const unsigned char personal[] = "fjt-net";
            // The size leaves out the string's closing zero: 8 - 1 = 7 bytes.
            if (mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, personal, sizeof(personal) - 1) == 0)
                seeded = true;
            else
                failed = true;
        }
        return seeded;
    }
};

SThreadRandom& ThreadRandom()
{
    // Built at a thread's first request and destroyed when that thread ends, so the key job's
    // thread seeds a generator of its own.
    thread_local SThreadRandom random;
    return random;
}

int RandomCallback(void*, unsigned char* out, std::size_t size)
{
    // mbedTLS expects 0 for success and takes another value as an error, which makes the RSA call
    // fail.
    return CryptoRandom(out, size) ? 0 : MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED;
}

mbedtls_rsa_context* NewRsaContext()
{
    void* block = CryptoCalloc(1, sizeof(mbedtls_rsa_context));
    if (!block)
        return nullptr;
    auto* rsa = static_cast<mbedtls_rsa_context*>(block);
    // Selects OAEP-style padding with SHA-256. Both ends must use the same hash, or decryption
    // fails.
    mbedtls_rsa_init(rsa, MBEDTLS_RSA_PKCS_V21, MBEDTLS_MD_SHA256);
    return rsa;
}

void DeleteRsaContext(mbedtls_rsa_context* rsa)
{
    // Callers rely on null being accepted here: Clear on an empty pair and IsRsaModulusAccepted on
    // a refused key.
    if (!rsa)
        return;
    // The library first releases the numbers the context points to, then the struct is wiped, then
    // the block returned. Wiping earlier would lose those pointers.
    mbedtls_rsa_free(rsa);
    mbedtls_platform_zeroize(rsa, sizeof(*rsa));
    CryptoFree(rsa);
}

// The public key of a modulus; null unless it is a sound 2048-bit key.
mbedtls_rsa_context* ImportPublicKey(const std::uint8_t modulus[kRsaModulusBytes])
{
    // Exactly 2048 bits: the top bit is set (the library's check takes
    // shorter keys too).
    if (!modulus || (modulus[0] & 0x80) == 0)
        return nullptr;
    mbedtls_rsa_context* rsa = NewRsaContext();
    if (!rsa)
        return nullptr;
    // Only modulus and exponent are given, so the context can encrypt but not decrypt. The steps
    // run in this order and stop at the first failure.
    if (mbedtls_rsa_import_raw(rsa, modulus, kRsaModulusBytes, nullptr, 0, nullptr, 0, nullptr, 0, kExponentBytes,
                               sizeof(kExponentBytes)) != 0 ||
        mbedtls_rsa_complete(rsa) != 0 || mbedtls_rsa_check_pubkey(rsa) != 0 ||
        mbedtls_rsa_get_len(rsa) != kRsaModulusBytes) {
        DeleteRsaContext(rsa);
        return nullptr;
    }
    return rsa;
}

bool SetGcmKey(mbedtls_gcm_context& gcm, const std::uint8_t* key)
{
    // Initialised before the key is set, so callers can free the context even when setting the key
    // fails.
    mbedtls_gcm_init(&gcm);
    return mbedtls_gcm_setkey(&gcm, MBEDTLS_CIPHER_ID_AES, key, kAesKeyBytes * 8) == 0;
}

} // namespace

bool CryptoRandom(std::uint8_t* out, std::size_t size)
{
    // An empty request succeeds without seeding, even with a null pointer.
    if (size == 0)
        return true;
    if (!out)
        return false;
    SThreadRandom& random = ThreadRandom();
    if (!random.Ready())
        return false;
    // The generator gives at most MBEDTLS_CTR_DRBG_MAX_REQUEST bytes per call.
    while (size > 0) {
        // With a limit of 1024, a request for 2500 bytes is drawn as 1024, 1024 and 452. If a
        // later draw fails, the earlier parts are already in out, so the buffer is not to be used
        // on false.
        const std::size_t part = size < MBEDTLS_CTR_DRBG_MAX_REQUEST ? size : MBEDTLS_CTR_DRBG_MAX_REQUEST;
        if (mbedtls_ctr_drbg_random(&random.drbg, out, part) != 0)
            return false;
        out += part;
        size -= part;
    }
    return true;
}

bool Sha256(const std::uint8_t* data, std::size_t size, std::uint8_t out[kSha256Bytes])
{
    if ((!data && size > 0) || !out)
        return false;
    // The closing 0 selects SHA-256; 1 would give SHA-224.
    return mbedtls_sha256_ret(data, size, out, 0) == 0;
}

bool HkdfSha256(const std::uint8_t* salt, std::size_t saltSize, const std::uint8_t* secret, std::size_t secretSize,
                const std::uint8_t* info, std::size_t infoSize, std::uint8_t* out, std::size_t outSize)
{
    const mbedtls_md_info_t* md = mbedtls_md_info_from_type(MBEDTLS_MD_SHA256);
    if (!md || !out || outSize == 0 || (!secret && secretSize > 0) || (!salt && saltSize > 0) ||
        (!info && infoSize > 0))
        return false;
    // HKDF yields at most 255 blocks of 32 bytes, so an outSize above 8160 fails.
    return mbedtls_hkdf(md, salt, saltSize, secret, secretSize, info, infoSize, out, outSize) == 0;
}

// The caller chooses the nonce and must never repeat it under the same key, since GCM's protection
// depends on that. Nothing here keeps track of it.
bool AesGcmSeal(const std::uint8_t key[kAesKeyBytes], const std::uint8_t nonce[kGcmNonceBytes],
                const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in, std::size_t size,
                std::uint8_t* out, std::uint8_t tag[kGcmTagBytes])
{
    if (!key || !nonce || !tag || (!aad && aadSize > 0) || (size > 0 && (!in || !out)))
        return false;
    mbedtls_gcm_context gcm;
    bool ok = SetGcmKey(gcm, key) && mbedtls_gcm_crypt_and_tag(&gcm, MBEDTLS_GCM_ENCRYPT, size, nonce,
                                                               kGcmNonceBytes, aad, aadSize, in, out,
                                                               kGcmTagBytes, tag) == 0;
    // Reached on failure too, so the expanded key does not stay on the stack.
    mbedtls_gcm_free(&gcm);
    return ok;
}

bool AesGcmOpen(const std::uint8_t key[kAesKeyBytes], const std::uint8_t nonce[kGcmNonceBytes],
                const std::uint8_t* aad, std::size_t aadSize, const std::uint8_t* in, std::size_t size,
                const std::uint8_t tag[kGcmTagBytes], std::uint8_t* out)
{
    if (!key || !nonce || !tag || (!aad && aadSize > 0) || (size > 0 && (!in || !out)))
        return false;
    mbedtls_gcm_context gcm;
    // The library checks the tag in constant time and wipes out on a mismatch.
    bool ok = SetGcmKey(gcm, key) && mbedtls_gcm_auth_decrypt(&gcm, size, nonce, kGcmNonceBytes, aad, aadSize,
                                                              tag, kGcmTagBytes, in, out) == 0;
    mbedtls_gcm_free(&gcm);
    return ok;
}

bool IsRsaModulusAccepted(const std::uint8_t modulus[kRsaModulusBytes])
{
    // Runs the same import as RsaOaepEncrypt, so the two cannot disagree on a key.
    mbedtls_rsa_context* rsa = ImportPublicKey(modulus);
    DeleteRsaContext(rsa);
    return rsa != nullptr;
}

bool RsaOaepEncrypt(const std::uint8_t modulus[kRsaModulusBytes], const std::uint8_t* message, std::size_t size,
                    std::uint8_t out[kRsaModulusBytes])
{
    // OAEP-SHA256 under 2048 bits carries at most 256 - 2 * 32 - 2 bytes.
    if (!out || (!message && size > 0) || size > kRsaModulusBytes - 2 * kSha256Bytes - 2)
        return false;
    // Reached with at most 190 bytes of message; 191 has already been refused.
    mbedtls_rsa_context* rsa = ImportPublicKey(modulus);
    if (!rsa)
        return false;
    const bool ok = mbedtls_rsa_rsaes_oaep_encrypt(rsa, RandomCallback, nullptr, MBEDTLS_RSA_PUBLIC, nullptr, 0,
                                                   size, message, out) == 0;
    DeleteRsaContext(rsa);
    return ok;
}

bool CRsaKeyPair::Generate()
{
    // The old pair goes first and context is set only on success, so a failed run leaves the pair
    // invalid.
    Clear();
    mbedtls_rsa_context* rsa = NewRsaContext();
    if (!rsa)
        return false;
    if (mbedtls_rsa_gen_key(rsa, RandomCallback, nullptr, kRsaBits, kRsaExponent) != 0) {
        DeleteRsaContext(rsa);
        return false;
    }
    context = rsa;
    return true;
}

void CRsaKeyPair::Clear()
{
    DeleteRsaContext(static_cast<mbedtls_rsa_context*>(context));
    context = nullptr;
}

bool CRsaKeyPair::GetModulus(std::uint8_t out[kRsaModulusBytes]) const
{
    if (!context || !out)
        return false;
    auto* rsa = static_cast<mbedtls_rsa_context*>(context);
    return mbedtls_rsa_export_raw(rsa, out, kRsaModulusBytes, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0) == 0;
}

bool CRsaKeyPair::Decrypt(const std::uint8_t in[kRsaModulusBytes], std::uint8_t* out, std::size_t capacity,
                          std::size_t& size) const
{
    // Cleared before the checks, so a failure reports no bytes.
    size = 0;
    if (!context || !in || (!out && capacity > 0))
        return false;
    auto* rsa = static_cast<mbedtls_rsa_context*>(context);
    std::size_t length = 0;
    if (mbedtls_rsa_rsaes_oaep_decrypt(rsa, RandomCallback, nullptr, MBEDTLS_RSA_PRIVATE, nullptr, 0, &length, in,
                                       out, capacity) != 0)
        return false;
    size = length;
    return true;
}

bool CRsaKeyJob::Start()
{
    if (started && !IsDone())
        return false;
    // Joins the finished thread of an earlier job before the thread object is started again.
    Wait();
    key.Clear();
    // The key and the flag are reset before the thread starts, because the thread writes both.
    done.store(false, std::memory_order_release);
    if (!thread.Start(&CRsaKeyJob::Run, this, kStackBytes, CThread::kPriorityNormal))
        return false;
    started = true;
    return true;
}

void CRsaKeyJob::Wait()
{
    // Join does nothing for a thread never started.
    thread.Join();
}

void CRsaKeyJob::Run(void* self)
{
    auto* job = static_cast<CRsaKeyJob*>(self);
    job->key.Generate();
    // Set last, and also when generation failed. The release pairs with the acquire in IsDone, so
    // whoever reads true also sees the finished key; GetKey then tells success from failure.
    job->done.store(true, std::memory_order_release);
}
