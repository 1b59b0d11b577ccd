/*
 * Runs an enemy's sub-brains through four modes: asleep, waiting, awake and attacking. Loading the
 * definition settles the wait flag and the activation radius, and PostInit picks the starting mode
 * from them. After that, Update, collisions and attack events request changes through SetMode,
 * which enables or holds the parts and stores the mode that the next Update branches on.
 */
#include "game/components/ComponentBrainBasicEnemy.h"

#include "game/components/combat/ComponentAttackEnemy.h"
#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicContact.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainBasicEnemyDef>> CComponentBrainBasicEnemyDef::Keys()
{
    using T = CComponentBrainBasicEnemyDef;
    // Static because the returned span only points at the table, which must outlive the call.
    static const SKey<T> keys[] = {
        Bool("WAIT", &T::wait, false),
        Float("ACTIVATE_RADIUS", &T::activateRadius, -1.0f),
    };
    return keys;
}

bool CComponentBrainBasicEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentBrainCompoundDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // -1 means no radius was given, and squaring it would turn it into a valid radius of 1. A
    // given 5 is kept as 25, the value Update hands to the player search.
    if (activateRadius != -1.0f)
        activateRadius *= activateRadius;
    // Only the compound's result decides success; the keys read above do not change it.
    SetLoaded(ok);
    return ok;
}

namespace {

// The team byte of the first player.
constexpr std::uint8_t kFirstPlayerTeam = 1;
constexpr std::uint8_t kNoSender = 255;

CWorld* WorldOf(CEntity* entity)
{
    CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

} // namespace

IComponent* CComponentBrainBasicEnemy::SubBrain(EComponentType type)
{
    CComponentSet* set = GetSubComponents();
    return set ? set->GetComponent(type) : nullptr;
}

// Attacking leaves every enabled state as it was and only holds the chase. The other modes set all
// the parts again, with idle running in waiting alone. Each part may be absent.
void CComponentBrainBasicEnemy::SetMode(std::int32_t newMode)
{
    IComponent* attack = SubBrain(COMPONENT_BRAIN_ATTACK_ENEMY);
    IComponent* chase = SubBrain(COMPONENT_BRAIN_CHASE_ENEMY);
    IComponent* idle = SubBrain(COMPONENT_BRAIN_IDLE);
    CEntity* entity = GetEntity();
    // Navigation belongs to the entity itself, not to the sub-component set.
    IComponent* navigation = entity ? entity->GetComponent(COMPONENT_NAVIGATION) : nullptr;
    if (newMode == kAttacking) {
        if (auto* chaser = dynamic_cast<CComponentChaseEnemy*>(chase))
            chaser->SetHold(true);
    } else if (newMode >= kAsleep && newMode <= kAwake) {
        const bool awake = newMode == kAwake;
        for (IComponent* part : {attack, chase, navigation}) {
            if (part != nullptr)
                part->SetEnabled(awake);
        }
        if (idle != nullptr)
            idle->SetEnabled(newMode == kWaiting);
    }
    mode = newMode;
}

bool CComponentBrainBasicEnemy::PostInit()
{
    const bool ok = CComponentBrainCompound::PostInit();
    const auto* def = dynamic_cast<const CComponentBrainBasicEnemyDef*>(GetDef());
    // The wait flag wins over a radius: with both set the enemy starts asleep, and Update never
    // wakes it from there. A radius of 0 starts it awake.
    if (def != nullptr && def->IsWaiting())
        SetMode(kAsleep);
    else if (def != nullptr && def->GetActivateRadius() > 0.0f)
        SetMode(kWaiting);
    else
        SetMode(kAwake);
    return ok;
}

void CComponentBrainBasicEnemy::Update(float dt)
{
    CComponentBrainCompound::Update(dt);
    auto* attack = dynamic_cast<CComponentAttackEnemy*>(SubBrain(COMPONENT_BRAIN_ATTACK_ENEMY));
    if (mode == kWaiting) {
        const auto* def = dynamic_cast<const CComponentBrainBasicEnemyDef*>(GetDef());
        CWorld* world = WorldOf(GetEntity());
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        if (def != nullptr && players != nullptr &&
            players->FindNearestPlayer(GetEntity()->GetHandle(), def->GetActivateRadius()) != nullptr)
            SetMode(kAwake);
    } else if (mode == kAwake) {
        // Recomputed on each awake update, which also releases the hold left by an attack once the
        // target is out of reach. Without an attack sub-brain the chase is never held.
        if (auto* chase = dynamic_cast<CComponentChaseEnemy*>(SubBrain(COMPONENT_BRAIN_CHASE_ENEMY)))
            chase->SetHold(attack != nullptr && attack->IsTargetInReach());
    } else if (mode == kAttacking) {
        if (attack == nullptr || !attack->IsTargetInReach())
            SetMode(kAwake);
    }
}

void CComponentBrainBasicEnemy::OnCollision(const SPhysicContactEx& contact)
{
    CComponentBrainCompound::OnCollision(contact);
    if (mode != kAsleep && mode != kWaiting)
        return;
    const CEntity* other = contact.otherEntity.Get();
    if (other == nullptr || !IsAliveEntity(*other) || other->GetTeam() != kFirstPlayerTeam)
        return;
    // Tested before SetMode below overwrites the mode; a waiting enemy wakes without the chat
    // line.
    if (mode == kAsleep) {
        CWorld* world = WorldOf(GetEntity());
        if (IServer* server = world ? world->GetServer() : nullptr)
            server->SendWideChatToClients(kAllClients, 0, kWakeUpLine, kNoSender);
    }
    SetMode(kAwake);
}

void CComponentBrainBasicEnemy::HandleEntityEvent(const SEntityEvent& event)
{
    if (event.type == ENTITY_EVENT_ATTACK_START)
        SetMode(kAttacking);
    else if (event.type == ENTITY_EVENT_ATTACK_END)
        SetMode(kAwake);
}
