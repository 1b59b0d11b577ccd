#pragma once
// One playing clip: the clip time in frames, the play and advance modes, the
// loop counters, and the blend of the clip's sample into a pose.

#include "anim/AnimAdvanceInfo.h"
#include "core/files/Resource.h"
#include "core/math/Transform.h"

#include <cstdint>
#include <span>

namespace Anim {

class CAnim;
class CAnimManager;

enum EAnimPlayMode : std::int32_t {
    ANIM_PLAY_LOOP = 0,
    ANIM_PLAY_ONE_TIME = 1,
    ANIM_PLAY_LOOP_REVERSE = 2,
    ANIM_PLAY_ONE_TIME_REVERSE = 3,
};

enum EAnimAdvanceMode : std::int32_t {
    ANIM_ADVANCE_TIME = 0,
    ANIM_ADVANCE_SPACE = 1,
};

// Exact names; a null, missing or unknown name gives the default.
std::int32_t AnimPlayModeFromName(const char* name, std::int32_t defaultValue);
std::int32_t AnimAdvanceModeFromName(const char* name, std::int32_t defaultValue);

class CAnimInstance : public IResourceInstance {
public:
    explicit CAnimInstance(CAnimManager* manager);
    ~CAnimInstance() override;

    // Binds the clip and sets the start values of the play mode; fails for -1,
    // a clip that is not loaded or one of fewer than 2 frames.
    bool Init(std::int32_t handle, std::int32_t playMode, std::int32_t advanceMode, float speed);
    // Init with LOOP, TIME and speed 1.
    bool SetResource(std::int32_t handle) override;
    void ReleaseResource() override;

    void Advance(const SAnimAdvanceInfo& info);
    // Moves pose[bone] toward the clip's sample by w times the weight; a bone
    // outside the pose or the clip's tracks is left alone.
    void BlendBone(std::span<CTransform> pose, std::int32_t bone, float w) const;

    const CAnim* GetClip() const { return clip; }
    std::int32_t GetPlayMode() const { return playMode; }
    std::int32_t GetAdvanceMode() const { return advanceMode; }
    std::int32_t IsFinished() const { return finished; }
    float GetTime() const { return time; }
    float GetPreviousTime() const { return previousTime; }
    float GetRate() const { return rate; }
    float GetWeight() const { return weight; }
    float GetLastFrame() const { return lastFrame; }
    std::int32_t GetLoops() const { return loops; }
    std::int32_t GetPreviousLoops() const { return previousLoops; }

private:
    // Brings a looping time into [0, last frame) in one step.
    void WrapLoop();

    CAnimManager* clips;
    CAnim* clip = nullptr;
    std::int32_t playMode = ANIM_PLAY_LOOP;
    std::int32_t advanceMode = ANIM_ADVANCE_TIME;
    std::int32_t finished = 0;
    float time = 0.0f;
    float rate = 1.0f;
    float weight = 1.0f;
    float lastFrame = 0.0f;
    std::int32_t loops = 0;
    std::int32_t previousLoops = 0;
    float previousTime = 0.0f;
};

} // namespace Anim
