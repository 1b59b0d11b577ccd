/*
 * Answers questions about entities near a hit and converts floats to unsigned values within range.
 * Most lookups accept a null entity or world and return null or false.
 */
#include "game/components/combat/TakeDamageLookups.h"

#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/MatchManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <cmath>

namespace TakeDamageLookups {

std::uint32_t RoundHalfUp(float x)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(x > 0.0f))
        return 0;
    const float rounded = std::floor(x + 0.5f);
    // The limit is the largest float below 2 to the power 32; casting anything beyond the range
    // would be undefined. In range, 2.5 gives 3 and 2.4 gives 2.
    return rounded >= 4294967040.0f ? 0xFFFFFF00u : static_cast<std::uint32_t>(rounded);
}

std::uint32_t Truncated(float x)
{
    if (!(x > 0.0f))
        return 0;
    return x >= 4294967040.0f ? 0xFFFFFF00u : static_cast<std::uint32_t>(x);
}

CWorld* WorldOf(const CEntity* entity)
{
    CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

CComponentTakeDamage* TakeDamageOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
}

bool IsLiving(CEntity* entity)
{
    const CComponentTakeDamage* health = TakeDamageOf(entity);
    // A null entity is not living, though it has no health component either.
    return entity != nullptr && (health == nullptr || !health->IsDead());
}

CComponentDamage* DamageOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentDamage*>(entity->GetComponent(COMPONENT_DAMAGE)) : nullptr;
}

CHandle<CEntity> RootOf(const CHandle<CEntity>& start)
{
    CHandle<CEntity> root = start;
    // Bounded: a parent cycle must not hang the server.
    for (int depth = 0; depth < 64; ++depth) {
        CEntity* entity = root.Get();
        // Stops at the last entity whose parent no longer resolves. A start handle that does not
        // resolve comes back unchanged.
        if (entity == nullptr || entity->GetParentHandle().Get() == nullptr)
            break;
        root = entity->GetParentHandle();
    }
    return root;
}

bool IsFrenzyActive(CEntity& entity)
{
    const auto* frenzy = dynamic_cast<const CComponentTavorak*>(entity.GetComponent(COMPONENT_TAVORAK));
    return frenzy != nullptr && frenzy->IsActive();
}

bool IsArenaMatch(const CWorld* world)
{
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    return match != nullptr && match->IsArenaMatch();
}

} // namespace TakeDamageLookups
