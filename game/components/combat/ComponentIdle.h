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

class CComponentIdle : public CComponentBrain {
public:
    CComponentIdle(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_IDLE; }
    // A random turn direction, and up to 0.2 either way on the speed and the
    // radius, around the entity's position.
    bool Init() override;
    float GetTurnDirection() const { return turnDirection; }
    float GetAngularSpeed() const { return angularSpeed; }
    float GetRadius() const { return radius; }
    const CVector3& GetHomePosition() const { return homePosition; }

private:
    float turnDirection = 1.0f;
    float angularSpeed = 1.5f; // rad/s
    float radius = 2.0f;
    CVector3 homePosition;
};
