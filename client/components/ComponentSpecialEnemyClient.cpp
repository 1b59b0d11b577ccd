/*
 * Turns the kind carried in snapshots into a look on the entity's visualization. ApplySnapshot
 * calls ChangeType when the kind changes; that sets silhouette and scale and, for the poison kind,
 * creates the particles this component owns. From then on Update moves them with the entity,
 * UpdateVisuals interpolates them and Render submits them, each doing nothing extra while there
 * are none.
 */
#include "client/components/ComponentSpecialEnemyClient.h"

#include "client/components/ClientEffects.h"
#include "client/components/ComponentVisualization.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/rules/RuleNames.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"

namespace {

struct SKindLook {
    std::int32_t type;
    CColor silhouette;
    float scale;
};

// One row per kind with a look of its own; ChangeType leaves the visualization alone for a kind
// not listed here.
constexpr SKindLook kLooks[] = {
    {SPECIAL_ENEMY_ASSASSIN, {1.0f, 1.0f, 0.0f, 1.0f}, 1.3f},
    {SPECIAL_ENEMY_TANK, {0.0f, 0.0f, 1.0f, 1.0f}, 1.5f},
    {SPECIAL_ENEMY_POISON, {0.0f, 1.0f, 0.0f, 1.0f}, 1.3f},
    {SPECIAL_ENEMY_FIRE, {1.0f, 0.0f, 0.0f, 1.0f}, 1.3f},
};

} // namespace

void CComponentSpecialEnemyClient::Deinit()
{
    ClientEffects::Delete(particles);
    IClientComponent::Deinit();
}

void CComponentSpecialEnemyClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                 bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // Compares the two snapshots, not specialType, so a repeated kind does not multiply the scale
    // again.
    if (state.*SnapshotLayout::kSpecialKind != previous.*SnapshotLayout::kSpecialKind)
        ChangeType(state.*SnapshotLayout::kSpecialKind);
    // After a teleport the cloud starts afresh at the new place instead of trailing across the
    // gap. The position comes from the snapshot, and a non-finite one is not passed on.
    if (teleported && particles) {
        const CVector3 at = UnpackVector3Short(state.position);
        particles->Restart();
        if (ClientEffects::IsFinite(at))
            particles->SetPositionImmediate(at);
    }
}

void CComponentSpecialEnemyClient::ChangeType(std::int32_t type)
{
    specialType = type;
    const SKindLook* look = nullptr;
    for (const SKindLook& entry : kLooks)
        if (entry.type == type)
            look = &entry;
    if (!look)
        return;
    CClientEntity* owner = GetOwner();
    if (auto* visualization =
            owner ? dynamic_cast<CComponentVisualization*>(owner->GetComponent(COMPONENT_VISUALIZATION)) : nullptr) {
        const auto* vdef = dynamic_cast<const CComponentVisualizationDef*>(visualization->GetDef());
        visualization->SetSilhouette(CComponentVisualizationDef::NORMAL, look->silhouette,
                                     vdef ? vdef->silhouetteScale : 1.0f);
        // Builds on the current multiplier, not on 1: a tank at 1.5 that turns into a fire kind
        // ends at 1.5 * 1.3 = 1.95.
        visualization->SetScaleMultiplier(visualization->GetScaleMultiplier() * look->scale);
    }
    if (type != SPECIAL_ENEMY_POISON)
        return;
    // Releases the cloud of an earlier change to this kind before the pointer is overwritten.
    ClientEffects::Delete(particles);
    const auto* def = dynamic_cast<const CComponentSpecialEnemyDef*>(GetDef());
    particles = def ? ClientEffects::CreateParticles(def->GetPoisonParticlesHandle()) : nullptr;
    if (particles && owner) {
        // Placed immediately so that the cloud does not slide in from its creation point. The
        // first rotation comes from the direction index; Update then follows the smoothed yaw.
        particles->SetPositionImmediate(owner->GetSmoothedPosition());
        particles->SetRotationImmediate(GetDirectionRotation(owner->GetDirectionIndex()));
        particles->RefreshNode();
    }
}

void CComponentSpecialEnemyClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const CClientEntity* owner = GetOwner();
    if (!particles || !owner)
        return;
    particles->Flush();
    particles->SetPosition(owner->GetSmoothedPosition());
    particles->SetRotation(ClientEffects::FacingRotation(owner->GetSmoothedYaw()));
}

void CComponentSpecialEnemyClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (particles)
        particles->Interpolate(dt, alpha);
}

void CComponentSpecialEnemyClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // In rogue-like mode the cloud is still updated but not drawn.
    if (particles && !rogueLike)
        particles->Submit();
}
