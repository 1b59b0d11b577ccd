// The debug menu's tree against its tables, each entry's action and getter
// against the services it switches (the rasterizer on the recording device
// with the shipped pack, the audio manager rendering offline, recording links
// to the server thread), and the display's navigation by keys through the
// input manager. The entries that reach the client are tried on the running
// game (tests/e2e/content/DebugMenuPlayTest.cpp).

#include "app/DbgApp.h"
#include "app/DebugMenu.h"
#include "audio/AudioManager.h"
#include "core/Profiler.h"
#include "core/input/InputManager.h"
#include "core/memory/MemoryManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/session/NetSwitches.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ServerThread.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = SDebugMenuEntry::EKind;

// A null node is treated as having no children, so lookups can be nested and an unknown category
// simply ends in null. The conditional makes a temporary copy of the vector, which the loop keeps
// alive; the pointers in it still lead to the nodes of the tree.
SDebugMenuNode* Child(SDebugMenuNode* node, const std::string& name)
{
    for (SDebugMenuNode* child : node ? node->children : std::vector<SDebugMenuNode*>{}) {
        if (child->name == name)
            return child;
    }
    return nullptr;
}

// Accepts the null that Child returns for an unknown category, so the caller has one result to
// check instead of two.
SDebugMenuEntry* Entry(SDebugMenuNode* node, const std::string& name)
{
    for (SDebugMenuEntry* entry : node ? node->entries : std::vector<SDebugMenuEntry*>{}) {
        if (entry->name == name)
            return entry;
    }
    return nullptr;
}

// What the links were asked, and how the server thread answers.
struct SRecordingLinks {
    CClient* client = nullptr;
    // While this is false, a reload has no thread to wait for and must not ask for a sleep.
    bool running = false;
    // Pending for this many more questions; negative: for ever.
    int pendingAnswers = 0;
    std::vector<std::uint32_t> commands;
    int reloadRequests = 0;
    // One element for each sleep asked for. No time really passes, so code that waits runs
    // straight through.
    std::vector<std::uint32_t> sleeps;

    // The lambdas hold a pointer to this object, so it must outlive every menu built from the
    // links and must not be moved meanwhile. They read the fields when called, so a field changed
    // after the menu is built still counts.
    SDebugMenuLinks Links()
    {
        SDebugMenuLinks links;
        links.client = [this] { return client; };
        links.postServerCommand = [this](std::uint32_t command) { commands.push_back(command); };
        links.postReloadRequest = [this] { ++reloadRequests; };
        links.isReloadPending = [this] {
            if (pendingAnswers == 0)
                return false;
            // With 2 to begin with, the first two questions answer true and the third answers
            // false. A negative count skips this step and so never reaches zero.
            if (pendingAnswers > 0)
                --pendingAnswers;
            return true;
        };
        links.isServerRunning = [this] { return running; };
        links.sleep = [this](std::uint32_t milliseconds) { sleeps.push_back(milliseconds); };
        return links;
    }
};

struct SExpectedEntry {
    const char* category;
    const char* label;
    Kind kind;
    // Whether a switch or command must have a state getter. It is not compared for a level, which
    // must have its own setter and getter instead.
    bool getter;
};

// The tables, in their order.
const SExpectedEntry kTree[] = {
    {"[ Base ]", "Draw Profiler Debug", Kind::kSwitch, false},
    {"[ Base ]", "Draw GPU Profiler Debug", Kind::kSwitch, false},
    {"[ Base ]", "Draw Memory Debug", Kind::kSwitch, false},
    {"[ Base ]", "Draw Input Debug", Kind::kSwitch, false},
    {"[ Base ]", "Dump profiler", Kind::kCommand, false},
    {"[ Graphics ]", "Draw FPS", Kind::kSwitch, true},
    {"[ Graphics ]", "Light Quality", Kind::kLevel, true},
    {"[ Graphics ]", "Shadow Quality", Kind::kLevel, true},
    {"[ Graphics ]", "SSAO quality", Kind::kLevel, true},
    {"[ Graphics ]", "Decals Quality", Kind::kLevel, true},
    {"[ Graphics ]", "Disable Fog", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Bloom", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Motion Blur", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Depth Of Field", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable EdgeAA", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Sun Rays", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Sky Box", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Soft Alpha", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Heat Dist.", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Color Grading", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Fog of War", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable Instancing", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw WireFrame", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw QuadTree Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Engine Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Lights Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Decals Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Renderer Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Light Pre-Pass Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw SSAO Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Draw Particles Debug", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable deferred", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable forward ZFill", Kind::kSwitch, true},
    {"[ Graphics ]", "Disable optimized shadow culling", Kind::kSwitch, true},
    {"[ Graphics ]", "Reload Particles", Kind::kCommand, false},
    {"[ Graphics ]", "Reload Shaders", Kind::kCommand, false},
    {"[ Audio ]", "Draw Audio Debug", Kind::kSwitch, false},
    {"[ Audio ]", "Inc. Master Volume", Kind::kCommand, false},
    {"[ Audio ]", "Dec. Master Volume", Kind::kCommand, false},
    {"[ Audio ]", "Inc. FX Volume", Kind::kCommand, false},
    {"[ Audio ]", "Dec. FX Volume", Kind::kCommand, false},
    {"[ Audio ]", "Inc. Music Volume", Kind::kCommand, false},
    {"[ Audio ]", "Dec. Music Volume", Kind::kCommand, false},
    {"[ Audio ]", "Next attenuation curve", Kind::kCommand, false},
    {"[ Online ]", "Draw Online Debug", Kind::kSwitch, true},
    {"[ Online ]", "Enable Client Prediction", Kind::kSwitch, true},
    {"[ Online ]", "Enable Client Extrapolation", Kind::kSwitch, true},
    {"[ Online ]", "Enable Lag Compensation", Kind::kSwitch, true},
    {"[ Online ]", "Draw Online Frustum", Kind::kSwitch, false},
    {"[ Logic ]", "Draw Dungeon Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Toggle Draw Room ID", Kind::kCommand, false},
    {"[ Logic ]", "Draw Drop Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Draw Server Dungeon Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Draw Server Physic Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Draw Entity Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Draw Physics Debug", Kind::kSwitch, false},
    {"[ Logic ]", "Add Inventory Slot", Kind::kCommand, false},
    {"[ Logic ]", "Pause", Kind::kSwitch, false},
    {"[ Logic ]", "Toggle Slow On Shoot", Kind::kCommand, false},
    {"[ Logic ]", "Reload Archetypes", Kind::kCommand, false},
    {"[ Logic ]", "Announce Fake Message", Kind::kCommand, false},
    {"[ Logic ]", "Fake Message", Kind::kCommand, false},
    {"[ Logic ]", "Gather Players", Kind::kCommand, false},
    {"[ Camera ]", "Draw Camera Debug", Kind::kSwitch, false},
    {"[ Camera ]", "Listener Y+", Kind::kCommand, false},
    {"[ Camera ]", "Listener Y-", Kind::kCommand, false},
    {"[ Camera ]", "Listener Z+", Kind::kCommand, false},
    {"[ Camera ]", "Listener Z-", Kind::kCommand, false},
};

// Walks the built tree and the table side by side with a single row counter that runs on across
// the categories. A missing, added or swapped entry therefore shows at the first row that differs,
// and the rows after it are likely to fail as well.
TEST(DebugMenuTree, HoldsTheSixCategoriesAndEveryEntryInOrderWithItsKindAndGetter)
{
    CDbgApp app(nullptr, nullptr);
    BuildDebugMenu(app, SDebugMenuLinks());
    SDebugMenuNode* root = app.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "[ Debug Console ]");
    EXPECT_TRUE(root->entries.empty());
    EXPECT_EQ(app.GetCurrent(), nullptr) << "the last EndCategory closes the root";
    const std::vector<std::string> categories = {"[ Base ]",   "[ Graphics ]", "[ Audio ]",
                                                 "[ Online ]", "[ Logic ]",    "[ Camera ]"};
    // Has to be fatal, since the loop below indexes the children by the length of the expected
    // list.
    ASSERT_EQ(root->children.size(), categories.size());
    std::size_t row = 0;
    for (std::size_t c = 0; c < categories.size(); ++c) {
        SDebugMenuNode* category = root->children[c];
        EXPECT_EQ(category->name, categories[c]);
        EXPECT_EQ(category->parent, root);
        EXPECT_TRUE(category->children.empty());
        for (const SDebugMenuEntry* entry : category->entries) {
            // Stops the test before the next line would read past the end of the table.
            ASSERT_LT(row, std::size(kTree)) << "an entry past the tables: " << entry->name;
            const SExpectedEntry& expected = kTree[row++];
            SCOPED_TRACE(expected.label);
            EXPECT_EQ(category->name, expected.category);
            EXPECT_EQ(entry->name, expected.label);
            EXPECT_EQ(entry->kind, expected.kind);
            // A level is set by number, so it carries a setter and getter for that number and no
            // on/off action.
            if (expected.kind == Kind::kLevel) {
                EXPECT_TRUE(entry->levelSetter && entry->levelGetter);
                EXPECT_FALSE(entry->action);
            } else {
                EXPECT_TRUE(entry->action);
                EXPECT_EQ(static_cast<bool>(entry->stateGetter), expected.getter);
            }
            // State and value are still zero after building, because building does not ask the
            // getters.
            EXPECT_EQ(entry->state, 0);
            EXPECT_EQ(entry->value, 0);
        }
    }
    // Covers the opposite case to the check inside the loop: a menu with too few entries ends the
    // walk early and leaves rows unread.
    EXPECT_EQ(row, std::size(kTree));
}

// The sums 1.05 and -0.05 fall outside the range and must come back as 1 and 0, while 0.6 passes
// unchanged. The last two lines start on a limit and step outwards, which must leave the volume
// where it is.
TEST(DebugMenuTree, VolumeStepsStayWithinZeroAndOne)
{
    EXPECT_FLOAT_EQ(StepVolume(0.95f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(StepVolume(0.05f, -0.1f), 0.0f);
    EXPECT_FLOAT_EQ(StepVolume(0.5f, 0.1f), 0.6f);
    EXPECT_FLOAT_EQ(StepVolume(1.0f, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(StepVolume(0.0f, -0.1f), 0.0f);
}

TEST(DebugMenuTree, WithoutServicesOrAClientEveryEntryDoesNothing)
{
    // The services are globals, so one left behind by another test would make "does nothing"
    // untestable here. The test stops at once in that case.
    ASSERT_EQ(Engine::GetRasterizer(), nullptr);
    ASSERT_EQ(GetAudioManager(), nullptr);
    ASSERT_EQ(GetProfiler(), nullptr);
    // The loop below calls every entry and leaves every switch off. These four are settings of the
    // whole process, hence the scoped guards around them.
    TestSupport::CScopedSwitch online(&IsDrawOnlineDebug, &SetDrawOnlineDebug, false);
    TestSupport::CScopedSwitch prediction(&IsClientPredictionEnabled, &SetClientPredictionEnabled, true);
    TestSupport::CScopedSwitch extrapolation(&IsClientExtrapolationEnabled, &SetClientExtrapolationEnabled, true);
    TestSupport::CScopedSwitch lag(&IsLagCompensationEnabled, &SetLagCompensationEnabled, true);
    const std::uint32_t flags = GetServerDebugFlags();
    SRecordingLinks recording;
    CDbgApp app(nullptr, nullptr);
    BuildDebugMenu(app, recording.Links());
    for (SDebugMenuNode* category : app.GetRoot()->children) {
        for (SDebugMenuEntry* entry : category->entries) {
            SCOPED_TRACE(entry->name);
            if (entry->action)
                entry->action(true);
            // Commands run once, switches go on and then off. Ending on off brings a server flag
            // back to its start only if it was clear before, and the last check of this test
            // relies on that.
            if (entry->kind == Kind::kSwitch)
                entry->action(false);
            if (entry->levelSetter)
                entry->levelSetter(1);
            // This matters most for the "Disable" entries: a getter that merely negated the answer
            // of a missing service would read as on. The online getters read global switches that
            // need no service, so they are left out.
            if (entry->stateGetter && category->name != "[ Online ]")
                EXPECT_FALSE(entry->stateGetter()) << "no service, nothing on";
            if (entry->levelGetter)
                EXPECT_EQ(entry->levelGetter(), 0);
        }
    }
    // The server commands are posted all the same: the thread's own calls drop them when it does not run.
    EXPECT_EQ(recording.commands, (std::vector<std::uint32_t>{17, 18, 21}));
    EXPECT_EQ(recording.reloadRequests, 1);
    EXPECT_TRUE(recording.sleeps.empty()) << "no server: the reload does not wait";
    EXPECT_EQ(GetServerDebugFlags(), flags) << "each flag switched on and off again";
}

// The rasterizer and its managers on the recording device, the shipped pack behind them.
class DebugMenuServices : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        keepRenderer = true;
        CPipelineFixture::SetUp();
        // If this fails, the menu is not built and gtest skips the test body, but it still calls
        // TearDown.
        ASSERT_TRUE(Start(320, 240));
        BuildDebugMenu(app, recording.Links());
    }
    void TearDown() override
    {
        // Must cope with an application that has no menu, after a failed start, and with one
        // already shut down, since the navigation test calls Shutdown itself.
        app.Shutdown();
        CPipelineFixture::TearDown();
    }
    // Gives a reference so that tests can use the entry in one expression. A failed lookup is
    // reported with its label and answered with a shared empty entry, which has no action to call.
    // The check is not fatal because gtest allows fatal ones only in functions that return void.
    SDebugMenuEntry& At(const char* category, const char* label)
    {
        SDebugMenuEntry* entry = Entry(Child(app.GetRoot(), category), label);
        EXPECT_NE(entry, nullptr) << label;
        static SDebugMenuEntry none;
        return entry ? *entry : none;
    }

    // Declared before the application so that it is destroyed after it: the menu's links point
    // here.
    SRecordingLinks recording;
    CDbgApp app{nullptr, nullptr};
};

// Compares three things for each switch: the value given to the action, the service's own state
// and the answer of the entry's getter. The getter must always follow the label, even where the
// service counts the other way round.
TEST_F(DebugMenuServices, TheGraphicsSwitchesReachTheirServicesAndReadThemBack)
{
    Engine::CRenderer& renderer = *rasterizer->GetRenderer();
    Engine::CLightManager& lights = *rasterizer->GetLightManager();
    Engine::CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
    Engine::CDecalManager& decals = *rasterizer->GetDecalManager();
    Engine::CParticleSystemManager& particles = *rasterizer->GetParticleSystemManager();
    struct SRow {
        const char* label;
        std::function<bool()> feature; // the service's own switch
        // True where the entry turns a feature off while the service reports whether it is on. It
        // follows the service's question, not the word in the label: "Disable deferred" is not
        // inverted, because the renderer is asked whether deferred is disabled.
        bool inverted;
    };
    const SRow rows[] = {
        {"Draw FPS", [&] { return rasterizer->GetFrameStats().IsDrawEnabled(); }, false},
        {"Disable Fog", [&] { return renderer.IsFogEnabled(); }, true},
        {"Disable Bloom", [&] { return renderer.IsBloomEnabled(); }, true},
        {"Disable Motion Blur", [&] { return renderer.IsMotionBlurEnabled(); }, true},
        {"Disable Depth Of Field", [&] { return renderer.IsDOFEnabled(); }, true},
        {"Disable EdgeAA", [&] { return renderer.IsEdgeAAEnabled(); }, true},
        {"Disable Sun Rays", [&] { return renderer.IsSunRaysEnabled(); }, true},
        {"Disable Sky Box", [&] { return environment.IsSkyBoxEnabled(); }, true},
        {"Disable Soft Alpha", [&] { return renderer.IsSoftAlphaEnabled(); }, true},
        {"Disable Heat Dist.", [&] { return renderer.IsHeatDistortionEnabled(); }, true},
        {"Disable Color Grading", [&] { return renderer.IsColorGradingEnabled(); }, true},
        {"Disable Fog of War", [&] { return renderer.IsFogOfWarEnabled(); }, true},
        {"Disable Instancing", [&] { return renderer.IsInstancingEnabled(); }, true},
        {"Draw WireFrame", [&] { return rasterizer->GetWireframe(); }, false},
        {"Draw QuadTree Debug", [&] { return renderer.IsQuadTreeDebugOn(); }, false},
        {"Draw Engine Debug", [&] { return rasterizer->IsEngineDebug(); }, false},
        {"Draw Lights Debug", [&] { return lights.GetDebugDraw(); }, false},
        {"Draw Decals Debug", [&] { return decals.IsDebugDraw(); }, false},
        {"Draw Renderer Debug", [&] { return renderer.IsRendererDebugOn(); }, false},
        {"Draw Light Pre-Pass Debug", [&] { return renderer.IsLightPrePassDebugOn(); }, false},
        {"Draw SSAO Debug", [&] { return renderer.IsSSAODebugOn(); }, false},
        {"Draw Particles Debug", [&] { return particles.IsDebugDrawOn(); }, false},
        {"Disable deferred", [&] { return renderer.IsDeferredDisabled(); }, false},
        {"Disable forward ZFill", [&] { return renderer.IsForwardZFillEnabled(); }, true},
        {"Disable optimized shadow culling", [&] { return lights.GetDirectionalShadowMode(); }, true},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.label);
        SDebugMenuEntry& entry = At("[ Graphics ]", row.label);
        ASSERT_TRUE(entry.action && entry.stateGetter);
        // On, off and on again forces a change in both directions. If the feature already stood
        // where the first call puts it, the later calls still have to move it.
        for (const bool on : {true, false, true}) {
            entry.action(on);
            // Switching "Disable Fog" on gives true != true, so fog must be off. Switching "Draw
            // WireFrame" on gives true != false, so wireframe must be on.
            EXPECT_EQ(row.feature(), on != row.inverted);
            EXPECT_EQ(entry.stateGetter(), on) << "the getter reads the entry's state back";
        }
        // The sequence ends on on, so this call gives back a disabled feature, or stops a debug
        // drawing, before the next row is tried.
        entry.action(false);
    }
    // The forward path is the renderer's own word, 1 for on.
    At("[ Graphics ]", "Disable deferred").action(true);
    EXPECT_EQ(renderer.GetForwardPath(), 1u);
    At("[ Graphics ]", "Disable deferred").action(false);
    EXPECT_EQ(renderer.GetForwardPath(), 0u);
}

// Sets each level through its entry, then reads it from the manager itself and from the entry's
// getter. The managers count in unsigned numbers and the menu in signed ones, hence the casts.
TEST_F(DebugMenuServices, TheQualityLevelsSetTheirManagersAndReadThemBack)
{
    Engine::CLightManager& lights = *rasterizer->GetLightManager();
    Engine::CDecalManager& decals = *rasterizer->GetDecalManager();
    Engine::CRenderer& renderer = *rasterizer->GetRenderer();
    struct SRow {
        const char* label;
        std::function<std::uint32_t()> level;
    };
    const SRow rows[] = {
        {"Light Quality", [&] { return lights.GetLightQuality(); }},
        {"Shadow Quality", [&] { return lights.GetShadowQuality(); }},
        {"SSAO quality", [&] { return renderer.GetSSAOQuality(); }},
        {"Decals Quality", [&] { return decals.GetQuality(); }},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.label);
        SDebugMenuEntry& entry = At("[ Graphics ]", row.label);
        const std::uint32_t start = row.level();
        // Neighbouring values differ, so from the second call on a setter that did nothing would
        // be caught even if the level started at 1. The zero makes sure the lowest level is
        // accepted as well.
        for (const int level : {1, 2, 0}) {
            entry.levelSetter(level);
            EXPECT_EQ(row.level(), static_cast<std::uint32_t>(level));
            EXPECT_EQ(entry.levelGetter(), level);
        }
        // Puts the starting level back through the entry, so the next row does not run with a
        // changed quality.
        entry.levelSetter(static_cast<int>(start));
    }
}

TEST_F(DebugMenuServices, ReloadShadersCompilesEveryShaderAgainAndReloadParticlesRunsWithoutAFault)
{
    // Adds up both recorded ways of making a shader, so the test does not depend on which of them
    // a shader takes. The count runs from the start of the recording and only its growth is used
    // below.
    auto compiled = [&] { return Recording().Count("CompileShader") + Recording().Count("CreateShaderFromCode"); };
    const std::size_t before = compiled();
    // Without this, a start that made no shaders would let the comparison below pass as 0 >= 0.
    ASSERT_GT(before, 0u);
    At("[ Graphics ]", "Reload Shaders").action(true);
    // If the start made 40 shaders, the count has to reach at least 80 after the reload. More is
    // allowed, fewer means that some were left out.
    EXPECT_GE(compiled() - before, before) << "every shader made again";
    At("[ Graphics ]", "Reload Particles").action(true);
}

TEST_F(DebugMenuServices, TheAudioEntriesStepTheVolumesWithinZeroAndOne)
{
    SAudioVolumes volumes;
    volumes.master = 0.95f;
    volumes.sound = 0.5f;
    volumes.music = 0.05f;
    ASSERT_TRUE(CreateAudioManager(volumes, CAudioManager::EOutput::Offline));
    CAudioManager& audio = *GetAudioManager();
    // The three setters fix the values from which the steps below are counted.
    audio.SetMasterVolume(0.95f);
    audio.SetSoundVolume(0.5f);
    audio.SetMusicVolume(0.05f);
    // 0.95 + 0.1 would be 1.05, so the volume stops at 1. In the same way 0.05 - 0.1 stops at 0
    // for the music.
    At("[ Audio ]", "Inc. Master Volume").action(true);
    EXPECT_FLOAT_EQ(audio.GetMasterVolume(), 1.0f);
    At("[ Audio ]", "Dec. Music Volume").action(true);
    EXPECT_FLOAT_EQ(audio.GetMusicVolume(), 0.0f);
    // What the limit cut off is not remembered: the music goes from 0 to 0.1 and not back to 0.05,
    // and the master volume below goes from 1 to 0.9 and not to 0.85.
    At("[ Audio ]", "Inc. Music Volume").action(true);
    EXPECT_NEAR(audio.GetMusicVolume(), 0.1f, 1e-6f);
    At("[ Audio ]", "Dec. Master Volume").action(true);
    EXPECT_NEAR(audio.GetMasterVolume(), 0.9f, 1e-6f);
    At("[ Audio ]", "Inc. FX Volume").action(true);
    EXPECT_NEAR(audio.GetSoundVolume(), 0.6f, 1e-6f);
    At("[ Audio ]", "Dec. FX Volume").action(true);
    // Two steps down from 0.6 lead past the starting 0.5 to 0.4, so a decrease that only undid the
    // last increase would fail. The tolerance absorbs the rounding of the repeated additions.
    At("[ Audio ]", "Dec. FX Volume").action(true);
    EXPECT_NEAR(audio.GetSoundVolume(), 0.4f, 1e-6f);
    const std::uint32_t curve = audio.GetAttenuationCurveIndex();
    At("[ Audio ]", "Next attenuation curve").action(true);
    // The modulo makes the first curve follow the last one, so the check holds whatever the index
    // was before.
    EXPECT_EQ(audio.GetAttenuationCurveIndex(), (curve + 1) % CAudioManager::kAttenuationCurveCount);
    At("[ Audio ]", "Draw Audio Debug").action(true);
    EXPECT_TRUE(audio.GetDebugDraw());
    At("[ Audio ]", "Draw Audio Debug").action(false);
    EXPECT_FALSE(audio.GetDebugDraw());
    // The manager is global, and the test without services requires that none exists.
    DestroyAudioManager();
}

// Creates one global service at a time, tries its entries and destroys it again. The menu was
// built in SetUp before any of these was created, so the actions must fetch the service at the
// moment they are called.
TEST_F(DebugMenuServices, TheBaseEntriesReachTheProfilerTheMemoryManagerAndTheInputManager)
{
    ASSERT_TRUE(CreateProfiler());
    At("[ Base ]", "Draw GPU Profiler Debug").action(true);
    EXPECT_TRUE(GetProfiler()->IsShowingRender());
    At("[ Base ]", "Draw GPU Profiler Debug").action(false);
    EXPECT_FALSE(GetProfiler()->IsShowingRender());
    At("[ Base ]", "Draw Profiler Debug").action(true);
    At("[ Base ]", "Dump profiler").action(true);
    DestroyProfiler();

    ASSERT_TRUE(CreateInputManager());
    At("[ Base ]", "Draw Input Debug").action(true);
    EXPECT_TRUE(GetInputManager()->IsDrawingDebug());
    At("[ Base ]", "Draw Input Debug").action(false);
    EXPECT_FALSE(GetInputManager()->IsDrawingDebug());
    DestroyInputManager();

    ASSERT_TRUE(CreateMemoryManager());
    At("[ Base ]", "Draw Memory Debug").action(true);
    // The answers are kept in locals and checked only after the manager is destroyed, so gtest's
    // checks do not run while the memory manager is in place.
    const bool reported = GetMemoryManager()->IsReportEnabled();
    At("[ Base ]", "Draw Memory Debug").action(false);
    const bool stopped = !GetMemoryManager()->IsReportEnabled();
    DestroyMemoryManager();
    EXPECT_TRUE(reported);
    EXPECT_TRUE(stopped);
}

// Covers two kinds of setting: four separate network switches, and five flags that share one word.
// For the flags it also matters that switching one leaves the others alone.
TEST_F(DebugMenuServices, TheOnlineSwitchesAndTheServerFlagsSetTheirBits)
{
    TestSupport::CScopedSwitch online(&IsDrawOnlineDebug, &SetDrawOnlineDebug, false);
    TestSupport::CScopedSwitch prediction(&IsClientPredictionEnabled, &SetClientPredictionEnabled, true);
    TestSupport::CScopedSwitch extrapolation(&IsClientExtrapolationEnabled, &SetClientExtrapolationEnabled, true);
    TestSupport::CScopedSwitch lag(&IsLagCompensationEnabled, &SetLagCompensationEnabled, true);
    struct SNetRow {
        const char* label;
        bool (*get)();
    };
    for (const SNetRow& row : {SNetRow{"Draw Online Debug", &IsDrawOnlineDebug},
                               SNetRow{"Enable Client Prediction", &IsClientPredictionEnabled},
                               SNetRow{"Enable Client Extrapolation", &IsClientExtrapolationEnabled},
                               SNetRow{"Enable Lag Compensation", &IsLagCompensationEnabled}}) {
        SCOPED_TRACE(row.label);
        SDebugMenuEntry& entry = At("[ Online ]", row.label);
        // Off and then on makes each switch change at least once, whatever the guards above set.
        // None of these labels is inverted, so the setting and the getter both equal the value
        // given.
        entry.action(false);
        EXPECT_FALSE(row.get());
        EXPECT_FALSE(entry.stateGetter());
        entry.action(true);
        EXPECT_TRUE(row.get());
        EXPECT_TRUE(entry.stateGetter());
    }
    // Kept so that each bit can be put back and the whole word compared at the end.
    const std::uint32_t flags = GetServerDebugFlags();
    struct SFlagRow {
        const char* category;
        const char* label;
        std::uint32_t bit;
    };
    for (const SFlagRow& row : {SFlagRow{"[ Online ]", "Draw Online Frustum", 2u},
                                SFlagRow{"[ Logic ]", "Draw Drop Debug", 16u},
                                SFlagRow{"[ Logic ]", "Draw Server Dungeon Debug", 4u},
                                SFlagRow{"[ Logic ]", "Draw Server Physic Debug", 8u},
                                SFlagRow{"[ Logic ]", "Draw Entity Debug", 1u}}) {
        SCOPED_TRACE(row.label);
        SDebugMenuEntry& entry = At(row.category, row.label);
        entry.action(false);
        // Read after the bit has been cleared, so it holds just the other flags and serves as the
        // base for the next comparison.
        const std::uint32_t off = GetServerDebugFlags();
        EXPECT_EQ(off & row.bit, 0u);
        entry.action(true);
        // With 9 as the other flags and 4 as the bit, the word must become 13. An action that
        // stored the bit by itself would give 4 and lose the rest.
        EXPECT_EQ(GetServerDebugFlags(), off | row.bit) << "only its own bit";
        // Restores the bit to what it was before the loop, set or clear, so the final comparison
        // needs no particular starting value.
        entry.action((flags & row.bit) != 0);
    }
    EXPECT_EQ(GetServerDebugFlags(), flags);
}

// Records every key it is given, after the debug application.
struct SKeyRecorder : IInputReceiver {
    std::vector<std::int32_t> keys;
    bool OnInputEvent(const SInputEvent& event) override
    {
        // Each simulated key is pressed and released, so keeping the presses alone makes it count
        // once.
        if (event.kind == EV_KEY_PRESSED)
            keys.push_back(event.data0);
        return false;
    }
};

// These match the Windows virtual-key codes, the form in which the input manager is given keys
// here.
enum : std::int32_t { kF10 = 0x79, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28 };

// Plays one continuous session, in which each step starts from the selection and levels the
// previous one left. Adding or removing a key press therefore shifts what follows, including the
// list of keys at the end.
TEST_F(DebugMenuServices, TheDisplayIsNavigatedByKeysWhileTheGameStillSeesThem)
{
    // SetUp built the menu without Init. That tree is dropped here so that Init can build its own,
    // and the input manager is created in between because the keys reach the application through
    // it.
    app.Shutdown();
    ASSERT_TRUE(CreateInputManager());
    CInputManager& input = *GetInputManager();
    ASSERT_TRUE(app.Init());
    SKeyRecorder game;
    input.AddReceiver(&game);
    Engine::CRenderer& renderer = *rasterizer->GetRenderer();
    Engine::CLightManager& lights = *rasterizer->GetLightManager();
    const std::uint32_t lightQuality = lights.GetLightQuality();
    // The test later expects one level less than this. At 0 the unsigned subtraction would wrap to
    // a huge number.
    ASSERT_GE(lightQuality, 1u);

    auto press = [&](std::initializer_list<std::int32_t> keys) {
        for (const std::int32_t key : keys) {
            input.OnKeyPressed(key);
            input.OnKeyReleased(key);
        }
    };
    // Closed, the arrows do nothing.
    press({kDown, kRight});
    EXPECT_FALSE(app.IsOpen());
    EXPECT_EQ(app.GetCurrent(), app.GetRoot());
    press({kF10});
    ASSERT_TRUE(app.IsOpen());
    EXPECT_EQ(app.GetLineCount(), 6u) << "the root's lines are its six categories";
    // Up from the first line wraps to the last; Down back to the first, then
    // into "[ Graphics ]".
    press({kUp});
    // Lines count from 0, so going up from 0 gives 5, the last of six.
    EXPECT_EQ(app.GetSelection(), 5);
    // The first Down wraps from 5 to 0, the second moves to 1, and Right opens the category on
    // that line. The selection starts again at 0 inside it.
    press({kDown, kDown, kRight});
    ASSERT_EQ(app.GetCurrent()->name, "[ Graphics ]");
    EXPECT_EQ(app.GetSelection(), 0);
    // "Draw FPS" on, then "Light Quality" lowered and raised; a level stops at 0 and 3.
    press({kRight});
    EXPECT_TRUE(rasterizer->GetFrameStats().IsDrawEnabled());
    // Left acts on the kind of line: on a level it lowers the value and stays in the category,
    // while on a switch, as further below, it leaves the category.
    press({kDown, kLeft});
    EXPECT_EQ(lights.GetLightQuality(), lightQuality - 1);
    // Five steps reach the upper limit from any level: from 0 they give 1, 2, 3, 3 and 3.
    press({kRight, kRight, kRight, kRight, kRight});
    EXPECT_EQ(lights.GetLightQuality(), 3u);
    // Down to "Disable Bloom": on turns bloom off, and the line reads on.
    press({kDown, kDown, kDown, kDown, kDown});
    ASSERT_EQ(app.GetCurrent()->entries[static_cast<std::size_t>(app.GetSelection())]->name, "Disable Bloom");
    press({kRight});
    EXPECT_FALSE(renderer.IsBloomEnabled());
    // The line shows a stored copy of the state, which Refresh takes from the getter, so the copy
    // is read only after this call.
    app.Refresh();
    EXPECT_EQ(app.GetCurrent()->entries[static_cast<std::size_t>(app.GetSelection())]->state, 1);
    // A service switched elsewhere shows at the next refresh.
    renderer.SetBloom(1);
    app.Refresh();
    EXPECT_EQ(app.GetCurrent()->entries[static_cast<std::size_t>(app.GetSelection())]->state, 0);
    // Left leaves the category, back on its line; Left at the root stays.
    press({kLeft});
    EXPECT_EQ(app.GetCurrent(), app.GetRoot());
    EXPECT_EQ(app.GetSelection(), 1);
    press({kLeft});
    EXPECT_EQ(app.GetCurrent(), app.GetRoot());
    // F10 closes; the arrows do nothing again.
    press({kF10, kDown, kRight});
    EXPECT_FALSE(app.IsOpen());
    // Still the line from before closing, so neither Down nor Right had an effect.
    EXPECT_EQ(app.GetSelection(), 1);

    // Every press of this test in order, including those made while the display was closed. A
    // change to the press calls above needs the same change here.
    const std::vector<std::int32_t> sent = {kDown, kRight, kF10, kUp, kDown, kDown, kRight, kRight, kDown, kLeft,
                                            kRight, kRight, kRight, kRight, kRight, kDown, kDown, kDown, kDown,
                                            kDown, kRight, kLeft, kLeft, kF10, kDown, kRight};
    EXPECT_EQ(game.keys, sent) << "the debug application consumes no key";
    // The recorder is a local object, so it leaves the list before it goes out of scope. The
    // application is then shut down while the input manager it listens to still exists.
    input.RemoveReceiver(&game);
    app.Shutdown();
    DestroyInputManager();
    // Frame statistics and light quality are what the session left changed; bloom was already
    // switched back on above.
    rasterizer->GetFrameStats().SetDrawEnabled(false);
    lights.SetLightQuality(lightQuality);
}

} // namespace
