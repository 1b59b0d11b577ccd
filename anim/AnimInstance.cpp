/*
 * Plays one clip by moving a time counted in frames and blending the clip's sample at that time
 * into a pose. Init derives the start time and the signed rate from the play mode. Advance turns
 * elapsed time or travelled distance into a frame step, then wraps or clamps the result, and
 * BlendBone samples at the time it left.
 */
#include "anim/AnimInstance.h"

#include "anim/AnimManager.h"
#include "anim/AnimNames.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Anim {

namespace {

constexpr const char* kPlayModeNames[] = {"LOOP", "ONE_TIME", "LOOP_REVERSE", "ONE_TIME_REVERSE"};
constexpr const char* kAdvanceModeNames[] = {"TIME", "SPACE"};

// A double holds every 32-bit integer exactly, so the sum can be tested before the cast, which is
// undefined out of range. The negated tests also catch NaN, which gives the minimum.
std::int32_t AddSaturated(std::int32_t value, double turns)
{
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    const double sum = static_cast<double>(value) + turns;
    if (!(sum > kLow))
        return std::numeric_limits<std::int32_t>::min();
    if (!(sum < kHigh))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(sum);
}

} // namespace

std::int32_t AnimPlayModeFromName(const char* name, std::int32_t defaultValue)
{
    return FindAnimName(kPlayModeNames, name, defaultValue);
}

std::int32_t AnimAdvanceModeFromName(const char* name, std::int32_t defaultValue)
{
    return FindAnimName(kAdvanceModeNames, name, defaultValue);
}

CAnimInstance::CAnimInstance(CAnimManager* manager) : IResourceInstance(manager), clips(manager) {}

CAnimInstance::~CAnimInstance() { CAnimInstance::ReleaseResource(); }

bool CAnimInstance::Init(std::int32_t handle, std::int32_t newPlayMode, std::int32_t newAdvanceMode, float speed)
{
    ReleaseResource();
    if (IResourceInstance::SetResource(handle) && clips) {
        clip = clips->GetResource(handle);
        // Two frames make lastFrame at least 1, which WrapLoop needs as a divisor.
        if (clip && clip->IsLoaded() && clip->GetFrameCount() >= 2) {
            lastFrame = static_cast<float>(clip->GetFrameCount() - 1);
            if (newPlayMode == ANIM_PLAY_ONE_TIME_REVERSE) {
                time = lastFrame;
                rate = -speed;
            } else if (newPlayMode == ANIM_PLAY_LOOP_REVERSE) {
                // A reversed loop starts at 0, not at the end: with lastFrame 30, a first step of
                // -1 wraps to 29 and counts -1 loops.
                time = 0.0f;
                rate = -speed;
            } else {
                time = 0.0f;
                rate = speed;
            }
            previousTime = time;
            playMode = newPlayMode;
            advanceMode = newAdvanceMode;
            finished = 0;
            loops = previousLoops = 0;
            return true;
        }
    }
    ReleaseResource();
    return false;
}

bool CAnimInstance::SetResource(std::int32_t handle)
{
    return Init(handle, ANIM_PLAY_LOOP, ANIM_ADVANCE_TIME, 1.0f);
}

void CAnimInstance::ReleaseResource()
{
    clip = nullptr;
    IResourceInstance::ReleaseResource();
}

void CAnimInstance::Advance(const SAnimAdvanceInfo& info)
{
    // Stored before the early return, so a finished clip shows no movement between previous and
    // current time.
    previousLoops = loops;
    previousTime = time;
    if (finished || !clip)
        return;
    float delta = 0.0f;
    if (advanceMode == ANIM_ADVANCE_TIME) {
        delta = rate * info.dt * clip->GetFramesPerSecond();
    } else if (advanceMode == ANIM_ADVANCE_SPACE) {
        const CVector3 clipMotion = clip->GetMotion();
        const float length = clipMotion.Length();
        if (std::fabs(length) > 0.00001f) {
            const CVector3& moved = info.motion.position;
            // The share of the clip's own motion that the model covered. For a clip motion of
            // length 2 and a move of 1 along it, the dot product gives 2 / 4 = 0.5, or 15 frames
            // when lastFrame is 30. Moving backwards gives a negative share, except with
            // distanceOnly, which ignores direction.
            const float amount = info.distanceOnly ? moved.Length() / length : clipMotion.Dot(moved) / (length * length);
            delta = rate * amount * lastFrame;
        }
    }
    // An infinite or NaN step (a model teleported, a bad rate) does not move
    // the clip rather than poisoning its time.
    const float moved = time + delta;
    if (std::isfinite(delta) && std::isfinite(moved))
        time = moved;
    switch (playMode) {
    case ANIM_PLAY_LOOP:
    case ANIM_PLAY_LOOP_REVERSE:
        WrapLoop();
        break;
    case ANIM_PLAY_ONE_TIME:
        if (time > lastFrame) {
            finished = 1;
            time = lastFrame;
        }
        break;
    case ANIM_PLAY_ONE_TIME_REVERSE:
        if (time < 0.0f) {
            finished = 1;
            time = 0.0f;
        }
        break;
    default:
        break;
    }
}

void CAnimInstance::WrapLoop()
{
    if (time >= 0.0f && time < lastFrame)
        return;
    // However far the step went, one remainder and one count of whole turns.
    const double period = lastFrame;
    // With lastFrame 10, a time of 25 gives rest 5 and 2 turns; a time of -3 gives rest 7 and -1
    // turns.
    const double start = time;
    double rest = std::fmod(start, period);
    if (rest < 0.0)
        rest += period;
    double turns = std::round((start - rest) / period);
    float wrapped = static_cast<float>(rest);
    // Narrowing to float can round a rest just under the period up to it. That becomes 0 and one
    // more turn, so the time stays below lastFrame.
    if (wrapped >= lastFrame) {
        wrapped -= lastFrame;
        turns += 1.0;
    }
    if (wrapped < 0.0f)
        wrapped = 0.0f;
    time = wrapped;
    loops = AddSaturated(loops, turns);
}

void CAnimInstance::BlendBone(std::span<CTransform> pose, std::int32_t bone, float w) const
{
    if (!clip || bone < 0 || static_cast<std::size_t>(bone) >= pose.size() ||
        static_cast<std::uint32_t>(bone) >= clip->GetTrackCount())
        return;
    CTransform sample;
    clip->SampleBone(sample, static_cast<std::uint32_t>(bone), time);
    pose[static_cast<std::size_t>(bone)].BlendTowards(sample, w * weight);
}

} // namespace Anim
