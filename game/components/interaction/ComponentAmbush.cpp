/*
 * Spawns waves of enemies around an entity once something has entered it, and announces when they
 * are gone. The definition holds the ranges, archetype names and enemy group table; the component
 * hands that table to its spawner. An entry arms the ambush, and waves then come either from the
 * entry and a timer or from a configured entity event. Both ways end in SpawnWave, which fills the
 * member list that Update prunes and WriteSnapshot reports.
 */
#include "game/components/interaction/ComponentAmbush.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "core/math/Vector2.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/SnapshotLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentAmbushDef>> CComponentAmbushDef::Keys()
{
    using T = CComponentAmbushDef;
    // The ranges' upper ends are read by Load: their defaults are values read before them.
    static const SKey<T> keys[] = {
        Unsigned("WAVES", &T::waves, 1),
        Float("WAVE_TIMER", &T::waveTimer, 5.0f),
        String("ADDITIONAL_SPAWN_ARCHETYPE", &T::additionalSpawnArchetype, ""),
        String("END_ARCHETYPE", &T::endArchetype, ""),
        String("ATTACH_TO_ENEMIES_ARCHETYPE", &T::attachToEnemiesArchetype, ""),
        Bool("ADDITIONAL_AS_ENEMY", &T::additionalAsEnemy, false),
        Bool("FORCE_SPECIAL_ENEMY", &T::forceSpecialEnemy, false),
        // "UNKNOWN" names no entity event, so the default is none.
        Name("ENTITY_ACTIVATION_EVENT", &T::entityActivationEvent, "UNKNOWN", &DefBlocks::EntityEventKey),
        String("ENEMY_GROUP", &T::enemyGroup, ""),
    };
    return keys;
}

bool CComponentAmbushDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        // The lower ends are read first because they serve as defaults: MIN_ENEMY_COUNT 12 alone
        // makes both ends 12.
        minMinSteps = params.GetUInt("MIN_MIN_STEPS", 2);
        maxMinSteps = params.GetUInt("MAX_MIN_STEPS", minMinSteps);
        minMaxSteps = params.GetUInt("MIN_MAX_STEPS", 3);
        // Follows MAX_MIN_STEPS, not MIN_MAX_STEPS.
        maxMaxSteps = params.GetUInt("MAX_MAX_STEPS", maxMinSteps);
        minEnemyCount = params.GetUInt("MIN_ENEMY_COUNT", 8);
        maxEnemyCount = params.GetUInt("MAX_ENEMY_COUNT", minEnemyCount);
        // An upper end below its lower end would make the draw's span wrap
        // round to a huge unsigned value.
        maxMinSteps = std::max(maxMinSteps, minMinSteps);
        // With no step keys given, MAX_MAX_STEPS starts at 2 and MIN_MAX_STEPS at 3; this raises
        // the upper end to 3.
        maxMaxSteps = std::max(maxMaxSteps, minMaxSteps);
        maxEnemyCount = std::max(maxEnemyCount, minEnemyCount);
        // Has to run before the table is loaded, as it reads the group's file name. A table that
        // fails to load fails the whole definition.
        ReadKeys(*this, params, Keys());
        enemyGroupTable = std::make_unique<CEnemyGroupTable>();
        ok = enemyGroupTable->LoadFile(enemyGroup.c_str());
    }
    SetLoaded(ok);
    return ok;
}

void CComponentAmbushDef::Clear()
{
    enemyGroupTable.reset();
    IComponentDef::Clear();
}

bool CComponentAmbushDef::AcquireResources()
{
    const bool ok = DefBlocks::AcquireArchetypes(GetArchetypeManager(),
                                                 {additionalSpawnArchetype.c_str(), endArchetype.c_str(),
                                                  attachToEnemiesArchetype.c_str()});
    // Always tried, so that the release stays balanced.
    const bool groups = !enemyGroupTable || enemyGroupTable->AcquireResources();
    return ok && groups;
}

// Names the same three archetypes as AcquireResources; a change to one list must be made in the
// other.
void CComponentAmbushDef::ReleaseResources()
{
    if (enemyGroupTable)
        enemyGroupTable->ReleaseResources();
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {additionalSpawnArchetype.c_str(), endArchetype.c_str(),
                                                         attachToEnemiesArchetype.c_str()});
}

namespace {

constexpr float kAdditionalActivationDelay = 1.0f;

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

// A member counts as long as its handle resolves, whatever its health.
bool IsGone(const CHandle<CEntity>& handle) { return handle.Get() == nullptr; }

} // namespace

const CComponentAmbushDef* CComponentAmbush::AmbushDef() const
{
    return static_cast<const CComponentAmbushDef*>(GetDef());
}

bool CComponentAmbush::Init()
{
    bool ok = IComponent::Init();
    const CComponentAmbushDef* def = AmbushDef();
    if (ok) {
        // The spawner is given the definition's table, so it is created only once the base is
        // ready, and Deinit drops it before the base is taken down.
        spawner = std::make_unique<CEnemyGroupSpawner>(def ? def->GetEnemyGroupTable() : nullptr,
                                                       GetEntity() ? GetEntity()->GetEntityManager() : nullptr);
        ok = def != nullptr && spawner->Init();
    }
    SetInitialised(ok);
    return ok;
}

void CComponentAmbush::Deinit()
{
    spawner.reset();
    IComponent::Deinit();
}

void CComponentAmbush::OnEntityEntered(const CHandle<CEntity>& other)
{
    IComponent::OnEntityEntered(other);
    const CComponentAmbushDef* def = AmbushDef();
    // Only the first entry counts. What gets stored is the ambush's own handle, not the visitor's,
    // so the member serves as the mark that the ambush is armed and as the centre for the waves.
    if (trigger.IsValid() || other.Get() == nullptr || def == nullptr || GetEntity() == nullptr)
        return;
    trigger = GetEntity()->GetHandle();
    if (def->GetEntityActivationEvent() == ENTITY_EVENT_NONE)
        SpawnWave();
}

void CComponentAmbush::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const CComponentAmbushDef* def = AmbushDef();
    // Each matching event asks for a wave, without regard to WAVES or the timer. Before the first
    // entry SpawnWave turns it down, as the trigger handle is not set yet.
    if (def != nullptr && def->GetEntityActivationEvent() != ENTITY_EVENT_NONE &&
        event.type == def->GetEntityActivationEvent())
        SpawnWave();
}

void CComponentAmbush::Update(float dt)
{
    IComponent::Update(dt);
    const CComponentAmbushDef* def = AmbushDef();
    CEntity* self = GetEntity();
    if (def == nullptr || self == nullptr || def->GetEntityActivationEvent() != ENTITY_EVENT_NONE)
        return;
    if (trigger.IsValid() && wavesSpawned < def->GetWaves()) {
        // Subtracting instead of zeroing carries the overshoot on: 5.2 against a timer of 5 leaves
        // 0.2 towards the next wave. At most one wave comes per update, however long the frame.
        if (CompareFloats(waveTimer, def->GetWaveTimer(), GetEpsilon()) >= 0) {
            waveTimer -= def->GetWaveTimer();
            SpawnWave();
        }
        waveTimer += dt;
    }
    // Remembered before the pruning so that the end is noticed in the update that removes the last
    // member, and not again while the list stays empty.
    const bool hadEnemies = !waveMembers.empty();
    std::erase_if(waveMembers, &IsGone);
    if (!hadEnemies || !waveMembers.empty())
        return;
    CEntityManager* entities = self->GetEntityManager();
    if (!def->GetEndArchetype().empty() && entities != nullptr)
        entities->SpawnEntity(self->GetTeam(), def->GetEndArchetype(), self->GetPosition(), CVector3(0, 0, 0),
                              self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
    if (CWorld* world = WorldOf(self))
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_AMBUSH_FINISHED, self->GetId()));
}

void CComponentAmbush::SpawnWave()
{
    const CComponentAmbushDef* def = AmbushDef();
    CEntity* self = GetEntity();
    CWorld* world = WorldOf(self);
    if (def == nullptr || self == nullptr || world == nullptr || trigger.Get() == nullptr)
        return;
    CEntityManager* entities = self->GetEntityManager();
    CVector3 centre = trigger.Get()->GetPosition();
    CRandom& random = world->GetRandom();
    auto* dungeon = dynamic_cast<CServerRandomDungeon*>(world->GetRandomDungeon());
    // Enemies need a random dungeon and a spawner. Without them only the additional archetype
    // further down can appear.
    if (dungeon != nullptr && spawner) {
        // Four zero steps mean no search for cells: the only position is the ambush itself.
        if (def->GetMinMinSteps() != 0 || def->GetMaxMinSteps() != 0 || def->GetMinMaxSteps() != 0 ||
            def->GetMaxMaxSteps() != 0) {
            // One more cell is asked for when the additional archetype takes a place among the
            // enemies: a draw of 8 asks for 9, leaving 8 for the spawner.
            const std::uint32_t count = random.RangeInt(def->GetMinEnemyCount(), def->GetMaxEnemyCount()) +
                                        (def->GetAdditionalAsEnemy() ? 1u : 0u);
            // The three draws share the world's generator, so reordering them changes what a given
            // random state produces.
            const std::uint32_t outer = random.RangeInt(def->GetMinMaxSteps(), def->GetMaxMaxSteps());
            const std::uint32_t inner = random.RangeInt(def->GetMinMinSteps(), def->GetMaxMinSteps());
            std::vector<CVector2> found;
            if (CDungeonPathFinding* finder = dungeon->GetPathFinding())
                finder->FindCellsAround(ToVector2XZ(centre), static_cast<std::int32_t>(inner),
                                        static_cast<std::int32_t>(outer), true, static_cast<std::int32_t>(count),
                                        found);
            // Goes by the cells actually found, so a cramped place yields fewer positions than
            // were asked for.
            for (std::size_t i = 0; i < found.size(); ++i) {
                const CVector3 position = MakeVector3XZ(found[i], 0.0f);
                // The additional archetype takes the first cell found; with
                // none found it stays at the ambush.
                if (def->GetAdditionalAsEnemy() && i == 0)
                    centre = position;
                else
                    spawner->AddPosition(position);
            }
        } else {
            spawner->AddPosition(self->GetPosition());
        }
        std::vector<CHandle<CEntity>> spawned;
        // The wave points at local and world data, so it must not be kept beyond this call. The
        // spawned list brings back the handles used below.
        SEnemyWave wave;
        wave.dungeon = &dungeon->GetTemplates().dungeon;
        wave.random = &random;
        wave.zone = self->GetZoneId();
        wave.parent = self->GetHandle();
        wave.activate = true;
        wave.spawned = &spawned;
        wave.forceSpecial = def->GetForceSpecialEnemy();
        spawner->SpawnAndClear(wave);
        if (!def->GetAttachToEnemiesArchetype().empty() && entities != nullptr) {
            for (const CHandle<CEntity>& enemy : spawned)
                entities->SpawnEntityAt(def->GetAttachToEnemiesArchetype(), enemy, false, CVector3(0, 0, 0), 0.0f,
                                        CComponentParamsMap(), false);
        }
        // Appended, not replaced: survivors of earlier waves still hold back the finish.
        waveMembers.insert(waveMembers.end(), spawned.begin(), spawned.end());
        ++wavesSpawned;
    }
    // The additional entity is not put in the member list, so the finish does not wait for it.
    if (!def->GetAdditionalSpawnArchetype().empty() && entities != nullptr) {
        const CHandle<CEntity> additional =
            entities->SpawnEntity(self->GetTeam(), def->GetAdditionalSpawnArchetype(), centre, CVector3(0, 0, 0),
                                  self->GetHandle(), self->GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
        if (def->GetAdditionalAsEnemy() && additional.Get() != nullptr)
            additional.Get()->SetActive(true, kAdditionalActivationDelay);
    }
}

void CComponentAmbush::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // Sets its bit with an or, leaving the other flags in the word as they were.
    if (trigger.IsValid() && !waveMembers.empty())
        state.*SnapshotLayout::kFlags |= SnapshotLayout::kWord0AmbushRunning;
}
