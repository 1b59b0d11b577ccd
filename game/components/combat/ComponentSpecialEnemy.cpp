/*
 * Rolls whether an enemy becomes special and of which kind, then applies that kind's stats and
 * abilities and adds drops at its death. The definition holds the chance, the allowed kinds and
 * the drop table, and RollType picks from them by seed. Init makes the first roll; ApplyParams can
 * then name a kind or force another roll, and both hand over to ApplyType through specialType. The
 * fire kind keeps handles to its orbiters, which follow the enemy's activity and which Deinit
 * destroys only in some manager modes.
 */
#include "game/components/combat/ComponentSpecialEnemy.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ComponentActionOnEvent.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/DropManager.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"

namespace {

// The order counts: archetypesHeld is the number taken from the front of this list. The names
// match kPoisonFieldArchetype and kOrbiterArchetype, which are what gets spawned, so change them
// together.
constexpr const char* kFixedArchetypes[] = {"POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE"};

} // namespace

bool CComponentSpecialEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    probability = params.GetFloat("PROBABILITY", 5.0f);
    const char* particles = params.GetString("POISON_PARTICLES", "ParticleSystems/DebuffVenom.ps");
    poisonParticles = particles ? particles : "";
    const DefinitionBlock::CDefNodeRef types = params.GetChild("ALLOWED_TYPES");
    const std::uint32_t count = types.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = types.GetChildAt(i);
        // A kind without its name is bad data.
        if (!entry.HasParam("TYPE")) {
            ok = false;
            break;
        }
        // Appended in file order with duplicates kept, so a repeated kind weighs more: TANK, TANK,
        // FIRE gives TANK two entries out of three. Clear empties the list again.
        allowedTypes.push_back(SpecialEnemyTypeFromName(entry.GetString("TYPE", "")));
    }
    // The drop group is read only if the base load and all the kinds succeeded.
    if (ok)
        DefBlocks::ReadDropGroup(params.GetChild("DROP_GROUP"), dropTypeMask, &dropProbabilities);
    SetLoaded(ok);
    return ok;
}

void CComponentSpecialEnemyDef::Clear()
{
    allowedTypes.clear();
    dropTypeMask = 0;
    dropProbabilities.clear();
    IComponentDef::Clear();
}

// A failure returns at once without undoing anything; archetypesHeld records how far it got. If
// the second archetype fails the count is 1, and ReleaseResources gives back only the first.
bool CComponentSpecialEnemyDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    archetypesHeld = 0;
    if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, poisonParticles,
                                       poisonParticlesHandle))
        return false;
    for (const char* name : kFixedArchetypes) {
        if (!manager || !manager->AcquireArchetypeByName(name))
            return false;
        ++archetypesHeld;
    }
    return DefBlocks::AreDropTypesReady(manager, dropTypeMask);
}

void CComponentSpecialEnemyDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Only what the acquisition took, the last first.
    for (int i = archetypesHeld - 1; i >= 0 && manager; --i)
        manager->ReleaseArchetypeByName(kFixedArchetypes[i]);
    // Makes a second release skip the archetypes.
    archetypesHeld = 0;
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::PARTICLE_SYSTEM, poisonParticlesHandle);
}

// The result depends only on the definition, the seed and the bonus. The bonus is added in
// percentage points: with a probability of 5 and no bonus, a roll of 4 is special and a roll of 7
// is not.
std::int32_t CComponentSpecialEnemyDef::RollType(std::uint16_t seed, float bonus) const
{
    // A probability of zero switches specials off altogether, since it is tested before the bonus
    // is added. Even a forced roll then gives NONE.
    if (CompareFloats(probability, 0.0f, GetEpsilon()) <= 0)
        return SPECIAL_ENEMY_NONE;
    CRandom random;
    random.SetSeed(seed);
    const float roll = RandomRange(random, 0.1f, 100.0f);
    // The empty test also protects the code below, where a count of 0 would wrap count - 1 and
    // divide by zero.
    if (CompareFloats(roll, probability + bonus, GetEpsilon()) > 0 || allowedTypes.empty())
        return SPECIAL_ENEMY_NONE;
    const auto count = static_cast<std::uint32_t>(allowedTypes.size());
    // The modulo keeps the index inside the list even if the draw could return its upper bound
    // plus one.
    return allowedTypes[random.RangeInt(0, count - 1) % count];
}

namespace {

// Null if the entity, its manager or the world is missing, so callers have one pointer to test.
CWorld* WorldOf(const CEntity* entity)
{
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

} // namespace

std::uint16_t CComponentSpecialEnemy::DrawSeed() const
{
    // 65535 is the largest 16-bit value, so the cast loses nothing; zero is never asked for.
    return static_cast<std::uint16_t>(ComponentRandom(GetEntity()).RangeInt(1, 65535));
}

bool CComponentSpecialEnemy::Init()
{
    const bool ok = IComponent::Init();
    const CComponentSpecialEnemyDef* def = Def();
    const CWorld* world = WorldOf(GetEntity());
    if (ok && def) {
        // Drawn before RollType looks at the probability, so the entity's generator advances by
        // this one draw even where no special can result.
        const std::uint16_t seed = DrawSeed();
        specialType = def->RollType(seed, world ? world->GetSpecialEnemyChance() : 0.0f);
        ApplyType();
    }
    SetInitialised(ok);
    return ok;
}

void CComponentSpecialEnemy::Deinit()
{
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    // In any other manager mode the orbiters are left alone and only their handles are dropped.
    const bool staying =
        entities && (entities->GetMode() == ENTITY_MANAGER_NORMAL || entities->GetMode() == ENTITY_MANAGER_REBUILDING);
    if (staying) {
        for (const CHandle<CEntity>& orbiter : orbiters)
            entities->DestroyEntityByHandle(orbiter, true, false);
    }
    orbiters.clear();
    IComponent::Deinit();
}

void CComponentSpecialEnemy::ApplyParams(const CComponentParams& params)
{
    IComponent::ApplyParams(params);
    const char* name = nullptr;
    const std::string* text = nullptr;
    // The name may be stored as a C string, which is how the snake hands its head's kind to the
    // segments, or as a std::string. The C string is tried first, and a named kind replaces
    // whatever Init rolled.
    if (params.GetCString("SPECIAL_ENEMY_TYPE", name) && name != nullptr) {
        specialType = SpecialEnemyTypeFromName(name);
        ApplyType();
    } else if (params.GetString("SPECIAL_ENEMY_TYPE", text) && text != nullptr) {
        specialType = SpecialEnemyTypeFromName(text->c_str());
        ApplyType();
    }
    bool force = false;
    params.TryGetBool("FORCE_SPECIAL_ENEMY", force);
    // Comes after the named kind, so forcing acts only on an enemy that is still plain. The bonus
    // of 100 lifts the limit to at least the highest roll of 100, but NONE remains possible if the
    // probability is zero or no kind is allowed.
    if (force && specialType == SPECIAL_ENEMY_NONE && Def() != nullptr) {
        specialType = Def()->RollType(DrawSeed(), kForcedBonus);
        ApplyType();
    }
}

// Uses the entity without a null test, so callers must have checked it. Without a manager the
// handle comes back empty.
CHandle<CEntity> CComponentSpecialEnemy::SpawnOwned(const char* archetype, const CVector3& at) const
{
    CEntity* self = GetEntity();
    CEntityManager* entities = self->GetEntityManager();
    if (entities == nullptr)
        return {};
    CComponentParamsMap params;
    // DAMAGE is the enemy's stat at the moment of spawning. Without a stats component the
    // parameter is not set at all.
    if (CComponentStats* stats = CComponentStats::Of(self))
        params.AddParams(COMPONENT_STATS).SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE));
    // The team is fixed at 2 here and not taken from the enemy.
    return entities->SpawnEntity(2, archetype, at, CVector3::ZERO, self->GetHandle(), self->GetZoneId(), params, 0,
                                 false, 0, 0);
}

// Acts on specialType as it stands, so callers set that first. It changes the stat bases anew on
// each call.
void CComponentSpecialEnemy::ApplyType()
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    CComponentStats* stats = CComponentStats::Of(self);
    // Does nothing on an entity without stats, so the cases below need no test of their own.
    auto change = [stats](EStatType stat, EStatModifierOp op, float value) {
        if (stats)
            stats->AddToStatBase(stat, op, value);
    };
    switch (specialType) {
    case SPECIAL_ENEMY_ASSASSIN:
        change(STAT_CRIT_CHANCE, STAT_MODIFIER_ADD, 100.0f);
        change(STAT_MOVEMENT_SPEED, STAT_MODIFIER_ADD, 1.0f);
        change(STAT_PROJECTILE_SPEED, STAT_MODIFIER_ADD, 2.0f);
        change(STAT_ATTACK_RATE, STAT_MODIFIER_MULTIPLY, 0.5f);
        change(STAT_HEALTH, STAT_MODIFIER_MULTIPLY, 2.0f);
        break;
    case SPECIAL_ENEMY_TANK:
        change(STAT_BLOCK_CHANCE, STAT_MODIFIER_ADD, 33.3f);
        change(STAT_MOVEMENT_SPEED, STAT_MODIFIER_MULTIPLY, -0.33f);
        change(STAT_HEALTH, STAT_MODIFIER_MULTIPLY, 4.0f);
        break;
    case SPECIAL_ENEMY_POISON:
        // Needs an action component to add the poison to; without one this kind gains only the
        // health.
        if (auto* actions = dynamic_cast<CComponentActionOnEvent*>(self->GetComponent(COMPONENT_ACTION_ON_EVENT)))
            actions->AddEventValue(ENTITY_EVENT_DAMAGING, kPoisonTag, 100.0f);
        change(STAT_HEALTH, STAT_MODIFIER_MULTIPLY, 4.0f);
        break;
    case SPECIAL_ENEMY_FIRE: {
        change(STAT_HEALTH, STAT_MODIFIER_MULTIPLY, 4.0f);
        // The first orbiter starts one unit out along z and half a unit up. Each success turns the
        // offset by a sixth of a circle, 60 degrees. A failed spawn does not turn it, so the next
        // try uses the same place.
        CVector3 offset(0.0f, 0.5f, 1.0f);
        for (int i = 0; i < kOrbiterCount; ++i) {
            const CHandle<CEntity> orbiter = SpawnOwned(kOrbiterArchetype, self->GetPosition() + offset);
            if (orbiter.Get() == nullptr)
                continue;
            orbiters.push_back(orbiter);
            RotateAroundY(offset, TWO_PI / kOrbiterCount);
        }
        break;
    }
    default:
        break;
    }
    const CWorld* world = WorldOf(self);
    // Applies to every kind, with or without a case above. A missing world counts as not hardcore.
    if (specialType != SPECIAL_ENEMY_NONE && !(world && world->GetGameSettings().hardcore))
        self->SetIgnoreEvade(true);
}

void CComponentSpecialEnemy::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    CEntity* self = GetEntity();
    const CComponentSpecialEnemyDef* def = Def();
    if (event.type != ENTITY_EVENT_DEAD || specialType == SPECIAL_ENEMY_NONE || self == nullptr || def == nullptr)
        return;
    // Without a world or drop manager only the drops are skipped; the poison field below does not
    // depend on them.
    if (CWorld* world = WorldOf(self); world != nullptr && world->GetDropManager() != nullptr) {
        // Rebuilds the definition's type and probability pairs in the form SpawnDrops takes.
        std::vector<SProbDropType> weights;
        for (const auto& [type, probability] : def->GetDropProbabilities())
            weights.push_back(SProbDropType(type.type, probability));
        world->GetDropManager()->SpawnDrops(def->GetDropTypeMask(), self->GetPosition(), CVector3(0.0f, 10.0f, 0.0f),
                                            self->GetHandle(), nullptr, weights);
    }
    if (specialType == SPECIAL_ENEMY_POISON)
        SpawnOwned(kPoisonFieldArchetype, self->GetPosition());
}

void CComponentSpecialEnemy::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    // The orbiters get the same delay as the enemy itself; those already gone are skipped.
    for (const CHandle<CEntity>& orbiter : orbiters) {
        if (CEntity* entity = orbiter.Get())
            entity->SetActive(active, delay);
    }
}

void CComponentSpecialEnemy::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // Written after the base has filled its part. The field is 16 bits wide, so the values of the
    // kinds must fit in that.
    state.*SnapshotLayout::kSpecialKind = static_cast<std::int16_t>(specialType);
}
