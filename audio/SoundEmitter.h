#pragma once
// A sound effect played at a point in the world with a radius beyond which
// it is silent. Positional emitters are placed in the listener's space every
// update; emitters flagged not positional play at the listener.

#include "audio/AudioPlayer.h"
#include "core/math/Vector3.h"

#include <cstdint>

class IDbgDraw;

namespace Audio {

class CAudioContext;

class CSoundEmitter : public CAudioPlayer {
public:
    static constexpr std::uint32_t kNoOwner = 0xFFFFFFFFu;

    CSoundEmitter(CAudioManager* manager, CAudioContext* context);
    ~CSoundEmitter() override;

    // Holds one reference on the sound; false for a sound of -1 or a handle
    // the sound-effect manager does not hold.
    virtual bool OpenSound(std::uint32_t ownerLow, std::uint32_t ownerHigh, std::int32_t sound,
                           std::uint32_t newPriority, std::uint32_t newFlags);
    void Close() override;
    std::uint32_t GetLength() const override;
    std::uint32_t GetSampleRate() const override;
    // Submits the whole effect from the player's position, looping with the loop flag.
    bool AcquireVoice() override;
    void ReleaseVoice() override;
    bool HasVoice() const override { return slot != -1; }
    void SetVoiceState(std::int32_t voiceState) override;
    void ApplyToVoice(float volumeValue, float pitchValue) override;
    std::int32_t GetVoiceState() const override;
    // Velocity from the last move, then the position in listener space.
    void UpdatePosition(float dt) override;
    // Counted from the frame the voice was submitted from, so that a sound
    // that lost its voice and got one back runs on instead of replaying.
    std::uint32_t GetPlayPosition() const override;
    void OnVoiceLost(std::int32_t lostSlot) override;

    // A jump: no velocity comes of it.
    void SetPosition(const CVector3& position);
    // The next update derives the velocity from the move.
    void MoveTo(const CVector3& position) { currentPosition = position; }
    void SetRadius(float newRadius) { radius = newRadius; }
    void DrawDebug(IDbgDraw& drawer) const;

    bool IsOpened() const { return opened; }
    std::int32_t GetSound() const { return sound; }
    std::uint32_t GetOwnerLow() const { return ownerLow; }
    std::uint32_t GetOwnerHigh() const { return ownerHigh; }
    float GetRadius() const { return radius; }
    std::int32_t GetSlot() const { return slot; }
    const CVector3& GetCurrentPosition() const { return currentPosition; }
    const CVector3& GetListenerSpacePosition() const { return listenerPosition; }
    const CVector3& GetVelocity() const { return velocity; }
    const CVector3& GetRelativeVelocity() const { return relativeVelocity; }

private:
    bool opened = false;
    CAudioContext* context; // not owned
    CVector3 previousPosition;
    CVector3 currentPosition;
    CVector3 listenerPosition;
    CVector3 velocity;
    CVector3 relativeVelocity;
    std::uint32_t ownerLow = kNoOwner;
    std::uint32_t ownerHigh = kNoOwner;
    std::int32_t sound = -1;
    float radius = 10.0f;
    std::int32_t slot = -1;
    // The frame the held voice started from.
    std::uint32_t startFrame = 0;
};

} // namespace Audio
