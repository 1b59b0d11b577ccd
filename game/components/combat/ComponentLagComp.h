#pragma once
// LAG_COMPESATION (the key is spelled so): the past positions kept so that
// a shot is judged where its shooter saw the target.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A recorded physics parameter of one tick.
struct SLagCompPhysicParam {
    std::int32_t kind = 0;
    float value = 0.0f;
};

class CComponentLagCompDef : public IComponentDef {
public:
    explicit CComponentLagCompDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LAG_COMPESATION; }
};

// One tick of the rewind history.
struct SLagCompRecord {
    std::int32_t tick = -1; // empty
    std::vector<SLagCompPhysicParam> params;
};

class CComponentLagComp : public IComponent {
public:
    static constexpr std::size_t kRecords = 10;

    CComponentLagComp(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LAG_COMPESATION; }

    const std::array<SLagCompRecord, kRecords>& GetRecords() const { return records; }
    bool HasPendingPosition() const { return pendingPositionSet; }

private:
    std::array<SLagCompRecord, kRecords> records;
    [[maybe_unused]] std::uint32_t tickCounter = 0;
    CVector3 pendingPosition;
    bool pendingPositionSet = false;
};
