#pragma once
// BRAIN_PLAYER: the client half of the player's brain. During the prediction
// replay it turns the local player's input into a velocity and a facing with
// the server brain's own movement functions; it also plays the PvP hit sound
// and shakes the camera on the graph's signal.

#include "anim/AnimEvent.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentBrainPlayerClient : public IClientComponent, public Anim::IAnimEventListener {
public:
    enum EControlMode : std::int32_t {
        CONTROL_FREE = 0,
        CONTROL_FEARED = 1,
        CONTROL_CHARMED = 2,
        CONTROL_STUNNED = 3,
        CONTROL_DEAD = 4,
        CONTROL_SPECIAL = 5,
    };
    static constexpr float kShakeDuration = 0.4f;
    static constexpr float kShakeAmplitude = 0.15f;

    CComponentBrainPlayerClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentBrainPlayerClient() override { CComponentBrainPlayerClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }

    // Listens to the ANIMATION component's camera events.
    bool PostInit(std::uint32_t initValue) override;
    void Deinit() override;

    // The local player's entity only, while its control is free.
    void ApplyInput(float dt, const SPlayerInput& input) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    // Movement speed and control mode from the local player's block.
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override;

    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    float GetMovementSpeed() const { return movementSpeed; }
    std::int32_t GetControlMode() const { return controlMode; }
    bool IsRestricted() const { return restricted; }
    bool IsFrenzy() const { return frenzy; }
    std::uint8_t GetHitCounter() const { return hitCounter; }
    bool IsListening() const { return listening; }

private:
    bool IsLocalPlayerEntity() const;

    float movementSpeed = 1.0f;
    std::int32_t controlMode = CONTROL_FREE;
    bool listening = false;
    bool restricted = false;
    bool frenzy = false;
    std::uint8_t hitCounter = 0; // two bits
};
