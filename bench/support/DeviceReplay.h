#pragma once
// What the benchmarks that replay an engine pass on the bare device share:
// a texture resolved to the device's own sampler values and bound as the
// state cache would, both runs timed until the device has done them, the
// two pictures compared, and engine_ms, device_ms and their ratio reported.

#include "bench/support/Timing.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/device/StateCacheResources.h"
#include "engine/resources/TextureManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Bench {

struct SDeviceSampled {
    Platform::Gfx::TextureId texture = Platform::Gfx::TextureId::None;
    std::uint32_t min = 0;
    std::uint32_t mag = 0;
    std::uint32_t mip = 0;
    std::uint32_t address[3] = {};
};

// The texture's device handle and sampler values; filterKind >= 0 replaces
// its own minifying and magnifying kinds. Empty for an unknown handle.
inline SDeviceSampled ResolveSampled(Engine::CRasterizer& rasterizer, std::int32_t handle, std::int32_t filterKind = -1)
{
    Engine::SStateCacheTexture t;
    SDeviceSampled out;
    if (!rasterizer.GetTextureManager()->GetStateResources()->ResolveTexture(handle, t))
        return out;
    const std::uint32_t minKind = filterKind >= 0 ? static_cast<std::uint32_t>(filterKind) : t.minKind;
    const std::uint32_t magKind = filterKind >= 0 ? static_cast<std::uint32_t>(filterKind) : t.magKind;
    out.texture = t.texture;
    out.min = static_cast<std::uint32_t>(Engine::ToDeviceFilter(minKind));
    out.mag = static_cast<std::uint32_t>(Engine::ToDeviceFilter(magKind));
    out.mip = static_cast<std::uint32_t>(Engine::ToDeviceMipFilter(minKind));
    out.address[0] = static_cast<std::uint32_t>(Engine::ToDeviceAddress(t.addressU));
    out.address[1] = static_cast<std::uint32_t>(Engine::ToDeviceAddress(t.addressV));
    out.address[2] = static_cast<std::uint32_t>(Engine::ToDeviceAddress(t.addressW));
    return out;
}

inline void BindSampled(Platform::Gfx::IDevice& device, std::uint32_t stage, const SDeviceSampled& sampled)
{
    namespace Gfx = Platform::Gfx;
    device.SetSamplerState(stage, Gfx::ESamplerState::MinFilter, sampled.min);
    device.SetSamplerState(stage, Gfx::ESamplerState::MagFilter, sampled.mag);
    device.SetSamplerState(stage, Gfx::ESamplerState::MipFilter, sampled.mip);
    device.SetSamplerState(stage, Gfx::ESamplerState::AddressU, sampled.address[0]);
    device.SetSamplerState(stage, Gfx::ESamplerState::AddressV, sampled.address[1]);
    device.SetSamplerState(stage, Gfx::ESamplerState::AddressW, sampled.address[2]);
    device.SetTexture(stage, sampled.texture);
}

// Seconds one run takes until the device has finished it.
template <typename Work> double SecondsSynced(Engine::CRasterizer& rasterizer, Work&& work)
{
    return Seconds([&] {
        work();
        rasterizer.ForceSync();
    });
}

// Two pictures of A8R8G8B8 words: the pixels with a channel more than 2
// apart, the largest channel difference, and the pixels of the first that
// are not black.
struct SPixelDifference {
    std::size_t differing = 0;
    int worst = 0;
    std::size_t lit = 0;
};

inline SPixelDifference ComparePixels(const std::vector<std::uint32_t>& first, const std::vector<std::uint32_t>& second)
{
    SPixelDifference result;
    for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
        int d = 0;
        for (int s = 0; s < 32; s += 8)
            d = std::max(d, std::abs(int((first[i] >> s) & 255) - int((second[i] >> s) & 255)));
        result.worst = std::max(result.worst, d);
        result.differing += d > 2;
        result.lit += (first[i] & 0x00FFFFFFu) != 0;
    }
    return result;
}

struct SEngineAgainstDevice {
    double engineMs = 0.0;
    double deviceMs = 0.0;
    double ratio = 0.0; // engine over device
};

// The mean milliseconds per iteration of both, as "<engineName>_ms",
// "device_ms" and "ratio" counters.
inline SEngineAgainstDevice ReportEngineAgainstDevice(benchmark::State& state, double engineSeconds,
                                                      double deviceSeconds, const std::string& engineName = "engine")
{
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    SEngineAgainstDevice report;
    report.engineMs = engineSeconds / n * 1000.0;
    report.deviceMs = deviceSeconds / n * 1000.0;
    report.ratio = deviceSeconds > 0.0 ? engineSeconds / deviceSeconds : 0.0;
    state.counters[engineName + "_ms"] = report.engineMs;
    state.counters["device_ms"] = report.deviceMs;
    state.counters["ratio"] = report.ratio;
    return report;
}

} // namespace Bench
