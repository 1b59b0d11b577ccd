/*
 * Keeps a damaging ray between a put-down object and the entity that last carried it, and drags
 * the object after that entity. World events set the carrier handle and the dropped flag, and
 * Update reads both to choose between electrocuting, pulling and removing the ray. Electrocute
 * spawns or moves the ray entity and passes the segment to RayTrap::BuffCrossedFoes, which does
 * the hit test and grants the buff. Reach, damage time and damage factor come from the definition,
 * which also acquires the ray's archetype.
 */
#include "game/components/combat/ComponentDamageRay.h"

#include "core/defs/ParamMap.h"
#include "core/math/MathUtils.h"
#include "core/math/OrientedBox.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"

#include <vector>

using namespace ComponentKeys;

std::span<const SKey<CComponentDamageRayDef>> CComponentDamageRayDef::Keys()
{
    using T = CComponentDamageRayDef;
    // Static because the returned span only points at the table; a local array would be gone when
    // the caller reads it.
    static const SKey<T> keys[] = {
        Float("MAX_DISTANCE", &T::maxDistance, 10.0f),
        Float("DAMAGE_TIME", &T::damageTime, 0.25f),
        Float("DAMAGE_MOD", &T::damageMod, 0.3f),
    };
    return keys;
}

bool CComponentDamageRayDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    // Reading the keys has no say in the result: ok stays that of the brain base.
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentDamageRayDef::AcquireResources()
{
    // Both results are taken before they are combined. A direct && would skip the ray's archetype
    // when the base fails, while ReleaseResources releases both regardless.
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({"SKELETONHEAD_RAY"});
    return base && own;
}

void CComponentDamageRayDef::ReleaseResources()
{
    ReleaseArchetypes({"SKELETONHEAD_RAY"});
    CComponentBrainDef::ReleaseResources();
}

namespace RayTrap {

int BuffCrossedFoes(const CEntity& trap, float radius, std::uint8_t team, const CVector3& from, const CVector3& to,
                    const char* buff, float duration, std::uint16_t sourceId, const CParamMap& params)
{
    const CEntityManager* entities = trap.GetEntityManager();
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    const CArchetypeManager* archetypes = world ? world->GetArchetypeManager() : nullptr;
    const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
    const SBuffInfo* buffInfo = info ? info->FindBuffDef(buff) : nullptr;
    // A trap outside a world and a buff name without a definition both end here, with nobody
    // buffed.
    if (buffInfo == nullptr)
        return 0;
    std::vector<CHandle<CEntity>> found;
    // The search is centred on the trap, but the foes are those opposed to the team passed in,
    // which need not be the trap's own.
    entities->FindEntitiesInRadius(trap.GetPosition(), CComponentBrain::kCharacterGroupMask,
                                   GetOpposingTeamMask(team, false), radius, found, {}, 0.0f, 100.0f);
    int buffed = 0;
    for (const CHandle<CEntity>& handle : found) {
        CEntity* foe = handle.Get();
        auto* buffs = foe ? dynamic_cast<CComponentBuffs*>(foe->GetComponent(COMPONENT_BUFFS)) : nullptr;
        if (buffs == nullptr)
            continue;
        COrientedBox box;
        // The test uses a fixed cube around the foe's position, not its physics shape. With a half
        // size of 0.7, a long segment passing 0.5 from the centre crosses it, and one passing 1.3
        // away misses.
        box.centre = foe->GetPosition();
        box.halfSizes = CVector3(kFoeHalfSize, kFoeHalfSize, kFoeHalfSize);
        if (!box.IntersectSegment(from, to))
            continue;
        buffs->AddBuff(buffInfo, duration, sourceId, params);
        ++buffed;
    }
    return buffed;
}

} // namespace RayTrap

void CComponentDamageRay::OnWorldEvent(const SWorldEvent& event)
{
    CComponentBrain::OnWorldEvent(event);
    CEntity* self = GetEntity();
    // The event's param is the id of the object picked or dropped, so events about other objects
    // stop here.
    if (self == nullptr || !IsEnabled() || !self->IsActive() || event.param != self->GetId())
        return;
    if (event.type == WORLD_EVENT_ENTITY_PICKED) {
        CEntityManager* entities = self->GetEntityManager();
        // For a pick, value holds the id of the entity that took the object. Clearing dropped
        // makes the next Update remove the ray.
        carrier = entities ? entities->GetEntityById(static_cast<std::uint16_t>(event.value)) : CHandle<CEntity>();
        dropped = false;
    } else if (event.type == WORLD_EVENT_ENTITY_DROPPED) {
        // The carrier is kept on purpose: the ray and the pull both need to know who put the
        // object down.
        dropped = true;
    }
}

void CComponentDamageRay::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentDamageRayDef* def = Def();
    CEntity* holder = carrier.Get();
    bool inReach = false;
    if (self && def && dropped && holder) {
        // The two ranges overlap. With a reach of 10, a carrier at 4 only gets the ray, at 7 the
        // ray and the pull, and at 12 only the pull.
        const float distance = (holder->GetPosition() - self->GetPosition()).Length();
        inReach = distance <= def->GetMaxDistance();
        if (inReach)
            Electrocute(*holder);
        if (distance >= def->GetMaxDistance() * 0.5f)
            Pull(*holder, distance);
    }
    // Also reached when the object is carried again or the carrier no longer exists, so a ray
    // never outlasts the link it shows.
    if (!inReach)
        DestroyOwnedEntity(self, ray);
}

// Uses self and def unchecked; Update has tested both before calling.
void CComponentDamageRay::Electrocute(CEntity& holder)
{
    CEntity* self = GetEntity();
    const CComponentDamageRayDef* def = Def();
    // Tests the entity rather than a flag, so a ray destroyed from elsewhere is spawned again on
    // the next call.
    if (ray.Get() == nullptr) {
        if (CEntityManager* entities = self->GetEntityManager())
            ray = entities->SpawnEntity(holder.GetTeam(), "SKELETONHEAD_RAY", holder.GetPosition(), CVector3::ZERO,
                                        self->GetHandle(), holder.GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
    }
    if (CEntity* beam = ray.Get())
        beam->MoveTo(holder.GetPosition());
    CParamMap params;
    // The damage follows the carrier's stat: 20 with a factor of 0.3 gives 6. A carrier without
    // stats leaves DAMAGE out of the parameters.
    if (CComponentStats* stats = CComponentStats::Of(&holder))
        params.SetFloat("DAMAGE", stats->GetStat(STAT_DAMAGE) * def->GetDamageMod());
    params.SetFloat("DAMAGE_TIME", def->GetDamageTime());
    // Granted anew on each Update in reach, so kBuffTime only has to bridge the gap between
    // updates; a foe that steps off the ray keeps the buff for at most that long.
    RayTrap::BuffCrossedFoes(*self, def->GetMaxDistance(), holder.GetTeam(), holder.GetPosition(), self->GetPosition(),
                             "ELECTROCUTE", kBuffTime, holder.GetId(), params);
}

void CComponentDamageRay::Pull(const CEntity& holder, float distance)
{
    CEntity* self = GetEntity();
    const CComponentDamageRayDef* def = Def();
    auto* physic = dynamic_cast<CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC));
    if (physic == nullptr)
        return;
    // Sums two unit vectors, the carrier's direction of movement and the direction to it, so that
    // speed and distance do not weigh in. A carrier walking sideways pulls the object diagonally.
    CVector3 pull;
    if (holder.GetComponentConst(COMPONENT_PHYSIC)) {
        const CVector3 moving = holder.GetVelocity();
        if (moving.Length() > 0.0f)
            pull = moving / moving.Length();
    }
    const CVector3 towards = holder.GetPosition() - self->GetPosition();
    if (towards.Length() > 0.0f)
        pull += towards / towards.Length();
    const float length = pull.Length();
    // The two directions cancel out when the carrier walks straight at the object; dividing by
    // that near-zero length would blow the vector up.
    if (CompareFloats(length, 0.0f, GetEpsilon()) > 0)
        pull = pull / length;
    const float half = def->GetMaxDistance() * 0.5f;
    // Grows linearly from the half-way point: with a reach of 10, distance 5 gives 0, 7.5 gives
    // 0.5, 10 gives 1 and 15 gives 2, with no upper limit. Below half it would turn negative and
    // push, which Update's distance test prevents.
    pull *= 1.0f - (def->GetMaxDistance() - distance) / half;
    physic->SetPhysicParam(PHYSIC_PARAM_ADD_VELOCITY, pull, 0.0f, false);
}

void CComponentDamageRay::Deinit()
{
    DestroyOwnedEntity(GetEntity(), ray);
    CComponentBrain::Deinit();
}
