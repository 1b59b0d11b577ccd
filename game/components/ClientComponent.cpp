/*
 * Gives the client component operations their empty bodies, answers type queries by comparing
 * GetType, and runs the base part of initialisation, where Init resets through Deinit before it
 * raises the flag.
 */
#include "game/components/ClientComponent.h"

void IClientComponent::ApplyInput(float, const SPlayerInput&) {}
void IClientComponent::UpdateExtrapolate(float) {}
void IClientComponent::Update(float) {}
void IClientComponent::UpdateVisuals(float, float) {}
void IClientComponent::Render(bool) {}
void IClientComponent::RenderAlways(bool) {}
void IClientComponent::RenderLocalPlayer(bool) {}
void IClientComponent::DebugDraw() {}
void IClientComponent::ApplySnapshot(const SNetEntityState&, const SNetEntityState&, bool) {}
void IClientComponent::ApplyServerState(const SNetPlayerBlock&, const SNetEntityState&) {}
void IClientComponent::SetPlayerName(const char16_t*, bool) {}
void IClientComponent::ProcessOnlineCommand(std::int32_t, CBitReader&) {}
void IClientComponent::OnDeath() {}
void IClientComponent::OnDestroyed(bool) {}
void IClientComponent::OnEntityContact(const CHandle<CClientEntity>&) {}
void IClientComponent::OnLevelLoaded() {}

const IClientComponent* IClientComponent::FindComponent(EComponentType, EComponentType wantedType) const
{
    return GetType() == wantedType ? this : nullptr;
}

IClientComponent* IClientComponent::FindComponent(EComponentType, EComponentType wantedType)
{
    return GetType() == wantedType ? this : nullptr;
}

bool IClientComponent::Init(std::uint32_t)
{
    // A virtual call, so it reaches the derived class's Deinit even on the very first Init, before
    // that class has set anything up. It has to precede the flag, which the base Deinit clears.
    Deinit();
    initialised = true;
    return initialised;
}

bool IClientComponent::PostInit(std::uint32_t)
{
    return true;
}
