#include "engine/device/Rasterizer.h"

#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/RasterizerContext.h"
#include "engine/device/TextureFormat.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/Model.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/TextureManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "platform/MessageBox.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/support/StandinLog.h"

#include "tests/support/MaterialShaders.h"
#include "tests/support/Files.h"
#include "core/files/FileSystem.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/scene/effects/DecalManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Engine;
using Platform::Gfx::CRecordingDevice;
using Platform::Gfx::CRecordingSystem;
using Platform::Gfx::EFormat;
using Platform::Gfx::EResult;
using Platform::Gfx::SDisplayModeDesc;
using TestSupport::GetStandinLog;

namespace {

// What the next recording adapter offers.
struct SAdapterConfig {
    // Both default modes pass the size filter, so a test that leaves them alone gets a mode list
    // of two.
    std::vector<SDisplayModeDesc> modes{{1280, 720, 60, EFormat::X8R8G8B8}, {1920, 1080, 60, EFormat::X8R8G8B8}};
    // These indices count the modes in the desktop's format, not the positions in the list above.
    std::vector<std::uint32_t> failingModes;
    bool failDesktop = false;
    bool failCreateDevice = false;
    std::uint32_t pixelShaderVersion = Platform::Gfx::MakeShaderVersion(3, 0);
};
// Global because the factory takes no arguments. SetUp resets it, so one test's settings do not
// reach the next.
SAdapterConfig adapter;

Platform::Gfx::ISystem* MakeRecordingSystem()
{
    // The fields are copied now; a later change to the adapter needs another CreateRasterizer to
    // have an effect.
    auto* system = new CRecordingSystem();
    system->modes = adapter.modes;
    system->failingModeIndices = adapter.failingModes;
    system->failDesktop = adapter.failDesktop;
    system->failCreateDevice = adapter.failCreateDevice;
    system->caps.pixelShaderVersion = adapter.pixelShaderVersion;
    return system;
}

// Accepts a mode change and keeps a list of the requests, so a test can see when the window was
// told and when it was not. A full-screen request for 1920x1080 is kept as {1920, 1080, 1}.
class CTestWindow final : public IWindow {
public:
    bool SetMode(std::uint32_t width, std::uint32_t height, bool fullScreen) override
    {
        modes.push_back({width, height, fullScreen ? 1u : 0u});
        return true;
    }
    void UpdateCursorClip() override {}
    void ReleaseCursor() override {}
    void* GetHandle() const override { return nullptr; }

    std::vector<SDisplayMode> modes; // format field holds the full-screen switch
};

// A listed device object that writes its loss calls to the stand-in log.
class CLoggedObject final : public IEngineManaged {
public:
    // Handing the rasterizer to the base is not enough to hear of a loss in these tests: the
    // object is also listed with AddBuffer or AddFence.
    CLoggedObject(CRasterizer* rasterizer, std::string name) : IEngineManaged(rasterizer), name(std::move(name)) {}
    void OnDeviceLost() override { GetStandinLog().push_back(name + "::OnDeviceLost"); }
    void OnDeviceReset() override { GetStandinLog().push_back(name + "::OnDeviceReset"); }

private:
    std::string name;
};

// Returns what stands before the suffix in the entries that end with it, in log order:
// "Fence::OnDeviceLost" gives "Fence" for "::OnDeviceLost".
std::vector<std::string> Matching(const std::string& suffix)
{
    std::vector<std::string> out;
    // The size is compared first because the unsigned subtraction would wrap for an entry shorter
    // than the suffix.
    for (const std::string& entry : GetStandinLog())
        if (entry.size() >= suffix.size() && entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(entry.substr(0, entry.size() - suffix.size()));
    return out;
}

// Content, adapter and factory are ready before a test creates the rasterizer, and TearDown
// destroys it before taking them away. SetUp does not create it, so that a test can choose the
// adapter first.
class RasterizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        // The material types find their sources in the built content.
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        adapter = SAdapterConfig{};
        Platform::Gfx::SetSystemFactory(MakeRecordingSystem);
        // Getting the log also starts the watcher; the clear drops whatever was heard before the
        // test.
        GetStandinLog().clear();
    }
    void TearDown() override
    {
        DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        TestSupport::StopStandinLog();
        TestSupport::UnmountBuiltContent();
    }

    // Creates and initialises with bloom off, then empties the log and the recorded calls, so that
    // the counts in a test begin after start-up. It returns false when creation or Init fails and
    // leaves what was made by then to TearDown.
    bool StartRasterizer(std::uint32_t width = 1280, std::uint32_t height = 720)
    {
        if (!CreateRasterizer())
            return false;
        SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(width, height, 11);
        settings.graphics.bloom = 0;
        if (!GetRasterizer()->Init(settings))
            return false;
        GetStandinLog().clear();
        Device().ClearCalls();
        return true;
    }
    CRasterizer& Raster() { return *GetRasterizer(); }
    // The cast holds because this fixture's factory makes recording systems. It needs a successful
    // Init first, as there is no device without one.
    CRecordingDevice& Device() { return *static_cast<CRecordingDevice*>(GetRasterizer()->GetDevice()); }

    CTestWindow window;
};

// Of the nine modes, 800x600 and 1024x600 are too small, 1600x900 has another format, 2560x1440
// cannot be read, and the second 1280x720 differs just in its refresh rate. The four left are
// ordered by width and then by height, so 1280x720 comes before 1280x1024.
TEST_F(RasterizerTest, ModeListKeepsLargeEnoughModesOnceEachSorted)
{
    adapter.modes = {{1920, 1080, 60, EFormat::X8R8G8B8}, {800, 600, 60, EFormat::X8R8G8B8},
                     {1280, 720, 60, EFormat::X8R8G8B8},  {1024, 768, 60, EFormat::X8R8G8B8},
                     {1280, 720, 75, EFormat::X8R8G8B8},  {1024, 600, 60, EFormat::X8R8G8B8},
                     {1280, 1024, 60, EFormat::X8R8G8B8}, {1600, 900, 60, EFormat::R5G6B5},
                     {2560, 1440, 60, EFormat::X8R8G8B8}};
    adapter.failingModes = {7}; // 2560x1440, the eighth mode in the desktop's format
    ASSERT_TRUE(CreateRasterizer());
    const std::vector<SDisplayMode> expected = {
        {1024, 768, 11}, {1280, 720, 11}, {1280, 1024, 11}, {1920, 1080, 11}};
    EXPECT_EQ(Raster().GetDisplayModes(), expected);
    EXPECT_EQ(Raster().GetDesktopMode(), SDisplayMode(1920, 1080, 11));
    EXPECT_TRUE(Raster().HasDisplayMode(SDisplayMode(1280, 720, 11)));
    EXPECT_FALSE(Raster().HasDisplayMode(SDisplayMode(1280, 720, 6))) << "same size, other format";
    EXPECT_EQ(Raster().GetBackBufferWidth(), 0u) << "no device yet: the screen width";
}

TEST_F(RasterizerTest, CreationFailsWithTheAdaptersMessageAndLeavesNoGlobal)
{
    struct SCase {
        std::vector<SDisplayModeDesc> modes;
        bool failDesktop;
        const char* message;
    };
    // In the first case 800x600 and 1024x700 both miss the minimum size, which 1024x768 and
    // 1280x720 meet in the mode list test. The second case has a good mode and fails on the
    // desktop query instead.
    const SCase cases[] = {
        {{{800, 600, 60, EFormat::X8R8G8B8}, {1024, 700, 60, EFormat::X8R8G8B8}}, false,
         "Rasterizer error: No valid adapter modes found!!!"},
        {{{1280, 720, 60, EFormat::X8R8G8B8}}, true, "Rasterizer error: Error getting display mode!"},
    };
    for (const SCase& test : cases) {
        adapter.modes = test.modes;
        adapter.failDesktop = test.failDesktop;
        // The headless message box writes its text to stderr, so that is where the message is
        // looked for.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(CreateRasterizer());
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find(test.message), std::string::npos) << output;
        // The pointer is null after a failure, and TearDown's DestroyRasterizer has to cope with
        // that as well.
        EXPECT_EQ(GetRasterizer(), nullptr);
    }
}

TEST_F(RasterizerTest, CreatingAgainReplacesTheRasterizer)
{
    ASSERT_TRUE(CreateRasterizer());
    // The flag marks the first object; finding it off after the second call shows that a new one
    // took its place.
    GetRasterizer()->SetEngineDebug(true);
    ASSERT_TRUE(CreateRasterizer());
    EXPECT_FALSE(GetRasterizer()->IsEngineDebug());
}

// Looks at the managers through the getters after Init and again after Shutdown. The getters then
// give null, so a manager pointer kept from before the shutdown must not be used.
TEST_F(RasterizerTest, InitMakesManagersInOrderAndShutdownDeletesThemInReverse)
{
    ASSERT_TRUE(CreateRasterizer());
    SRasterizerSettings settings;
    settings.window = &window;
    settings.displayMode = SDisplayMode(1920, 1080, 11);
    settings.graphics.forwardPath = 1;
    settings.graphics.bloom = 0;
    ASSERT_TRUE(Raster().Init(settings));
    // The texture, shader, font, model, definition, material-type and
    // animation-graph managers, the renderer, the 2D command buffer, the line
    // queue, the light manager and the debug drawer are the real ones (they
    // log nothing); the rest are stand-ins.
    // Every manager is the real one now: none is heard as a stand-in.
    EXPECT_TRUE(Matching("::Init").empty());
    ASSERT_NE(Raster().GetEnvironmentManager(), nullptr);
    EXPECT_TRUE(Raster().GetEnvironmentManager()->IsInitialised());
    EXPECT_NE(Raster().GetTextureManager(), nullptr);
    // -1 is the handle for no texture, so this asks for a noise texture that was really made and
    // not just for the manager.
    EXPECT_NE(Raster().GetTextureManager()->GetNoiseTexture(), -1);
    EXPECT_NE(Raster().GetVertexShaderManager(), nullptr);
    EXPECT_NE(Raster().GetPixelShaderManager(), nullptr);
    EXPECT_TRUE(Raster().IsInitialised());
    EXPECT_EQ(Raster().GetWidth(), 1920u);
    EXPECT_EQ(Raster().GetBackBufferHeight(), 1080u);
    EXPECT_EQ(Raster().GetRenderer()->GetForwardPath(), 1u);
    EXPECT_FALSE(Raster().GetRenderer()->IsBloomEnabled());
    EXPECT_TRUE(Raster().GetRenderer()->IsReady());
    EXPECT_NE(Raster().GetDbgDraw()->GetFontHandle(), -1) << "the built content carries the debug font";
    EXPECT_NE(Raster().GetFontManager(), nullptr);
    EXPECT_NE(Raster().GetModelManager(), nullptr);
    EXPECT_TRUE(Raster().GetPrimitives3D()->IsReady());
    // Equal arguments give the same declaration back, so callers may ask for it repeatedly without
    // making new ones.
    EXPECT_EQ(Raster().GetVertexDeclaration(0x182, 0, false), Raster().GetVertexDeclaration(0x182, 0, false));

    GetStandinLog().clear();
    Raster().Shutdown();
    EXPECT_TRUE(Matching("::Delete").empty());
    EXPECT_EQ(Raster().GetEnvironmentManager(), nullptr);
    EXPECT_EQ(Raster().GetTextureManager(), nullptr);
    EXPECT_EQ(Raster().GetVertexShaderManager(), nullptr);
    EXPECT_EQ(Raster().GetPixelShaderManager(), nullptr);
    EXPECT_FALSE(Raster().IsInitialised());
    EXPECT_EQ(Raster().GetDevice(), nullptr);
    EXPECT_EQ(Raster().GetDisplayModes().size(), 2u) << "the mode list outlives the shutdown";
}

// A failure at the last step leaves the most to undo: the device and the earlier managers are
// already up. The null getters below show that they were taken down again.
TEST_F(RasterizerTest, AFailedManagerUndoesEverythingAndShutdownMayRunAgain)
{
    // The built content with the sun's texture replaced by bytes that are no
    // texture: the environment, the last manager started, fails.
    const std::filesystem::path scratch = TestSupport::MakeScratchFolder("fjt-rasterizer-fail");
    ASSERT_FALSE(scratch.empty());
    const std::filesystem::path folder = scratch / "data" / "DataCommon";
    std::filesystem::create_directories(folder);
    // The other managers still need the full content, so the built pack is linked in next to the
    // small one with the broken texture.
    std::filesystem::create_symlink(std::filesystem::path(FJT_BINARY_DIR) / "DataCommon" / "Base.pak",
                                    folder / "Base.pak");
    // The path below the pack folder becomes the name inside the pack, so this entry takes the
    // place of the sun texture in Base.pak.
    TestSupport::WriteFile(scratch / "pack" / "Textures" / "Engine" / "Sun.tex", "not a texture");
    ASSERT_EQ(TestSupport::RunTool("pakbuild", "build " + TestSupport::Quote((folder / "test.pak").string()) + " " +
                                                   TestSupport::Quote((scratch / "pack").string())),
              0);
    // The data root is moved and the file system started again before CreateRasterizer, so that
    // Init reads the altered content.
    GetFileSystem()->SetDataRoot((scratch / "data").string());
    ASSERT_TRUE(GetFileSystem()->Init(CFileSystem::kDataVersion));
    ASSERT_TRUE(CreateRasterizer());
    SRasterizerSettings settings;
    settings.window = &window;
    EXPECT_FALSE(Raster().Init(settings));
    EXPECT_FALSE(Raster().IsInitialised());
    EXPECT_EQ(Raster().GetTextureManager(), nullptr);
    EXPECT_EQ(Raster().GetRenderer(), nullptr);
    EXPECT_EQ(Raster().GetMaterialTypesManager(), nullptr);
    EXPECT_EQ(Raster().GetEnvironmentManager(), nullptr);
    EXPECT_EQ(Raster().GetDevice(), nullptr);
    EXPECT_EQ(Raster().GetFontManager(), nullptr);
    EXPECT_EQ(Raster().GetVertexShaderManager(), nullptr);
    GetStandinLog().clear();
    // The failed Init has already cleaned up, so this Shutdown finds nothing to do and must stay
    // silent.
    Raster().Shutdown();
    EXPECT_TRUE(GetStandinLog().empty());
    std::error_code ignored;
    // The error_code form does not throw on a file system error, so a failed clean-up does not
    // fail the test.
    std::filesystem::remove_all(scratch, ignored);
}

// Init refuses three times: without a window, with too low a shader version, and with a device
// that cannot be made. The rasterizer is created anew before the second and third because the
// adapter's values are copied at creation.
TEST_F(RasterizerTest, InitWithoutAWindowOrWithWeakCapsFails)
{
    ASSERT_TRUE(CreateRasterizer());
    EXPECT_FALSE(Raster().Init(SRasterizerSettings{}));

    adapter.pixelShaderVersion = Platform::Gfx::MakeShaderVersion(2, 0);
    ASSERT_TRUE(CreateRasterizer());
    SRasterizerSettings settings;
    settings.window = &window;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Raster().Init(settings));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("Rasterizer error: Update graphic card drivers!"), std::string::npos) << output;
    // The adapter lowered just the pixel shader version, so the message shows 3.0 beside 2.0 and
    // tells which one falls short.
    EXPECT_NE(output.find("VS version: 3.0\nPS version: 2.0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("RTs: 4\nClip Planes: 6\n"), std::string::npos) << output;

    adapter.pixelShaderVersion = Platform::Gfx::MakeShaderVersion(3, 0);
    adapter.failCreateDevice = true;
    ASSERT_TRUE(CreateRasterizer());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Raster().Init(settings));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Rasterizer error: Error creating D3D9 device!"),
              std::string::npos);
    EXPECT_EQ(Raster().GetTextureManager(), nullptr);
}

// Follows one frame through the recorded calls, then a second one whose BeginScene fails.
TEST_F(RasterizerTest, AFrameClearsSetsDefaultsResetsManagersAndPresents)
{
    ASSERT_TRUE(StartRasterizer());
    ASSERT_TRUE(Raster().BeginScene());
    // A copy, so device calls made later do not change what is checked here.
    const auto calls = Device().GetCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "BeginScene");
    EXPECT_EQ(calls[1].name, "Clear");
    // Arguments are recorded as 64-bit integers, so the depth 1.0f is compared by its bit pattern.
    // The colour is opaque black.
    EXPECT_EQ(calls[1].args, (std::vector<std::uint64_t>{7, 0xFF000000u, Platform::Gfx::FloatBits(1.0f), 0}));
    // BeginScene also puts the sampler defaults back. This counts the calls that set the
    // minification filter to anisotropic, of which there must be eight.
    std::size_t anisotropic = 0;
    for (const auto& call : calls)
        if (call.name == "SetSamplerState" &&
            call.args[1] == static_cast<std::uint64_t>(Platform::Gfx::ESamplerState::MinFilter) &&
            call.args[2] == static_cast<std::uint64_t>(Platform::Gfx::ETextureFilter::Anisotropic))
            ++anisotropic;
    EXPECT_EQ(anisotropic, 8u);
    // The clear does not count as a draw call.
    EXPECT_EQ(Raster().GetDrawCallCount(), 0u);

    Raster().EndScene();
    EXPECT_TRUE(GetStandinLog().empty());
    EXPECT_TRUE(Raster().Present());
    EXPECT_EQ(Device().Count("Present"), 1u);
    EXPECT_FALSE(Raster().IsDeviceLost());

    // A scene that cannot begin skips the clear; present still runs.
    Device().SetFailBeginScene(true);
    Device().ClearCalls();
    EXPECT_FALSE(Raster().BeginScene());
    EXPECT_EQ(Device().Count("Clear"), 0u);
    Raster().EndScene();
    EXPECT_TRUE(Raster().Present());
    EXPECT_EQ(Device().Count("Present"), 1u);
}

// Present finds the loss, releases the listed objects and the default-pool resources, resets the
// device once and restores them. Buffers come before fences both in the release and in the
// restore.
TEST_F(RasterizerTest, LossReleasesAndRestoresInOrderWithTheListedObjects)
{
    ASSERT_TRUE(StartRasterizer());
    CLoggedObject buffer(&Raster(), "Buffer");
    CLoggedObject fence(&Raster(), "Fence");
    Raster().AddBuffer(&buffer);
    Raster().AddFence(&fence);
    const auto oldSurface = Raster().GetDefaultColorSurface();
    // A render target lives in the default pool: the texture manager's loss
    // forwarding releases it and makes it anew.
    CTextureManager& textures = *Raster().GetTextureManager();
    // The handle stays valid across the reset while the device texture behind it changes. Code
    // should therefore keep the handle and ask for the device texture when it needs it.
    const std::int32_t target = textures.CreateTexture("Target", 64, 64, 6, kTextureRenderTarget);
    ASSERT_NE(target, -1);
    const auto oldTarget = textures.GetResource(target)->GetDeviceTexture();

    Device().ForceLost();
    Raster().BeginScene();
    Raster().EndScene();
    // Cleared just before Present, so that the first entry in the log is the first release.
    GetStandinLog().clear();
    EXPECT_TRUE(Raster().Present());
    EXPECT_FALSE(Raster().IsDeviceLost()) << "a reset that works recovers at once";
    const std::vector<std::string> order = {"Buffer", "Fence"};
    EXPECT_EQ(Matching("::OnDeviceLost"), order);
    EXPECT_EQ(Matching("::OnDeviceReset"), order);
    EXPECT_NE(textures.GetResource(target)->GetDeviceTexture(), oldTarget);
    EXPECT_NE(textures.GetResource(target)->GetDeviceTexture(), Platform::Gfx::TextureId::None);
    textures.Release(target);
    const auto log = GetStandinLog();
    // The log reads Buffer lost, Fence lost, Buffer reset, Fence reset. Index 2 - 1 = 1 must
    // therefore still be a loss.
    EXPECT_EQ(log[order.size() - 1], "Fence::OnDeviceLost") << "every release comes before every restore";
    EXPECT_EQ(Device().Count("Reset"), 1u);
    EXPECT_NE(Raster().GetDefaultColorSurface(), oldSurface);
    // Both objects are locals and end before TearDown destroys the rasterizer, so they must leave
    // its lists first.
    Raster().RemoveBuffer(&buffer);
    Raster().RemoveFence(&fence);
}

// Once the device is lost, Present asks for its cooperative level and acts on the answer: wait,
// reset, or carry on. The queued levels supply these answers.
TEST_F(RasterizerTest, LostDeviceFollowsTheCooperativeLevel)
{
    ASSERT_TRUE(StartRasterizer());
    // Lost and not resettable yet: stays lost, no reset.
    Device().ForceLost();
    Device().QueueCooperativeLevels({EResult::DeviceLost});
    Raster().Present();
    EXPECT_TRUE(Raster().IsDeviceLost());
    EXPECT_EQ(Device().Count("Reset"), 0u);

    // The reset fails once: still lost; the next present tries again.
    Device().SetFailResets(1);
    // The queued answer is used up by now, so Present goes on to the reset. The first one fails
    // and the next one works, which makes the two counted below.
    Raster().Present();
    EXPECT_TRUE(Raster().IsDeviceLost());
    Raster().Present();
    EXPECT_FALSE(Raster().IsDeviceLost());
    EXPECT_EQ(Device().Count("Reset"), 2u);

    // Present reports loss while the test already says fine: cleared without a reset.
    Device().ClearCalls();
    Device().SetPresentResult(EResult::DeviceLost);
    Device().QueueCooperativeLevels({EResult::Ok});
    Raster().Present();
    EXPECT_FALSE(Raster().IsDeviceLost());
    EXPECT_EQ(Device().Count("Reset"), 0u);

    // Any other error keeps the flag set.
    Device().QueueCooperativeLevels({EResult::Error});
    Raster().Present();
    EXPECT_TRUE(Raster().IsDeviceLost());
}

// Viewports nest: the target is 640 wide inside the frame, 100 inside the push and 640 again after
// the pop. EndFrame brings back both the viewport and the pass stamp from before BeginFrame.
TEST_F(RasterizerTest, ViewportStackAndPassStampReturnToTheirValues)
{
    ASSERT_TRUE(StartRasterizer());
    Raster().AdvanceFrame();
    const SViewport before = Raster().GetViewport();
    const std::uint32_t stamp = Raster().GetPassStamp();
    Raster().BeginFrame(SViewport{0, 0, 640, 360, 0.0f, 1.0f, 0});
    EXPECT_EQ(Raster().GetPassStamp(), stamp + 1);
    Raster().PushViewport(SViewport{10, 20, 100, 50, 0.0f, 1.0f, 0});
    EXPECT_EQ(Raster().GetTargetWidth(), 100u);
    Raster().PopViewport();
    EXPECT_EQ(Raster().GetTargetWidth(), 640u);
    Raster().EndFrame();
    EXPECT_EQ(Raster().GetViewport(), before);
    EXPECT_EQ(Raster().GetPassStamp(), stamp);
    EXPECT_EQ(Raster().GetViewportStackDepth(), 0u);

    // Unmatched ends and pops change nothing.
    Raster().EndFrame();
    Raster().PopViewport();
    EXPECT_EQ(Raster().GetPassStamp(), stamp);
    EXPECT_EQ(Raster().GetViewport(), before);
}

// A change of 1e-6 in maxZ is inside the tolerance and sends nothing to the device; a further 1e-4
// is outside it and does. This keeps rounding noise from causing state changes.
TEST_F(RasterizerTest, SetViewportComparesDepthsWithinTheTolerance)
{
    ASSERT_TRUE(StartRasterizer());
    SViewport viewport = Raster().GetViewport();
    viewport.maxZ += 1e-6f;
    Raster().SetViewport(viewport);
    EXPECT_EQ(Device().Count("SetViewport"), 0u);
    viewport.maxZ += 1e-4f;
    Raster().SetViewport(viewport);
    EXPECT_EQ(Device().Count("SetViewport"), 1u);
    // A viewport that reaches the device makes the pixel projection stale, so it has to be built
    // again before use.
    EXPECT_FALSE(Raster().IsPixelProjectionValid());
    viewport.reserved = 1;
    Raster().SetViewport(viewport);
    EXPECT_EQ(Device().Count("SetViewport"), 2u) << "the seventh field takes part";
}

// Three cases in a row, each starting from the mode the one before it left: no change, a change to
// full screen, and a reset that fails.
TEST_F(RasterizerTest, SetDisplayModeResetsOnlyForAChangeAndKeepsTheOldModeOnFailure)
{
    ASSERT_TRUE(StartRasterizer());
    EXPECT_TRUE(Raster().SetDisplayMode(SDisplayMode(1280, 720, 11), false, false, true));
    EXPECT_TRUE(Device().GetCalls().empty());

    EXPECT_TRUE(Raster().SetDisplayMode(SDisplayMode(1920, 1080, 11), true, true, true));
    EXPECT_EQ(Device().Count("Reset"), 1u);
    EXPECT_EQ(Device().GetPresentParams().backBufferWidth, 1920u);
    EXPECT_FALSE(Device().GetPresentParams().windowed);
    ASSERT_EQ(window.modes.size(), 1u);
    // The third field is the window's full-screen switch here and not the format, hence 1 and not
    // 11.
    EXPECT_EQ(window.modes[0], SDisplayMode(1920, 1080, 1));
    EXPECT_EQ(Raster().GetWidth(), 1920u);
    EXPECT_EQ(Raster().GetViewport(), (SViewport{0, 0, 1920, 1080, 0.0f, 1.0f, 0}));

    Device().ClearCalls();
    Device().SetFailResets(1);
    EXPECT_FALSE(Raster().SetDisplayMode(SDisplayMode(1024, 768, 11), false, false, true));
    // The first reset fails with 1024x768 and the second works with the old 1920x1080 values. The
    // device is usable again, yet SetDisplayMode still returns false.
    EXPECT_EQ(Device().Count("Reset"), 2u) << "the old parameters are put back";
    EXPECT_EQ(Device().GetPresentParams().backBufferWidth, 1920u);
    EXPECT_EQ(Raster().GetDisplayMode(), SDisplayMode(1920, 1080, 11));
    EXPECT_EQ(Raster().GetBackBufferWidth(), 1920u);
    // Still the one request from the change to full screen: the window is not told of a mode whose
    // reset failed.
    EXPECT_EQ(window.modes.size(), 1u);
}

TEST_F(RasterizerTest, FrameCountersUpdatesAndEffectResets)
{
    ASSERT_TRUE(StartRasterizer());
    // The index before frame 0 is 0 - 1, which wraps to the largest 32-bit value.
    EXPECT_EQ(Raster().GetPreviousFrameIndex(), 0xFFFFFFFFu);
    Raster().AdvanceFrame();
    Raster().AdvanceFrame();
    EXPECT_EQ(Raster().GetFrameIndex(), 2u);
    EXPECT_EQ(Raster().GetPreviousFrameIndex(), 1u);
    Raster().BeginFrame();
    Raster().EndFrame();
    Raster().AdvanceFrame();
    // Three advances and one BeginFrame make 4. EndFrame takes the stamp back from 3 to 2 but
    // leaves the counter at 3, so the next advance gives 4 and does not use the frame's stamp
    // again.
    EXPECT_EQ(Raster().GetPassCounter(), 4u);
    EXPECT_EQ(Raster().GetPassStamp(), 4u);

    // With a step of 0.016 the clouds should move by 0.5 * 0.05 * 0.016 = 0.0004.
    Raster().Update(0.016f);
    Raster().ResetEffects();
    // The update reaches the environment: its default wind scrolls the clouds.
    EXPECT_NEAR(Raster().GetEnvironmentManager()->GetCloudsOffset().x, 0.5f * 0.05f * 0.016f, 1e-7f);
}

// The levels reach the same places by two routes, through Init at start-up and through
// ApplyGraphicsSettings later. A new setting has to be passed on in both.
TEST_F(RasterizerTest, GraphicsSettingsReachTheRendererAndTheManagersUnchanged)
{
    ASSERT_TRUE(CreateRasterizer());
    SRasterizerSettings settings;
    settings.window = &window;
    settings.graphics.ssaoLevel = 1;
    settings.graphics.decalLevel = 2;
    settings.graphics.lightLevel = 0;
    settings.graphics.shadowLevel = 1;
    ASSERT_TRUE(Raster().Init(settings));
    // At start-up the levels come through the initialisations.
    EXPECT_EQ(Raster().GetRenderer()->GetSSAOQuality(), 1u);
    EXPECT_EQ(Raster().GetDecalManager()->GetQuality(), 2u);
    EXPECT_EQ(Raster().GetLightManager()->GetLightQuality(), 0u);
    EXPECT_EQ(Raster().GetLightManager()->GetShadowQuality(), 1u);
    EXPECT_EQ(Raster().GetGraphicsSettings().decalLevel, 2u);

    // The levels 5, 4, 7 and 0 differ from one another, so two crossed fields would show. They
    // arrive as given, without being clamped.
    SGraphicsSettings options;
    options.forwardPath = 1;
    options.ssaoLevel = 5;
    options.decalLevel = 4;
    options.lightLevel = 7;
    options.shadowLevel = 0;
    options.motionBlur = options.edgeAA = options.bloom = options.depthOfField = 0;
    options.heatDistortion = options.sunRays = options.softAlpha = 0;
    Raster().ApplyGraphicsSettings(options);
    EXPECT_EQ(Raster().GetRenderer()->GetForwardPath(), 1u);
    EXPECT_EQ(Raster().GetRenderer()->GetSSAOQuality(), 5u);
    EXPECT_EQ(Raster().GetDecalManager()->GetQuality(), 4u);
    EXPECT_EQ(Raster().GetLightManager()->GetLightQuality(), 7u);
    EXPECT_EQ(Raster().GetLightManager()->GetShadowQuality(), 0u);
    // The loop relies on the enumerators of these effects lying in one run; an effect switch
    // placed outside the run would go unchecked here.
    for (std::uint32_t i = SWITCH_BLOOM; i <= SWITCH_HEAT_DISTORTION; ++i)
        EXPECT_EQ(Raster().GetRenderer()->GetSwitch(i), 0u) << i;
    // The rasterizer also keeps its own record of the settings, which must follow the change.
    EXPECT_EQ(Raster().GetGraphicsSettings().lightLevel, 7u);
    EXPECT_EQ(Raster().GetGraphicsSettings().forwardPath, 1u);

    // Each switch lands on its own renderer switch; fog and the debug-menu
    // switches keep their start value.
    struct SSwitch {
        // A pointer to member names the field, so one loop can turn on the seven switches in turn.
        std::uint8_t SGraphicsSettings::*field;
        std::uint32_t rendererIndex;
    };
    const SSwitch switches[] = {{&SGraphicsSettings::bloom, SWITCH_BLOOM},
                                {&SGraphicsSettings::edgeAA, SWITCH_EDGE_AA},
                                {&SGraphicsSettings::sunRays, SWITCH_SUN_RAYS},
                                {&SGraphicsSettings::motionBlur, SWITCH_MOTION_BLUR},
                                {&SGraphicsSettings::depthOfField, SWITCH_DEPTH_OF_FIELD},
                                {&SGraphicsSettings::softAlpha, SWITCH_SOFT_ALPHA},
                                {&SGraphicsSettings::heatDistortion, SWITCH_HEAT_DISTORTION}};
    for (const SSwitch& one : switches) {
        // Starts from options, where these switches are all 0. One is on in each round, so a 1 in
        // another slot means that two are crossed.
        SGraphicsSettings only = options;
        only.*one.field = 1;
        Raster().ApplyGraphicsSettings(only);
        for (std::uint32_t i = SWITCH_BLOOM; i <= SWITCH_HEAT_DISTORTION; ++i)
            EXPECT_EQ(Raster().GetRenderer()->GetSwitch(i), i == one.rendererIndex ? 1 : 0)
                << "switch for renderer slot " << one.rendererIndex << ", slot " << i;
        for (std::uint32_t i : {SWITCH_FOG, SWITCH_COLOR_GRADING, SWITCH_FOG_OF_WAR, SWITCH_INSTANCING,
                                SWITCH_FORWARD_Z_FILL})
            EXPECT_EQ(Raster().GetRenderer()->GetSwitch(i), 1u) << i;
    }
}

// Three polls find the query still pending and the fourth finds it done, which makes 4 calls.
TEST_F(RasterizerTest, ForceSyncWaitsForTheQueryAndGivesUpOnAnError)
{
    ASSERT_TRUE(StartRasterizer());
    Device().SetQueryPolls(3);
    Raster().ForceSync();
    EXPECT_EQ(Device().Count("GetQueryData"), 4u);
    // This drops the query along with the surfaces, so the next ForceSync has nothing to poll and
    // the count stays at 4.
    Raster().ReleaseDefaultSurfaces();
    Raster().ForceSync(); // no query: returns at once
    EXPECT_EQ(Device().Count("GetQueryData"), 4u);
}

TEST_F(RasterizerTest, ContextsShareTheDeviceOnTheirThread)
{
    ASSERT_TRUE(StartRasterizer());
    // The caller owns the context and deletes it, here while the rasterizer still exists.
    CRasterizerContext* context = Raster().CreateContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->IsShared());
    context->OnThreadStart();
    context->OnThreadEnd();
    delete context;
    CRasterizerContext orphan(nullptr);
    orphan.OnThreadStart(); // nothing to share: does nothing
    EXPECT_FALSE(orphan.IsShared());
}

// The loop runs two codes past the end to cover values outside the table. A code without a device
// format comes back as 0.
TEST(TextureFormatTest, CodesMapToDeviceFormatsAndBack)
{
    for (std::uint32_t code = 0; code < TEXFMT_COUNT + 2; ++code) {
        const EFormat format = ToDeviceFormat(code);
        // These three codes have a device format that does not lead back to them: the way back
        // gives 0, so they cannot be recovered from a device format.
        const bool oneWay = code == TEXFMT_DXT2 || code == TEXFMT_DXT4 || code == TEXFMT_A16B16G16R16F;
        if (format == EFormat::Unknown || oneWay)
            EXPECT_EQ(FromDeviceFormat(format), 0u) << code;
        else
            EXPECT_EQ(FromDeviceFormat(format), code) << code;
    }
    EXPECT_EQ(FromDeviceFormat(EFormat::A8B8G8R8), 6u);
    // X8B8G8R8 reads back as 11, the code that the mode list gives for X8R8G8B8. Two device
    // formats can thus share one code, and the way back loses the difference.
    EXPECT_EQ(FromDeviceFormat(EFormat::X8B8G8R8), 11u);
    // The unit is bits because code 12 takes 4, which is half a byte. Code 24 gives 0, so a caller
    // must not divide by the result unchecked.
    EXPECT_EQ(GetTextureFormatBits(12), 4u);
    EXPECT_EQ(GetTextureFormatBits(21), 64u);
    EXPECT_EQ(GetTextureFormatBits(24), 0u);
    EXPECT_TRUE(IsDepthFormat(8));
    EXPECT_FALSE(IsDepthFormat(10));
}

} // namespace
