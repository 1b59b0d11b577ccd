/*
 * Ends an entity after a set time. The definition reads the durations and the start state, and
 * Init copies them into the component, so each entity counts on its own. Update takes the frame
 * time off the count, then destroys the entity and sends it a dead event, while WriteSnapshot
 * passes the shrink and paused states on as flag bits. Other components steer the count through
 * SetWaitingForPlayer and Restart.
 */
#include "game/components/interaction/ComponentLifeTime.h"

#include "core/math/MathUtils.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentLifeTimeDef>> CComponentLifeTimeDef::Keys()
{
    using T = CComponentLifeTimeDef;
    static const SKey<T> keys[] = {
        Float("LIFE_TIME", &T::lifeTime, 1.0f),
        Float("SHRINK_TIME", &T::shrinkTime, 0.0f),
        Float("PROXIMITY_RADIUS", &T::proximityRadius, -1.0f),
        Bool("PREDICT_DEATH_ON_CLIENT", &T::predictDeathOnClient, false),
        Bool("PAUSED", &T::paused, false),
    };
    return keys;
}

bool CComponentLifeTimeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // A radius above 0 overrides PAUSED, even when the file says false. The default of -1 means no
    // radius and leaves PAUSED as it was read.
    if (CompareFloats(proximityRadius, 0.0f, GetEpsilon()) > 0)
        paused = true;
    SetLoaded(ok);
    return ok;
}

bool CComponentLifeTime::Init()
{
    const bool ok = IComponent::Init();
    // Without a matching definition the count keeps the member defaults: one second, not paused.
    if (const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef())) {
        remainingTime = def->GetLifeTime();
        paused = def->IsPaused();
    }
    shrinkSent = false;
    SetInitialised(ok);
    return ok;
}

bool CComponentLifeTime::IsPlayerNear(float radius) const
{
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (!players)
        return false;
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        const CPlayer* player = players->GetPlayerInSlot(slot);
        if (!player || !player->IsInGame())
            continue;
        const CEntity* avatar = player->GetEntityHandle().Get();
        if (!avatar)
            continue;
        const auto* health =
            static_cast<const CComponentTakeDamage*>(avatar->GetComponentConst(COMPONENT_TAKE_DAMAGE));
        // An avatar with no damage component cannot be dead, so it counts as a live player.
        if (health && health->IsDead())
            continue;
        const CVector3 d = avatar->GetPosition() - self->GetPosition();
        // Comparing squares avoids a square root, and the edge is inside: an offset of (3, 4, 0)
        // gives 25, which still passes for a radius of 5.
        if (CompareFloats(d.Dot(d), radius * radius, GetEpsilon()) <= 0)
            return true;
    }
    return false;
}

void CComponentLifeTime::Update(float dt)
{
    const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef());
    CEntity* self = GetEntity();
    if (!def || !self)
        return;
    if (paused) {
        const float radius = def->GetProximityRadius();
        // Paused without a radius: only someone else resumes it.
        if (CompareFloats(radius, 0.0f, GetEpsilon()) <= 0 || !IsPlayerNear(radius))
            return;
        // The count resumes for good, even if the player leaves again, and this frame's dt already
        // counts.
        paused = false;
    }
    remainingTime -= dt;
    // A count of exactly 0 lasts until the next update that takes time off it.
    if (remainingTime < 0.0f) {
        remainingTime = 0.0f;
        if (CEntityManager* entities = self->GetEntityManager())
            entities->DestroyEntity(self, false, false);
        SEntityEvent dead = SEntityEvent::FromType(ENTITY_EVENT_DEAD);
        dead.source = self->GetHandle();
        self->SendEntityEvent(dead);
    }
}

void CComponentLifeTime::WriteSnapshot(SNetEntityState& state)
{
    const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef());
    if (!def)
        return;
    const float shrink = def->GetShrinkTime();
    // With a shrink time of 0.5, the first snapshot written at 0.5 seconds or less sets the bit.
    // shrinkSent keeps it out of later ones until Restart.
    if (shrink > 0.0f && shrink >= remainingTime && !shrinkSent) {
        state.flags |= kShrinkFlag;
        shrinkSent = true;
    }
    if (paused)
        state.flags2 |= kPausedFlag;
}

void CComponentLifeTime::Restart()
{
    if (const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef()))
        remainingTime = def->GetLifeTime();
    shrinkSent = false;
}
