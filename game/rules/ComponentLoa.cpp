/*
 * Owns an entity's loa object and passes the component's update, events and network writes on to
 * it. CreateLoa replaces it, DeleteLoa stops and frees it, and while there is none the forwarding
 * does nothing and the value reads 0. The cast component pays skill costs through GetLoaValue and
 * StartLoa, while InvokeLoa takes its cost and sets off the god's effect itself.
 */
#include "game/rules/ComponentLoa.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/GameInfo.h"
#include "game/rules/Loa.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <cstdio>
#include <new>

namespace {

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    return entities ? entities->GetWorld() : nullptr;
}

} // namespace

bool CComponentLoaDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, kLayout, layoutHandle);
}

void CComponentLoaDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::GUI, layoutHandle);
}

bool CComponentLoa::Init()
{
    const bool ok = IComponent::Init();
    // worldListener pairs this with the removal in Deinit, so repeated calls register once.
    if (CWorld* world = WorldOf(GetEntity()); world != nullptr && !worldListener) {
        world->AddWorldEventListener(this);
        worldListener = true;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentLoa::DeleteLoa()
{
    if (loa == nullptr)
        return;
    // Stopped while the member still points to it, so calls back into this component during Stop
    // reach the object.
    loa->Stop();
    delete loa;
    loa = nullptr;
}

void CComponentLoa::Deinit()
{
    if (worldListener) {
        if (CWorld* world = WorldOf(GetEntity()))
            world->RemoveWorldEventListener(this);
        worldListener = false;
    }
    DeleteLoa();
    IComponent::Deinit();
}

void CComponentLoa::Update(float dt)
{
    IComponent::Update(dt);
    if (loa)
        loa->Update(dt);
}

void CComponentLoa::HandleEntityEvent(const SEntityEvent& event)
{
    if (loa)
        loa->OnEntityEvent(event);
}

void CComponentLoa::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* entity = GetEntity();
    // World events come straight from the world to its listeners, so the enabled and active states
    // are tested here.
    if (loa && IsEnabled() && entity && entity->IsActive())
        loa->OnWorldEvent(event);
}

void CComponentLoa::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    if (loa)
        loa->WriteSnapshot(state);
}

void CComponentLoa::WriteSpawnData(SNetPlayerBlock& block)
{
    IComponent::WriteSpawnData(block);
    // DeleteLoa leaves godIndex as it was, so the pointer decides whether the index still counts.
    block.godIndex = loa ? godIndex : kNoGod;
    if (loa)
        loa->WriteSpawnData(block);
}

void CComponentLoa::WriteOwnerData(SNetOwnerEntry& entry)
{
    IComponent::WriteOwnerData(entry);
    if (loa)
        loa->WriteOwnerData(entry);
}

void CComponentLoa::CreateLoa(std::uint8_t index)
{
    const CArchetypeManager* archetypes = GetDef() ? GetDef()->GetArchetypeManager() : nullptr;
    const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
    const std::vector<SGodInfo>* gods = info ? &info->GetGods() : nullptr;
    // With 5 gods, 0 to 4 are accepted; 5 is reported and the present loa stays.
    if (gods == nullptr || index >= gods->size()) {
        std::fprintf(stderr, "LOA: god %u is not in the game info (%zu gods), none made\n", unsigned(index),
                     gods ? gods->size() : std::size_t{0});
        return;
    }
    DeleteLoa();
    // A failed allocation gives null, which the other methods treat as having no loa.
    loa = new (std::nothrow) CLoa(*this, (*gods)[index].name);
    godIndex = index;
}

void CComponentLoa::AddCharge(float amount)
{
    if (loa)
        loa->AddCharge(amount);
}

float CComponentLoa::GetLoaValue() const { return loa ? loa->GetValue() : 0.0f; }

void CComponentLoa::StartLoa(float value)
{
    // Replaces the value rather than adding to it; StartCast passes what remains after the cost.
    if (loa)
        loa->SetValue(value);
}

bool CComponentLoa::InvokeLoa(float cost)
{
    // A value equal to the cost is enough: 60 at a cost of 60 leaves 0.
    if (loa == nullptr || loa->GetValue() < cost)
        return false;
    loa->SetValue(loa->GetValue() - cost);
    const auto* god = dynamic_cast<const CLoa*>(loa);
    // This god acts through another component and sends no message; the others have kMessageActs
    // sent to the owner.
    if (god && god->GetName() == kFrenzyGod) {
        CEntity* entity = GetEntity();
        if (auto* frenzy = entity ? dynamic_cast<CComponentTavorak*>(entity->GetComponent(COMPONENT_TAVORAK)) : nullptr)
            frenzy->Activate();
        return true;
    }
    SendGodMessage(kMessageActs);
    return true;
}

bool CComponentLoa::HasGodDied() const { return loa != nullptr && loa->IsDead(); }

void CComponentLoa::SendGodMessage(std::uint32_t index) const
{
    const CEntity* entity = GetEntity();
    const CWorld* world = WorldOf(entity);
    IServer* server = world ? world->GetServer() : nullptr;
    // A server implies an entity, since WorldOf gives null without one, so the entity needs no
    // test below.
    if (server == nullptr)
        return;
    // Low byte first: 258 goes out as 2, 1, 0, 0.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                                   static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(index >> 24)};
    server->SendLogicCommandToOwner(entity->GetOwnerPlayerIndex(), kGodMessageCommand, bytes, sizeof(bytes));
}
