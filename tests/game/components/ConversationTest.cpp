// Vendors, the god altar and its dialog on a server world with two players
// in game behind a real server with four joined slots: what each client is
// sent, what each request is allowed to do.

#include "core/math/Random.h"
#include "game/components/ComponentSet.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentUsableAltarGod.h"
#include "game/components/interaction/ComponentUsableVendor.h"
#include "game/rules/ComponentBuffs.h"
#include "game/session/NetMessage.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/LevelHolder.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DamageTest;
using TestSupport::SRecordedMessage;

// File names without extension, not archetype names: the tests spawn by archetype name, such as
// VENDOR or GOD_ALTAR.
constexpr const char* kFiles[] = {"JuvoAddProjectile", "JuvoSteadyShot", "VaraArcana", "VaraRay", "VaraElemental",
                                  "AbFireTornado", "AbFrenzy", "AbAriete", "MaskOn", "MaskOff", "Gift", "Relic", "Offering",
                                  "Vendor", "Altar"};

// Fixture for the vendor, altar and dialog tests. A test acts either directly on a component or
// through Request, which feeds bytes to a server slot, and then reads what the server queued for a
// client with Sent. Heroes 0 and 1 belong to slots 0 and 1; no test puts a player in slot 3, which
// stands for a sender without one.
class ConversationWorld : public DamageWorld {
protected:
    ConversationWorld()
    {
        // Set in the constructor so that these choices and the avatar text are in place before
        // DamageWorld::SetUp runs.
        for (const EComponentType type : {COMPONENT_PICKUP, COMPONENT_BUFFS, COMPONENT_INVENTORY})
            UseGameClasses(type);
        // The tests count on these values: SET_ATTACK_RATE has to change a base of 1, and the
        // inventory needs room for the offering and a relic.
        avatarComponents = R"({ *COMPONENT "TAKE_DAMAGE" } { *COMPONENT "INVENTORY" } { *COMPONENT "BUFFS" }
{ *COMPONENT "ANIMATION" } { *COMPONENT "STATS" *PARAMS { *HEALTH 100 *ATTACK_RATE 1 *INVENTORY_SLOTS 3 *RELIC_SLOTS 1 } })";
    }
    void SetUp() override
    {
        // The order matters: the base world first, then the archetypes, then the players with
        // their avatars, and last a step to let everything settle before the queues are emptied.
        DamageWorld::SetUp();
        for (const char* file : kFiles) {
            if (HasStock())
                LoadFile(std::string("Archetypes/Conversation/") + file + ".def");
        }
        for (std::uint8_t slot = 0; slot < 2; ++slot) {
            // The slot is made active before its avatar handle is read; the assertion below stops
            // the setup if there is no avatar.
            world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
            heroes[slot] = world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle();
            ASSERT_TRUE(heroes[slot].IsValid());
            // Hero 0 stands at x -20 and hero 1 at x -25, apart from the vendors and altars, which
            // the tests place at x 0 or above when they give a position.
            heroes[slot].Get()->Teleport(CVector3(-20.0f - 5.0f * slot, 0.0f, 0.0f));
        }
        Step();
        // The inventories find their slots in their first update.
        for (int hero = 0; hero < 2; ++hero)
            Inv(hero).Update(kTick);
        // Discards messages and events left over from the setup. Tests compare exact counts, so
        // leftovers would be added to their results.
        DrainAll();
        SeenEvents().clear();
    }
    // Asked from SetUp rather than the constructor, so an override in a derived fixture takes
    // effect. Returning false skips every file in kFiles, the vendor and altar definitions
    // included.
    virtual bool HasStock() const { return true; }

    void LoadFile(const std::string& path)
    {
        // The assertions leave only this helper, so the path in the message tells which file
        // failed to load or to resolve its base.
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(path.c_str());
        ASSERT_NE(archetype, nullptr) << path;
        ASSERT_TRUE(archetype->ResolveBase()) << path;
    }

    // Gives null for a dead entity or one without a compound, so a test can assert on the result.
    static CComponentUsableCompound* Compound(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentUsableCompound*>(
                                  entity.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND))
                            : nullptr;
    }
    template <class T> static T* Part(const CHandle<CEntity>& entity, EComponentType type)
    {
        // Vendor and altar parts live inside the usable compound, so they are reached through its
        // sub-component set and not through the entity. Each missing link on the way yields null.
        CComponentUsableCompound* usable = Compound(entity);
        CComponentSet* parts = usable ? usable->GetSubComponents() : nullptr;
        return parts ? dynamic_cast<T*>(parts->GetComponent(type)) : nullptr;
    }
    static CComponentUsableVendor& Vendor(const CHandle<CEntity>& entity)
    {
        // Dereferences without a check: the entity must be alive and its compound must hold a
        // vendor part. Altar, Dialog and Inv make the same kind of demand.
        return *Part<CComponentUsableVendor>(entity, COMPONENT_USABLE_VENDOR);
    }
    static CComponentUsableAltarGod& Altar(const CHandle<CEntity>& entity)
    {
        return *Part<CComponentUsableAltarGod>(entity, COMPONENT_USABLE_ALTAR_GOD);
    }
    static CComponentDialog& Dialog(const CHandle<CEntity>& entity)
    {
        // Unlike the vendor and altar parts, the dialog is a component of the entity itself.
        return *dynamic_cast<CComponentDialog*>(entity.Get()->GetComponent(COMPONENT_DIALOG));
    }
    CComponentInventory& Inv(int hero)
    {
        // Looks the avatar up through heroes at each call, so a test that replaces a hero's handle
        // reaches the new avatar's inventory.
        return *dynamic_cast<CComponentInventory*>(heroes[hero].Get()->GetComponent(COMPONENT_INVENTORY));
    }

    // A client's request through its slot, as the server receives it.
    bool Request(int slot, std::uint16_t kind, const std::vector<std::uint8_t>& payload)
    {
        // The kind goes first, low byte before high byte, and the payload follows: kind 26 becomes
        // the bytes 26, 0.
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(kind & 0xFF), static_cast<std::uint8_t>(kind >> 8)};
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        // Enters at the slot's message handler, with no network in between. The tests judge a
        // request by its effects, not by the returned value.
        return server->GetSlot(slot)->ProcessMessage(GetWireId(ENetMessage::LOGIC_COMMAND), bytes.data(), bytes.size());
    }
    static std::vector<std::uint8_t> Id16(std::uint16_t id)
    {
        // Low byte first: 0x0102 becomes 0x02, 0x01.
        return {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    }
    static std::vector<std::uint8_t> IdOf(const CHandle<CEntity>& entity) { return Id16(entity.Get()->GetId()); }

    // Everything queued for a slot on its reliable channel, drained.
    std::vector<SRecordedMessage> Sent(int slot)
    {
        // Reading empties the queue, so a second call returns just what was queued since the
        // first. A bare Sent(slot) in a test throws old messages away, and a test that needs both
        // chat and commands from one moment must keep the result.
        std::vector<SRecordedMessage> out;
        SQueuedMessage queued;
        while (server->GetSlot(slot)->PopReliable(queued))
            out.push_back(TestSupport::DecodeQueuedMessage(queued));
        return out;
    }
    static std::vector<SRecordedMessage> Commands(const std::vector<SRecordedMessage>& sent, std::uint16_t id)
    {
        // Keeps sending order. As the tests use them, 10 carries a vendor's offers, 24 starts a
        // dialog, 25 and 26 decline and confirm, and 27 asks for the next line.
        std::vector<SRecordedMessage> found;
        for (const SRecordedMessage& m : sent) {
            if (m.Is(ENetMessage::LOGIC_COMMAND) && m.commandId == id)
                found.push_back(m);
        }
        return found;
    }
    static std::vector<std::u16string> Chat(const std::vector<SRecordedMessage>& sent)
    {
        std::vector<std::u16string> lines;
        for (const SRecordedMessage& m : sent) {
            if (m.Is(ENetMessage::CHAT))
                lines.push_back(m.chatText);
        }
        return lines;
    }
    // The live entities of an archetype.
    std::vector<CEntity*> Named(const std::string& name)
    {
        std::vector<CEntity*> found;
        // Tries each possible id in turn. The limit must stay exclusive: a 16-bit counter wraps
        // from 0xFFFF to 0, so an inclusive one would never end.
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            CEntity* entity = Entities().GetEntityById(id).Get();
            if (entity && entity->GetName() == name)
                found.push_back(entity);
            // Stops once as many matches are found as there are entities, since no further match
            // can exist.
            if (found.size() + 1 > Entities().GetEntityCount())
                break;
        }
        return found;
    }
    std::uint16_t ArchetypeId(const char* name) const
    {
        // The archetype must be loaded already; the result of the search is used unchecked.
        return world.GetArchetypeManager()->FindArchetype(name)->GetId();
    }
    const char* ArchetypeName(std::uint16_t id) const
    {
        return world.GetArchetypeManager()->GetArchetype(id)->GetName().c_str();
    }
    void Steps(float seconds)
    {
        // The small margin absorbs rounding: without it, a sum of ticks ending just below the
        // wanted time would cost one tick too many.
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTick)
            Tick();
    }

    CHandle<CEntity> heroes[2];
};

// Adds nothing to the shared world; it gives the vendor tests a suite name of their own.
class VendorTest : public ConversationWorld {};
class AltarTest : public ConversationWorld {};
class DialogTest : public ConversationWorld {
protected:
    // An altar whose dialog first offers the dialog of that number; the
    // offer is random, so altars are made until one does.
    CHandle<CEntity> AltarOffering(std::int32_t dialog, const CHandle<CEntity>& user, bool allPlayers = false)
    {
        // The random offer is between dialogs 0 and 1. If both are equally likely, 40 misses in a
        // row are practically impossible, so the failure below points to a real change in
        // behaviour.
        for (int i = 0; i < 40; ++i) {
            const CHandle<CEntity> altar = Spawn("GOD_ALTAR", CVector3(0.0f, 0.0f, 3.0f * i));
            Dialog(altar).StartSpeaking(user, allPlayers);
            // The altar is returned while still in conversation with the user, so callers can
            // answer at once. The start messages of all attempts are still queued, which is why
            // several tests call Sent before they count.
            if (Dialog(altar).GetCurrentDialog() == dialog)
                return altar;
            // The talk is ended before the altar goes, and the flush carries out the pending
            // destruction before the next attempt.
            Dialog(altar).EndConversation(true);
            Entities().DestroyEntityByHandle(altar, false, false);
            Entities().FlushPendingDestructions();
        }
        ADD_FAILURE() << "no altar offered dialog " << dialog;
        // The handle is invalid, so callers assert on it before going on.
        return {};
    }
    void Confirm(int slot, const CHandle<CEntity>& altar) { Request(slot, 26, IdOf(altar)); }
    void Decline(int slot, const CHandle<CEntity>& altar) { Request(slot, 25, IdOf(altar)); }
};

// One row for each offer position, with its wares in draw order, so a draw of 2 for the first
// offer means HEALTHPOTION.
constexpr const char* kColumns[3][3] = {{"JUVO_ADD_PROJECTILE", "JUVO_STEADY_SHOT", "HEALTHPOTION"},
                                        {"VARA_ARCANA", "VARA_RAY", "VARA_ELEMENTAL"},
                                        {"AB_FIRETORNADO", "AB_FRENZY", "AB_ARIETE"}};

} // namespace

TEST_F(VendorTest, OffersFollowTheWorldsDrawsOneWarePerColumnPricedAroundItsBase)
{
    std::set<int> prices[3];
    for (int i = 0; i < 12; ++i) {
        // A copy of the world's generator, taken before the spawn. It replays the draws the new
        // vendor makes without advancing the world's own sequence.
        CRandom expected = world.GetRandom();
        const CHandle<CEntity> vendor = Spawn("VENDOR", CVector3(3.0f * i, 0.0f, 0.0f));
        const auto& offers = Vendor(vendor).GetOffers();
        for (std::size_t k = 0; k < 3; ++k) {
            // The draws must be taken in the vendor's order, ware and then price for one column
            // before the next; swapping them would shift all later values.
            const char* name = kColumns[k][expected.RangeInt(0, 2)];
            // The draw runs from 0 to 4, so subtracting 2 spreads the price from two below the
            // base to two above it.
            const int price = static_cast<int>(CComponentUsableVendorDef::kBasePrices[k]) +
                              static_cast<int>(expected.RangeInt(0, 4)) - 2;
            EXPECT_STREQ(ArchetypeName(offers[k].archetype), name) << i << "," << k;
            EXPECT_EQ(offers[k].value, price) << i << "," << k;
            prices[k].insert(offers[k].value);
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        const int base = CComponentUsableVendorDef::kBasePrices[k];
        EXPECT_GE(*prices[k].begin(), base - 2);
        EXPECT_LE(*prices[k].rbegin(), base + 2);
        // Twelve vendors must show at least two different prices in a column, which a fixed price
        // would fail.
        EXPECT_GT(prices[k].size(), 1u);
    }
}

TEST_F(VendorTest, AUseOpensTheUsersWindowWithTheOffersAndRequestTwelveClosesIt)
{
    const CHandle<CEntity> vendor = Spawn("VENDOR");
    ASSERT_TRUE(Compound(vendor)->Use(heroes[1]));
    EXPECT_TRUE(Vendor(vendor).IsWindowOpen(1));
    EXPECT_TRUE(Vendor(vendor).IsBusy());
    // The offers go to the user's client alone.
    EXPECT_TRUE(Commands(Sent(0), 10).empty());
    const std::vector<SRecordedMessage> offers = Commands(Sent(1), 10);
    ASSERT_EQ(offers.size(), 1u);
    // Rebuilds the payload from the offers: archetype id and then price, both low byte first,
    // which makes four bytes per offer.
    std::vector<std::uint8_t> expected;
    for (const SVendorOffer& offer : Vendor(vendor).GetOffers()) {
        for (const std::uint16_t word : {offer.archetype, offer.value}) {
            expected.push_back(static_cast<std::uint8_t>(word & 0xFF));
            expected.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    }
    EXPECT_EQ(offers[0].commandPayload, expected);

    // With two windows open, the vendor stays busy until the last one closes.
    ASSERT_TRUE(Compound(vendor)->Use(heroes[0]));
    Request(1, 12, {});
    EXPECT_FALSE(Vendor(vendor).IsWindowOpen(1));
    EXPECT_TRUE(Vendor(vendor).IsBusy()) << "slot 0 still trades";
    Request(0, 12, {});
    EXPECT_FALSE(Vendor(vendor).IsBusy());

    ASSERT_TRUE(Compound(vendor)->Use(heroes[0]));
    // Switching the vendor off must close a window that nobody asked to close.
    vendor.Get()->SetActive(false, 0.0f);
    EXPECT_FALSE(Vendor(vendor).IsBusy());
}

TEST_F(VendorTest, APurchaseSpendsTheGoldSpawnsTheWareBesideTheVendorAndThanksTheBuyer)
{
    const CHandle<CEntity> vendor = Spawn("VENDOR", CVector3(10.0f, 0.0f, 0.0f));
    ASSERT_TRUE(Compound(vendor)->Use(heroes[0]));
    const SVendorOffer offer = Vendor(vendor).GetOffers()[1];
    const std::string ware = ArchetypeName(offer.archetype);
    // The surplus of 4 shows that exactly the price is taken, and it is too little for the second
    // attempt below.
    Inv(0).SetGold(offer.value + 4u);
    Sent(0);
    Request(0, 11, Id16(offer.archetype));
    EXPECT_EQ(Inv(0).GetGold(), 4u);
    const std::vector<CEntity*> spawned = Named(ware);
    ASSERT_EQ(spawned.size(), 1u);
    // The ware appears at an offset of 4 in x and -2.2 in z from the vendor, so 10 becomes 14.
    EXPECT_NEAR(spawned[0]->GetPosition().x, 14.0f, 1e-4f);
    EXPECT_NEAR(spawned[0]->GetPosition().z, -2.2f, 1e-4f);
    EXPECT_EQ(spawned[0]->GetTeam(), 0);
    const std::vector<SRecordedMessage> sent = Sent(0);
    ASSERT_EQ(Chat(sent).size(), 1u);
    EXPECT_EQ(Chat(sent)[0], u"Me encanta hacer negocios contigo, vuelve cuando quieras");
    EXPECT_TRUE(Chat(Sent(1)).empty());

    // Short of gold: nothing, not even a line; the window stays open.
    Request(0, 11, Id16(offer.archetype));
    EXPECT_EQ(Inv(0).GetGold(), 4u);
    EXPECT_EQ(Named(ware).size(), 1u);
    EXPECT_TRUE(Chat(Sent(0)).empty());
    // Gold equal to the price is enough. The same ware sells again, so a purchase does not use up
    // the offer.
    Inv(0).SetGold(offer.value);
    Request(0, 11, Id16(offer.archetype));
    EXPECT_EQ(Inv(0).GetGold(), 0u);
    EXPECT_EQ(Named(ware).size(), 2u);
}

TEST_F(VendorTest, OfThreeVendorsOnlyTheOneWhoseWindowIsOpenSells)
{
    CHandle<CEntity> vendors[3];
    for (int i = 0; i < 3; ++i)
        vendors[i] = Spawn("VENDOR", CVector3(10.0f * i, 0.0f, 0.0f));
    // The last one hears the request after the others have read it.
    ASSERT_TRUE(Compound(vendors[2])->Use(heroes[0]));
    // The cheapest column holds only three wares: pick one every vendor may offer.
    const SVendorOffer offer = Vendor(vendors[2]).GetOffers()[0];
    Inv(0).SetGold(100);
    Request(0, 11, Id16(offer.archetype));
    EXPECT_EQ(Inv(0).GetGold(), 100u - offer.value);
    const std::vector<CEntity*> spawned = Named(ArchetypeName(offer.archetype));
    ASSERT_EQ(spawned.size(), 1u);
    // The position names the seller: 20 + 4 is the third vendor, while the others would have put
    // the ware at 4 or 14.
    EXPECT_NEAR(spawned[0]->GetPosition().x, 24.0f, 1e-4f);
}

TEST_F(VendorTest, ForeignIdsClosedWindowsShortRequestsAndOtherSlotsBuyNothing)
{
    const CHandle<CEntity> vendor = Spawn("VENDOR");
    ASSERT_TRUE(Compound(vendor)->Use(heroes[0]));
    const SVendorOffer offer = Vendor(vendor).GetOffers()[2];
    Inv(0).SetGold(100);
    Inv(1).SetGold(100);
    // The gift is a loaded archetype, so its refusal comes from not being on offer and not from an
    // unknown id.
    const std::uint16_t gift = ArchetypeId("ALTAR_GIFT");
    struct SCase {
        const char* what;
        int slot;
        std::vector<std::uint8_t> payload;
    } cases[] = {
        {"an id the vendor does not offer", 0, Id16(gift)},
        {"a slot whose window is closed", 1, Id16(offer.archetype)},
        {"a request one byte short", 0, {static_cast<std::uint8_t>(offer.archetype & 0xFF)}},
        {"a slot without a player", 3, Id16(offer.archetype)},
    };
    for (const SCase& c : cases) {
        // Both purses are checked after each case, so a sale charged to the wrong player would
        // show as well.
        Request(c.slot, 11, c.payload);
        EXPECT_EQ(Inv(0).GetGold(), 100u) << c.what;
        EXPECT_EQ(Inv(1).GetGold(), 100u) << c.what;
        EXPECT_TRUE(Named("ALTAR_GIFT").empty()) << c.what;
        EXPECT_TRUE(Named(ArchetypeName(offer.archetype)).empty()) << c.what;
    }
}

TEST_F(VendorTest, TheBuyerIsTheAvatarOfTheSendersSlot)
{
    // A new avatar for slot 1: it no longer carries the id 1.
    CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(1);
    ASSERT_TRUE(player->Init(true));
    // The old handle belongs to the previous avatar, so it is replaced before Inv(1) is used
    // again. The assertion below makes sure that slot number and entity id now differ; otherwise
    // the test could not tell them apart.
    heroes[1] = player->GetEntityHandle();
    ASSERT_NE(heroes[1].Get()->GetId(), 1);
    const CHandle<CEntity> vendor = Spawn("VENDOR");
    ASSERT_TRUE(Compound(vendor)->Use(heroes[1]));
    const SVendorOffer offer = Vendor(vendor).GetOffers()[0];
    Inv(1).SetGold(50);
    // If entity 1 exists and has an inventory, it gets enough gold to pay. A sale that took the
    // slot number for an entity id would then charge it and leave hero 1 with 50.
    if (auto* other = dynamic_cast<CComponentInventory*>(
            Entities().GetEntityById(1).Get() ? Entities().GetEntityById(1).Get()->GetComponent(COMPONENT_INVENTORY)
                                              : nullptr))
        other->SetGold(50);
    Request(1, 11, Id16(offer.archetype));
    EXPECT_EQ(Inv(1).GetGold(), 50u - offer.value);
    EXPECT_EQ(Named(ArchetypeName(offer.archetype)).size(), 1u);
}

// The same world without the files in kFiles. VENDOR is not loaded either, so the test builds its
// vendor component by hand.
class VendorWithoutStock : public ConversationWorld {
protected:
    bool HasStock() const override { return false; }
};

TEST_F(VendorWithoutStock, AnOfferWhoseWareIsMissingStaysEmpty)
{
    // Only HEALTHPOTION of the stock exists in this world.
    const CHandle<CEntity> holder = Spawn("HEALTHPOTION");
    CComponentUsableVendorDef def(world.GetArchetypeManager());
    for (int i = 0; i < 6; ++i) {
        CRandom expected = world.GetRandom();
        // The vendor is a local object with the potion entity as its owner, so each round gets
        // fresh draws and must call Deinit itself before the object goes out of scope.
        CComponentUsableVendor vendor(holder.Get(), &def);
        ASSERT_TRUE(vendor.Init());
        const bool potion = expected.RangeInt(0, 2) == 2;
        const auto& offers = vendor.GetOffers();
        // The first column offers the potion on a draw of 2. Draws of 0 and 1 name wares that are
        // not loaded, which leaves the id 0xFFFF and the price 0.
        EXPECT_EQ(offers[0].archetype, potion ? ArchetypeId("HEALTHPOTION") : 0xFFFF) << i;
        if (!potion)
            EXPECT_EQ(offers[0].value, 0);
        for (std::size_t k = 1; k < 3; ++k) {
            EXPECT_EQ(offers[k].archetype, 0xFFFF);
            EXPECT_EQ(offers[k].value, 0);
        }
        vendor.Deinit();
    }
}

TEST_F(AltarTest, TheFirstUseWakesItForAMomentSwappingTheMasksAndLaterUsesTalkAtOnce)
{
    const CHandle<CEntity> altar = Spawn("GOD_ALTAR", CVector3(5.0f, 0.0f, 1.0f));
    CComponentUsableAltarGod& god = Altar(altar);
    const CHandle<CEntity> on = god.GetOnMask();
    const CHandle<CEntity> off = god.GetOffMask();
    ASSERT_TRUE(on.IsValid());
    ASSERT_TRUE(off.IsValid());
    EXPECT_EQ(on.Get()->GetName(), "ALTAR_MASK_ON");
    EXPECT_NEAR(on.Get()->GetPosition().x, 5.0f, 1e-4f);
    // The two masks start with opposite physics flags, and waking the altar swaps them.
    EXPECT_FALSE(on.Get()->GetPhysicsFlag());
    EXPECT_TRUE(off.Get()->GetPhysicsFlag());

    ASSERT_TRUE(Compound(altar)->Use(heroes[0]));
    EXPECT_TRUE(god.IsActivating());
    EXPECT_TRUE(god.IsBusy());
    // Waking takes more than 1.1 seconds and is over soon after 1.2; the extra tick below leaves
    // room for rounding. Until then the altar is busy but no dialog has started.
    Steps(1.1f);
    EXPECT_TRUE(god.IsActivating());
    EXPECT_FALSE(Dialog(altar).IsTalking());
    EXPECT_TRUE(Commands(Sent(0), 24).empty());
    Steps(0.1f + kTick);
    EXPECT_TRUE(god.IsActivated());
    EXPECT_FALSE(god.IsActivating());
    EXPECT_TRUE(on.Get()->GetPhysicsFlag());
    EXPECT_FALSE(off.Get()->GetPhysicsFlag());
    EXPECT_TRUE(Dialog(altar).IsTalking());
    EXPECT_TRUE(god.IsBusy());
    const std::vector<SRecordedMessage> first = Commands(Sent(0), 24);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].commandPayload.size(), 6u);

    // A decline keeps the step; the next use talks at once, offering it again.
    Request(0, 25, IdOf(altar));
    EXPECT_FALSE(god.IsBusy());
    Tick();
    ASSERT_TRUE(Compound(altar)->Use(heroes[0]));
    EXPECT_TRUE(Dialog(altar).IsTalking());
    const std::vector<SRecordedMessage> again = Commands(Sent(0), 24);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].commandPayload, first[0].commandPayload);

    // The masks belong to the altar: after the flush, their handles must be invalid too.
    Entities().DestroyEntityByHandle(altar, false, false);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(on.IsValid());
    EXPECT_FALSE(off.IsValid());
}

TEST_F(DialogTest, TwoPendingDialogsAreOfferedAtRandomWithTheirStartLines)
{
    std::set<std::int32_t> offered;
    for (int i = 0; i < 12; ++i) {
        const CHandle<CEntity> altar = Spawn("GOD_ALTAR", CVector3(3.0f * i, 0.0f, 0.0f));
        CComponentDialog& dialog = Dialog(altar);
        EXPECT_EQ(dialog.GetPendingDialogs().size(), 2u);
        dialog.StartSpeaking(heroes[0], false);
        ASSERT_TRUE(dialog.IsTalking());
        // Collects the dialog numbers from twelve fresh altars, so that both 0 and 1 should turn
        // up.
        offered.insert(dialog.GetCurrentDialog());
        EXPECT_EQ(dialog.GetCurrentStep()->number, 0u);
        // Compares addresses, not text: the dialog has to point at the step's own list of lines.
        EXPECT_EQ(dialog.GetCurrentLines(), &dialog.GetCurrentStep()->startLines);
        const std::vector<SRecordedMessage> start = Commands(Sent(0), 24);
        ASSERT_EQ(start.size(), 1u);
        const std::uint16_t id = altar.Get()->GetId();
        // The start message holds the altar's id, low byte first, the dialog number, 0, then 1
        // when the start lines are used, and 0. The idle dialog sends 0 in the fifth byte instead.
        EXPECT_EQ(start[0].commandPayload,
                  (std::vector<std::uint8_t>{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8),
                                             static_cast<std::uint8_t>(dialog.GetCurrentDialog()), 0, 1, 0}));
        EXPECT_TRUE(Commands(Sent(1), 24).empty());
    }
    EXPECT_EQ(offered, (std::set<std::int32_t>{0, 1}));
    // One event for each conversation started, twelve in all.
    EXPECT_EQ(EventsOf(heroes[0], ENTITY_EVENT_CHANGE_SPECIAL_STATE).size(), 12u);
}

TEST_F(DialogTest, TheBlessingNeedsItsGoldSpendsAWholeThirtyAndRunsItsActions)
{
    const CHandle<CEntity> altar = AltarOffering(0, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    CComponentDialog& dialog = Dialog(altar);
    Sent(0);
    // One coin below the price. The refusal ends the talk and sends a chat line, but takes no gold
    // and leaves both dialogs pending.
    Inv(0).SetGold(29);
    Confirm(0, altar);
    EXPECT_FALSE(dialog.IsTalking());
    EXPECT_EQ(Inv(0).GetGold(), 29u);
    EXPECT_EQ(Chat(Sent(0)), (std::vector<std::u16string>{u"No tienes dinero suficiente chavalote..."}));
    EXPECT_EQ(dialog.GetPendingDialogs().size(), 2u);
    ASSERT_NE(dialog.GetCurrentStep(), nullptr) << "the failed step stays current";

    // No luck is involved this time: the step kept from the refusal brings back dialog 0.
    dialog.StartSpeaking(heroes[0], false);
    EXPECT_EQ(dialog.GetCurrentDialog(), 0);
    Inv(0).SetGold(40);
    auto* health = Health(heroes[0]);
    // Read before the confirmation, since the blessing raises the base itself by 10.
    const float before = Stats(heroes[0])->FindStat(STAT_HEALTH)->GetBase();
    Confirm(0, altar);
    EXPECT_EQ(Inv(0).GetGold(), 10u) << "BUY 30.9 spends 30";
    EXPECT_FLOAT_EQ(Stats(heroes[0])->FindStat(STAT_HEALTH)->GetBase(), before + 10.0f);
    auto* buffs = dynamic_cast<CComponentBuffs*>(heroes[0].Get()->GetComponent(COMPONENT_BUFFS));
    // This world's game info holds no buffs: the BUFF action gives none.
    EXPECT_TRUE(buffs->GetBuffs().empty());
    // The 10 points of healing would give 60 if they still had an effect.
    health->SetHealth(50.0f);
    health->Heal(10);
    EXPECT_EQ(health->GetHealth(), 50u) << "NO_HEALING";
    // Success removes just the finished dialog, so dialog 1 is left.
    EXPECT_EQ(dialog.GetPendingDialogs(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(dialog.GetCurrentStep(), nullptr);
    EXPECT_EQ(EventsOf(heroes[0], ENTITY_EVENT_REVERT_SPECIAL_STATE).size(), 2u);
    // Both answers went to every client.
    EXPECT_EQ(Commands(Sent(1), 26).size(), 2u);
}

TEST_F(DialogTest, TheOfferingWantsItsObjectEndsEveryDialogAndTheIdleDialogFollows)
{
    const CHandle<CEntity> altar = AltarOffering(1, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    CComponentDialog& dialog = Dialog(altar);
    // Without the offering the reward is withheld, and unlike the refused blessing this sends no
    // chat line.
    Confirm(0, altar);
    EXPECT_EQ(Inv(0).GetGold(), 0u) << "no offering, no reward";
    EXPECT_TRUE(Chat(Sent(0)).empty());

    ASSERT_TRUE(Inv(0).PickUpItem(Spawn("ALTAR_OFFERING", CVector3(40.0f, 0.0f, 0.0f))));
    dialog.StartSpeaking(heroes[0], false);
    // Empties the other client's queue so that the camera command counted below comes from this
    // confirmation.
    Sent(1);
    Confirm(0, altar);
    EXPECT_EQ(Inv(0).GetGold(), 25u);
    EXPECT_TRUE(Named("ALTAR_GIFT").empty()) << "two players, three asked for";
    const std::vector<CEntity*> relic = Named("ALTAR_RELIC");
    ASSERT_EQ(relic.size(), 1u);
    // The relic becomes a child of the hero and takes the hero's team, although it is placed
    // beside the altar.
    EXPECT_EQ(relic[0]->GetParentHandle().Get(), heroes[0].Get());
    EXPECT_EQ(relic[0]->GetTeam(), heroes[0].Get()->GetTeam());
    EXPECT_NEAR(relic[0]->GetPosition().x, altar.Get()->GetPosition().x + 2.0f, 1e-4f);
    EXPECT_EQ(Named("PLAYER_DEAD_FX").size(), 1u);
    EXPECT_EQ(Commands(Sent(1), 33).size(), 1u);
    // Finishing this dialog also removes the blessing, which was never accepted.
    EXPECT_TRUE(dialog.GetPendingDialogs().empty());

    // The idle dialog, again and again, with its idle lines.
    Sent(0);
    // Two rounds show that confirming the idle dialog does not use it up.
    for (int i = 0; i < 2; ++i) {
        dialog.StartSpeaking(heroes[0], false);
        EXPECT_EQ(dialog.GetCurrentDialog(), 2);
        EXPECT_EQ(dialog.GetCurrentLines(), &dialog.GetCurrentStep()->idleLines);
        const std::vector<SRecordedMessage> start = Commands(Sent(0), 24);
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0].commandPayload[2], 2);
        EXPECT_EQ(start[0].commandPayload[4], 0) << "offered again";
        Confirm(0, altar);
    }
}

TEST_F(DialogTest, AThirdPlayerInGameLetsTheGiftAppear)
{
    // Makes three players active before the confirmation, which is what the gift asks for; with
    // two, the preceding test gets none.
    world.GetPlayerManager()->SetPlayerState(2, PLAYER_STATE_ACTIVE);
    const CHandle<CEntity> altar = AltarOffering(1, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    ASSERT_TRUE(Inv(0).PickUpItem(Spawn("ALTAR_OFFERING", CVector3(40.0f, 0.0f, 0.0f))));
    Confirm(0, altar);
    EXPECT_EQ(Named("ALTAR_GIFT").size(), 1u);
}

TEST_F(DialogTest, NextLineRequestsAreRelayedAtMostOnceInHalfASecond)
{
    const CHandle<CEntity> altar = AltarOffering(0, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    Sent(1);
    Request(0, 27, IdOf(altar));
    EXPECT_EQ(Commands(Sent(1), 27).size(), 1u);
    // At 0.3 seconds the request is dropped. The one a little after 0.5 seconds passes, so the
    // wait runs from the last relayed request: counted from the dropped one, just over 0.2 seconds
    // would have gone by.
    Steps(0.3f);
    Request(0, 27, IdOf(altar));
    EXPECT_TRUE(Commands(Sent(1), 27).empty());
    Steps(0.2f + kTick);
    Request(0, 27, IdOf(altar));
    EXPECT_EQ(Commands(Sent(1), 27).size(), 1u);
    EXPECT_TRUE(Dialog(altar).IsTalking());
}

TEST_F(DialogTest, OnlyTheTalkingPlayerAnswersUnlessEveryPlayerIsAsked)
{
    const CHandle<CEntity> altar = AltarOffering(0, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    // Enough for the blessing, so a wrongly accepted confirmation would show as lost gold.
    Inv(0).SetGold(40);
    struct SCase {
        const char* what;
        int slot;
        std::uint16_t kind;
        std::vector<std::uint8_t> payload;
    } cases[] = {
        {"the other player's confirmation", 1, 26, IdOf(altar)},
        {"the other player's next line", 1, 27, IdOf(altar)},
        {"another entity's id", 0, 26, Id16(static_cast<std::uint16_t>(altar.Get()->GetId() + 1))},
        {"a request one byte short", 0, 26, {IdOf(altar)[0]}},
        {"a kind beside the answers", 0, 28, IdOf(altar)},
    };
    for (const SCase& c : cases) {
        // Clears the queue before each case, so a relayed command can only come from the request
        // under test.
        Sent(1);
        Request(c.slot, c.kind, c.payload);
        EXPECT_TRUE(Dialog(altar).IsTalking()) << c.what;
        EXPECT_EQ(Inv(0).GetGold(), 40u) << c.what;
        EXPECT_TRUE(Commands(Sent(1), c.kind).empty()) << c.what;
    }
    Dialog(altar).EndConversation(true);

    // Asked of every player: both hear it, either may answer, a slot
    // without a player may not.
    Dialog(altar).StartSpeaking(heroes[0], true);
    EXPECT_EQ(Commands(Sent(1), 24).size(), 1u);
    EXPECT_EQ(EventsOf(heroes[1], ENTITY_EVENT_CHANGE_SPECIAL_STATE).size(), 1u);
    Request(3, 25, IdOf(altar));
    EXPECT_TRUE(Dialog(altar).IsTalking());
    Request(1, 26, IdOf(altar));
    EXPECT_FALSE(Dialog(altar).IsTalking());
    // Hero 1 gave the answer, but hero 0, who started the talk, pays: 40 - 30 leaves 10.
    EXPECT_EQ(Inv(0).GetGold(), 10u);
    EXPECT_EQ(EventsOf(heroes[1], ENTITY_EVENT_REVERT_SPECIAL_STATE).size(), 1u);
}

TEST_F(DialogTest, SpecialActionsReachTheClientsTheUserAndTheWorld)
{
    const CHandle<CEntity> altar = AltarOffering(0, heroes[0]);
    ASSERT_TRUE(altar.IsValid());
    CComponentDialog& dialog = Dialog(altar);
    // Each action name with the command it must send. The check reads slot 1, so the command has
    // to reach a client that is not in the conversation.
    const std::pair<const char*, std::uint16_t> commands[] = {
        {"SHAKE_CAMERA", 33}, {"DISABLE_MINIMAP", 34}, {"PLAYFXSOUND", 35}};
    for (const auto& [name, command] : commands) {
        Sent(1);
        dialog.ExecuteSpecialAction(name, 0.0f);
        EXPECT_EQ(Commands(Sent(1), command).size(), 1u) << name;
    }
    dialog.ExecuteSpecialAction("SET_ATTACK_RATE", 3.0f);
    // The base goes from 1 to 3, so the value is set and not added, which would give 4.
    EXPECT_FLOAT_EQ(Stats(heroes[0])->FindStat(STAT_ATTACK_RATE)->GetBase(), 3.0f);
    dialog.ExecuteSpecialAction("END_LEVEL", 0.0f);
    const SLevelTransition& transition = world.GetTransition();
    EXPECT_EQ(transition.enter, 0);
    EXPECT_EQ(transition.goBack, 1);
    EXPECT_EQ(transition.leave, 1);
    EXPECT_EQ(transition.advanceRunMap, 1);

    // Switching the entity off ends the talk and forgets the step.
    altar.Get()->SetActive(false, 0.0f);
    EXPECT_FALSE(dialog.IsTalking());
    EXPECT_EQ(dialog.GetCurrentStep(), nullptr);
}
