/*
 * Builds a scene from a definition file and plays it. LoadSceneFile fills the lists of lights,
 * models and particles with wrappers that the scene owns until Clear, and keeps the sun and sky
 * settings for Activate to pass to the environment. Update then advances the lights and the camera
 * by a step, Interpolate brings the wrappers to a point between steps and SubmitAll hands them
 * over for drawing. Camera moves share one state: StartMove records two poses and a duration, and
 * Update works out the pose between them.
 */
#include "engine/scene/Scene.h"

#include "core/defs/DefNode.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/SceneGraphHook.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineLightWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using DefinitionBlock::CDefNodeRef;

namespace {

// 45 degrees in radians.
constexpr float kDefaultFov = 0.25f * PI;

CVector3 ReadVector(const CDefNodeRef& block, const char* x, const char* y, const char* z, float fallback)
{
    return {block.GetFloat(x, fallback), block.GetFloat(y, fallback), block.GetFloat(z, fallback)};
}

// The fallbacks form the identity, so a block without rotation keys is left unrotated.
CQuaternion ReadQuaternion(const CDefNodeRef& block, const char* x, const char* y, const char* z, const char* w)
{
    return {block.GetFloat(x, 0.0f), block.GetFloat(y, 0.0f), block.GetFloat(z, 0.0f), block.GetFloat(w, 1.0f)};
}

// A camera block's pose: position, the converted rotation, unit scale, field of view.
SCameraPose ReadCameraPose(const CDefNodeRef& block)
{
    SCameraPose pose;
    pose.transform.position = ReadVector(block, "CAMERA_POS_X", "CAMERA_POS_Y", "CAMERA_POS_Z", 0.0f);
    pose.transform.rotation =
        CScene::CameraRotation(ReadQuaternion(block, "CAMERA_ROT_X", "CAMERA_ROT_Y", "CAMERA_ROT_Z", "CAMERA_ROT_W"));
    pose.transform.scale = CVector3(1.0f, 1.0f, 1.0f);
    pose.fieldOfView = block.GetFloat("CAMERA_FOV", kDefaultFov);
    return pose;
}

// Without withScale the SCALE keys are not read and the scale is one.
CTransform ReadPlacement(const CDefNodeRef& block, bool withScale)
{
    CTransform placement;
    placement.position = ReadVector(block, "POS_X", "POS_Y", "POS_Z", 0.0f);
    placement.rotation = ReadQuaternion(block, "ROT_X", "ROT_Y", "ROT_Z", "ROT_W");
    placement.scale = withScale ? ReadVector(block, "SCALE_X", "SCALE_Y", "SCALE_Z", 1.0f) : CVector3(1.0f, 1.0f, 1.0f);
    return placement;
}

// Null without a rasterizer; Clear and Activate both test for it.
Engine::CEnvironmentManager* Environment()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
}

SCameraPose BlendPoses(const SCameraPose& from, const SCameraPose& to, float f)
{
    SCameraPose pose;
    from.transform.Interpolate(pose.transform, to.transform, f);
    // Linear: from 0.8 to 1.2 at f = 0.25 gives 0.9.
    pose.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * f;
    return pose;
}

} // namespace

CScene::~CScene() { Clear(); }

// Rebuilds the rotation from the direction in which the written one turns +Z, so any roll about
// that direction is lost. The identity keeps forward at (0, 0, 1), which gives yaw 0 and a tilt of
// PI / 2.
CQuaternion CScene::CameraRotation(const CQuaternion& written)
{
    const CVector3 forward = written.Rotate(CVector3(0.0f, 0.0f, 1.0f));
    const float yaw = std::atan2(forward.x, forward.z);
    const float tilt = std::atan2(forward.z, forward.y);
    CQuaternion tilted;
    CQuaternion heading;
    tilted.SetEuler(0.0f, tilt, 0.0f);
    heading.SetEuler(yaw, 0.0f, 0.0f);
    return tilted * heading;
}

// Maps 0 to 0, 0.25 to about 0.146, 0.5 to 0.5 and 1 to 1. The slope is zero at both ends, so a
// move starts and stops gently.
float CScene::EaseInOut(float t) { return std::sin(PI * t - 0.5f * PI) * 0.5f + 0.5f; }

// Replaces whatever the scene held. It returns false when the path is null, the file cannot be
// read or the camera cannot be made. Without a rasterizer it still succeeds, but only the camera
// with its default pose is set up.
bool CScene::LoadSceneFile(const char* path)
{
    Clear();
    CDefNodeRef root;
    loaded = path && root.LoadDefFile(path, -1, false);
    // With a fixed seed, and one draw for each light made, the same file gives its lights the same
    // flicker factors on every load.
    CRandom random(0);

    if (loaded) {
        camera = new (std::nothrow) CSceneCamera();
        loaded = camera && camera->Init();
    }
    if (loaded) {
        // The new camera's own pose is the start pose unless a CAMERA block replaces it below.
        startPose.transform = CTransform(camera->GetPosition(), camera->GetRotation(), CVector3(1.0f, 1.0f, 1.0f));
        startPose.fieldOfView = camera->GetFov();
        // Set back to defaults first, as a scene object can load one file after another and the
        // next may have no CAMERA block.
        environmentTemplate = kDefaultTemplate;
        skyBox.clear();
    }
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (loaded && rasterizer) {
        const CDefNodeRef cameraBlock = root.GetChild("CAMERA");
        if (!cameraBlock.IsEmpty()) {
            environmentTemplate = cameraBlock.GetString("ENVIROMENT_TEMPLATE", kDefaultTemplate);
            skyBox = cameraBlock.GetString("SKY_BOX", "");
            const SCameraPose pose = ReadCameraPose(cameraBlock);
            camera->SetFov(pose.fieldOfView);
            camera->SetPosition(pose.transform.position);
            camera->SetRotation(pose.transform.rotation);
            // Also kept as the pose ResetCameraMove returns to.
            startPose = pose;
        }

        const CDefNodeRef cameras = root.GetChild("CAMERAS");
        for (std::uint32_t i = 0; i < cameras.GetChildCount(); ++i) {
            const CDefNodeRef block = cameras.GetChildAt(i);
            // When two blocks share a name, the later one wins. The pose is converted here, so
            // MoveCamera can use it as it is.
            namedCameras[block.GetString("NAME", "")] = ReadCameraPose(block);
        }

        Engine::CLightManager* lightManager = rasterizer->GetLightManager();
        const CDefNodeRef lightBlocks = root.GetChild("LIGHTS");
        // Without a light manager the whole section is skipped, the sun included.
        for (std::uint32_t i = 0; i < lightBlocks.GetChildCount() && lightManager; ++i) {
            const CDefNodeRef block = lightBlocks.GetChildAt(i);
            const char* type = block.GetString("TYPE", "POINT");
            SSceneLight entry;
            bool isSun = false;
            if (std::strcmp(type, "POINT") == 0) {
                if (Engine::CEnginePointLightWrapper* point = lightManager->CreatePointLight(1, 0)) {
                    point->SetPosition(ReadVector(block, "POS_X", "POS_Y", "POS_Z", 0.0f));
                    point->SetRange(block.GetFloat("ATTEN_END", 1.0f));
                    entry.wrapper = point;
                }
            } else if (std::strcmp(type, "SPOT") == 0) {
                if (Engine::CEngineSpotLightWrapper* spot = lightManager->CreateSpotLight(1, 0)) {
                    spot->SetPosition(ReadVector(block, "POS_X", "POS_Y", "POS_Z", 0.0f));
                    spot->SetTarget(ReadVector(block, "TARGET_X", "TARGET_Y", "TARGET_Z", 0.0f));
                    spot->SetRange(block.GetFloat("ATTEN_END", 1.0f));
                    spot->SetFallOff(block.GetFloat("FALL_OFF", 0.25f * PI));
                    entry.wrapper = spot;
                }
            } else if (std::strcmp(type, "DIRECTIONAL") == 0) {
                CVector3 direction = ReadVector(block, "DIR_X", "DIR_Y", "DIR_Z", 0.0f);
                // A zero direction stays zero, since it cannot be normalized.
                if (direction.LengthSquared() > 0.0f)
                    direction = direction.GetNormalized();
                // The sun gets no wrapper and no entry in the list. Its values stay in members
                // until Activate passes them on, and a second sun block overwrites the first.
                if (block.GetBool("SUN_LIGHT", false)) {
                    isSun = true;
                    sunPresent = true;
                    sunEnabled = true;
                    sunLightShafts = block.GetBool("LIGHT_SHAFTS", false);
                    sunDirection = direction;
                    sunLightShaftsIntensity = block.GetFloat("LIGHT_SHAFTS_INTENSITY", 0.4f);
                } else if (Engine::CEngineDirectionalLightWrapper* directional =
                               lightManager->CreateDirectionalLight(1, 0)) {
                    directional->SetDirection(direction);
                    entry.wrapper = directional;
                }
            }

            const CColor color{block.GetFloat("COLOR_R", 1.0f), block.GetFloat("COLOR_G", 1.0f),
                               block.GetFloat("COLOR_B", 1.0f), 1.0f};
            const float multiplier = block.GetFloat("MULT", 1.0f);
            const bool shadows = block.GetBool("SHADOWS", false);
            const char* texture = block.GetString("TEXTURE", "");
            // The colour, multiplier and shadow keys are shared by all types, so the sun takes its
            // copies here and leaves before the wrapper is used.
            if (isSun) {
                sunColor = color;
                sunMultiplier = multiplier;
                sunShadows = shadows;
                continue;
            }
            // Reached with no wrapper when the type is unknown or the manager could not make the
            // light; the block is then dropped.
            if (!entry.wrapper)
                continue;
            entry.tilt = block.GetBool("TILT", false);
            // Spreads the flicker rates, so that lights flagged TILT do not pulse in step.
            entry.flickerFactor = RandomRange(random, 0.8f, 1.2f);
            entry.playerLight = block.GetBool("PLAYER_LIGHT", false);
            // The value from the file is kept beside the wrapper because Update works out each
            // flicker from it; scaling the wrapper's current value would build up over time.
            entry.multiplier = multiplier;
            entry.wrapper->SetColor(color);
            entry.wrapper->SetMultiplier(multiplier);
            entry.wrapper->SetCastShadows(shadows);
            if (texture && *texture)
                entry.wrapper->LoadProjectedTexture(texture);
            lights.push_back(entry);
        }

        Engine::CModelManager* modelManager = rasterizer->GetModelManager();
        Anim::CAnimGraphManager* graphs = rasterizer->GetAnimGraphManager();
        const CDefNodeRef meshes = root.GetChild("MESHES");
        for (std::uint32_t i = 0; i < meshes.GetChildCount() && modelManager; ++i) {
            const CDefNodeRef block = meshes.GetChildAt(i);
            // FILE holds neither folder nor extension: "Tree" becomes "Models/Tree.mdl".
            const std::string file = std::string("Models/") + block.GetString("FILE", "") + ".mdl";
            Engine::CEngineModelWrapper* model = modelManager->CreateModelWrapperByName(file.c_str(), 0);
            if (!model)
                continue;
            SSceneModel entry;
            entry.wrapper = model;
            model->SetTransformImmediate(ReadPlacement(block, true));
            model->SetCastShadows(block.GetBool("CAST_SHADOWS", true));
            const char* graph = block.GetString("ANIM_GRAPH", "");
            const Engine::SSceneGraphOps* ops = Engine::GetSceneGraphOps();
            // The graph is optional. If the operations, the manager or the name is missing, or
            // create returns null, the model is still added and is placed by its wrapper alone.
            if (ops && graphs && graph && *graph) {
                entry.graph = ops->create(graphs, graph, this);
                if (entry.graph) {
                    // The graph gets its model before its first state is set.
                    ops->setModel(entry.graph, model);
                    ops->setState(entry.graph, block.GetString("ANIM", ""));
                }
            }
            models.push_back(entry);
        }

        Engine::CParticleSystemManager* particleManager = rasterizer->GetParticleSystemManager();
        const CDefNodeRef systems = root.GetChild("PARTICLES");
        for (std::uint32_t i = 0; i < systems.GetChildCount() && particleManager; ++i) {
            const CDefNodeRef block = systems.GetChildAt(i);
            Engine::CEngineParticleWrapper* particle =
                particleManager->CreateParticleWrapperByName(block.GetString("FILE", ""), 0);
            if (!particle)
                continue;
            particle->SetTransformImmediate(ReadPlacement(block, true));
            particles.push_back({particle});
        }

        const CDefNodeRef dummyBlocks = root.GetChild("DUMMIES");
        for (std::uint32_t i = 0; i < dummyBlocks.GetChildCount(); ++i) {
            const CDefNodeRef block = dummyBlocks.GetChildAt(i);
            // Dummies hold only a position and a rotation; a later block of the same name replaces
            // the earlier one.
            dummies[block.GetString("NAME", "")] = ReadPlacement(block, false);
        }
    }

    // Both ends of the move are the start pose and the duration is zero, so Update holds the
    // camera there until a move is started.
    toPose = fromPose = startPose;
    moveElapsed = moveDuration = 0.0f;
    swayBase = startPose.transform.position;
    swayClock1 = swayClock2 = 0.0f;
    return loaded;
}

// Deletes what the scene owns. It runs from the destructor and at the start of each load, so it
// has to cope with a scene that is empty or only partly loaded.
void CScene::Clear()
{
    for (SSceneParticle& particle : particles)
        delete particle.wrapper;
    const Engine::SSceneGraphOps* ops = Engine::GetSceneGraphOps();
    for (SSceneModel& model : models) {
        // A handle exists only when the operations were there to make it.
        if (model.graph && ops)
            ops->destroy(model.graph);
        // Deleted after its graph, which was given this model at load.
        delete model.wrapper;
    }
    Engine::CEnvironmentManager* environment = Environment();
    for (SSceneLight& light : lights) {
        // Activate passed this wrapper to the environment by pointer, so the environment has to
        // let go of it before it is deleted.
        if (light.playerLight && environment)
            environment->ClearCustomLight(light.wrapper);
        delete light.wrapper;
    }
    particles.clear();
    models.clear();
    lights.clear();
    delete camera;
    // The other methods test the pointer to see whether there is a camera, and a second Clear must
    // not delete it again.
    camera = nullptr;
    loaded = false;
    // What animates starts again as in a new scene: the clock of the
    // flickering lights, and the sway off until the owner turns it on.
    totalTime = 0.0f;
    sway = false;
}

// Passes the loaded settings to the environment, so it belongs after LoadSceneFile. It returns
// true even when there is no environment to set.
bool CScene::Activate()
{
    Engine::CEnvironmentManager* environment = Environment();
    if (!environment)
        return true;
    environment->SetSkyBoxEnabled(true);
    environment->SetEnvironmentTemplate(environmentTemplate.c_str(), 0.0f);
    // A scene without a sky box resets the cube map, so the one set by an earlier scene does not
    // stay.
    if (skyBox.empty())
        environment->ResetEnvCubeMap();
    else
        environment->SetEnvCubeMap(skyBox.c_str());
    // Without a sun block the environment's sun settings are left as they are.
    if (sunPresent) {
        environment->SetSunEnabled(sunEnabled);
        environment->SetSunDirection(sunDirection);
        environment->SetLightShafts(sunLightShafts);
        environment->SetLightShaftsIntensity(sunLightShaftsIntensity);
        environment->SetSunLightColor(sunColor);
        environment->SetSunLightIntensity(sunMultiplier);
        environment->SetSunShadows(sunShadows);
    }
    for (SSceneLight& light : lights)
        if (light.playerLight)
            environment->SetCustomLight(light.wrapper);
    return true;
}

// Advances one step. The wrappers are flushed first, and only then are this step's light
// multipliers and camera pose set.
void CScene::Update(float timeStep)
{
    if (camera)
        camera->FlushEngineCamera(timeStep);
    for (SSceneModel& model : models)
        model.wrapper->Flush();
    for (SSceneParticle& particle : particles)
        particle.wrapper->Flush();
    for (SSceneLight& light : lights)
        light.wrapper->Flush();

    // Swings by a tenth around the file's value: a multiplier of 2 moves between 1.8 and 2.2. With
    // a factor from 0.8 to 1.2 the rate is 3.2 to 4.8 radians per second. The clock advances at
    // the end of Update, so the first step gives exactly the file's value.
    for (SSceneLight& light : lights)
        if (light.tilt)
            light.wrapper->SetMultiplier(light.multiplier *
                                         (1.0f + 0.1f * std::sin(4.0f * light.flickerFactor * totalTime)));

    // Clamped so that a long step cannot overshoot: 1.9 + 0.25 in a move of 2 stops at 2. With a
    // zero duration the move counts as arrived at once.
    moveElapsed = std::min(moveElapsed + timeStep, moveDuration);
    const bool arrived = CompareFloats(moveElapsed, moveDuration, GetEpsilon()) == 0;
    if (camera) {
        SCameraPose pose = toPose;
        // Also guards the division: a zero duration goes straight to the target. At 0.5 of 2
        // seconds t is 0.25, and the eased blend is about 0.146 of the way.
        if (CompareFloats(moveDuration, 0.0f, GetEpsilon()) > 0)
            pose = BlendPoses(fromPose, toPose, EaseInOut(moveElapsed / moveDuration));
        camera->SetFovInterpolated(pose.fieldOfView);
        camera->SetPositionInterpolated(pose.transform.position);
        camera->SetRotationInterpolated(pose.transform.rotation);
        // The sway waits for the end of the move, and its clocks start at zero there, so it sets
        // in without a jump.
        if (arrived && sway) {
            swayClock1 += timeStep;
            swayClock2 += timeStep;
            const CVector3 offset(0.01f * std::sin(swayClock1), 0.015f * std::sin(2.0f * swayClock2), 0.0f);
            // Replaces the position set above. The offset is added to the fixed base and not to
            // the current position, so the camera cannot drift; it stays within 0.01 in x and
            // 0.015 in y.
            camera->SetPositionInterpolated(swayBase + offset);
        }
    }
    totalTime += timeStep;
}

// Changes none of the scene's own clocks: alpha goes straight to the camera and the wrappers,
// while the graphs advance by timeStep alone.
void CScene::Interpolate(float timeStep, float alpha)
{
    if (camera)
        camera->UpdateEngineCamera(timeStep, alpha);
    const Engine::SSceneGraphOps* ops = Engine::GetSceneGraphOps();
    for (SSceneModel& model : models) {
        // The graph poses the instance after its wrapper placed it.
        model.wrapper->Interpolate(timeStep, alpha);
        if (model.graph && ops)
            ops->update(model.graph, timeStep);
    }
    for (SSceneParticle& particle : particles)
        particle.wrapper->Interpolate(timeStep, alpha);
    for (SSceneLight& light : lights)
        light.wrapper->Interpolate(timeStep, alpha);
}

// The camera is applied before anything is submitted.
void CScene::SubmitAll()
{
    if (camera)
        camera->Apply();
    for (SSceneModel& model : models)
        model.wrapper->Submit();
    for (SSceneParticle& particle : particles)
        particle.wrapper->Submit();
    for (SSceneLight& light : lights)
        light.wrapper->Submit();
}

// Starts from the camera's present pose, so a move that interrupts another goes on from where the
// camera is. Without a camera the last target serves as the start.
void CScene::StartMove(const SCameraPose& target, float time)
{
    if (camera) {
        fromPose.transform = CTransform(camera->GetPosition(), camera->GetRotation(), CVector3(1.0f, 1.0f, 1.0f));
        fromPose.fieldOfView = camera->GetFov();
    } else
        fromPose = toPose;
    moveElapsed = 0.0f;
    // A negative time counts as zero, which puts the camera on the target at the next Update.
    moveDuration = std::max(time, 0.0f);
    toPose = target;
    // The sway has to swing around the place where this move ends, and starts anew there.
    swayBase = target.transform.position;
    swayClock1 = swayClock2 = 0.0f;
}

// A null or unknown name returns false and leaves a running move as it was.
bool CScene::MoveCamera(const char* name, float time)
{
    if (!name)
        return false;
    const auto found = namedCameras.find(name);
    if (found == namedCameras.end())
        return false;
    // Copied first: the target must not move under a later reload.
    const SCameraPose target = found->second;
    StartMove(target, time);
    return true;
}

// Goes back to the pose the scene was loaded with, under the same timing rules as a move to a
// named camera.
void CScene::ResetCameraMove(float time)
{
    const SCameraPose target = startPose;
    StartMove(target, time);
}

// On false, out is left untouched, so the caller has to test the result or preset it.
bool CScene::GetDummyTransform(const char* name, CTransform& out) const
{
    if (!name)
        return false;
    const auto found = dummies.find(name);
    if (found == dummies.end())
        return false;
    out = found->second;
    return true;
}
