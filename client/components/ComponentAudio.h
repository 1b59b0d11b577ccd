#pragma once
// AUDIO: the sounds an entity plays. Every other client component of the
// entity plays its named sounds through this one; a name the bank lacks plays
// nothing.

#include "anim/AnimEvent.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <memory>

class CComponentAudioDef;

// A tracked sound as the component drives it: the emitter a bank hands out
// and takes back.
class IComponentSoundEmitter {
public:
    virtual ~IComponentSoundEmitter() = default;
    virtual void SetVolumeImmediate(float volume) = 0;
    // endState: an Audio::EAudioPlayerState, AUDIO_PLAYER_NONE for no change.
    virtual void FadeTo(float volume, float seconds, std::int32_t endState) = 0;
    virtual void SetState(std::int32_t state) = 0;
    // Where the next update moves it.
    virtual void SetTargetPosition(const CVector3& position) = 0;
    // Current and previous position both: no velocity from a jump.
    virtual void PlaceAt(const CVector3& position) = 0;
    virtual void Update(float dt) = 0;
};

// The entity's instance of its sound bank.
class IComponentSoundBank {
public:
    virtual ~IComponentSoundBank() = default;
    virtual bool PlayAt(const char* name, bool localPlayer, const CVector3& position, float volume, float pitch,
                        float radiusScale) = 0;
    // Null when nothing could be played; the emitter stays the bank's and is
    // handed back with StopPlayer.
    virtual IComponentSoundEmitter* PlayTracked(const char* name, const CVector3& position, bool loop, float volume,
                                                float pitch, float radiusScale) = 0;
    virtual void StopPlayer(IComponentSoundEmitter* emitter, float fadeSeconds) = 0;
};

class CComponentAudio : public IClientComponent, public Anim::IAnimEventListener {
public:
    static constexpr float kEmitterFadeIn = 0.5f;
    static constexpr float kEmitterFadeOut = 1.0f;
    static constexpr float kEmitterStopFade = 0.5f;

    CComponentAudio(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentAudio() override { CComponentAudio::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_AUDIO; }

    // A missing bank leaves the component silent, never failed.
    bool Init(std::uint32_t initValue) override;
    // Listens to the ANIMATION component, starts the emitter silent and plays
    // the creation sound.
    bool PostInit(std::uint32_t initValue) override;
    void Deinit() override;

    void Update(float dt) override;
    // The emitter follows the active flag.
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    // The death sound, for every removal.
    void OnDestroyed(bool withEffects) override;

    // PLAY_SOUND only, and only for an entity the player can see.
    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    // Once at the entity's smoothed position; false without a bank or when
    // nothing was played.
    bool PlaySound(const char* name);

    // A player's entity makes its hurt sound only on its own client.
    virtual void OnTakeDamage();
    virtual void OnPlayerDead();
    virtual void OnPickup();
    virtual void OnUse();

    bool HasBank() const { return bank != nullptr; }
    bool HasEmitter() const { return emitter != nullptr; }
    bool IsListening() const { return listening; }

protected:
    // The bank instance of the definition's bank; null for none. A test
    // gives its own.
    virtual std::unique_ptr<IComponentSoundBank> CreateSoundBank(std::int32_t bankId);

private:
    const CComponentAudioDef* AudioDef() const;
    // The local player's entity or one of its children: LOCAL_PLAYER_SOUND
    // entries play without a position.
    bool IsLocalPlayerSound() const;

    bool listening = false;
    std::unique_ptr<IComponentSoundBank> bank;
    IComponentSoundEmitter* emitter = nullptr; // the bank's
    bool lastActive = false;
};
