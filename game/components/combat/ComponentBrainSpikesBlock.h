#pragma once
// BRAIN_SPIKES_BLOCK: a block of spikes that strikes fast and returns slowly.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

class CComponentPhysic;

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

// Watches the four directions around it for a foe in the open, rams it
// along that axis, strikes again while one stays in line, and slides home.
class CComponentBrainSpikesBlock : public CComponentBrain {
public:
    enum EPhase : std::int32_t { PHASE_WATCHING = 0, PHASE_ATTACKING = 1, PHASE_STOPPED = 2, PHASE_RETURNING = 3 };
    static constexpr float kGiveUpTime = 10.0f;
    static constexpr float kRenewDelay = 1.0f;
    // At or below this squared speed the block has been stopped.
    static constexpr float kStoppedSpeedSquared = 1.0f;

    CComponentBrainSpikesBlock(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_SPIKES_BLOCK; }
    void Update(float dt) override;
    // Nothing pushes the block: its linear factor is zero until it attacks.
    bool PostInit() override;

    // Along the direction, or for a renewed attack at no more than the
    // square root of the nearest hit; false when no foe is in the open.
    bool TryAttack(const CVector3& direction, const CVector3& side, bool renewed);

    std::int32_t GetPhase() const { return phase; }
    float GetPhaseTime() const { return phaseTime; }
    const CVector3& GetMoveDirection() const { return moveDirection; }
    const CVector3& GetSideDirection() const { return sideDirection; }

private:
    const CComponentBrainSpikesBlockDef* BlockDef() const;
    CComponentPhysic* Physic() const;
    void Watch();
    void Return();

    std::int32_t phase = PHASE_WATCHING;
    float phaseTime = 0.0f;
    CVector3 moveDirection{0.0f, 0.0f, 1.0f};
    CVector3 sideDirection{1.0f, 0.0f, 0.0f};
};
