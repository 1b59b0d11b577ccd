/*
 * Builds a fixed test scene and lets the pad change it. Load acquires its objects one by one and
 * gives up at the first that is missing, and Init sets the environment's light. Update then steps
 * the camera and reads the pad, Interpolate moves the models, lights and film on, and Render
 * draws. ApplyPad and Render share two vectors: boxOffset places the green box, and sweep
 * stretches the part it has in common with the red one.
 */
#include "frontend/modes/TestGameMode.h"

#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "core/files/FileSystem.h"
#include "core/input/InputManager.h"
#include "core/math/BoundingBox.h"
#include "core/math/OrientedBox.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/ConvexPolyhedron.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/cameras/FreeCamera.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "video/VideoPlayer.h"

#include <cmath>
#include <new>

namespace {

// Multiplying by this turns degrees into radians: 30 degrees become about 0.5236.
constexpr float kDegrees = 3.14159265f / 180.0f;

// The button is a bit index, not a mask: index 3 tests the value 1 << 3 = 8.
bool Held(const SPadState& pad, std::int32_t button)
{
    return (pad.buttons & (1u << button)) != 0;
}

// The pad's four directions as a step in the XY plane.
CVector3 PadDirection(const SPadState& pad)
{
    // Opposite directions cancel, so left and right together count as no movement in ApplyPad.
    // Diagonals are not normalised: right and up give (1, 1, 0), about 1.41 long.
    CVector3 step(0.0f, 0.0f, 0.0f);
    if (Held(pad, BUTTON_LEFT))
        step.x -= 1.0f;
    if (Held(pad, BUTTON_RIGHT))
        step.x += 1.0f;
    if (Held(pad, BUTTON_UP))
        step.y += 1.0f;
    if (Held(pad, BUTTON_DOWN))
        step.y -= 1.0f;
    return step;
}

} // namespace

CTestGameMode::CTestGameMode(CClient* client) : IGameMode(client) {}

// Defined here because the header only declares the classes behind its unique_ptr members, and
// deleting them needs the full types.
CTestGameMode::~CTestGameMode() { CTestGameMode::Shutdown(); }

bool CTestGameMode::OpenVideo(Video::CVideoPlayer& player)
{
    // The decode thread ends quietly on a missing film: ask the packs first.
    CFileSystem* files = GetFileSystem();
    return files && files->HasPackedFile(kVideo) && player.Open(kVideo);
}

// Every object is required, unlike in the menu mode. A false return leaves those already made in
// place until Shutdown runs, from the next Load or the destructor at the latest.
bool CTestGameMode::Load()
{
    Shutdown();
    if (!IGameMode::Load())
        return false;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (!rasterizer)
        return false;
    camera.reset(new (std::nothrow) CFreeCamera());
    if (!camera || !camera->Init())
        return false;
    Engine::CModelManager* models = rasterizer->GetModelManager();
    model.reset(models ? models->CreateModelWrapperByName(kModel, 0) : nullptr);
    if (!model)
        return false;
    Anim::CAnimGraphManager* graphs = rasterizer->GetAnimGraphManager();
    graph = graphs ? graphs->CreateGraphHandle(kGraph, this) : nullptr;
    if (!graph)
        return false;
    graph->SetModel(model.get());
    video.reset(new (std::nothrow) Video::CVideoPlayer());
    if (!video || !OpenVideo(*video))
        return false;
    Engine::CLightManager* lights = rasterizer->GetLightManager();
    if (!lights)
        return false;
    pointLight.reset(lights->CreatePointLight(1, 0));
    spotLight.reset(lights->CreateSpotLight(1, 0));
    if (!pointLight || !spotLight)
        return false;
    Engine::CParticleSystemManager* systems = rasterizer->GetParticleSystemManager();
    particles.reset(systems ? systems->CreateParticleWrapperByName(kParticles, 0) : nullptr);
    if (!particles)
        return false;

    // Setup starts only when all objects exist, so these calls need no null checks.
    pointLight->SetPosition(CVector3(-2.0f, 2.0f, 1.0f));
    pointLight->SetRange(10.0f);
    pointLight->SetColor(CColor(1.0f, 0.0f, 0.0f, 1.0f));
    pointLight->SetCastShadows(true);
    spotLight->SetPosition(CVector3(2.0f, 2.0f, -1.0f));
    spotLight->SetTarget(CVector3(0.0f, 0.0f, 0.0f));
    spotLight->SetRange(10.0f);
    spotLight->SetColor(CColor(0.0f, 0.0f, 1.0f, 1.0f));
    spotLight->SetCastShadows(true);
    camera->SetPosition(CVector3(140.0f, 4.0f, 100.0f));
    CQuaternion facing;
    facing.SetEuler(45.0f * kDegrees, 0.0f, 0.0f);
    camera->SetOrientation(facing);
    return true;
}

// Only the base class can make this fail. Without a rasterizer or environment manager the light
// setup is skipped.
bool CTestGameMode::Init()
{
    if (!IGameMode::Init())
        return false;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (Engine::CEnvironmentManager* environment = rasterizer ? rasterizer->GetEnvironmentManager() : nullptr) {
        // Black ambient adds no light of its own, which leaves the sun and the two coloured lights
        // to judge.
        environment->SetAmbientColor(CColor(0.0f, 0.0f, 0.0f, 1.0f));
        environment->SetSunEnabled(true);
        environment->SetSunShadows(true);
        environment->SetSunLightColor(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        environment->SetSunLightIntensity(0.8f);
        environment->SetSunDirection(CVector3(1.0f, -1.0f, 1.0f));
        environment->SetWindIntensity(0.0f);
    }
    return true;
}

// The objects go, but timer, boxOffset and sweep keep their values through a later Load.
void CTestGameMode::Shutdown()
{
    // Closing the film joins its decode thread.
    video.reset();
    particles.reset();
    pointLight.reset();
    spotLight.reset();
    // The graph poses the model: it goes first.
    if (graph) {
        // Destroy deletes the handle, so the pointer is cleared to keep a second Shutdown from
        // using it.
        graph->Destroy();
        graph = nullptr;
    }
    model.reset();
    camera.reset();
    drawnVolumes = 0;
    IGameMode::Shutdown();
}

// A held direction decides what B and X mean, so the film is not paused or stopped while the
// vectors move. The vector controls work without a film too.
void CTestGameMode::ApplyPad(const SPadState& pad, float dt)
{
    const CVector3 direction = PadDirection(pad);
    const bool moving = direction.LengthSquared() > 0.0f;
    if (video && !moving) {
        if (Held(pad, BUTTON_B))
            video->Pause();
        if (Held(pad, BUTTON_X))
            video->Stop();
    }
    if (!moving)
        return;
    // A moves the box, B turns the sweep in XY, X in XZ.
    if (Held(pad, BUTTON_A))
        boxOffset += direction * (dt * 0.5f);
    // The buttons are tested separately, so several can act in one step. Two seconds of Right move
    // the box by 2 * 0.5 = 1.0 along x with A held, and the sweep by 2 * 0.25 = 0.5 with B.
    if (Held(pad, BUTTON_B))
        sweep += direction * (dt * 0.25f);
    // The pad's vertical direction becomes z here: Up arrives as (0, 1, 0) and is added along (0,
    // 0, 1).
    if (Held(pad, BUTTON_X))
        sweep += CVector3(direction.x, 0.0f, direction.y) * (dt * 0.25f);
}

void CTestGameMode::Update(float dt)
{
    UpdateStates(dt);
    if (camera)
        camera->Update(dt);
    if (model)
        model->Flush();
    if (particles)
        particles->Flush();
    // Only the active pad is read. Without an input manager the vectors stay as they are.
    if (CInputManager* input = GetInputManager())
        ApplyPad(input->GetPad(input->GetActivePad()), dt);
    timer += dt;
}

void CTestGameMode::Interpolate(float dt, float alpha)
{
    IGameMode::Interpolate(dt, alpha);
    if (camera)
        camera->UpdateEngineCamera(dt, alpha);
    if (model)
        model->Interpolate(dt, alpha);
    // Runs after the model's own Interpolate, as in the menu mode, because the graph poses a model
    // that is already placed.
    if (graph)
        graph->Update(dt, 0.0f);
    if (video)
        video->Update(dt);
    if (pointLight)
        pointLight->Interpolate(dt, alpha);
    if (spotLight)
        spotLight->Interpolate(dt, alpha);
    if (particles)
        particles->Interpolate(dt, alpha);
}

void CTestGameMode::Render()
{
    IGameMode::Render();
    // Cleared before the drawer is looked up, so a Render without one reports 0. Otherwise the
    // count is 2 for the two boxes, 3 with the clipped volume and 4 with its sweep.
    drawnVolumes = 0;
    if (camera)
        camera->Apply();
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (IDbgDraw* drawer = rasterizer ? rasterizer->GetDbgDraw() : nullptr) {
        // A box turned about two axes: six planes, none along the world's.
        COrientedBox turned;
        // With c about 0.866 and s = 0.5, axisX is (0.866, 0.5, 0) and axisY is (-0.433, 0.75,
        // 0.5). Both have length 1 and their dot product is -0.375 + 0.375 = 0, so the cross
        // product gives a third unit axis. Other formulas must keep this, or the box is skewed.
        const float c = std::cos(30.0f * kDegrees);
        const float s = std::sin(30.0f * kDegrees);
        const CVector3 axisX(c, s, 0.0f);
        const CVector3 axisY(-s * c, c * c, s);
        turned.Set(CVector3(0.0f, 1.0f, 0.0f), axisX, axisY, CVector3::Cross(axisX, axisY), CVector3(1.5f, 1.0f, 0.8f));
        CConvexPolyhedron volume;
        volume.InitFromOrientedBox(turned);
        volume.DebugDraw(*drawer, CColor(1.0f, 0.0f, 0.0f, 1.0f), CVector3(0.0f, 0.0f, 0.0f), 0.0f);
        ++drawnVolumes;

        CConvexPolyhedron box;
        // Both corners move by the same offset, which keeps the size: an offset of (0.5, 0, 0)
        // makes the box reach from -0.5 to 1.5 in x.
        box.SetFromBox(CBoundingBox(CVector3(-1.0f, 0.0f, -1.0f) + boxOffset, CVector3(1.0f, 1.5f, 1.0f) + boxOffset));
        box.DebugDraw(*drawer, CColor(0.0f, 1.0f, 0.0f, 1.0f), CVector3(0.0f, 0.0f, 0.0f), 0.025f);
        ++drawnVolumes;

        // Clipping changes the object it is called on, so it works on a copy.
        CConvexPolyhedron clipped = volume;
        if (clipped.ClipBy(box)) {
            clipped.DebugDraw(*drawer, CColor(1.0f, 0.0f, 1.0f, 1.0f), CVector3(0.0f, 0.0f, 0.0f), 0.075f);
            ++drawnVolumes;
            // A zero vector gives no direction to extrude along. The sweep starts at (0.3, -1.0,
            // 0.2), so only the pad can bring it to zero.
            if (sweep.LengthSquared() > 0.0f) {
                // Extrude changes the clipped volume itself, so the unswept shape had to be drawn
                // before this.
                clipped.Extrude(sweep, 10.0f);
                clipped.DebugDraw(*drawer, CColor(1.0f, 0.5f, 0.0f, 1.0f), CVector3(0.0f, 0.0f, 0.0f), 0.1f);
                ++drawnVolumes;
            }
        }
    }
    // The checks from here on let a partly loaded mode draw what it has.
    if (model)
        model->Submit();
    if (pointLight)
        pointLight->Submit();
    if (spotLight)
        spotLight->Submit();
    if (particles)
        particles->Submit();
    if (video)
        video->Render(1.0f);
}
