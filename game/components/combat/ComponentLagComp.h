#pragma once
// LAG_COMPESATION (the key is spelled so): keeps the physics changes of the
// last ten network ticks so that a re-simulated tick applies them again, with
// the freshly computed steering in place of the one recorded then; and tells
// how many ticks the owning player's actions lag behind the server.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/combat/ComponentPhysic.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CComponentLagCompDef : public IComponentDef {
public:
    explicit CComponentLagCompDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LAG_COMPESATION; }
};

// The changes of one tick, with the position of its steering (code 4) in them.
struct SLagCompRecord {
    std::int32_t steering = -1; // none
    std::vector<SPhysicParamRecord> params;
};

class CComponentLagComp : public IComponent {
public:
    static constexpr std::size_t kRecords = 10;
    static constexpr std::uint32_t kMaxTicksBack = 8;

    CComponentLagComp(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_LAG_COMPESATION; }

    bool Init() override;
    void OnNetworkTick() override;
    // Replays the record of the tick ticks + 1 back (at most 9).
    void UpdateExtrapolate(std::int32_t ticks, float dt) override;

    // A live change of the entity's physics. During a re-simulation pass only
    // a steering is kept, as the pending one for the replay.
    void RecordPhysicParam(const SPhysicParamRecord& record);
    // round((rtt / 2 + 99) / 33) for the owning player's slot; 0 with lag
    // compensation switched off.
    std::uint32_t GetDelayTicks() const;

    const std::array<SLagCompRecord, kRecords>& GetRecords() const { return records; }
    std::uint32_t GetTickCounter() const { return tickCounter; }
    bool HasPendingSteering() const { return pending; }

private:
    std::array<SLagCompRecord, kRecords> records;
    std::uint32_t tickCounter = 0;
    CVector3 pendingVector;
    float pendingValue = 0.0f;
    bool pending = false;
};
