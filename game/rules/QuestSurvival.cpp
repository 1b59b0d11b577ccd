/*
 * Runs the hordes from timers while the quest is in its running state. Update waits for the first
 * horde, then paces the spawns and decides when the next horde is due. StartHorde refills the
 * spawners with random picks and announces the horde number; SpawnStep releases the picks one by
 * one and collects the new entities in members, which Update counts to see whether the horde is
 * beaten. A missing tile set or spawner sets nothingToSpawn, which ends the hordes for good
 * although the quest still reports itself as running.
 */
#include "game/rules/QuestSurvival.h"

#include "core/math/Random.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/rules/QuestManagerServer.h"
#include "game/session/Server.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeSet.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>

namespace {

CComponentSpawner* SpawnerOf(const CHandle<CEntity>& handle)
{
    CEntity* entity = handle.Get();
    return entity ? dynamic_cast<CComponentSpawner*>(entity->GetComponent(COMPONENT_SPAWNER)) : nullptr;
}

// Spawned members come after the others: the time the spawner waits is the
// quest's, not the entry's.
constexpr float kEntryDelay = 0.0f;

} // namespace

// A failed allocation gives null, which the manager turns into a false result instead of an
// exception.
IQuest* MakeSurvivalQuest(CQuestManagerServer& manager) { return new (std::nothrow) CQuestSurvival(manager); }

CQuestSurvival::CQuestSurvival(CQuestManagerServer& manager) : world(manager.GetWorld())
{
    if (TileSet() == nullptr) {
        nothingToSpawn = true;
        std::fprintf(stderr, "survival quest: the level has no %s tile set, no hordes come\n", kTileSetName);
    }
}

// Horde 1 brings 5 and horde 30 brings 63; from horde 31 on the cap of 64 holds.
std::uint32_t CQuestSurvival::MembersFor(std::uint32_t n) { return std::min(3u + 2u * n, kMaxMembersPerSpawner); }

const CArchetypeSet* CQuestSurvival::TileSet() const
{
    const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr;
    return dungeon ? dungeon->GetTemplates().dungeon.FindTileSet(kTileSetName) : nullptr;
}

void CQuestSurvival::Update(float dt)
{
    if (state != kStateRunning || nothingToSpawn || world == nullptr)
        return;
    hordeTime += dt;
    if (horde == 0) {
        if (hordeTime >= kFirstHordeDelay)
            StartHorde();
        return;
    }
    if (IsSpawning()) {
        spawnTime += dt;
        if (spawnTime >= kSpawnInterval) {
            // Subtracting keeps the remainder: 0.9 plus 0.3 leaves 0.2 towards the next step. At
            // most one step runs per Update, so after a long frame the following updates catch up.
            spawnTime -= kSpawnInterval;
            SpawnStep();
        }
    }
    // Both tests are needed: without the first, killing the early members would end a horde whose
    // spawners still had some to bring.
    const bool cleared = !IsSpawning() && GetLivingMemberCount() == 0;
    if (cleared || hordeTime >= kHordeTimeLimit)
        StartHorde();
}

void CQuestSurvival::Stop() { state = kStateStopped; }

bool CQuestSurvival::IsSpawning() const
{
    return std::any_of(spawners.begin(), spawners.end(), [](const SHordeSpawner& s) { return s.left > 0; });
}

// A member is dead when its handle is empty, its destruction is pending or its damage component
// says so. One without that component counts as living until it is removed. The world is not
// checked for null, as only a horde adds members and a horde needs a world.
bool CQuestSurvival::IsMemberDead(const CHandle<CEntity>& member) const
{
    const CEntity* entity = member.Get();
    if (entity == nullptr)
        return true;
    const CEntityManager* entities = world->GetEntityManager();
    if (entities && entities->IsPendingDestruction(entity->GetId()))
        return true;
    const auto* damage = dynamic_cast<const CComponentTakeDamage*>(
        const_cast<CEntity*>(entity)->GetComponent(COMPONENT_TAKE_DAMAGE));
    return damage != nullptr && damage->IsDead();
}

std::size_t CQuestSurvival::GetLivingMemberCount() const
{
    return static_cast<std::size_t>(std::count_if(members.begin(), members.end(),
                                                  [this](const CHandle<CEntity>& m) { return !IsMemberDead(m); }));
}

void CQuestSurvival::StartHorde()
{
    CEntityManager* entities = world->GetEntityManager();
    const CArchetypeSet* set = TileSet();
    std::vector<CHandle<CEntity>> found;
    if (entities)
        entities->FindEntitiesByName(CVector3(0.0f, 0.0f, 0.0f), kSpawnerName, std::numeric_limits<float>::max(),
                                     found, true);
    // The name alone is not enough: entities without a spawner component are dropped, so the loop
    // below can use the component unchecked.
    std::erase_if(found, [](const CHandle<CEntity>& h) { return SpawnerOf(h) == nullptr; });
    if (found.empty() || set == nullptr) {
        if (found.empty())
            std::fprintf(stderr, "survival quest: the level has no %s, no hordes come\n", kSpawnerName);
        nothingToSpawn = true;
        return;
    }
    // The number stays at 255 once reached, and hordes go on coming at that size.
    horde = std::min(horde + 1, kMaxHorde);
    hordeTime = 0.0f;
    spawnTime = 0.0f;
    // Survivors of a horde that ran out of time stay in the level but no longer count.
    members.clear();
    spawners.clear();
    const std::uint32_t count = MembersFor(horde);
    CRandom& random = world->GetRandom();
    for (const CHandle<CEntity>& handle : found) {
        CComponentSpawner* spawner = SpawnerOf(handle);
        spawner->Reset();
        // Entries the last horde had not used yet are dropped, so they do not mix with the new
        // ones.
        spawner->ClearSpawnEntries();
        std::uint32_t added = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            // Two draws are made per member, this one first, even when the pick then fails.
            // Changing their number or order changes what a given random sequence brings.
            const float r = static_cast<float>(random.Next()) / 32767.0f;
            const CArchetype* archetype = set->Pick(r, random.Next());
            if (archetype == nullptr)
                continue;
            spawner->AddSpawnEntry(archetype->GetName(), kEntryDelay, true);
            ++added;
        }
        // The count of entries really added, not the planned one, so that failed picks cost no
        // spawn turns.
        spawners.push_back({handle, added});
    }
    if (IServer* server = world->GetServer()) {
        // Lowest byte first whatever the machine's byte order: horde 5 is sent as 5, 0, 0, 0.
        const std::uint8_t payload[4] = {static_cast<std::uint8_t>(horde), static_cast<std::uint8_t>(horde >> 8),
                                         static_cast<std::uint8_t>(horde >> 16),
                                         static_cast<std::uint8_t>(horde >> 24)};
        server->SendLogicCommand(kAllClients, kHordeCommand, payload, sizeof payload);
    }
    // The first member of each spawner comes at once, the second after the spawn interval.
    SpawnStep();
}

void CQuestSurvival::SpawnStep()
{
    for (SHordeSpawner& entry : spawners) {
        if (entry.left == 0)
            continue;
        CComponentSpawner* spawner = SpawnerOf(entry.entity);
        if (spawner == nullptr) {
            // Destroyed meanwhile: what it still had to bring never comes.
            entry.left = 0;
            continue;
        }
        // Counted down before the spawn, so a spawn that yields nothing still uses its turn and
        // the horde can end.
        --entry.left;
        // The new members are the ids that SpawnNext appends past this size.
        const std::size_t before = spawner->GetSpawned().size();
        spawner->SpawnNext();
        const std::vector<std::uint16_t>& now = spawner->GetSpawned();
        CEntityManager* entities = world->GetEntityManager();
        for (std::size_t i = before; i < now.size() && entities; ++i)
            members.push_back(entities->GetEntityById(now[i]));
    }
}
