/*
 * Runs a shop with three offers, drawn once at Init from the definition's stock. A use by a player
 * opens that slot's window flag and sends the offers to the client; the client's requests come
 * back through HandleMessage, which either buys or closes the window. The flags tie these steps
 * together: a purchase needs an open window, and any open one makes the vendor busy. The
 * definition must have acquired the stock for its archetypes to be held while the vendor exists.
 */
#include "game/components/interaction/ComponentUsableVendor.h"

#include "core/BitStream.h"
#include "core/math/Random.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/PlayerAvatars.h"
#include "game/session/Server.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

using DefBlocks::EResource;

// The table is stored row by row: offer 1 in row 2 is index 2 * 3 + 1 = 7, VARA_ELEMENTAL.
const char* CComponentUsableVendorDef::StockName(std::size_t offer, std::size_t row)
{
    return offer < 3 && row < 3 ? kStock[row * 3 + offer] : nullptr;
}

// Everything is tried, so that the release gives back exactly what was taken.
bool CComponentUsableVendorDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireDefResource(manager, EResource::GUI, kLayout, layoutHandle);
    // The call stands left of ok, because the short-circuit would otherwise skip the remaining
    // names after a failure.
    for (const char* name : kStock)
        ok = DefBlocks::AcquireArchetypes(manager, {name}) && ok;
    return ok;
}

void CComponentUsableVendorDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    // Gives the stock back in reverse order of acquisition, with the layout last.
    for (auto it = kStock.rbegin(); it != kStock.rend(); ++it)
        DefBlocks::ReleaseArchetypes(manager, {*it});
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, layoutHandle);
}

bool CComponentUsableVendor::Init()
{
    const bool ok = CComponentUsable::Init();
    windowOpen.fill(false);
    if (ok)
        DrawOffers();
    SetInitialised(ok);
    return ok;
}

void CComponentUsableVendor::DrawOffers()
{
    CEntity* entity = GetEntity();
    const CEntityManager* entities = entity ? entity->GetEntityManager() : nullptr;
    const CArchetypeManager* archetypes = entities ? entities->GetArchetypeManager() : nullptr;
    CRandom& random = ComponentRandom(entity);
    for (std::size_t k = 0; k < offers.size(); ++k) {
        // Back to the empty offer first, so a name that finds no archetype leaves id 0xFFFF and
        // price 0.
        offers[k] = SVendorOffer();
        // The offer index selects the column and the random number the row, so the three offers
        // never share a column.
        const char* name = CComponentUsableVendorDef::StockName(k, random.RangeInt(0, 2));
        const CArchetype* archetype = archetypes && name ? archetypes->FindArchetype(name) : nullptr;
        if (!archetype)
            continue;
        // The price varies by -2..2 around the column's base.
        const auto variation = static_cast<std::int32_t>(random.RangeInt(0, 4)) - 2;
        offers[k].archetype = archetype->GetId();
        // Bases 5, 10 and 15 give prices of 3 to 7, 8 to 12 and 13 to 17, so the sum stays
        // positive and fits 16 bits.
        offers[k].value = static_cast<std::uint16_t>(CComponentUsableVendorDef::kBasePrices[k] + variation);
    }
}

void CComponentUsableVendor::OnActiveChanged(bool active, float delay)
{
    CComponentUsable::OnActiveChanged(active, delay);
    // Runs for activation and deactivation alike. Only the flags here change; no command is sent
    // to the clients.
    windowOpen.fill(false);
}

void CComponentUsableVendor::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    const CEntity* player = user.Get();
    if (!player || !player->IsPlayer())
        return;
    const std::uint8_t slot = player->GetOwnerPlayerIndex();
    if (slot >= kPlayerSlots)
        return;
    windowOpen[slot] = true;
    // Three offers of four bytes each; a change in the number of offers must change this size too.
    std::uint8_t payload[12];
    for (std::size_t k = 0; k < offers.size(); ++k) {
        // Id, then price, each low byte first: id 0x0102 at price 7 becomes 02 01 07 00. An empty
        // offer is sent as FF FF 00 00.
        payload[k * 4 + 0] = static_cast<std::uint8_t>(offers[k].archetype & 0xFF);
        payload[k * 4 + 1] = static_cast<std::uint8_t>(offers[k].archetype >> 8);
        payload[k * 4 + 2] = static_cast<std::uint8_t>(offers[k].value & 0xFF);
        payload[k * 4 + 3] = static_cast<std::uint8_t>(offers[k].value >> 8);
    }
    if (IServer* server = EntityServer(GetEntity()))
        server->SendLogicCommandToOwner(slot, kCommandOffers, payload, sizeof payload);
}

bool CComponentUsableVendor::IsBusy() const
{
    // One open window is enough, whichever slot it belongs to.
    for (const bool open : windowOpen) {
        if (open)
            return true;
    }
    return false;
}

void CComponentUsableVendor::HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader)
{
    CComponentUsable::HandleMessage(command, playerIndex, reader);
    if (command == kRequestBuy) {
        const auto id = static_cast<std::uint16_t>(reader.ReadBits(16));
        // The error state is tested after the read, so a payload shorter than 16 bits buys
        // nothing.
        if (!reader.HasError())
            Buy(playerIndex, id);
    } else if (command == kRequestClose) {
        SetWindowOpen(playerIndex, false);
    }
}

const SVendorOffer* CComponentUsableVendor::FindOffer(std::uint16_t archetypeId) const
{
    for (const SVendorOffer& offer : offers) {
        // 0xFFFF marks an empty offer; without this test a request for that id would match one.
        if (offer.archetype != 0xFFFF && offer.archetype == archetypeId)
            return &offer;
    }
    return nullptr;
}

void CComponentUsableVendor::Buy(std::uint8_t slot, std::uint16_t archetypeId)
{
    // Only what this vendor offers, and only to a player trading here.
    const SVendorOffer* offer = FindOffer(archetypeId);
    // IsWindowOpen also refuses slots outside the array, so the slot needs no separate range
    // check.
    if (!offer || !IsWindowOpen(slot))
        return;
    CEntity* self = GetEntity();
    CEntity* buyer = AvatarOfSlot(self, slot);
    auto* inventory = buyer ? dynamic_cast<CComponentInventory*>(buyer->GetComponent(COMPONENT_INVENTORY)) : nullptr;
    // Gold equal to the price is enough.
    if (!inventory || inventory->GetGold() < offer->value)
        return;
    inventory->SpendGold(offer->value);
    CEntityManager* entities = self->GetEntityManager();
    const CArchetypeManager* archetypes = entities ? entities->GetArchetypeManager() : nullptr;
    const CArchetype* archetype = archetypes ? archetypes->GetArchetype(archetypeId) : nullptr;
    // The goods appear in the world at a fixed offset from the vendor, not in the buyer's
    // inventory. The offer and the window stay as they are, so the same item can be bought again.
    if (archetype)
        entities->SpawnEntity(0, archetype->GetName(), self->GetPosition() + kSpawnOffset, CVector3(),
                              CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0, 0);
    if (IServer* server = EntityServer(self))
        server->SendWideChatToClients(slot, 1, kThanks, 255);
}
