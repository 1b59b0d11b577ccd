#pragma once
// BRAIN_SPIKES: floor spikes that warn, come out and go in again.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <string>

class CComponentBrainSpikesDef : public CComponentBrainDef {
public:
    explicit CComponentBrainSpikesDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES; }

    const std::string& GetAnimOut() const { return animOut; }
    const std::string& GetAnimIn() const { return animIn; }
    const std::string& GetAnimWarning() const { return animWarning; }
    bool GetWorldEvents() const { return worldEvents; }
    float GetActivationDelay() const { return activationDelay; }

private:
    std::string animOut;
    std::string animIn;
    std::string animWarning;
    bool worldEvents = false;
    float activationDelay = 0.2f;

    static std::span<const ComponentKeys::SKey<CComponentBrainSpikesDef>> Keys();
};

// Floor spikes driven by the synchronization events (and, with
// WORLD_EVENTS, by the world's): they switch their animation and their
// physics, the hurting is the entity's other components'.
class CComponentBrainSpikes : public CComponentBrain {
public:
    enum EState : std::int32_t { STATE_IN = 0, STATE_WARNING = 1, STATE_OUT = 2 };

    CComponentBrainSpikes(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES; }
    // Starts in, forced.
    bool PostInit() override;
    // Replaces the brain's: the three synchronization events only.
    void HandleEntityEvent(const SEntityEvent& event) override;
    void OnWorldEvent(const SWorldEvent& event) override;

    // Nothing for the current state unless forced; physics on only when out,
    // and then without collisions for ACTIVATION_DELAY.
    void SetState(std::int32_t state, bool force);
    std::int32_t GetState() const { return state; }

private:
    std::int32_t state = STATE_IN;
};
