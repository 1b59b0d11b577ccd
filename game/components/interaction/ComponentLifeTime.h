#pragma once
// LIFE_TIME: an entity that lives for a while. A client may spawn an
// entity of its own that has one, so it counts as client-only although it
// also runs on the server.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>

class CComponentLifeTimeDef : public IComponentDef {
public:
    explicit CComponentLifeTimeDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }
    bool HasClientPart() const override { return true; }
    bool IsClientOnly() const override { return true; }

    float GetLifeTime() const { return lifeTime; } // seconds
    float GetShrinkTime() const { return shrinkTime; }
    float GetProximityRadius() const { return proximityRadius; }
    bool GetPredictDeathOnClient() const { return predictDeathOnClient; }
    // A proximity radius starts the count paused until someone comes near.
    bool IsPaused() const { return paused; }

private:
    float lifeTime = 1.0f;
    float shrinkTime = 0.0f;
    float proximityRadius = -1.0f;
    bool predictDeathOnClient = false;
    bool paused = false;

    static std::span<const ComponentKeys::SKey<CComponentLifeTimeDef>> Keys();
};

// Counts the entity's time down and ends it below 0; a paused count waits
// for a player's avatar within the radius, or for someone to resume it.
class CComponentLifeTime : public IComponent {
public:
    static constexpr std::uint32_t kShrinkFlag = 0x400000;  // first flag word
    static constexpr std::uint32_t kPausedFlag = 0x1000000; // second flag word

    CComponentLifeTime(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }
    // The remaining time and the paused state from the definition.
    bool Init() override;
    void Update(float dt) override;
    // The shrink bit once, when SHRINK_TIME or less remains; the paused bit
    // while paused.
    void WriteSnapshot(SNetEntityState& state) override;

    float GetRemainingTime() const { return remainingTime; }
    bool IsPaused() const { return paused; }
    // Pauses or resumes the count from outside (a picked item waits).
    void SetWaitingForPlayer(bool on) { paused = on; }
    // A full LIFE_TIME again, the shrink to be told again; paused stays.
    void Restart();

private:
    // The first player in the game whose live avatar is within the radius.
    bool IsPlayerNear(float radius) const;

    float remainingTime = 1.0f; // seconds
    bool paused = false;
    bool shrinkSent = false;
};
