/*
 * Keeps an arrow at the screen's edge pointing toward the owner, with its colours and visibility
 * up to date. Init creates the arrow and hands it this component, which it asks for its target
 * through GetArrowTarget. Snapshots change only the show flag, while Update refreshes the colours
 * and the edge position, UpdateVisuals interpolates and RenderAlways draws. Without an arrow these
 * steps do nothing.
 */
#include "client/components/ComponentOffScreenArrowClient.h"

#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/SnapshotLayout.h"
#include "game/presentation/OffScreenArrow.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/session/TeamColours.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"

CComponentOffScreenArrowClient::CComponentOffScreenArrowClient(CClientEntity* owner, const IComponentDef* def)
    : IClientComponent(owner, def)
{
}

CComponentOffScreenArrowClient::~CComponentOffScreenArrowClient()
{
    CComponentOffScreenArrowClient::Deinit();
}

const CComponentOffScreenArrowDef* CComponentOffScreenArrowClient::Def() const
{
    return dynamic_cast<const CComponentOffScreenArrowDef*>(GetDef());
}

std::unique_ptr<IArrowView> CComponentOffScreenArrowClient::MakeView()
{
    CClientEntity* owner = GetOwner();
    return std::make_unique<CGameCameraArrowView>(owner ? owner->GetWorld() : nullptr);
}

IScreenCanvas* CComponentOffScreenArrowClient::Canvas()
{
    return &GetEngineScreenCanvas();
}

bool CComponentOffScreenArrowClient::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentOffScreenArrowDef* def = Def();
    if (!ok || !def)
        return false;
    // A client that draws nothing holds no picture: the entity still plays,
    // it just shows no arrow.
    if (def->GetArrowTextureHandle() < 0)
        return true;
    // The arrow is given a pointer to this component, so it must not outlive it; Deinit releases
    // it. The view is handed over with its ownership, the canvas as a plain pointer.
    arrow = COffScreenArrow::Create(this, 0, def->GetArrowTextureHandle(), MakeView(), Canvas());
    if (!arrow)
        return false;
    arrow->SetIcon(def->GetIconTextureHandle());
    // Gives the arrow its colours before the first Update.
    RefreshColours();
    return true;
}

void CComponentOffScreenArrowClient::Deinit()
{
    arrow.reset();
    IClientComponent::Deinit();
}

void CComponentOffScreenArrowClient::RefreshColours()
{
    const CComponentOffScreenArrowDef* def = Def();
    if (!def || !arrow)
        return;
    CColor arrowColour = def->GetArrowColor();
    CColor iconColour = def->GetIconColor();
    CClientEntity* owner = GetOwner();
    CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    // The definition's colours stay in use when team colours are off or while there is no world or
    // local player to compare with.
    if (def->GetUseTeamColor() && world) {
        if (const CClientEntity* local = world->GetLocalPlayerEntity()) {
            const IClientWorldClient* client = world->GetWorldClient();
            const bool colourBlind = client && client->IsColorBlindMode();
            // Only the bits above the lowest four decide the side: 0x12 and 0x1F both give 1 and
            // are allies, while 0x21 gives 2 and is an enemy.
            const bool ally = (owner->GetTeam() >> 4) == (local->GetTeam() >> 4);
            arrowColour = iconColour = ally ? GetAllyColour(colourBlind) : GetEnemyColour(colourBlind);
        }
    }
    arrow->SetArrowColour(arrowColour);
    arrow->SetIconColour(iconColour);
}

void CComponentOffScreenArrowClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                   bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    show = (state.*SnapshotLayout::kFlags & SnapshotLayout::kWord0OffScreenArrow) != 0;
}

void CComponentOffScreenArrowClient::Update(float dt)
{
    IClientComponent::Update(dt);
    // Repeated on each update because the teams, the local player and the colour-blind setting can
    // change after Init.
    RefreshColours();
    // The position is computed even while the arrow is hidden, so it is current when the flag
    // turns on.
    if (arrow)
        arrow->ComputeEdgePosition(dt);
}

void CComponentOffScreenArrowClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (arrow)
        arrow->Interpolate(dt, alpha);
}

void CComponentOffScreenArrowClient::RenderAlways(bool rogueLike)
{
    IClientComponent::RenderAlways(rogueLike);
    if (arrow && show && !rogueLike)
        arrow->Draw();
}

bool CComponentOffScreenArrowClient::GetArrowTarget(CVector3& out, int)
{
    // The smoothed position keeps the arrow in line with the entity's displayed motion. Without an
    // owner, out keeps the caller's value.
    if (const CClientEntity* owner = GetOwner())
        out = owner->GetSmoothedPosition();
    return true;
}
