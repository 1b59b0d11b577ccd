#pragma once
// BRAIN_IDLE: an entity that idles (IDLE_TYPE: NONE 0, CIRCLE 1; another
// name is NONE).

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>

class CComponentIdleDef : public CComponentBrainDef {
public:
    explicit CComponentIdleDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_IDLE; }

    std::int32_t GetIdleType() const { return idleType; }

private:
    std::int32_t idleType = 0;

    static std::span<const ComponentKeys::SKey<CComponentIdleDef>> Keys();
};

// Circles the entity around at the height it was placed (CIRCLE); NONE
// runs only the brain base.
class CComponentIdle : public CComponentBrain {
public:
    static constexpr std::int32_t kIdleNone = 0;
    static constexpr std::int32_t kIdleCircle = 1;

    CComponentIdle(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    void Update(float dt) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_IDLE; }
    // With an entity: the centre and angle from where it stands, then the
    // turn direction, the turn rate and the speed drawn from the world's
    // generator in that order.
    bool Init() override;

    const CVector3& GetCentre() const { return centre; }
    float GetAngle() const { return angle; }
    float GetTurnDirection() const { return turnDirection; }
    float GetTurnRate() const { return turnRate; }
    float GetSpeed() const { return speed; }
    std::int32_t GetIdleType() const { return idleType; }

private:
    CVector3 centre;
    float angle = 0.0f; // radians
    float turnDirection = 1.0f;
    float turnRate = 1.5f; // radians per second
    float speed = 2.0f;    // units per second
    std::int32_t idleType = kIdleNone;
};
