/*
 * Puts goods on the level's item stands at the shop's first update. One stock mode is drawn for
 * the whole shop, then a name is picked for each stand, either fixed or rolled through the drop
 * manager, and the stand's own spawner creates the item. The spawners must already be in their
 * user state by then, or they create nothing. What appears is marked for sale if it is a pickup.
 */
#include "game/components/interaction/ComponentShop.h"

#include "core/math/Random.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropType.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <vector>

namespace {

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

} // namespace

void CComponentShop::Update(float dt)
{
    IComponent::Update(dt);
    if (stocked)
        return;
    StockItems();
    // Set even when StockItems found no world or no stand, so there is no second attempt.
    stocked = true;
}

std::string CComponentShop::RollDropType(std::uint32_t dropType) const
{
    CWorld* world = WorldOf(GetEntity());
    CDropManager* drops = world ? world->GetDropManager() : nullptr;
    std::uint16_t id = 0;
    // The drop type is a bit number and RollDrops takes a mask, so type 3 would be passed as 8.
    if (drops == nullptr || !drops->RollDrops(1u << dropType, &id))
        return {};
    const CArchetype* archetype = world->GetArchetypeManager()->GetArchetype(id);
    return archetype ? archetype->GetName() : std::string();
}

std::string CComponentShop::ChooseItem(std::uint32_t mode) const
{
    switch (mode) {
    case STOCK_ZUMBRA:
        return "JUVO_ZUMBRA";
    case STOCK_RELIC:
        return "JUVO_RELIC";
    case STOCK_WEAPON:
        return RollDropType(DROP_TYPE_WEAPON);
    default:
        break;
    }
    // Five bands of 0.2 each: r = 0.7 fails the first test, passes the second and rolls a weapon.
    // The world is used unchecked because StockItems has tested it.
    const float r = RandomRange(WorldOf(GetEntity())->GetRandom(), 0.0f, 1.0f);
    if (r > 0.8f)
        return RollDropType(DROP_TYPE_JUVO);
    if (r > 0.6f)
        return RollDropType(DROP_TYPE_WEAPON);
    if (r > 0.4f)
        return "JUVO_RELIC";
    if (r > 0.2f)
        return "JUVO_ZUMBRA";
    return "HEALTHPOTION";
}

void CComponentShop::StockItems()
{
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (world == nullptr || entities == nullptr || world->GetArchetypeManager() == nullptr)
        return;
    std::vector<CHandle<CEntity>> stands;
    entities->FindEntitiesByName(CVector3(0.0f, 0.0f, 0.0f), kStandName, kStandRadius, stands, false);
    if (stands.empty())
        return;
    // Drawn once before the loop so that the stands share it. Modes 0 and 1 both reach the default
    // case of ChooseItem, which then draws anew per stand.
    const std::uint32_t mode = world->GetRandom().RangeInt(STOCK_MIXED, STOCK_WEAPON);
    for (const CHandle<CEntity>& stand : stands) {
        CEntity* entity = stand.Get();
        if (entity == nullptr)
            continue;
        const std::string name = ChooseItem(mode);
        if (name.empty() || world->GetArchetypeManager()->FindArchetype(name) == nullptr)
            continue;
        auto* spawner = dynamic_cast<CComponentSpawner*>(entity->GetComponent(COMPONENT_SPAWNER));
        if (spawner == nullptr)
            continue;
        CEntity* item = spawner->SpawnFromUser(name).Get();
        auto* pickup = item ? dynamic_cast<CComponentPickup*>(item->GetComponent(COMPONENT_PICKUP)) : nullptr;
        if (pickup)
            pickup->SetForSale(true);
    }
}
