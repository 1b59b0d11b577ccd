#pragma once
// LIFE_TIME: an entity that lives for a while. A client may spawn an
// entity of its own that has one, so it counts as client-only although it
// also runs on the server.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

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

class CComponentLifeTime : public IComponent {
public:
    CComponentLifeTime(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }
    // The remaining time from the definition.
    bool Init() override;

    float GetRemainingTime() const { return remainingTime; }
    // Stand-ins (ComponentStandins.cpp), recorded only: the countdown waiting
    // until a player comes within the radius, and the countdown started
    // again from LIFE_TIME.
    void SetWaitingForPlayer(bool on);
    void Restart();

private:
    float remainingTime = 1.0f; // seconds
};
