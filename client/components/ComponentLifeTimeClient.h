#pragma once
// LIFE_TIME: the client's own count of the entity's remaining life. Others
// read it to blink or fade before the end; a client-only entity removes
// itself when it runs out, a mirrored one waits at 0 for the server.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentLifeTimeClient : public IClientComponent {
public:
    // Second flag word: the server holds the count.
    static constexpr std::uint32_t kPausedFlag = 0x1000000;

    CComponentLifeTimeClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }

    // LIFE_TIME less the entity's estimated age (initValue, milliseconds), not below 0.
    bool Init(std::uint32_t initValue) override;
    void Update(float dt) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    float GetRemainingTime() const { return remaining; }
    bool IsPaused() const { return paused; }
    bool PredictsDeath() const { return predictsDeath; }

private:
    float remaining = 0.0f; // seconds
    bool paused = false;
    bool predictsDeath = false;
};
