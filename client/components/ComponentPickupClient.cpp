/*
 * Turns the networked state of a pickup into its look and its price tag. ApplySnapshot records
 * what the state says and latches change flags; the next Update acts on them, so several snapshots
 * between two frames cost one change of look. Update also moves the tag while the goods are for
 * sale, and UpdateVisuals and Render blend and draw it under the same condition. Camera, scene and
 * entity manager are reached through small virtual methods that do nothing or give a fallback when
 * the owner or its world is absent.
 */
#include "client/components/ComponentPickupClient.h"

#include "client/components/ComponentVisualization.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

#include <cstdio>

CComponentPickupClient::~CComponentPickupClient()
{
    CComponentPickupClient::Deinit();
}

const CComponentPickupDef* CComponentPickupClient::PickupDef() const
{
    // Null for a missing definition or one of another type, so callers test the result before
    // using it.
    return dynamic_cast<const CComponentPickupDef*>(GetDef());
}

void CComponentPickupClient::SetPriceTag(GUI::CGUIControlWrapper* tag)
{
    // The old tag is deleted first, so the argument must not be the tag already installed. Null is
    // allowed and leaves the pickup without one.
    delete priceTag;
    priceTag = tag;
    if (priceTag)
        priceTag->SetVisible(false);
}

bool CComponentPickupClient::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentPickupDef* def = PickupDef();
    GUI::CGUIManager* gui = GetGUIManager();
    // A tag that cannot be built is simply not there.
    if (!priceTag && gui && def && def->GetPricePanelHandle() >= 0)
        SetPriceTag(gui->LoadGUIResource(def->GetPricePanelHandle()));
    // The coin look has to wait for Update, because the variant that selects it arrives with a
    // snapshot.
    lookPending = def && def->GetPickupType() == PICKUP_GOLD;
    // A missing tag does not fail Init; the result is that of the base class alone.
    SetInitialised(ok);
    return ok;
}

void CComponentPickupClient::Deinit()
{
    delete priceTag;
    priceTag = nullptr;
    IClientComponent::Deinit();
}

void CComponentPickupClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                           bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    forSale = (state.flags & SnapshotLayout::kWord0ForSale) != 0;
    const std::uint16_t key = state.*SnapshotLayout::kPickupKey;
    // Compared before variant is overwritten. It starts at 0, so a first key of 0 raises no change
    // while a first key of 3 does.
    if (key != variant)
        variantChanged = true;
    variant = key;
    // Stays set until the tag has been placed, so a later snapshot without a teleport cannot
    // cancel the jump.
    placeAtOnce = placeAtOnce || teleported;
}

void CComponentPickupClient::FormatPrice(char* out, std::size_t size, std::uint32_t price, std::int32_t level)
{
    // The price is scaled for the level before printing: a result of 250 gives "Gold: 250".
    std::snprintf(out, size, "Gold: %u", ComputeLevelValue(price, level));
}

void CComponentPickupClient::PlacePriceTag()
{
    priceTag->SnapInterpolation();
    CVector2 point;
    const CVector3 position = GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3();
    // Without a screen point the tag is hidden, and when it comes back it jumps to its place
    // instead of sliding there from the old one.
    if (!ProjectToScreen(position, point)) {
        priceTag->SetVisible(false);
        placeAtOnce = true;
        return;
    }
    // Screen y grows downwards, so an item at y 400 gets its tag at y 320.
    point.y -= kTagHeight;
    // The type is checked before the label wrapper is put around the child. A layout without such
    // a label still shows its tag, with no price written.
    if (GUI::CGUIControlWrapper* found = priceTag->FindChild("Price");
        found && found->GetControl()->GetControlType() == GUI::CONTROL_TYPE_LABEL) {
        char text[16];
        const CComponentPickupDef* def = PickupDef();
        FormatPrice(text, sizeof text, def ? def->GetPrice() : 0, GetLevelNumber());
        GUI::CGUILabelWrapper label(*found);
        label.SetText(text, false);
    }
    if (placeAtOnce)
        priceTag->SetPositionImmediate(point);
    else
        priceTag->SetPosition(point);
    priceTag->SetVisible(true);
    placeAtOnce = false;
}

void CComponentPickupClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const CComponentPickupDef* def = PickupDef();
    // Runs once after Init, as soon as a nonzero variant has arrived; later changes of variant do
    // not bring the coin look again.
    if (lookPending && variant != 0 && def) {
        // Neutral starting values: scale 1, white, and -1 for model and texture, which ApplyLook
        // takes as nothing to replace.
        CVector3 scale(1.0f, 1.0f, 1.0f);
        CColor colour(1.0f, 1.0f, 1.0f, 1.0f);
        std::int32_t model = -1;
        std::int32_t texture = -1;
        def->GetCoinVariant(variant, nullptr, &scale, &colour, &model, &texture);
        ApplyLook(scale, colour, model, texture);
        lookPending = false;
    }
    if (variantChanged) {
        if (def)
            ApplyVariantTexture(def->GetInventoryTextureHandle(variant));
        // Cleared even without a definition, so a change is handled once.
        variantChanged = false;
    }
    if (priceTag) {
        if (forSale) {
            PlacePriceTag();
            priceTag->Update(dt);
        } else {
            priceTag->SetVisible(false);
            // Goods that go back on sale have their tag jump to the item.
            placeAtOnce = true;
        }
    }
    OfferAsNearest();
}

void CComponentPickupClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (priceTag && forSale)
        priceTag->Interpolate(dt, alpha);
}

void CComponentPickupClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (priceTag && forSale)
        priceTag->Render();
}

// What the pickup reaches

bool CComponentPickupClient::ProjectToScreen(const CVector3& point, CVector2& out) const
{
    Engine::CCamera* camera = Engine::GetActiveCamera();
    std::int32_t pixel[2] = {0, 0};
    // On failure out keeps its old value, so the caller must test the result.
    if (!camera || !camera->WorldToScreen(point, pixel))
        return false;
    out = CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
    return true;
}

std::int32_t CComponentPickupClient::GetLevelNumber() const
{
    const CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    // Level 1 stands in while there is no world, so a price can still be computed.
    return world ? world->GetLevelNumber() : 1;
}

void CComponentPickupClient::ApplyLook(const CVector3& scale, const CColor& colour, std::int32_t model,
                                       std::int32_t texture)
{
    auto* visual =
        GetOwner() ? dynamic_cast<CComponentVisualization*>(GetOwner()->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
    if (!visual)
        return;
    visual->SetScaleMultiplier(scale);
    visual->SetColor(colour);
    if (model >= 0)
        visual->ReplaceMainModel(model);
    if (texture >= 0)
        visual->SetMaterialTexture(kLookMaterial, texture);
}

void CComponentPickupClient::ApplyVariantTexture(std::int32_t texture)
{
    auto* visual =
        GetOwner() ? dynamic_cast<CComponentVisualization*>(GetOwner()->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
    if (visual && texture >= 0)
        visual->SetMaterialTexture(kVariantMaterial, texture);
}

void CComponentPickupClient::OfferAsNearest()
{
    CClientEntity* owner = GetOwner();
    CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CArchetype* archetype = owner ? owner->GetArchetype() : nullptr;
    // The null tests come first because the later conditions call through those pointers.
    if (!world || !archetype || !archetype->HandlesUnderCursor() || !owner->IsVisibleFor(true) ||
        owner->GetCollisionGroup() != kPickupCollisionGroup)
        return;
    world->GetEntityManager().ProposeNearest(static_cast<std::int16_t>(owner->GetId()), owner->GetSmoothedPosition());
}
