#pragma once
// A scene file placed and played: a camera with named poses, lights, models
// with animation graphs, particle systems and named dummy transforms, with
// the environment template and sky box it asks for. The scene owns what it
// creates, flushes, interpolates and submits it each frame, flickers its
// tilting lights, and moves its camera between poses with an eased blend
// and an idle sway.

#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "engine/scene/SceneGraphHook.h"
#include "engine/scene/cameras/SceneCamera.h"

#include <map>
#include <string>
#include <vector>

namespace Anim {
class CAnimGraphHandle;
}

namespace Engine {
class CEngineLightWrapper;
class CEngineModelWrapper;
class CEngineParticleWrapper;
} // namespace Engine

struct SCameraPose {
    CTransform transform;
    float fieldOfView = 0.0f;
};

struct SSceneLight {
    Engine::CEngineLightWrapper* wrapper = nullptr;
    bool playerLight = false;
    bool tilt = false;
    float flickerFactor = 1.0f;
    // The file's "MULT": the base the flicker swings around.
    float multiplier = 1.0f;
};

struct SSceneModel {
    Engine::CEngineModelWrapper* wrapper = nullptr;
    Anim::CAnimGraphHandle* graph = nullptr;
};

struct SSceneParticle {
    Engine::CEngineParticleWrapper* wrapper = nullptr;
};

class CScene : public Anim::IAnimNodeInfoProvider {
public:
    static constexpr const char* kDefaultTemplate = "EnvironmentTemplates/Default.def";

    CScene() = default;
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // The graphs of the scene read no values.
    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }

    bool LoadSceneFile(const char* path);
    void Clear();
    // Hands environment, sky box, sun and player light to the environment.
    bool Activate();
    // Once per frame, between logic updates.
    void Update(float timeStep);
    // At render time, with the frame's interpolation factor.
    void Interpolate(float timeStep, float alpha);
    void SubmitAll();
    // False (and nothing changes) for a name without a pose.
    bool MoveCamera(const char* name, float time);
    void ResetCameraMove(float time);
    bool GetDummyTransform(const char* name, CTransform& out) const;
    void SetCameraSway(bool on) { sway = on; }

    bool IsLoaded() const { return loaded; }
    CSceneCamera* GetCamera() const { return camera; }
    const std::vector<SSceneLight>& GetLights() const { return lights; }
    const std::vector<SSceneModel>& GetModels() const { return models; }
    const std::vector<SSceneParticle>& GetParticles() const { return particles; }
    const std::map<std::string, SCameraPose>& GetNamedCameras() const { return namedCameras; }
    const std::string& GetEnvironmentTemplate() const { return environmentTemplate; }
    const std::string& GetSkyBox() const { return skyBox; }
    const SCameraPose& GetStartPose() const { return startPose; }
    bool HasSun() const { return sunPresent; }
    const CVector3& GetSunDirection() const { return sunDirection; }
    const CColor& GetSunColor() const { return sunColor; }
    float GetSunMultiplier() const { return sunMultiplier; }
    bool GetSunLightShafts() const { return sunLightShafts; }
    float GetSunLightShaftsIntensity() const { return sunLightShaftsIntensity; }
    bool GetSunShadows() const { return sunShadows; }

    // The camera's rotation as a scene file's quaternion gives it: heading
    // and tilt kept, roll dropped.
    static CQuaternion CameraRotation(const CQuaternion& written);
    // The eased share of a move at t in [0, 1].
    static float EaseInOut(float t);

private:
    void StartMove(const SCameraPose& target, float time);

    bool loaded = false;
    CSceneCamera* camera = nullptr;
    std::vector<SSceneLight> lights;
    std::vector<SSceneModel> models;
    std::vector<SSceneParticle> particles;
    std::map<std::string, CTransform> dummies;
    std::map<std::string, SCameraPose> namedCameras;
    float totalTime = 0.0f;
    std::string environmentTemplate;
    std::string skyBox;
    bool sunPresent = false;
    bool sunEnabled = false;
    bool sunLightShafts = false;
    CColor sunColor{1.0f, 1.0f, 1.0f, 1.0f};
    float sunMultiplier = 1.0f;
    float sunLightShaftsIntensity = 0.0f;
    bool sunShadows = false;
    CVector3 sunDirection{0.0f, 0.0f, 0.0f};
    SCameraPose startPose;
    SCameraPose fromPose;
    SCameraPose toPose;
    float moveElapsed = 0.0f;
    float moveDuration = 0.0f;
    bool sway = false;
    CVector3 swayBase{0.0f, 0.0f, 0.0f};
    float swayClock1 = 0.0f;
    float swayClock2 = 0.0f;
};
