#pragma once
// A volume that can fade: the holder's value times a fade level. Used by one
// thread; nothing here locks.

#include <cstdint>

// Called once when a fade ends.
using AudioVolumeCallback = int (*)(void* user, int userInt);

class CAudioVolume {
public:
    explicit CAudioVolume(float value = 1.0f) : value(value) {}

    void Set(float newValue) { value = newValue; }
    float Get() const { return value; }
    float GetLevel() const { return level; }
    // 0 when muted, else value times level.
    float GetValue() const { return muted ? 0.0f : value * level; }

    void SetMuted(bool on) { muted = on; }
    bool IsMuted() const { return muted; }

    // Stops any fade at the given level; a stored callback stays and is not called.
    void Reset(float newLevel);
    // Fades the level to target over the seconds; an immediate change (no
    // time, or already there) calls the callback during the call.
    void FadeTo(float newTarget, float seconds, AudioVolumeCallback callback = nullptr, void* user = nullptr,
                int userInt = 0);
    void Update(float dt);

    bool IsFading() const { return direction != kIdle; }
    float GetTarget() const { return target; }
    float GetRate() const { return rate; }
    std::int32_t GetDirection() const { return direction; }

    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kFadingUp = 1;
    static constexpr std::int32_t kFadingDown = 2;

private:
    void EndFade();

    float value;
    float level = 1.0f;
    float target = 1.0f;
    float rate = 0.0f; // level change per second, negative when fading down
    std::int32_t direction = kIdle;
    AudioVolumeCallback callback = nullptr;
    void* user = nullptr;
    int userInt = 0;
    bool muted = false;
};
