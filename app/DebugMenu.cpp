/*
 * Fills the debug menu's tree with labelled entries whose lambdas reach into the renderer, audio,
 * network switches, client world and server thread. BuildDebugMenu opens one outer category and
 * calls the Build functions in turn; each opens its own category, adds its entries and closes it,
 * so the call order is the order on screen. Entries that need a service object look it up when
 * they run and skip the work when it is missing, so the menu can be built before those objects
 * exist. The Logic and Camera entries go through a copy of SDebugMenuLinks instead, which lets a
 * caller replace the client and server access.
 */
#include "app/DebugMenu.h"

#include "app/DbgApp.h"
#include "app/MainApp.h"
#include "audio/AudioManager.h"
#include "core/Profiler.h"
#include "core/Threads.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/ShaderManager.h"
#include "engine/scene/effects/DecalManager.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/session/NetSwitches.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ServerThread.h"

#include <algorithm>
#include <cstdio>

namespace {

// A tenth of the 0 to 1 volume range, so about ten presses go from silence to full volume. The
// "Dec." entries pass it negated.
constexpr float kVolumeStep = 0.1f;
// Command numbers handed to links.postServerCommand. The server thread must give them the same
// meaning, so a change here needs the matching change on the receiving side.
constexpr std::uint32_t kCommandAddInventorySlot = 17;
constexpr std::uint32_t kCommandToggleSlowOnShoot = 18;
constexpr std::uint32_t kCommandGatherPlayers = 21;
constexpr std::int32_t kFakeStatMessage = 23;

// The starting point of the four lookups below. They fetch the pointer again on each call and keep
// nothing, so an entry never holds on to a renderer or manager from a rasterizer that has since
// been replaced.
Engine::CRasterizer* Rasterizer()
{
    return Engine::GetRasterizer();
}

Engine::CRenderer* Renderer()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    // Null when there is no rasterizer, and also when the rasterizer has no renderer, so callers
    // need only one check.
    return rasterizer ? rasterizer->GetRenderer() : nullptr;
}

Engine::CLightManager* Lights()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetLightManager() : nullptr;
}

Engine::CDecalManager* Decals()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetDecalManager() : nullptr;
}

Engine::CParticleSystemManager* Particles()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
}

Engine::CEnvironmentManager* Environment()
{
    Engine::CRasterizer* rasterizer = Rasterizer();
    return rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
}

// A switch of the renderer: its setter takes a byte, its getter gives a bool.
using FRendererSet = void (Engine::CRenderer::*)(std::uint8_t);
using FRendererGet = bool (Engine::CRenderer::*)() const;

// "Disable ..." reads on while the feature is off.
void AddInvertedRendererSwitch(CDbgApp& app, const char* label, FRendererSet set, FRendererGet get)
{
    // Turning the entry on passes 0 to the setter and turning it off passes 1. For "Disable Fog",
    // on calls SetFog(0); IsFogEnabled then gives false and the getter reports the line as on. The
    // member pointers are captured by value, so they outlive this call.
    app.AddEntry(
        label,
        [set](bool on) {
            if (Engine::CRenderer* renderer = Renderer())
                (renderer->*set)(on ? 0 : 1);
        },
        [get] {
            Engine::CRenderer* renderer = Renderer();
            // Without a renderer the line reads off, rather than claiming that the feature is
            // disabled.
            return renderer && !(renderer->*get)();
        },
        SDebugMenuEntry::kSwitch);
}

using FRendererDebugSet = void (Engine::CRenderer::*)(bool);

// The straight counterpart of AddInvertedRendererSwitch: the menu state goes to the setter
// unchanged and comes back unchanged. The setter type differs too, taking a bool instead of a
// byte, so the two helpers do not accept each other's setters.
void AddRendererDebugSwitch(CDbgApp& app, const char* label, FRendererDebugSet set, FRendererGet get)
{
    app.AddEntry(
        label,
        [set](bool on) {
            if (Engine::CRenderer* renderer = Renderer())
                (renderer->*set)(on);
        },
        [get] {
            Engine::CRenderer* renderer = Renderer();
            return renderer && (renderer->*get)();
        },
        SDebugMenuEntry::kSwitch);
}

using FVolumeGet = float (CAudioManager::*)() const;
using FVolumeSet = void (CAudioManager::*)(float);

// Adds one direction of a volume control; a volume needs two entries, with steps of opposite sign.
// The new value is computed from the volume the manager reports at that moment, so a change made
// elsewhere, such as in an options screen, is stepped from and not overwritten by a stale copy.
void AddVolumeCommand(CDbgApp& app, const char* label, FVolumeGet get, FVolumeSet set, float step)
{
    app.AddEntry(
        label,
        [get, set, step](bool) {
            // The action's bool is ignored, as in the other commands: only switches carry an on or
            // off state.
            if (CAudioManager* audio = GetAudioManager())
                (audio->*set)(StepVolume((audio->*get)(), step));
        },
        nullptr, SDebugMenuEntry::kCommand);
}

// For switches that offer a setter only. With no getter there is nothing to read the flag back
// from, so a change made outside the menu does not reach the line.
void AddServerFlagSwitch(CDbgApp& app, const char* label, void (*set)(bool))
{
    app.AddEntry(label, [set](bool on) { set(on); }, nullptr, SDebugMenuEntry::kSwitch);
}

// Like AddServerFlagSwitch but with a getter, so the line can follow a switch that other code has
// changed. Both are free functions, so there is no object to look up and no null check.
void AddNetSwitch(CDbgApp& app, const char* label, void (*set)(bool), bool (*get)())
{
    app.AddEntry(label, [set](bool on) { set(on); }, [get] { return get(); }, SDebugMenuEntry::kSwitch);
}

// Adds the profiler, memory and input entries. The switches here have no state getter, so they
// push the menu's state to the service but never read the service's own.
void BuildBase(CDbgApp& app)
{
    app.BeginCategory("[ Base ]");
    app.AddEntry(
        "Draw Profiler Debug",
        [](bool on) {
            if (CProfiler* profiler = GetProfiler())
                profiler->SetShowMain(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Draw GPU Profiler Debug",
        [](bool on) {
            if (CProfiler* profiler = GetProfiler())
                profiler->SetShowRender(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Draw Memory Debug",
        [](bool on) {
            if (CMemoryManager* memory = GetMemoryManager())
                memory->SetReportEnabled(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Draw Input Debug",
        [](bool on) {
            if (CInputManager* input = GetInputManager())
                input->SetDrawDebug(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Dump profiler",
        [](bool) {
            if (CProfiler* profiler = GetProfiler())
                profiler->DumpFrames();
        },
        nullptr, SDebugMenuEntry::kCommand);
    // Closes the category opened at the top of the function. The calls must stay paired, because
    // new entries and categories go into whichever category is current.
    app.EndCategory();
}

// Adds the rendering entries. Those that map straight to a CRenderer setter and getter use the two
// helpers; the others are written out because their setting belongs to the rasterizer, the light,
// decal, particle or environment manager, or needs its own conversion.
void BuildGraphics(CDbgApp& app)
{
    using Engine::CRenderer;
    app.BeginCategory("[ Graphics ]");
    // The getter tests the rasterizer before using it, and && stops at a null, so drawing the menu
    // without a rasterizer shows the line as off. The other getters in this category guard
    // themselves in the same way.
    app.AddEntry(
        "Draw FPS",
        [](bool on) {
            if (Engine::CRasterizer* rasterizer = Rasterizer())
                rasterizer->GetFrameStats().SetDrawEnabled(on);
        },
        [] { return Rasterizer() && Rasterizer()->GetFrameStats().IsDrawEnabled(); }, SDebugMenuEntry::kSwitch);
    // Level entries hand the number over with a plain cast and no clamp, so they rely on the menu
    // keeping it within 0 to CDbgApp::kMaxLevel; a negative level would become a huge unsigned
    // value. The getter gives 0 while the manager does not exist.
    app.AddLevelEntry(
        "Light Quality",
        [](int level) {
            if (Engine::CLightManager* lights = Lights())
                lights->SetLightQuality(static_cast<std::uint32_t>(level));
        },
        [] { return Lights() ? static_cast<int>(Lights()->GetLightQuality()) : 0; });
    app.AddLevelEntry(
        "Shadow Quality",
        [](int level) {
            if (Engine::CLightManager* lights = Lights())
                lights->SetShadowQuality(static_cast<std::uint32_t>(level));
        },
        [] { return Lights() ? static_cast<int>(Lights()->GetShadowQuality()) : 0; });
    app.AddLevelEntry(
        "SSAO quality",
        [](int level) {
            if (CRenderer* renderer = Renderer())
                renderer->SetSSAOQuality(static_cast<std::uint32_t>(level));
        },
        [] { return Renderer() ? static_cast<int>(Renderer()->GetSSAOQuality()) : 0; });
    app.AddLevelEntry(
        "Decals Quality",
        [](int level) {
            if (Engine::CDecalManager* decals = Decals())
                decals->SetOption(static_cast<std::uint32_t>(level));
        },
        [] { return Decals() ? static_cast<int>(Decals()->GetQuality()) : 0; });
    AddInvertedRendererSwitch(app, "Disable Fog", &CRenderer::SetFog, &CRenderer::IsFogEnabled);
    AddInvertedRendererSwitch(app, "Disable Bloom", &CRenderer::SetBloom, &CRenderer::IsBloomEnabled);
    AddInvertedRendererSwitch(app, "Disable Motion Blur", &CRenderer::SetMotionBlur, &CRenderer::IsMotionBlurEnabled);
    AddInvertedRendererSwitch(app, "Disable Depth Of Field", &CRenderer::SetDOF, &CRenderer::IsDOFEnabled);
    AddInvertedRendererSwitch(app, "Disable EdgeAA", &CRenderer::SetEdgeAA, &CRenderer::IsEdgeAAEnabled);
    AddInvertedRendererSwitch(app, "Disable Sun Rays", &CRenderer::SetSunRays, &CRenderer::IsSunRaysEnabled);
    // Inverted by hand, since the sky box belongs to the environment manager and
    // AddInvertedRendererSwitch accepts only CRenderer members.
    app.AddEntry(
        "Disable Sky Box",
        [](bool on) {
            if (Engine::CEnvironmentManager* environment = Environment())
                environment->SetSkyBoxEnabled(!on);
        },
        [] { return Environment() && !Environment()->IsSkyBoxEnabled(); }, SDebugMenuEntry::kSwitch);
    AddInvertedRendererSwitch(app, "Disable Soft Alpha", &CRenderer::SetSoftAlpha, &CRenderer::IsSoftAlphaEnabled);
    AddInvertedRendererSwitch(app, "Disable Heat Dist.", &CRenderer::SetHeatDistortion,
                              &CRenderer::IsHeatDistortionEnabled);
    AddInvertedRendererSwitch(app, "Disable Color Grading", &CRenderer::SetColorGrading,
                              &CRenderer::IsColorGradingEnabled);
    AddInvertedRendererSwitch(app, "Disable Fog of War", &CRenderer::SetFogOfWar, &CRenderer::IsFogOfWarEnabled);
    AddInvertedRendererSwitch(app, "Disable Instancing", &CRenderer::SetInstancing, &CRenderer::IsInstancingEnabled);
    app.AddEntry(
        "Draw WireFrame",
        [](bool on) {
            if (Engine::CRasterizer* rasterizer = Rasterizer())
                rasterizer->SetWireframe(on);
        },
        [] { return Rasterizer() && Rasterizer()->GetWireframe(); }, SDebugMenuEntry::kSwitch);
    AddRendererDebugSwitch(app, "Draw QuadTree Debug", &CRenderer::SetQuadTreeDebug, &CRenderer::IsQuadTreeDebugOn);
    app.AddEntry(
        "Draw Engine Debug",
        [](bool on) {
            if (Engine::CRasterizer* rasterizer = Rasterizer())
                rasterizer->SetEngineDebug(on);
        },
        [] { return Rasterizer() && Rasterizer()->IsEngineDebug(); }, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Draw Lights Debug",
        [](bool on) {
            if (Engine::CLightManager* lights = Lights())
                lights->SetDebugDraw(on);
        },
        [] { return Lights() && Lights()->GetDebugDraw(); }, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Draw Decals Debug",
        [](bool on) {
            if (Engine::CDecalManager* decals = Decals())
                decals->SetDebugDraw(on);
        },
        [] { return Decals() && Decals()->IsDebugDraw(); }, SDebugMenuEntry::kSwitch);
    AddRendererDebugSwitch(app, "Draw Renderer Debug", &CRenderer::SetRendererDebug, &CRenderer::IsRendererDebugOn);
    AddRendererDebugSwitch(app, "Draw Light Pre-Pass Debug", &CRenderer::SetLightPrePassDebug,
                           &CRenderer::IsLightPrePassDebugOn);
    AddRendererDebugSwitch(app, "Draw SSAO Debug", &CRenderer::SetSSAODebug, &CRenderer::IsSSAODebugOn);
    app.AddEntry(
        "Draw Particles Debug",
        [](bool on) {
            if (Engine::CParticleSystemManager* particles = Particles())
                particles->SetDebugDraw(on);
        },
        [] { return Particles() && Particles()->IsDebugDrawOn(); }, SDebugMenuEntry::kSwitch);
    // Not inverted: on selects the forward path.
    app.AddEntry(
        "Disable deferred",
        [](bool on) {
            if (CRenderer* renderer = Renderer())
                renderer->SetForwardPath(on ? 1 : 0);
        },
        [] { return Renderer() && Renderer()->IsDeferredDisabled(); }, SDebugMenuEntry::kSwitch);
    AddInvertedRendererSwitch(app, "Disable forward ZFill", &CRenderer::SetForwardZFill,
                              &CRenderer::IsForwardZFillEnabled);
    // Another inversion by hand: on passes false to SetDirectionalShadowMode, and the getter
    // negates the mode it reads back. Both negations must be kept together, or the line would show
    // the opposite of what was just chosen.
    app.AddEntry(
        "Disable optimized shadow culling",
        [](bool on) {
            if (Engine::CLightManager* lights = Lights())
                lights->SetDirectionalShadowMode(!on);
        },
        [] { return Lights() && !Lights()->GetDirectionalShadowMode(); }, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Reload Particles",
        [](bool) {
            if (Engine::CParticleSystemManager* particles = Particles())
                particles->ReloadAll();
        },
        nullptr, SDebugMenuEntry::kCommand);
    // Reloads the vertex and the pixel shaders in one command. Each manager is checked separately,
    // so a missing one does not keep the other from reloading.
    app.AddEntry(
        "Reload Shaders",
        [](bool) {
            Engine::CRasterizer* rasterizer = Rasterizer();
            if (!rasterizer)
                return;
            if (Engine::CVertexShaderManager* vertex = rasterizer->GetVertexShaderManager())
                vertex->ReloadAll();
            if (Engine::CPixelShaderManager* pixel = rasterizer->GetPixelShaderManager())
                pixel->ReloadAll();
        },
        nullptr, SDebugMenuEntry::kCommand);
    app.EndCategory();
}

// Adds the audio entries. The volume commands come in pairs that share a getter and setter and
// differ only in the sign of the step, so a new volume needs both lines.
void BuildAudio(CDbgApp& app)
{
    app.BeginCategory("[ Audio ]");
    app.AddEntry(
        "Draw Audio Debug",
        [](bool on) {
            if (CAudioManager* audio = GetAudioManager())
                audio->SetDebugDraw(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    AddVolumeCommand(app, "Inc. Master Volume", &CAudioManager::GetMasterVolume, &CAudioManager::SetMasterVolume,
                     kVolumeStep);
    AddVolumeCommand(app, "Dec. Master Volume", &CAudioManager::GetMasterVolume, &CAudioManager::SetMasterVolume,
                     -kVolumeStep);
    AddVolumeCommand(app, "Inc. FX Volume", &CAudioManager::GetSoundVolume, &CAudioManager::SetSoundVolume,
                     kVolumeStep);
    AddVolumeCommand(app, "Dec. FX Volume", &CAudioManager::GetSoundVolume, &CAudioManager::SetSoundVolume,
                     -kVolumeStep);
    AddVolumeCommand(app, "Inc. Music Volume", &CAudioManager::GetMusicVolume, &CAudioManager::SetMusicVolume,
                     kVolumeStep);
    AddVolumeCommand(app, "Dec. Music Volume", &CAudioManager::GetMusicVolume, &CAudioManager::SetMusicVolume,
                     -kVolumeStep);
    app.AddEntry(
        "Next attenuation curve",
        [](bool) {
            if (CAudioManager* audio = GetAudioManager())
                audio->CycleAttenuationCurve();
        },
        nullptr, SDebugMenuEntry::kCommand);
    app.EndCategory();
}

// Adds the network switches. The first four can read their state back; the last has only a setter.
void BuildOnline(CDbgApp& app)
{
    app.BeginCategory("[ Online ]");
    AddNetSwitch(app, "Draw Online Debug", &SetDrawOnlineDebug, &IsDrawOnlineDebug);
    AddNetSwitch(app, "Enable Client Prediction", &SetClientPredictionEnabled, &IsClientPredictionEnabled);
    AddNetSwitch(app, "Enable Client Extrapolation", &SetClientExtrapolationEnabled, &IsClientExtrapolationEnabled);
    AddNetSwitch(app, "Enable Lag Compensation", &SetLagCompensationEnabled, &IsLagCompensationEnabled);
    AddServerFlagSwitch(app, "Draw Online Frustum", &SetServerDebugFlag2);
    app.EndCategory();
}

// Finds the client world anew for each action, because the client may be gone by the time an entry
// runs. It gives null when the link is unset, when there is no client or when the client has no
// world. The link itself is tested first because calling an empty std::function throws.
CClientWorld* WorldOf(const SDebugMenuLinks& links)
{
    CClient* client = links.client ? links.client() : nullptr;
    return client ? client->GetClientWorld() : nullptr;
}

// Asks the server thread to reload its archetypes, waits for it, then reloads the client's. It
// runs on the calling thread and blocks it during the wait. The request must be posted before the
// loop, since the loop ends as soon as nothing is pending.
void ReloadArchetypes(const SDebugMenuLinks& links)
{
    if (links.postReloadRequest)
        links.postReloadRequest();
    std::uint32_t steps = 0;
    // Both conditions are read again on each pass, so the wait ends when the request is taken or
    // when the server stops. With no server running the loop is skipped. A request that clears
    // after 230 ms is noticed at the check after the third sleep, at about 300 ms.
    while (links.isServerRunning && links.isServerRunning() && links.isReloadPending && links.isReloadPending()) {
        // Reached only if the request is still pending after the last permitted sleep: 50 sleeps
        // of 100 ms make the 5000 ms printed in the message. Testing before sleeping keeps a 51st
        // sleep from happening.
        if (steps == kArchetypeReloadMaxSteps) {
            std::printf("debug menu: the server has not reloaded its archetypes after %u ms; reloading the "
                        "client's anyway\n",
                        kArchetypeReloadStepMs * kArchetypeReloadMaxSteps);
            // Pushes the message out at once, even where stdout is buffered, so it is visible
            // before the client's reload starts.
            std::fflush(stdout);
            break;
        }
        if (links.sleep)
            links.sleep(kArchetypeReloadStepMs);
        // Counted even when no sleep link is set, so the loop still ends after 50 passes, only
        // without the delay between them.
        ++steps;
    }
    // Runs however the wait ended, including after the timeout. The world is looked up only now,
    // after the wait, and not held across it.
    if (CClientWorld* world = WorldOf(links))
        world->ReloadChangedArchetypes();
}

// Adds the game entries. The lambdas capture links by value because they run long after this call,
// when the caller's struct may be gone.
void BuildLogic(CDbgApp& app, const SDebugMenuLinks& links)
{
    app.BeginCategory("[ Logic ]");
    app.AddEntry(
        "Draw Dungeon Debug",
        [links](bool on) {
            if (CClientWorld* world = WorldOf(links))
                world->SetDrawDungeonDebug(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Toggle Draw Room ID",
        [links](bool) {
            if (CClientWorld* world = WorldOf(links))
                world->ToggleDrawDungeonRoomIds();
        },
        nullptr, SDebugMenuEntry::kCommand);
    AddServerFlagSwitch(app, "Draw Drop Debug", &SetDrawDropDebug);
    AddServerFlagSwitch(app, "Draw Server Dungeon Debug", &SetDrawServerDungeonDebug);
    AddServerFlagSwitch(app, "Draw Server Physic Debug", &SetDrawServerPhysicsDebug);
    AddServerFlagSwitch(app, "Draw Entity Debug", &SetDrawEntityDebug);
    app.AddEntry(
        "Draw Physics Debug",
        [links](bool on) {
            if (CClientWorld* world = WorldOf(links))
                world->GetPhysicWorld().SetDebugDraw(on);
        },
        nullptr, SDebugMenuEntry::kSwitch);
    // Makes the action for a server command: command(17) returns a callable that posts 17 each
    // time the entry runs. The inner lambda takes its own copies of links and value, so it stays
    // valid after this local factory goes out of scope. With no link set, the action does nothing.
    auto command = [links](std::uint32_t value) {
        return [links, value](bool) {
            if (links.postServerCommand)
                links.postServerCommand(value);
        };
    };
    app.AddEntry("Add Inventory Slot", command(kCommandAddInventorySlot), nullptr, SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Pause",
        [links](bool on) {
            CClient* client = links.client ? links.client() : nullptr;
            // Needs a world as well as a client: with a client that has no world yet, the flag is
            // left as it is in both directions.
            if (!client || !client->GetClientWorld())
                return;
            if (on)
                client->SetFlag4();
            else
                client->ClearFlag4();
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry("Toggle Slow On Shoot", command(kCommandToggleSlowOnShoot), nullptr, SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Reload Archetypes", [links](bool) { ReloadArchetypes(links); }, nullptr, SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Announce Fake Message",
        [links](bool) {
            if (CClientWorld* world = WorldOf(links))
                world->ShowAnnouncement(u"Este es un mensaje de prueba.", CColor(1.0f, 1.0f, 1.0f, 1.0f));
        },
        nullptr, SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Fake Message",
        [links](bool) {
            // The world and its message manager can each be absent; the conditional below turns
            // either case into a null that skips the message.
            CClientWorld* world = WorldOf(links);
            if (CHUDMessageManager* messages = world ? world->GetHUDMessageManager() : nullptr)
                messages->ShowStatMessage(kFakeStatMessage);
        },
        nullptr, SDebugMenuEntry::kCommand);
    app.AddEntry("Gather Players", command(kCommandGatherPlayers), nullptr, SDebugMenuEntry::kCommand);
    app.EndCategory();
}

// Shifts the camera's listener offset by the given vector. The shift is added to the present
// offset, so presses accumulate: three times "Listener Y+" and once "Listener Y-" leave it 2 units
// higher than before.
void MoveListener(const SDebugMenuLinks& links, const CVector3& by)
{
    CClientWorld* world = WorldOf(links);
    if (CGameCamera* camera = world ? world->GetGameCamera() : nullptr)
        camera->SetListenerOffset(camera->GetListenerOffset() + by);
}

// Adds the camera entries. The four listener commands move one unit along Y or Z per press and
// share MoveListener, which does the null checks for them.
void BuildCamera(CDbgApp& app, const SDebugMenuLinks& links)
{
    app.BeginCategory("[ Camera ]");
    app.AddEntry(
        "Draw Camera Debug",
        [links](bool) {
            CClientWorld* world = WorldOf(links);
            if (CGameCamera* camera = world ? world->GetGameCamera() : nullptr)
                camera->ToggleDrawDebug();
        },
        nullptr, SDebugMenuEntry::kSwitch);
    app.AddEntry(
        "Listener Y+", [links](bool) { MoveListener(links, CVector3(0.0f, 1.0f, 0.0f)); }, nullptr,
        SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Listener Y-", [links](bool) { MoveListener(links, CVector3(0.0f, -1.0f, 0.0f)); }, nullptr,
        SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Listener Z+", [links](bool) { MoveListener(links, CVector3(0.0f, 0.0f, 1.0f)); }, nullptr,
        SDebugMenuEntry::kCommand);
    app.AddEntry(
        "Listener Z-", [links](bool) { MoveListener(links, CVector3(0.0f, 0.0f, -1.0f)); }, nullptr,
        SDebugMenuEntry::kCommand);
    app.EndCategory();
}

} // namespace

float StepVolume(float volume, float step)
{
    return std::clamp(volume + step, 0.0f, 1.0f);
}

// Builds the links to the running process. The cast to CMainApp is made once, here, and gives null
// when the application object is absent or of another type; the client link then returns null and
// the entries that depend on it do nothing.
SDebugMenuLinks GetProcessDebugMenuLinks(const CDbgApp& app)
{
    SDebugMenuLinks links;
    // Read when an entry runs: the client comes and goes with the game modes.
    CMainApp* application = dynamic_cast<CMainApp*>(app.GetApplication());
    // Captures the application pointer but asks it for the client on each call. The pointer is not
    // owned, so the application object must outlive the menu entries that hold this link.
    links.client = [application]() -> CClient* { return application ? application->GetClient() : nullptr; };
    // The remaining links forward to process-wide functions and capture nothing, so they do not
    // depend on the application object.
    links.postServerCommand = [](std::uint32_t command) { PostServerThreadEvent(command); };
    links.postReloadRequest = [] { PostServerDebugRequest(); };
    links.isReloadPending = [] { return IsServerRequestPending(); };
    links.isServerRunning = [] { return IsServerRunning(); };
    links.sleep = [](std::uint32_t milliseconds) { SleepMs(milliseconds); };
    return links;
}

// The links made here are a temporary that ends with this statement. That is enough, because the
// entries keep their own copies.
void BuildDebugMenu(CDbgApp& app)
{
    BuildDebugMenu(app, GetProcessDebugMenuLinks(app));
}

// The outer category stays open while the six others are added, which makes them its
// sub-categories. Only the Logic and Camera builders take the links; the other four reach their
// services directly, so replacing the links does not redirect them.
void BuildDebugMenu(CDbgApp& app, const SDebugMenuLinks& links)
{
    app.BeginCategory("[ Debug Console ]");
    BuildBase(app);
    BuildGraphics(app);
    BuildAudio(app);
    BuildOnline(app);
    BuildLogic(app, links);
    BuildCamera(app, links);
    app.EndCategory();
}
