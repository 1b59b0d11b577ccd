#pragma once
// What the networking layer shares between all connections: the simulated
// link conditions, the transport's scratch buffers and the allocator behind
// the cryptography library.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SNetworkSimulation {
    float pingSeconds = 0.0f;
    float packetLossRate = 0.0f;
    std::uint32_t uploadRate = 0;
    // Tests only: each packet's delay varies by up to this either way.
    float jitterSeconds = 0.0f;
};

void SetNetworkSimulation(float pingSeconds, float packetLossRate, std::uint32_t uploadRate);
// Tests only; SetNetworkSimulation leaves it as it is.
void SetNetworkJitterForTest(float jitterSeconds);
SNetworkSimulation GetNetworkSimulation();

// Scratch space the transport writes packets into; one set for the process,
// sized from the protocol's limits (net/Packet.h).
struct SNetTransportBuffers {
    std::vector<std::uint8_t> bitWriter;
    std::vector<std::uint8_t> sendBuffer;
    std::vector<std::uint8_t> receiveBuffer;
    std::vector<std::uint32_t> messageSizes;
};

bool InitNetTransport();
void ShutdownNetTransport();
SNetTransportBuffers* GetNetTransport();

// The cryptography library allocates through these; before they are set the
// standard heap is used.
using CryptoAllocateFn = void* (*)(std::size_t bytes);
using CryptoReleaseFn = void (*)(void* block);
void SetCryptoAllocator(CryptoAllocateFn allocate);
void SetCryptoRelease(CryptoReleaseFn release);
// The wrappers themselves (calloc semantics: zeroed, overflow-checked).
void* CryptoCalloc(std::size_t count, std::size_t size);
void CryptoFree(void* block);
