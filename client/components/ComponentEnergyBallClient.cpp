/*
 * Keeps one particle system on the entity. Init creates it and gives it its starting state, Update
 * sends it the smoothed position, UpdateVisuals interpolates it and Render submits it.
 * ApplySnapshot separately keeps the moving flag that IsActive reports.
 */
#include "client/components/ComponentEnergyBallClient.h"

#include "client/components/ClientEffects.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "game/components/combat/ComponentEnergyBall.h"
#include "game/world/ClientEntity.h"

namespace {

// One factor on all three axes, so the effect is resized without being stretched.
const CVector3 kScale{CComponentEnergyBallClient::kParticleScale, CComponentEnergyBallClient::kParticleScale,
                      CComponentEnergyBallClient::kParticleScale};

} // namespace

bool CComponentEnergyBallClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const auto* def = dynamic_cast<const CComponentEnergyBallDef*>(GetDef());
    // The pointer may stay null here, which is why the other methods test it before use.
    particles = def ? ClientEffects::CreateParticles(def->GetParticleSystemHandle()) : nullptr;
    if (particles && GetOwner()) {
        particles->SetPositionImmediate(GetOwner()->GetSmoothedPosition());
        particles->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        particles->SetScaleImmediate(kScale);
        particles->RefreshNode();
    }
    return true;
}

void CComponentEnergyBallClient::Deinit()
{
    ClientEffects::Delete(particles);
    IClientComponent::Deinit();
}

void CComponentEnergyBallClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                               bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // Only the one bit counts: flags 0x1000001 give true, flags 0x1 give false.
    active = (state.flags & kFlagMoving) != 0;
}

void CComponentEnergyBallClient::Update(float dt)
{
    IClientComponent::Update(dt);
    if (!particles || !GetOwner())
        return;
    // The flush comes before the new position and scale are set, the same order as in
    // CComponentFX::UpdateParticles.
    particles->Flush();
    particles->SetPosition(GetOwner()->GetSmoothedPosition());
    particles->SetScale(kScale);
}

void CComponentEnergyBallClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (particles)
        particles->Interpolate(dt, alpha);
}

void CComponentEnergyBallClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // In a rogue-like pass the ball is not drawn.
    if (particles && !rogueLike)
        particles->Submit();
}
