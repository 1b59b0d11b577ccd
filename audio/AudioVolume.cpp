#include "audio/AudioVolume.h"

#include "core/math/MathUtils.h"

void CAudioVolume::Reset(float newLevel)
{
    level = newLevel;
    target = newLevel;
    rate = 0.0f;
    direction = kIdle;
}

void CAudioVolume::FadeTo(float newTarget, float seconds, AudioVolumeCallback newCallback, void* newUser,
                          int newUserInt)
{
    target = newTarget;
    // A negative time would fade away from the target and never end: it
    // counts as no time at all.
    if (CompareFloats(seconds, 0.0f, EPSILON) > 0) {
        const int side = CompareFloats(target, level, EPSILON);
        if (side != 0) {
            direction = side > 0 ? kFadingUp : kFadingDown;
            rate = (target - level) / seconds;
            callback = newCallback;
            user = newUser;
            userInt = newUserInt;
            return;
        }
        direction = kIdle;
    } else {
        direction = kIdle;
        level = target;
    }
    rate = 0.0f;
    if (newCallback)
        newCallback(newUser, newUserInt);
}

void CAudioVolume::Update(float dt)
{
    if (direction == kFadingUp) {
        level += dt * rate;
        if (level >= target)
            EndFade();
    } else if (direction == kFadingDown) {
        level += dt * rate;
        if (level <= target)
            EndFade();
    }
}

void CAudioVolume::EndFade()
{
    level = target;
    direction = kIdle;
    // Cleared before the call, so a callback that starts the next fade keeps
    // that fade's callback.
    const AudioVolumeCallback ended = callback;
    void* const endedUser = user;
    const int endedUserInt = userInt;
    callback = nullptr;
    user = nullptr;
    userInt = 0;
    if (ended)
        ended(endedUser, endedUserInt);
}
