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

class CComponentBrainSpikes : public CComponentBrain {
public:
    CComponentBrainSpikes(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES; }
};
