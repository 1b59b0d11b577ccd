// The handshake's costs: the client's key generation (median and maximum of
// 30), the server's work per CONNECT_REQUEST (the cookie) and per KEY (cookie,
// modulus check, OAEP, HKDF, tag), the client's OAEP decryption, and seal and
// open of 100- and 1100-byte bodies beside a memcpy of the same bytes; an
// X25519 exchange for comparison.
#include "core/StringUtils.h"
#include "net/Handshake.h"

#include <benchmark/benchmark.h>
#include <mbedtls/ecdh.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each benchmark prepares its keys, packets and buffers before its loop, so that the loop holds
// mostly the operation being timed. The server ones hand raw payloads straight to
// CHandshakeServer::Receive with a clock they advance by hand, so no socket or real time is
// involved. The RSA ones share a single key pair from SharedKey, and the packet ones start from
// PlainPacket, with MirrorOf turning a sender's keys into the receiver's view of them.
SNetAddress Address(std::uint32_t index)
{
    SIPv4SockAddr raw;
    raw.family = kAddressFamilyIPv4;
    // The low three bytes of the index become the last three octets: 0x012345 gives 10.1.35.69.
    // Bits above the 24th are dropped.
    raw.address = MakeIPv4Address(10, static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(index >> 8),
                                  static_cast<std::uint8_t>(index));
    raw.port = HostToNet16(5001);
    return SNetAddress::FromSockAddr(raw);
}

const CRsaKeyPair& SharedKey()
{
    // Generated on the first call and kept for the whole process. Both users call this once before
    // their loops, so the slow generation is not timed; later calls cost only the validity check.
    static CRsaKeyPair key;
    if (!key.IsValid())
        key.Generate();
    return key;
}

void BM_KeyGeneration(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<double> ms;
        for (int run = 0; run < 30; ++run) {
            CRsaKeyPair key;
            const auto start = std::chrono::steady_clock::now();
            if (!key.Generate())
                state.SkipWithError("generation failed");
            // A run is recorded even when generation failed, so the vector holds 30 values and the
            // fixed indices below stay in range.
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(ms.begin(), ms.end());
        // With 30 sorted values the median is the mean of the 15th and 16th, at indices 14 and 15.
        state.counters["median_ms"] = (ms[14] + ms[15]) / 2;
        state.counters["max_ms"] = ms.back();
    }
}

void BM_ServerConnectRequest(benchmark::State& state)
{
    CHandshakeServer server(8);
    server.Init();
    std::uint8_t request[kConnectRequestBytes] = {};
    std::memcpy(request, kProtocolId, sizeof(kProtocolId));
    std::vector<SControlReply> replies;
    std::vector<SAcceptedSession> accepted;
    std::int64_t now = 0;
    std::uint32_t index = 0;
    for (auto _ : state) {
        replies.clear();
        // A new address and a refilled global bucket each time: the limits are not measured.
        now += 1000;
        // The mask keeps 20 bits, so an address comes back only after 1,048,576 requests.
        server.Receive(Address(index++ & 0xFFFFF), kControlConnectRequest, request, sizeof(request), now, replies,
                       accepted);
        benchmark::DoNotOptimize(replies.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServerKey(benchmark::State& state)
{
    CHandshakeServer server(1);
    server.Init();
    std::uint8_t key[kKeyBytes] = {};
    std::uint8_t nonce[kHandshakeNonceBytes] = {7};
    // The KEY payload is the cookie, then the nonce, then the client's modulus. The cookie at the
    // front is written anew in each round.
    std::memcpy(key + kCookieBytes, nonce, sizeof(nonce));
    SharedKey().GetModulus(key + kCookieBytes + kHandshakeNonceBytes);
    const SNetAddress from = Address(1);
    std::vector<SControlReply> replies;
    std::vector<SAcceptedSession> accepted;
    std::int64_t now = 0;
    for (auto _ : state) {
        // Giving back slot 0 and making the cookie are set-up, so the clock stops for them. The
        // cookie must be made from the same address, nonce and time that Receive is then given.
        state.PauseTiming();
        server.ReleaseSlot(0);
        now += 1000;
        server.MakeCookie(from, nonce, now, key);
        replies.clear();
        state.ResumeTiming();
        server.Receive(from, kControlKey, key, sizeof(key), now, replies, accepted);
        benchmark::DoNotOptimize(replies.data());
    }
    // The replies are cleared at the start of a round and not at its end, so the last round's
    // answer is still here to be checked. Without this a rejected KEY would be timed as if it were
    // a full handshake.
    if (replies.empty() || replies[0].kind != kControlSession)
        state.SkipWithError("no SESSION");
    state.SetItemsProcessed(state.iterations());
}

void BM_ClientOaepDecrypt(benchmark::State& state)
{
    std::uint8_t modulus[kRsaModulusBytes];
    SharedKey().GetModulus(modulus);
    std::uint8_t secret[kSecretBytes] = {1, 2, 3};
    std::uint8_t cipher[kRsaModulusBytes];
    RsaOaepEncrypt(modulus, secret, sizeof(secret), cipher);
    for (auto _ : state) {
        std::uint8_t out[kSecretBytes];
        std::size_t size = 0;
        benchmark::DoNotOptimize(SharedKey().Decrypt(cipher, out, sizeof(out), size));
    }
    state.SetItemsProcessed(state.iterations());
}

// What one side sends with, the other receives with. Only that direction is copied, which is
// enough for a receiver that just opens packets.
SSessionKeys MirrorOf(const SSessionKeys& keys)
{
    SSessionKeys mirror;
    std::memcpy(mirror.receiveKey, keys.sendKey, kAesKeyBytes);
    std::memcpy(mirror.receiveSalt, keys.sendSalt, 4);
    return mirror;
}

std::vector<std::uint8_t> PlainPacket(std::size_t bodySize)
{
    std::vector<std::uint8_t> body(bodySize);
    for (std::size_t i = 0; i < bodySize; ++i)
        body[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<std::uint8_t> packet(kMaxDatagramBytes);
    // The buffer starts at the largest datagram size to give the writer room, then shrinks to the
    // length it reports, so size() is the whole packet and not only the body.
    packet.resize(WriteGamePacket(SGamePacketHeader{}, body.data(), body.size(), packet.data(), packet.size()));
    return packet;
}

void BM_Seal(benchmark::State& state)
{
    const auto plain = PlainPacket(static_cast<std::size_t>(state.range(0)));
    SSessionKeys keys;
    CryptoRandom(keys.sendKey, kAesKeyBytes);
    CPacketSeal seal;
    seal.SetKeys(keys);
    std::uint8_t buffer[kMaxDatagramBytes];
    std::uint32_t sequence = 0;
    for (auto _ : state) {
        // The buffer is refilled with the plain packet before each seal, since the last seal
        // worked on it. This copy is part of the measured time; BM_Memcpy shows what it costs
        // alone.
        std::memcpy(buffer, plain.data(), plain.size());
        // The sequence number sits at byte 8 of the packet. Counting it up gives each seal a
        // different number until 32 bits wrap.
        WriteLittleEndian32(buffer + 8, sequence++);
        benchmark::DoNotOptimize(seal.Seal(buffer, plain.size(), sizeof(buffer)));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Open(benchmark::State& state)
{
    const auto plain = PlainPacket(static_cast<std::size_t>(state.range(0)));
    SSessionKeys keys;
    CryptoRandom(keys.sendKey, kAesKeyBytes);
    CPacketSeal sender, receiver;
    sender.SetKeys(keys);
    std::uint8_t sealed[kMaxDatagramBytes];
    std::memcpy(sealed, plain.data(), plain.size());
    const std::size_t size = sender.Seal(sealed, plain.size(), sizeof(sealed));
    std::uint8_t buffer[kMaxDatagramBytes];
    const SSessionKeys mirror = MirrorOf(keys);
    for (auto _ : state) {
        // Setting the keys is inside the timed loop, so its cost is counted as part of opening.
        receiver.SetKeys(mirror); // a fresh window, so the same packet opens again
        std::memcpy(buffer, sealed, size);
        benchmark::DoNotOptimize(receiver.Open(buffer, size));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state)
{
    const auto plain = PlainPacket(static_cast<std::size_t>(state.range(0)));
    std::uint8_t buffer[kMaxDatagramBytes];
    for (auto _ : state) {
        std::memcpy(buffer, plain.data(), plain.size());
        benchmark::DoNotOptimize(buffer);
        // Together with the line above this makes the compiler treat the copied bytes as read;
        // otherwise it could drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Random source in the form mbedtls expects: 0 for success, anything else for failure. The context
// pointer is unused.
int Random(void*, unsigned char* out, std::size_t size)
{
    return CryptoRandom(out, size) ? 0 : -1;
}

void BM_X25519Exchange(benchmark::State& state)
{
    for (auto _ : state) {
        mbedtls_ecdh_context a, b;
        mbedtls_ecdh_init(&a);
        mbedtls_ecdh_init(&b);
        unsigned char pa[80], pb[80], sa[32], sb[32];
        std::size_t la = 0, lb = 0;
        bool ok = mbedtls_ecdh_setup(&a, MBEDTLS_ECP_DP_CURVE25519) == 0 &&
                  mbedtls_ecdh_setup(&b, MBEDTLS_ECP_DP_CURVE25519) == 0 &&
                  mbedtls_ecdh_make_params(&a, &la, pa, sizeof(pa), Random, nullptr) == 0 &&
                  mbedtls_ecdh_make_public(&b, &lb, pb, sizeof(pb), Random, nullptr) == 0;
        (void)ok;
        // Both sides' key generation and shared secret.
        mbedtls_ecdh_read_public(&a, pb, lb);
        const unsigned char* p = pa;
        // This needs la as the length of a's parameters, so it must come before calc_secret, which
        // overwrites la with the length of the secret. The call moves p forward, hence the
        // separate pointer.
        mbedtls_ecdh_read_params(&b, &p, pa + la);
        mbedtls_ecdh_calc_secret(&a, &la, sa, sizeof(sa), Random, nullptr);
        mbedtls_ecdh_calc_secret(&b, &lb, sb, sizeof(sb), Random, nullptr);
        benchmark::DoNotOptimize(sa);
        benchmark::DoNotOptimize(sb);
        mbedtls_ecdh_free(&a);
        mbedtls_ecdh_free(&b);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// One iteration already holds the 30 runs; a second would only overwrite the counters.
BENCHMARK(BM_KeyGeneration)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerConnectRequest);
BENCHMARK(BM_ServerKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClientOaepDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Seal)->Arg(100)->Arg(1100);
BENCHMARK(BM_Open)->Arg(100)->Arg(1100);
BENCHMARK(BM_Memcpy)->Arg(100)->Arg(1100);
BENCHMARK(BM_X25519Exchange)->Unit(benchmark::kMicrosecond);
