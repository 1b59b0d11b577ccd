/*
 * Links a totem to a nearby one of the same parent, keeps a ray entity at that partner and slows
 * foes crossing the line between the two. Each update searches for the best partner afresh through
 * FindLink and Siblings and compares it with the one held; when the link goes, the ray is
 * destroyed and the slowing is no longer applied.
 */
#include "game/components/combat/ComponentBrainTotemSlow.h"

#include "core/defs/ParamMap.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentDamageRay.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainTotemSlowDef>> CComponentBrainTotemSlowDef::Keys()
{
    using T = CComponentBrainTotemSlowDef;
    static const SKey<T> keys[] = {
        Float("MAX_DISTANCE", &T::maxDistance, 10.0f),
    };
    return keys;
}

bool CComponentBrainTotemSlowDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainTotemSlowDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    // Called apart from the base result, so that the && cannot skip it when the base fails.
    const bool own = AcquireArchetypes({"TOTEMSLOW_RAY"});
    return base && own;
}

void CComponentBrainTotemSlowDef::ReleaseResources()
{
    ReleaseArchetypes({"TOTEMSLOW_RAY"});
    CComponentBrainDef::ReleaseResources();
}

std::vector<CHandle<CEntity>> CComponentBrainTotemSlow::Siblings(float radius, bool includeInactive) const
{
    std::vector<CHandle<CEntity>> found;
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (entities == nullptr)
        return found;
    entities->FindEntitiesByName(self->GetPosition(), kTotemArchetype, radius, found, includeInactive);
    // Drops this totem itself and those of other parents. Handles whose entity is gone are dropped
    // too, which lets FindLink use Get without a check.
    std::erase_if(found, [self](const CHandle<CEntity>& handle) {
        const CEntity* other = handle.Get();
        return other == nullptr || other == self || other->GetParentHandle() != self->GetParentHandle();
    });
    return found;
}

bool CComponentBrainTotemSlow::Init()
{
    const bool ok = CComponentBrain::Init();
    CEntity* self = GetEntity();
    if (ok && self) {
        // Siblings leaves this totem out, so four found means this one is the fifth. Only the
        // first in the list is destroyed, which brings five back to four.
        const std::vector<CHandle<CEntity>> older = Siblings(1000.0f, true);
        if (older.size() >= kMaxTotems)
            self->GetEntityManager()->DestroyEntityByHandle(older.front(), true, false);
    }
    SetInitialised(ok);
    return ok;
}

// Relies on Update having checked the entity and the definition. The limit starts at the squared
// reach and shrinks with each match: with a reach of 10, eligible siblings at 6 and then 4 take it
// from 100 to 36 to 16.
CHandle<CEntity> CComponentBrainTotemSlow::FindLink() const
{
    const CComponentBrainTotemSlowDef* def = Def();
    const CEntity* self = GetEntity();
    CHandle<CEntity> best;
    float bestSquared = def->GetMaxDistance() * def->GetMaxDistance();
    for (const CHandle<CEntity>& handle : Siblings(def->GetMaxDistance(), false)) {
        CEntity* other = handle.Get();
        const float squared = (other->GetPosition() - self->GetPosition()).LengthSquared();
        // An equal distance passes, so of two equally near totems the later one in the list wins.
        if (squared > bestSquared)
            continue;
        const auto* totem =
            dynamic_cast<const CComponentBrainTotemSlow*>(other->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_TOTEMSLOW));
        // Never a pair pointing at each other.
        if (totem == nullptr || totem->GetLinked().Get() == self)
            continue;
        best = handle;
        bestSquared = squared;
    }
    return best;
}

void CComponentBrainTotemSlow::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentBrainTotemSlowDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    const CHandle<CEntity> best = FindLink();
    // Changing partner takes two updates: the first clears the link and so removes the ray below,
    // the next takes the new best and spawns a ray for it.
    if (!partner.IsValid())
        partner = best;
    else if (best != partner)
        partner = CHandle<CEntity>(); // set again on the next update
    CEntity* linked = partner.Get();
    // Also reached when the partner's entity has gone; clearing the handle lets the next update
    // link anew.
    if (linked == nullptr) {
        DestroyOwnedEntity(self, ray);
        partner = CHandle<CEntity>();
        return;
    }
    const CVector3 top = linked->GetPosition() + CVector3(0.0f, 1.0f, 0.0f);
    // Spawned once per link and then only moved. The ray takes the partner's team and zone, but
    // this totem is its owner.
    if (ray.Get() == nullptr) {
        if (CEntityManager* entities = self->GetEntityManager())
            ray = entities->SpawnEntity(linked->GetTeam(), "TOTEMSLOW_RAY", top, CVector3::ZERO, self->GetHandle(),
                                        linked->GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
    }
    if (CEntity* beam = ray.Get())
        beam->MoveTo(top);
    CParamMap params;
    params.SetDouble("MODIFIER", kSlowModifier);
    RayTrap::BuffCrossedFoes(*self, def->GetMaxDistance(), self->GetTeam(), linked->GetPosition(),
                             self->GetPosition(), "SLOW_DOWN", kBuffTime, self->GetId(), params);
}

// The destructor calls this as well, so it must stand being run again after an earlier Deinit.
void CComponentBrainTotemSlow::Deinit()
{
    CComponentBrain::Deinit();
    DestroyOwnedEntity(GetEntity(), ray);
}
