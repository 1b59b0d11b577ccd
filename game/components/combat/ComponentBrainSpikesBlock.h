#pragma once
// BRAIN_SPIKES_BLOCK: a block of spikes that strikes fast and returns slowly.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

class CComponentBrainSpikesBlockDef : public CComponentBrainDef {
public:
    explicit CComponentBrainSpikesBlockDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES_BLOCK; }

    float GetAttackVelocity() const { return attackVelocity; }
    float GetReturnVelocity() const { return returnVelocity; }

private:
    float attackVelocity = 10.0f;
    float returnVelocity = 2.5f;

    static std::span<const ComponentKeys::SKey<CComponentBrainSpikesBlockDef>> Keys();
};
