/*
 * Builds a fresh rasterizer state cache for each test and wires it to a device that records the
 * calls made on it. The constructor attaches the device and the resource table, sends the default
 * states and then empties the record, so a test sees just the calls its own body causes. Tests
 * drive the cache and read back through Count, Calls or StateValues, which all look at the same
 * record.
 */
#pragma once
// A state cache on the recording device, with the stand-in resource table.

#include "engine/device/RasterizerStateCache.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/StateCacheTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StateTest {

namespace Gfx = Platform::Gfx;

inline Gfx::SPresentParams MakeParams()
{
    Gfx::SPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    return params;
}

class CStateFixture : public ::testing::Test {
protected:
    CStateFixture() : device(MakeParams(), Gfx::GetRecordingDefaultCaps())
    {
        cache.SetDevice(&device);
        cache.SetResources(&resources);
        cache.SetScreenSize(640, 480);
        cache.SetDefaultStates(4);
        device.ClearCalls();
    }
    ~CStateFixture() override
    {
        cache.UnbindAll();
        cache.DeleteDeclarations();
    }

    std::size_t Count(const char* name) const { return device.Count(name); }
    // The recorded calls of one name, oldest first.
    std::vector<Gfx::SRecordedCall> Calls(const char* name) const
    {
        std::vector<Gfx::SRecordedCall> out;
        for (const Gfx::SRecordedCall& call : device.GetCalls()) {
            if (call.name == name)
                out.push_back(call);
        }
        return out;
    }
    // The values SetRenderState sent for one state, oldest first.
    std::vector<std::uint64_t> StateValues(Gfx::ERenderState state) const
    {
        std::vector<std::uint64_t> out;
        for (const Gfx::SRecordedCall& call : Calls("SetRenderState")) {
            if (call.args[0] == static_cast<std::uint64_t>(state))
                out.push_back(call.args[1]);
        }
        return out;
    }

    // Declaration order matters: the cache is given pointers to device and resources, and as the
    // last member it is destroyed first, while both still exist.
    Gfx::CRecordingDevice device;
    TestSupport::CStateCacheTable resources;
    Engine::CRasterizerStateCache cache;
};

// Recorded arguments are 64-bit integers, so expected enum values are converted before being
// compared with them.
inline std::uint64_t Value(Gfx::ECompare value) { return static_cast<std::uint64_t>(value); }
inline std::uint64_t Value(Gfx::EBlend value) { return static_cast<std::uint64_t>(value); }
inline std::uint64_t Value(Gfx::ETextureFilter value) { return static_cast<std::uint64_t>(value); }
inline std::uint64_t Value(Gfx::EStencilOp value) { return static_cast<std::uint64_t>(value); }

} // namespace StateTest
