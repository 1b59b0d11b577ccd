#pragma once
// BUMPER: throws what touches it back at once under prediction, and flashes
// its light for every bump, predicted or confirmed, once.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <map>

class CComponentBumperDef;
namespace Engine {
class CEnginePointLightWrapper;
}

class CComponentBumperClient : public IClientComponent {
public:
    // Beyond the round trip, before a predicted bump counts as unconfirmed.
    static constexpr float kConfirmationSlack = 0.099f;

    CComponentBumperClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentBumperClient() override { CComponentBumperClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_BUMPER; }

    // Fails only when a light manager refuses the flash light.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    // Once per replay step: the repeat delays run down.
    void UpdateExtrapolate(float dt) override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void OnEntityContact(const CHandle<CClientEntity>& other) override;

    float GetFlashTimer() const { return flashTimer; }
    float GetLightLevel() const { return lightLevel; }
    bool IsLightOn() const { return lightOn; }
    float GetConfirmationWait() const { return confirmationWait; }
    std::uint32_t GetFlashCount() const { return flashCount; }
    bool IsPending(std::uint16_t id) const { return pendingPredictions.contains(id); }
    Engine::CEnginePointLightWrapper* GetLight() const { return light; }

protected:
    // The client session's round trip and prediction switch; a test gives its own.
    virtual std::uint32_t RoundTripMs() const;
    virtual bool IsPredictionOn() const;

private:
    const CComponentBumperDef* Def() const;
    float ConfirmationTime() const;
    CVector3 LightPosition() const;
    void Flash(bool predicted);

    std::map<std::uint16_t, float> stepContacts;       // repeat delay left
    std::map<std::uint16_t, float> pendingPredictions; // seconds until unconfirmed
    std::int16_t lastBumped = -1;
    std::uint16_t lastCounter = 0;
    bool skipFirstSnapshot = true;
    Engine::CEnginePointLightWrapper* light = nullptr; // owned
    float flashTimer = 0.0f;
    float confirmationWait = 0.0f;
    float lightLevel = 0.0f;
    bool lightOn = false;
    std::uint32_t flashCount = 0;
};
