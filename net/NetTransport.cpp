/*
 * Keeps the process-wide state of the networking layer: the simulated link settings, one set of
 * transport buffers and the two memory hooks of the cryptography library. InitNetTransport must
 * succeed before GetNetTransport returns anything but null. The hooks are atomics, read afresh on
 * each allocation and release.
 */
#include "net/NetTransport.h"

#include "net/Packet.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
SNetworkSimulation simulation;
SNetTransportBuffers* transport = nullptr;
std::atomic<CryptoAllocateFn> cryptoAllocate{nullptr};
std::atomic<CryptoReleaseFn> cryptoRelease{nullptr};
} // namespace

void SetNetworkSimulation(float pingSeconds, float packetLossRate, std::uint32_t uploadRate)
{
    simulation.pingSeconds = pingSeconds;
    simulation.packetLossRate = packetLossRate;
    simulation.uploadRate = uploadRate;
}

void SetNetworkJitterForTest(float jitterSeconds)
{
    simulation.jitterSeconds = jitterSeconds;
}

SNetworkSimulation GetNetworkSimulation()
{
    return simulation;
}

bool InitNetTransport()
{
    // A repeated call frees the earlier buffers, so pointers taken from GetNetTransport before it
    // no longer hold.
    ShutdownNetTransport();
    transport = new (std::nothrow) SNetTransportBuffers();
    if (!transport)
        return false;
    // A body is built whole before it is deflated; what goes on the wire is
    // one datagram, and the receive side asks for one byte more to see a cut.
    transport->bitWriter.resize(kMaxDecodedBody);
    transport->sendBuffer.resize(kMaxDatagramBytes);
    transport->receiveBuffer.resize(kReceiveBufferBytes);
    // Only makes room: unlike the byte buffers, this one stays empty.
    transport->messageSizes.reserve(256);
    return true;
}

void ShutdownNetTransport()
{
    delete transport;
    transport = nullptr;
}

SNetTransportBuffers* GetNetTransport()
{
    return transport;
}

void SetCryptoAllocator(CryptoAllocateFn allocate)
{
    cryptoAllocate.store(allocate);
}

void SetCryptoRelease(CryptoReleaseFn release)
{
    cryptoRelease.store(release);
}

void* CryptoCalloc(std::size_t count, std::size_t size)
{
    // Refuses a product that would wrap; the test for zero keeps the division defined.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    const std::size_t bytes = count * size;
    CryptoAllocateFn allocate = cryptoAllocate.load();
    // Works on one loaded copy, so the pointer tested is the pointer called.
    void* block = allocate ? allocate(bytes) : std::malloc(bytes);
    if (block)
        std::memset(block, 0, bytes);
    return block;
}

void CryptoFree(void* block)
{
    if (!block)
        return;
    // The hook set now gets the block, whichever allocator made it. Both hooks therefore have to
    // be set as a pair, before the first allocation.
    CryptoReleaseFn release = cryptoRelease.load();
    if (release)
        release(block);
    else
        std::free(block);
}
