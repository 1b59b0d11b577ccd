/*
 * Reads weighted groups of enemies from a definition tree and turns a list of positions into
 * spawned entities. Loading sorts the groups into buckets keyed by member count and makes the
 * weights in each bucket cumulative, so that one random number picks a group. Spawning works on
 * its own copies of the positions and wave settings: it draws a group from the largest bucket that
 * fits, has it create its members and repeats with what is left. The spawner gathers positions
 * between waves and passes them to the table.
 */
#include "game/components/EnemyGroup.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentParams.h"
#include "game/dungeon/DungeonTemplate.h"
#include "game/world/ArchetypeSet.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// The team of the enemies.
constexpr std::uint8_t kEnemyTeam = 2;
constexpr float kActivationDelay = 1.0f;

// The sum in 64 bits, held to the parameter's range: a file's LEVEL may be
// any unsigned value.
std::int32_t MemberLevel(std::uint32_t level, std::int32_t offset)
{
    const std::int64_t sum = static_cast<std::int64_t>(level) + offset;
    // LEVEL 4294967295 with offset 0 becomes 2147483647; LEVEL 1 with offset -3 gives -2, as
    // negative levels pass through.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

bool CEnemyGroup::Load(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    loaded = true;
    const std::uint32_t count = block.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef child = block.GetChildAt(i);
        SEnemyGroupMember member;
        const char* name = child.GetString("NAME", "");
        // Assigning a null pointer to a std::string is undefined, so null becomes an empty name.
        member.name = name ? name : "";
        member.level = child.GetUInt("LEVEL", 1);
        members.push_back(std::move(member));
    }
    return true;
}

void CEnemyGroup::Clear()
{
    members.clear();
    loaded = false;
}

void CEnemyGroup::Spawn(CEntityManager* entities, const std::vector<CVector3>& positions, const SEnemyWave& wave) const
{
    if (!entities || !wave.random)
        return;
    // Drawn before any member is made: if the chosen one is skipped below, no other takes the flag
    // over. -1 matches no index.
    const std::int64_t special =
        wave.forceSpecial ? static_cast<std::int64_t>(wave.random->RangeInt(0, GetMemberCount() - 1)) : -1;
    for (std::size_t i = 0; i < members.size() && i < positions.size(); ++i) {
        const SEnemyGroupMember& member = members[i];
        CComponentParamsMap params;
        params.AddParams(COMPONENT_LEVEL).SetInt("LEVEL", MemberLevel(member.level, wave.levelOffset));
        if (static_cast<std::int64_t>(i) == special)
            params.AddParams(COMPONENT_SPECIAL_ENEMY).SetBool("FORCE_SPECIAL_ENEMY", true);
        const CArchetypeSet* set = wave.dungeon ? wave.dungeon->FindTileSet(member.name.c_str()) : nullptr;
        if (!set)
            continue;
        // A member without a set uses up no random number, and its position stays empty because i
        // indexes both lists.
        CArchetype* archetype = set->Pick(RandomRange(*wave.random, 0.0f, 1.0f), 0, nullptr);
        if (!archetype)
            continue;
        const CHandle<CEntity> handle = entities->CreateEntity(kEnemyTeam, archetype, positions[i], CVector3(0, 0, 0),
                                                               wave.parent, wave.zone, params, 0, false, 0, 0);
        if (!handle.IsValid())
            continue;
        if (wave.activate)
            handle.Get()->SetActive(true, kActivationDelay);
        if (wave.spawned)
            wave.spawned->push_back(handle);
    }
}

bool CEnemyGroupTable::LoadFile(const char* path)
{
    if (!path || !*path)
        return false;
    DefinitionBlock::CDefNodeRef root;
    // If both attempts fail, Load is never reached and the table keeps its previous content.
    if (!root.LoadDefFile(path, -1, false) && !root.LoadDefFile(path, -1, true))
        return false;
    return Load(root);
}

bool CEnemyGroupTable::Load(const DefinitionBlock::CDefNodeRef& root)
{
    Clear();
    loaded = true;
    const std::uint32_t count = root.GetChildCount();
    for (std::uint32_t i = 0; i < count && loaded; ++i) {
        const DefinitionBlock::CDefNodeRef child = root.GetChildAt(i);
        auto group = std::make_unique<CEnemyGroup>();
        if (!group->Load(child)) {
            loaded = false;
            break;
        }
        SEnemyGroupChoice choice;
        choice.probability = child.GetFloat("PROBABILITY", 1.0f);
        // Read before the move below, which leaves group null.
        const std::uint32_t size = group->GetMemberCount();
        choice.group = std::move(group);
        buckets[size].push_back(std::move(choice));
    }
    NormalizeProbabilities();
    return loaded;
}

void CEnemyGroupTable::NormalizeProbabilities()
{
    // Weights 1 and 3 become 0.25 and 1.0. Run this once per load: a second pass would turn those
    // into 0.2 and 1.0.
    for (auto& [size, choices] : buckets) {
        float sum = 0.0f;
        for (const SEnemyGroupChoice& choice : choices)
            sum += choice.probability;
        if (CompareFloats(sum, 0.0f, GetEpsilon()) == 0)
            sum = 1.0f;
        float running = 0.0f;
        for (SEnemyGroupChoice& choice : choices) {
            running += choice.probability / sum;
            choice.probability = running;
        }
    }
}

bool CEnemyGroupTable::AcquireResources()
{
    bool ok = true;
    for (auto& [size, choices] : buckets) {
        for (SEnemyGroupChoice& choice : choices) {
            if (!ok)
                return false;
            ok = choice.group->AcquireResources();
        }
    }
    return ok;
}

void CEnemyGroupTable::ReleaseResources()
{
    // The reverse of the order in which AcquireResources walks the groups.
    for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket) {
        for (auto choice = bucket->second.rbegin(); choice != bucket->second.rend(); ++choice)
            choice->group->ReleaseResources();
    }
}

void CEnemyGroupTable::Clear()
{
    // The largest size first, the last choice first.
    for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket) {
        for (auto choice = bucket->second.rbegin(); choice != bucket->second.rend(); ++choice)
            choice->group.reset();
    }
    buckets.clear();
    loaded = false;
}

void CEnemyGroupTable::SpawnGroups(CEntityManager* entities, std::vector<CVector3> positions, SEnemyWave wave) const
{
    if (!wave.random)
        return;
    std::size_t left = positions.size();
    while (left > 0) {
        // upper_bound finds the first size above left, and one step back is the largest that fits.
        // With sizes 2, 3 and 5 and 4 positions left, that is 3; the last position then stays
        // unused.
        auto bucket = buckets.upper_bound(static_cast<std::uint32_t>(std::min<std::size_t>(left, 0xFFFFFFFFu)));
        if (bucket == buckets.begin())
            break;
        --bucket;
        const std::uint32_t size = bucket->first;
        // A group without members would never reduce left, and the loop would not end.
        if (size == 0)
            break;
        // Reduced before the draw, so the loop ends even when no choice is taken.
        left -= size;
        const float r = RandomRange(*wave.random, 0.0f, 1.0f);
        // The first choice whose cumulative value is not below r wins: with 0.25 and 1.0, 0.1
        // takes the first and 0.6 the second.
        const SEnemyGroupChoice* taken = nullptr;
        for (const SEnemyGroupChoice& choice : bucket->second) {
            // r may exceed the last cumulative value by rounding only.
            if (CompareFloats(r, choice.probability, GetEpsilon()) != 1) {
                taken = &choice;
                break;
            }
        }
        if (!taken)
            continue;
        taken->group->Spawn(entities, positions, wave);
        positions.erase(positions.begin(), positions.begin() + std::min<std::size_t>(size, positions.size()));
        // Changes only this call's copy of the wave, so later groups get no special member.
        wave.forceSpecial = false;
    }
}

bool CEnemyGroupSpawner::Init()
{
    // Positions added before Init are dropped here.
    Reset();
    ready = true;
    return true;
}

void CEnemyGroupSpawner::Reset()
{
    positions.clear();
    ready = false;
}

void CEnemyGroupSpawner::SpawnAndClear(const SEnemyWave& wave)
{
    if (table)
        table->SpawnGroups(entities, positions, wave);
    // Cleared even without a table, so no position carries over into the next wave.
    positions.clear();
}
