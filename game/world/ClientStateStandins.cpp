#include "game/world/ClientStateStandins.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentSet.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> environmentEffects{true};

bool SameRecord(const SNetEntityState& a, const SNetEntityState& b)
{
    std::uint8_t left[SNetEntityState::kSize];
    std::uint8_t right[SNetEntityState::kSize];
    a.Write(left);
    b.Write(right);
    return std::memcmp(left, right, sizeof left) == 0;
}

} // namespace

void WriteEntityStatesStandin(const CEntityManager& entities, CSnapshot& snapshot, const CSnapshot* previous)
{
    const std::size_t total = entities.GetEntityCount();
    std::size_t found = 0;
    // Ids are handed out from the bottom, so the walk ends soon after the last one.
    for (std::uint32_t id = 0; id < 0xFFFF && found < total; ++id) {
        const CHandle<CEntity> handle = entities.GetEntityById(static_cast<std::uint16_t>(id));
        CEntity* entity = handle.Get();
        if (!entity)
            continue;
        ++found;
        SNetEntityState state;
        if (entity->IsActive())
            state.flags |= SNetEntityState::kFlagActive;
        if (entity->IsVisible())
            state.flags |= SNetEntityState::kFlagVisible;
        PackVector3Short(entity->GetPosition(), state.position);
        state.yaw = FloatToHalf(entity->GetYaw());
        state.archetypeId = entity->GetArchetypeId();
        state.team = entity->GetTeam();
        if (CComponentSet* components = entity->GetComponentSet())
            components->WriteSnapshot(state);
        std::uint32_t stamp = snapshot.GetSequence();
        if (previous) {
            const auto& map = previous->GetEntityStateMap();
            const auto at = std::lower_bound(map.begin(), map.end(), id,
                                             [](const CSnapshot::SEntityEntry& e, std::uint32_t key) { return e.id < key; });
            if (at != map.end() && at->id == id && SameRecord(at->state, state))
                stamp = at->stamp;
        }
        snapshot.AddEntityState(static_cast<std::uint16_t>(id), state, stamp);
    }
}

bool GetEnvironmentEffectsFlagStandin()
{
    return environmentEffects.load(std::memory_order_relaxed);
}

void SetEnvironmentEffectsFlagStandin(bool on)
{
    environmentEffects.store(on, std::memory_order_relaxed);
}
