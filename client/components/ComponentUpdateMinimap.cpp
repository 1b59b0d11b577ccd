/*
 * Queues the entity's marker on the world's minimap at every update unless the entity is hidden.
 * The hidden flag is rebuilt from each snapshot's flags word, so a value set from outside lasts
 * only until then. The minimap is reached through the owner and its world on each use, and a gap
 * in that chain means no marker rather than an error.
 */
#include "client/components/ComponentUpdateMinimap.h"

#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/presentation/MinimapManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"

namespace {

// Set by the server on a usable that cannot be used any more.
constexpr std::uint32_t kUsedUpBit = 1u << 19;

} // namespace

CMinimapManager* CComponentUpdateMinimap::MinimapManager() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    return world ? world->GetMinimap() : nullptr;
}

IMatchMinimap* CComponentUpdateMinimap::Minimap() const
{
    return MinimapManager();
}

bool CComponentUpdateMinimap::IsLocalPlayer() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    // A non-null world implies a non-null owner, so the owner needs no check of its own here.
    return world && owner->GetId() == world->GetLocalEntityId();
}

bool CComponentUpdateMinimap::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    if (const CClientEntity* owner = GetOwner(); owner && IsLocalPlayer()) {
        if (CMinimapManager* minimap = MinimapManager())
            minimap->SetPlayerPosition(owner->GetSmoothedPosition());
    }
    hidden = false;
    return ok;
}

void CComponentUpdateMinimap::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                            bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // Assigned in both directions: a snapshot with bit 19 clear brings the marker back.
    hidden = (state.*SnapshotLayout::kFlags & kUsedUpBit) != 0;
}

void CComponentUpdateMinimap::Update(float dt)
{
    IClientComponent::Update(dt);
    // The cast gives null for a missing or foreign definition, and the check below then skips the
    // marker.
    const auto* def = dynamic_cast<const CComponentUpdateMinimapDef*>(GetDef());
    const CClientEntity* owner = GetOwner();
    IMatchMinimap* minimap = Minimap();
    if (!def || !owner || !minimap || !def->drawByDefault || hidden)
        return;
    minimap->AddMarker(owner->GetSmoothedPosition(), def->colour, def->scale, def->texture, false);
}
