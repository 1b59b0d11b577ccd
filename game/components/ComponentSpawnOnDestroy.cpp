/*
 * Loads what an entity leaves behind, acquires the archetypes this needs, and creates the new
 * entities when the old one is destroyed or, for the death variant, when its DEAD event arrives.
 * Load fills the entries, the single archetype and the drop masks; the acquire and release pair
 * tracks what is held, so a partial acquisition can be given back. Both triggers end in
 * SpawnArchetypes, which makes either the forced archetype alone or the drops, the single
 * archetype and the entries. ApplyParams must have run before the trigger for a forced archetype
 * to count.
 */
#include "game/components/ComponentSpawnOnDestroy.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSpawnOnDeath.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

#include <cstdio>

namespace {

// Entities one entry spawns from a single destruction, all in one step.
// Shipped archetypes spawn one; past a few hundred a single death would fill
// the world's entity table (65,534) and spend the step failing to add more.
constexpr std::uint32_t kMaxSpawnsPerEntry = 256;

} // namespace

bool CComponentSpawnOnDestroyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // A failure of the base does not stop the reading: the keys below are still filled in, and the
    // result is reported at the end.
    const bool ok = IComponentDef::Load(params, archetypeName);
    spawnInAngles = params.GetBool("SPAWN_IN_ANGLES", false);
    ignoreDestroyNoImpact = params.GetBool("IGNORE_DESTROY_NO_IMPACT", false);
    inheritDamage = params.GetBool("INHERIT_DAMAGE", false);
    damageFactor = params.GetFloat("DAMAGE_FACTOR", 1.0f);
    const DefinitionBlock::CDefNodeRef list = params.GetChild("ARCHETYPES");
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const DefinitionBlock::CDefNodeRef node = list.GetChildAt(i);
        SSpawnOnDestroyEntry entry;
        // A missing NUM means one; an explicit 0 is kept and makes the entry spawn nothing.
        entry.num = node.GetUInt("NUM", 1);
        const char* name = node.GetString("NAME", "");
        entry.name = name ? name : "";
        // An excessive count is cut and not refused: NUM 1000 becomes 256 with a message, and the
        // load still succeeds.
        if (entry.num > kMaxSpawnsPerEntry) {
            std::fprintf(stderr, "Archetype \"%s\": spawns of \"%s\" NUM %u is more than %u; using %u\n",
                         archetypeName.c_str(), entry.name.c_str(), static_cast<unsigned>(entry.num),
                         static_cast<unsigned>(kMaxSpawnsPerEntry), static_cast<unsigned>(kMaxSpawnsPerEntry));
            entry.num = kMaxSpawnsPerEntry;
        }
        entry.randomOffset = node.GetBool("RANDOM_OFFSET", false);
        entry.spawnCool = node.GetBool("SPAWN_COOL", false);
        entry.spawnCoolForce = node.GetFloat("SPAWN_COOL_FORCE", 1.0f);
        entries.push_back(std::move(entry));
    }
    const char* single = params.GetString("ARCHETYPE", "");
    archetype = single ? single : "";
    const DefinitionBlock::CDefNodeRef dropGroup = params.GetChild("DROP_GROUP");
    if (!dropGroup.IsEmpty()) {
        DefBlocks::ReadDropGroup(dropGroup, dropTypeMask, &probabilities);
        // A second group only beside a first one.
        const DefinitionBlock::CDefNodeRef secondary = params.GetChild("SECONDARY_DROP_GROUP");
        if (!secondary.IsEmpty())
            DefBlocks::ReadDropGroup(secondary, secondaryDropTypeMask, &secondaryProbabilities);
    } else if (entries.empty()) {
        // 254 has bits 1 to 7 set and bit 0 clear. Only entries or a drop group prevent this
        // default; a definition that names just ARCHETYPE gets it as well.
        dropTypeMask = kAnyDropMask;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentSpawnOnDestroyDef::Clear()
{
    // Load appends to the entries and leaves a mask alone when its group is absent, so these must
    // be emptied before another load. The flags, the damage factor and the single archetype are
    // assigned anew by each Load and need no reset.
    entries.clear();
    dropTypeMask = 0;
    probabilities.clear();
    secondaryDropTypeMask = 0;
    secondaryProbabilities.clear();
    IComponentDef::Clear();
}

// The first failure ends the acquisition; the release gives back only what
// is held, so it stays balanced after a failure.
bool CComponentSpawnOnDestroyDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    for (const SSpawnOnDestroyEntry& entry : entries) {
        if (!DefBlocks::AcquireArchetypes(manager, {entry.name.c_str()}))
            return false;
        // Counted only after success: if the third of five entries fails, the count is 2 and the
        // release gives back just the first two.
        acquiredEntries++;
    }
    if (!DefBlocks::AcquireArchetypes(manager, {archetype.c_str()}))
        return false;
    archetypeAcquired = true;
    if (dropTypeMask == 0)
        return true;
    CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr;
    // Having no drop tables is no failure as long as there is a manager; there is then nothing to
    // hold for the drops.
    if (!drops)
        return manager != nullptr;
    dropsAcquired = true;
    return drops->AcquireDropTypes(dropTypeMask);
}

// Reads the drop mask and the names again to know what to give back, so it has to run before Clear
// empties them.
void CComponentSpawnOnDestroyDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (dropsAcquired) {
        if (CDropManagerDef* drops = manager ? manager->GetDropDefs() : nullptr)
            drops->ReleaseDropTypes(dropTypeMask);
        dropsAcquired = false;
    }
    if (archetypeAcquired)
        DefBlocks::ReleaseArchetypes(manager, {archetype.c_str()});
    archetypeAcquired = false;
    // Goes from the last acquired entry to the first and leaves the count at 0, so a second
    // release gives back no entry twice.
    for (; acquiredEntries > 0; --acquiredEntries)
        DefBlocks::ReleaseArchetypes(manager, {entries[acquiredEntries - 1].name.c_str()});
}

void CComponentSpawnOnDestroy::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    // The null default tells an absent name from an empty one. An empty name still sets the forced
    // flag, and the entity then leaves nothing at all.
    if (const char* name = params.GetStringOr("FORCED_ARCHETYPE", nullptr)) {
        forced = true;
        forcedArchetype = name;
    }
}

void CComponentSpawnOnDestroy::OnDestroyed(bool noDrops)
{
    IComponent::OnDestroyed(noDrops);
    // The death variant inherits this method, and without the test it would spawn on its DEAD
    // event and again on destruction.
    if (GetType() == COMPONENT_SPAWN_ON_DESTROY)
        SpawnArchetypes(CHandle<CEntity>(), noDrops);
}

namespace {

// There, not on its way out, and not dead.
bool IsLive(const CEntity* entity)
{
    if (!entity)
        return false;
    const CEntityManager* entities = entity->GetEntityManager();
    if (entities && entities->IsPendingDestruction(entity->GetId()))
        return false;
    const auto* health = static_cast<const CComponentTakeDamage*>(entity->GetComponentConst(COMPONENT_TAKE_DAMAGE));
    // An entity without a TAKE_DAMAGE component cannot be dead, so it counts as live.
    return !health || !health->IsDead();
}

std::vector<SProbDropType> WeightList(const DefBlocks::DropProbabilities& probabilities)
{
    std::vector<SProbDropType> list;
    list.reserve(probabilities.size());
    for (const auto& [key, probability] : probabilities)
        list.emplace_back(key.type, probability);
    return list;
}

// A known archetype that the server may make.
CArchetype* Spawnable(const CArchetypeManager* archetypes, const std::string& name)
{
    // An empty name is ordinary here: it is what a definition without ARCHETYPE holds.
    if (!archetypes || name.empty())
        return nullptr;
    CArchetype* archetype = archetypes->FindArchetype(name);
    return archetype && !archetype->IsClientOnly() ? archetype : nullptr;
}

float MovementSpeedOf(const CArchetype& archetype)
{
    const auto* stats = dynamic_cast<const CComponentStatsDef*>(archetype.GetComponentDef(COMPONENT_STATS));
    // Read from the definition because the entity does not exist yet. Without a stats definition
    // the speed is 1.
    return stats ? stats->GetStat(STAT_MOVEMENT_SPEED) : 1.0f;
}

} // namespace

void CComponentSpawnOnDestroy::SpawnArchetypes(const CHandle<CEntity>&, bool noDrops)
{
    // The cast also accepts the death variant's definition, which derives from this one.
    const auto* def = dynamic_cast<const CComponentSpawnOnDestroyDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (!def || !entities)
        return;
    CWorld* world = entities->GetWorld();
    const CArchetypeManager* archetypes = entities->GetArchetypeManager();

    // The new entities go to the parent while it is live and does not register only children;
    // otherwise they go to the entity that is leaving.
    CHandle<CEntity> owner = self->GetHandle();
    const CEntity* parent = self->GetParentHandle().Get();
    if (IsLive(parent) && !parent->RegistersOnlyChildren())
        owner = self->GetParentHandle();

    CComponentParamsMap params;
    if (def->GetInheritDamage()) {
        // With a DAMAGE stat of 40 and a factor of 0.5, the new entities are handed 20. The forced
        // archetype gets this too, but the drops do not.
        if (CComponentStats* stats = CComponentStats::Of(self))
            params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * def->GetDamageFactor());
    }
    const CVector3 position = self->GetPosition();
    const std::uint8_t team = self->GetTeam();

    if (forced) {
        if (!forcedArchetype.empty())
            entities->SpawnEntity(0, forcedArchetype, position, CVector3(0.0f, 5.0f, 0.0f), owner, -1, params, 0,
                                  false, 0, 0);
        // Returns even when the forced name is empty, so forcing replaces everything below.
        return;
    }

    // Suppresses the drop groups only; the single archetype and the entries are still made.
    if (!noDrops && world) {
        if (CDropManager* drops = world->GetDropManager()) {
            if (def->GetDropTypeMask() != 0)
                drops->SpawnDrops(def->GetDropTypeMask(), position, CVector3(0.0f, 10.0f, 0.0f), CHandle<CEntity>(),
                                  nullptr, WeightList(def->GetProbabilities()));
            if (def->GetSecondaryDropTypeMask() != 0)
                drops->SpawnDrops(def->GetSecondaryDropTypeMask(), position, CVector3(0.0f, 10.0f, 0.0f),
                                  CHandle<CEntity>(), nullptr, WeightList(def->GetSecondaryProbabilities()));
        }
    }

    float step = 0.0f;
    CVector3 direction(0.0f, 0.0f, 1.0f);
    if (def->GetSpawnInAngles()) {
        // Entries of NUM 3 and 5 give a total of 8, a step of 45 degrees and a first direction
        // turned by 22.5. The sum is 64 bits wide so that it cannot wrap, and a total of 0 leaves
        // the step at 0 to avoid a division by zero. Entries that are skipped later still count,
        // so their share of the circle stays empty.
        std::uint64_t total = 0;
        for (const SSpawnOnDestroyEntry& entry : def->GetEntries())
            total += entry.num;
        if (total != 0)
            step = TWO_PI / static_cast<float>(total);
        RotateAroundY(direction, step * 0.5f);
    }

    if (CArchetype* single = Spawnable(archetypes, def->GetArchetype()))
        entities->CreateEntity(team, single, position, CVector3(), owner, -1, params, 0, false, 0, 0);

    for (const SSpawnOnDestroyEntry& entry : def->GetEntries()) {
        CArchetype* archetype = Spawnable(archetypes, entry.name);
        if (!archetype)
            continue;
        for (std::uint32_t i = 0; i < entry.num; ++i) {
            CVector3 offset;
            if (entry.randomOffset && world) {
                // Each axis is drawn on its own, so the places fill a square two units wide, not a
                // circle; the height is unchanged.
                offset.x = RandomRange(world->GetRandom(), -1.0f, 1.0f);
                offset.z = RandomRange(world->GetRandom(), -1.0f, 1.0f);
            }
            // Takes precedence over the angles. The force scales the whole velocity: 0.5 turns the
            // upward 12 to 14 into 6 to 7 and the sideways limit of 7 into 3.5.
            if (entry.spawnCool) {
                CVector3 velocity;
                if (world) {
                    velocity.x = RandomRange(world->GetRandom(), -7.0f, 7.0f);
                    velocity.y = RandomRange(world->GetRandom(), 12.0f, 14.0f);
                    velocity.z = RandomRange(world->GetRandom(), -7.0f, 7.0f);
                }
                entities->CreateEntity(team, archetype, position + offset, velocity.Scaled(entry.spawnCoolForce),
                                       owner, -1, params, 0, false, 0, 0);
            } else if (def->GetSpawnInAngles()) {
                // The direction has length 1, so the entity starts one unit out and flies away at
                // its own movement speed.
                const float speed = MovementSpeedOf(*archetype);
                entities->CreateEntity(team, archetype, position + direction, direction.Scaled(speed), owner, -1,
                                       params, 0, false, 0, 0);
                // Turned only after an angled spawn and never reset between entries, so the next
                // entry carries on around the circle where this one stopped.
                RotateAroundY(direction, step);
            } else {
                entities->CreateEntity(team, archetype, position + offset, CVector3(), owner, -1, params, 0, false,
                                       0, 0);
            }
        }
    }
}

void CComponentSpawnOnDeath::HandleEntityEvent(const SEntityEvent& event)
{
    CComponentSpawnOnDestroy::HandleEntityEvent(event);
    if (event.type != ENTITY_EVENT_DEAD)
        return;
    const auto* def = dynamic_cast<const CComponentSpawnOnDestroyDef*>(GetDef());
    // With the flag set, a DEAD event under any name but "COLLISION" leaves nothing.
    if (def && def->GetIgnoreDestroyNoImpact() && event.name != "COLLISION")
        return;
    // A death passes false, so its drop groups are not held back.
    SpawnArchetypes(event.source, false);
}
