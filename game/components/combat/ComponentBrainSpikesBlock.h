#pragma once
// BRAIN_SPIKES_BLOCK: a block of spikes that strikes fast and returns slowly.

#include "core/math/Vector3.h"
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

class CComponentBrainSpikesBlock : public CComponentBrain {
public:
    CComponentBrainSpikesBlock(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES_BLOCK; }
    const CVector3& GetMoveDirection() const { return moveDirection; }
    const CVector3& GetSideDirection() const { return sideDirection; }

private:
    CVector3 moveDirection{0.0f, 0.0f, 1.0f};
    CVector3 sideDirection{1.0f, 0.0f, 0.0f};
};
