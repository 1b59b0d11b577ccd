/*
 * Runs a vendor's shop window from the server's offers to the player's purchase. Init loads the
 * window and starts listening for GUI events, and Deinit undoes both. Offers arriving through
 * ProcessOnlineCommand go straight into an open shop; otherwise they wait until ApplySnapshot sees
 * the open bit or Update lets them expire. Update also fades the window and refreshes the gold
 * that OnGUIEvent later compares with a price. The shop is filled once, and itemsFilled blocks
 * further offers until Deinit clears it.
 */
#include "client/components/ComponentUsableVendorClient.h"

#include "client/components/ClientWorldAccess.h"
#include "client/components/ComponentPlayerGUI.h"
#include "core/BitStream.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kShopOpenBit = 0x400;

// Guards the uses of CGUIVendorWrapper below, so that wrapper is only built over a root control of
// the vendor type.
bool IsShop(const GUI::CGUIControlWrapper* wrapper)
{
    const GUI::CControl* root = wrapper ? wrapper->GetControl() : nullptr;
    return root && root->GetControlType() == GUI::CONTROL_TYPE_VENDOR;
}

} // namespace

bool CComponentUsableVendorClient::Init(std::uint32_t initValue)
{
    if (!CComponentUsableClient::Init(initValue))
        return false;
    vendorGUI = LoadVendorGUI();
    windowAlpha = 0.0f;
    if (vendorGUI) {
        vendorGUI->SetAlphaImmediate(windowAlpha);
        // Listen reports false without a GUI manager, and then Deinit has nothing to unregister.
        if (!listening)
            listening = Listen(true);
    }
    SetInitialised(vendorGUI != nullptr);
    return vendorGUI != nullptr;
}

// Stops the events before deleting the window, because OnGUIEvent reaches into vendorGUI through
// OwnsControl. The listening flag and the pointer are reset, so the destructor may run this again
// after an explicit call.
void CComponentUsableVendorClient::Deinit()
{
    if (listening)
        Listen(false);
    listening = false;
    delete vendorGUI;
    vendorGUI = nullptr;
    itemsFilled = false;
    pendingTime = -1.0f;
    CComponentUsableClient::Deinit();
}

void CComponentUsableVendorClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                 bool teleported)
{
    CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    open = ((state.*SnapshotLayout::kFlags) & kShopOpenBit) != 0;
    // A pendingTime of 0 or more means offers are waiting, and -1 means none. Clearing it here
    // uses them a single time.
    if (open && pendingTime >= 0.0f) {
        pendingTime = -1.0f;
        Fill(pendingOffers);
    }
}

void CComponentUsableVendorClient::Update(float dt)
{
    CComponentUsableClient::Update(dt);
    if (pendingTime >= 0.0f) {
        // With steps of 0.4 s the wait reads 0.4, 0.8, then 1.2, which is past the limit of 1 and
        // drops the offers.
        pendingTime += dt;
        // Another vendor's offers: this shop never opened for them.
        if (pendingTime > kOffersWaitTime)
            pendingTime = -1.0f;
    }
    // The shop's entries and fade blend from this step's targets: without
    // the snap an entry would blend from where it was made towards its place
    // by the frame's factor, which passes 1 on a slow frame.
    if (vendorGUI)
        vendorGUI->SnapInterpolation();
    gold = LocalPlayerGold();
    // Opening takes 1 s and closing half of that: a step of 0.1 adds 0.1 or takes away 0.2.
    windowAlpha = open ? std::clamp(windowAlpha + dt, 0.0f, 1.0f) : std::clamp(windowAlpha - 2.0f * dt, 0.0f, 1.0f);
    ShowShop(gold, windowAlpha, dt);
}

void CComponentUsableVendorClient::UpdateVisuals(float dt, float alpha)
{
    CComponentUsableClient::UpdateVisuals(dt, alpha);
    if (vendorGUI)
        vendorGUI->Interpolate(dt, alpha);
}

void CComponentUsableVendorClient::Render(bool rogueLike)
{
    CComponentUsableClient::Render(rogueLike);
    if (vendorGUI)
        vendorGUI->Render();
}

void CComponentUsableVendorClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    CComponentUsableClient::ProcessOnlineCommand(commandId, reader);
    if (commandId != kOffersCommand || itemsFilled)
        return;
    // Every entity is offered the same payload: read a copy.
    CBitReader payload = reader;
    std::array<SOffer, kOfferCount> offers{};
    for (SOffer& offer : offers) {
        // Each offer is 32 bits, archetype before price, so three take 96 bits. The error check
        // waits for the whole read, and a short payload changes nothing.
        offer.archetype = static_cast<std::uint16_t>(payload.ReadBits(16));
        offer.price = static_cast<std::uint16_t>(payload.ReadBits(16));
    }
    if (payload.HasError())
        return;
    // The command names no vendor: it is this one's only while its shop is
    // open, or once it opens shortly after.
    if (open) {
        Fill(offers);
    } else {
        // Newer offers replace the waiting ones and restart the wait.
        pendingOffers = offers;
        pendingTime = 0.0f;
    }
}

void CComponentUsableVendorClient::Fill(const std::array<SOffer, kOfferCount>& offers)
{
    if (itemsFilled)
        return;
    for (const SOffer& offer : offers) {
        std::string texture;
        if (ItemTexture(offer.archetype, texture))
            AddShopItem(offer.archetype, texture, offer.price);
    }
    // Set even when an offer was skipped for lack of a texture, so a skipped offer is not tried
    // again later.
    itemsFilled = true;
}

void CComponentUsableVendorClient::OnGUIEvent(const GUI::SGUIEvent& event)
{
    const GUI::CControl* sender = event.GetSender();
    // The event may come from another window, so the sender must lie under this shop's root before
    // its name counts.
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender || !OwnsControl(sender))
        return;
    if (sender->GetName() == "CLOSE") {
        SendCommand(kCloseCommand, nullptr, 0);
    } else if (sender->GetName() == "ItemButton") {
        const std::uint32_t archetype = sender->GetLogicParam1();
        const std::uint32_t price = sender->GetLogicParam2();
        // The sign test comes first because a gold of -1 cast to unsigned would be 4294967295 and
        // cover any price. The gold is the value from the last Update.
        if (gold >= 0 && static_cast<std::uint32_t>(gold) >= price) {
            // Only the archetype is sent, low byte first: 0x1234 goes out as 0x34, 0x12.
            const std::uint8_t payload[2] = {static_cast<std::uint8_t>(archetype & 0xFF),
                                             static_cast<std::uint8_t>((archetype >> 8) & 0xFF)};
            SendCommand(kBuyCommand, payload, sizeof payload);
        } else {
            ConsoleLine(kNoGoldLine);
        }
    }
}

// What the component reaches

GUI::CGUIControlWrapper* CComponentUsableVendorClient::LoadVendorGUI()
{
    const auto* def = dynamic_cast<const CComponentUsableVendorDef*>(GetDef());
    GUI::CGUIManager* manager = GetGUIManager();
    // A handle of -1 stands for no layout, and then nothing is loaded.
    const std::int32_t layout = def ? def->GetLayoutHandle() : -1;
    GUI::CGUIControlWrapper* loaded = manager && layout != -1 ? manager->LoadGUIResource(layout) : nullptr;
    // A layout whose root is no shop is bad data: the vendor goes without.
    if (loaded && !IsShop(loaded)) {
        delete loaded;
        loaded = nullptr;
    }
    return loaded;
}

bool CComponentUsableVendorClient::Listen(bool on)
{
    GUI::CGUIManager* manager = GetGUIManager();
    if (!manager)
        return false;
    if (on)
        manager->AddEventListener(this);
    else
        manager->RemoveEventListener(this);
    return true;
}

bool CComponentUsableVendorClient::ItemTexture(std::uint16_t archetype, std::string& texture) const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    const CArchetype* found = world ? world->GetArchetypeManager().GetArchetype(archetype) : nullptr;
    const auto* pickup =
        found ? dynamic_cast<const CComponentPickupDef*>(found->GetComponentDef(COMPONENT_PICKUP)) : nullptr;
    if (!pickup)
        return false;
    texture = pickup->GetInventoryTexture(0);
    return true;
}

bool CComponentUsableVendorClient::AddShopItem(std::uint16_t archetype, const std::string& texture,
                                               std::uint16_t price)
{
    if (!IsShop(vendorGUI))
        return false;
    GUI::CGUIVendorWrapper vendor(*vendorGUI);
    return vendor.AddItem(archetype, texture, price);
}

void CComponentUsableVendorClient::ShowShop(std::int32_t shownGold, float alpha, float dt)
{
    if (!IsShop(vendorGUI))
        return;
    GUI::CGUIVendorWrapper vendor(*vendorGUI);
    vendor.SetGold(shownGold);
    vendorGUI->SetAlpha(alpha);
    vendorGUI->Update(dt);
}

std::int32_t CComponentUsableVendorClient::LocalPlayerGold() const
{
    CClientEntity* local = ClientWorldAccess::LocalPlayer(GetOwner());
    const auto* hud = local ? dynamic_cast<const CComponentPlayerGUI*>(local->GetComponent(COMPONENT_PLAYER_GUI)) : nullptr;
    // Without a local player or its HUD the gold counts as 0, so only an item priced 0 passes the
    // check in OnGUIEvent.
    return hud ? static_cast<std::int32_t>(hud->GetGold()) : 0;
}

bool CComponentUsableVendorClient::OwnsControl(const GUI::CControl* control) const
{
    const GUI::CControl* root = vendorGUI ? vendorGUI->GetControl() : nullptr;
    // Climbs from the control through its parents. The root itself counts as owned, and without a
    // window the loop never starts.
    for (const GUI::CControl* at = control; at && root; at = at->GetParent()) {
        if (at == root)
            return true;
    }
    return false;
}

void CComponentUsableVendorClient::SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    ClientWorldAccess::SendCommand(GetOwner(), commandId, payload, size);
}

void CComponentUsableVendorClient::ConsoleLine(const char* line)
{
    ClientWorldAccess::ConsoleLine(GetOwner(), kConsoleStyle, line);
}
