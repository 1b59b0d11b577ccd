/*
 * Keeps a ring of per-tick physics changes and plays one slot back when a tick is simulated again.
 * OnNetworkTick opens a slot, and RecordPhysicParam fills it during live play. During a
 * re-simulation that method only sets aside the new steering, which UpdateExtrapolate puts into
 * the old record before applying it, so the steering must arrive before the replay.
 */
#include "game/components/combat/ComponentLagComp.h"

#include "game/session/NetSwitches.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <algorithm>

bool CComponentLagComp::Init()
{
    if (!IComponent::Init())
        return false;
    SetInitialised(true);
    return true;
}

void CComponentLagComp::OnNetworkTick()
{
    IComponent::OnNetworkTick();
    // The counter moves first, so the slot cleared is the one the coming changes go into: tick 23
    // reuses slot 3, dropping tick 13.
    ++tickCounter;
    SLagCompRecord& record = records[tickCounter % kRecords];
    record.steering = -1;
    record.params.clear();
}

void CComponentLagComp::RecordPhysicParam(const SPhysicParamRecord& record)
{
    const CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    if (manager != nullptr && manager->IsResimulating()) {
        if (record.code == PHYSIC_PARAM_STEER) {
            pendingVector = record.vector;
            pendingValue = record.value;
            pending = true;
        }
        return;
    }
    SLagCompRecord& tick = records[tickCounter % kRecords];
    tick.params.push_back(record);
    // A later steering in the same tick takes over the index, so the last one is marked for
    // replacement.
    if (record.code == PHYSIC_PARAM_STEER)
        tick.steering = static_cast<std::int32_t>(tick.params.size() - 1);
}

void CComponentLagComp::UpdateExtrapolate(std::int32_t ticks, float dt)
{
    IComponent::UpdateExtrapolate(ticks, dt);
    // Negative ticks count as 0. The cap of 8 makes the reach at most 9, which in a ring of 10
    // never comes round to the current slot.
    const std::uint32_t n = std::min(static_cast<std::uint32_t>(std::max(ticks, 0)), kMaxTicksBack);
    CEntity* entity = GetEntity();
    auto* physic = entity ? static_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
    // A tick from before the entity was made has nothing to replay; the
    // index stays positive in the first ticks.
    if (physic != nullptr && tickCounter >= n + 1) {
        // At counter 23 with n = 2 this is (23 + 10 - 3) % 10 = 0, the slot of tick 20.
        SLagCompRecord& record = records[(tickCounter + kRecords - n - 1) % kRecords];
        // Without a pending steering the recorded one is zeroed, not repeated. The change is
        // written into the record itself, so a later replay of this slot starts from it.
        if (record.steering >= 0 && static_cast<std::size_t>(record.steering) < record.params.size()) {
            SPhysicParamRecord& steering = record.params[static_cast<std::size_t>(record.steering)];
            steering.vector = pending ? pendingVector : CVector3();
            steering.value = pending ? pendingValue : 0.0f;
        }
        // Replays record nothing, so the list does not change under the loop.
        for (const SPhysicParamRecord& change : record.params)
            physic->SetPhysicParam(change.code, change.vector, change.value, true);
    }
    // Dropped even when nothing was replayed, so a steering cannot leak into a later pass.
    pending = false;
}

std::uint32_t CComponentLagComp::GetDelayTicks() const
{
    if (!IsLagCompensationEnabled())
        return 0;
    const CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    const IServer* server = world ? world->GetServer() : nullptr;
    // With no server to ask, the latency counts as 0, which gives 3 ticks.
    const std::uint32_t rtt = server ? server->GetClientLatency(entity->GetOwnerPlayerIndex()) : 0;
    constexpr std::uint32_t tick = 33; // 1/30 s in whole milliseconds
    // Half up: (a + tick / 2) / tick on whole numbers. Wide enough for any rtt.
    const std::uint64_t ahead = static_cast<std::uint64_t>(rtt / 2) + 99u;
    // Doubling both sides keeps the half of the odd 33: an rtt of 100 gives 149, and (298 + 33) /
    // 66 is 5.
    return static_cast<std::uint32_t>((ahead * 2 + tick) / (2 * tick));
}
