#pragma once
// The developer scene for checking the engine: a free camera, the boss's eye
// with its graph, a red and a blue shadow-casting light, falling ashes, the
// intro film as a flat picture and a few debug-drawn convex volumes that the
// pad's test vectors move. It has no screens and no exit of its own.

#include "anim/AnimableModel.h"
#include "core/math/Vector3.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>

class CFreeCamera;
struct SPadState;
namespace Anim {
class CAnimGraphHandle;
}
namespace Engine {
class CEngineModelWrapper;
class CEngineParticleWrapper;
class CEnginePointLightWrapper;
class CEngineSpotLightWrapper;
} // namespace Engine
namespace Video {
class CVideoPlayer;
}

class CTestGameMode : public IGameMode, public Anim::IAnimNodeInfoProvider {
public:
    static constexpr const char* kModel = "Models/BossEye.mdl";
    static constexpr const char* kGraph = "AnimGraphs/BossEye.ang";
    static constexpr const char* kParticles = "ParticleSystems/Ashes.ps";
    static constexpr const char* kVideo = "Video/Intro.ogv";

    explicit CTestGameMode(CClient* client);
    ~CTestGameMode() override;

    bool Load() override;
    bool Init() override;
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    void Shutdown() override;
    std::int32_t GetModeId() const override { return MODE_TEST; }

    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }

    // One step of the pad's test controls: B held pauses the film, X held
    // stops it; A, B or X with a direction moves the test vectors.
    void ApplyPad(const SPadState& pad, float dt);

    CFreeCamera* GetCamera() const { return camera.get(); }
    Engine::CEngineModelWrapper* GetModel() const { return model.get(); }
    Anim::CAnimGraphHandle* GetGraph() const { return graph; }
    Engine::CEnginePointLightWrapper* GetPointLight() const { return pointLight.get(); }
    Engine::CEngineSpotLightWrapper* GetSpotLight() const { return spotLight.get(); }
    Engine::CEngineParticleWrapper* GetParticles() const { return particles.get(); }
    Video::CVideoPlayer* GetVideoPlayer() const { return video.get(); }
    const CVector3& GetBoxOffset() const { return boxOffset; }
    const CVector3& GetSweep() const { return sweep; }
    float GetTimer() const { return timer; }
    // The debug volumes the last Render drew.
    std::int32_t GetDrawnVolumeCount() const { return drawnVolumes; }

protected:
    // Tests open the film without a decode thread.
    virtual bool OpenVideo(Video::CVideoPlayer& player);

private:
    std::unique_ptr<CFreeCamera> camera;
    std::unique_ptr<Engine::CEngineModelWrapper> model;
    Anim::CAnimGraphHandle* graph = nullptr; // owned; Destroy deletes it
    std::unique_ptr<Video::CVideoPlayer> video;
    std::unique_ptr<Engine::CEnginePointLightWrapper> pointLight;
    std::unique_ptr<Engine::CEngineSpotLightWrapper> spotLight;
    std::unique_ptr<Engine::CEngineParticleWrapper> particles;
    float timer = 0.0f;
    // Moved by the pad: where the green box sits, and how the clipped volume
    // is swept.
    CVector3 boxOffset{0.0f, 0.0f, 0.0f};
    CVector3 sweep{0.3f, -1.0f, 0.2f};
    std::int32_t drawnVolumes = 0;
};
