// The inventory on the world fixture: picking up, the players' requests,
// death and resurrection, and the registration actions its items carry.

#include "game/actions/ActionRegister.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/EntityEvent.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "core/BitStream.h"
#include "tests/game/components/NavigationTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Has the plain function shape that the class registry takes as a pointer. The definition is
// allocated with new and nothing here frees it.
template <class T> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new T(manager);
}

// One command as it was handed to the server, with its own copy of the payload; toOwner tells
// which of the two send methods was used.
struct SSent {
    std::uint8_t target;
    std::uint16_t command;
    bool toOwner;
    std::vector<std::uint8_t> payload;
};

// Stands in for the network: both send methods store the command through Keep and report success,
// and tests read the result from sent, Ours or Count.
class CCommandServer : public TestSupport::CRecordingWorldServer {
public:
    bool SendLogicCommand(std::uint8_t target, std::uint16_t command, const void* payload, std::uint32_t size) override
    {
        Keep(target, command, false, payload, size);
        return true;
    }
    bool SendLogicCommandToOwner(std::uint8_t target, std::uint16_t command, const void* payload,
                                 std::uint32_t size) override
    {
        Keep(target, command, true, payload, size);
        return true;
    }
    // The inventory's and the registrations' commands, not the pickups' own.
    std::vector<SSent> Ours() const
    {
        // Copies in sending order, so tests may rely on front() and on indexes. The two pickup
        // commands are left out because picking up items would otherwise mix them in.
        std::vector<SSent> ours;
        for (const SSent& s : sent) {
            if (s.command != CComponentPickup::kCommandPicked && s.command != CComponentPickup::kCommandUsed)
                ours.push_back(s);
        }
        return ours;
    }
    // Counts over everything sent, by either send method, including the pickup commands that Ours
    // leaves out.
    int Count(std::uint16_t command) const
    {
        int n = 0;
        for (const SSent& s : sent)
            n += s.command == command ? 1 : 0;
        return n;
    }
    std::vector<SSent> sent;

private:
    void Keep(std::uint8_t target, std::uint16_t command, bool toOwner, const void* payload, std::uint32_t size)
    {
        // The bytes are copied because the caller's buffer need not outlive the call. A null
        // payload of size 0 gives an empty vector.
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        sent.push_back({target, command, toOwner, std::vector<std::uint8_t>(bytes, bytes + size)});
    }
};

// Counts weapon changes and ignores other world events. Tests compare the count before and after a
// step, since setting up a hero's items can already raise it.
class CWeaponEvents : public IWorldEventListener {
public:
    void OnWorldEvent(const SWorldEvent& event) override
    {
        if (event.type == WORLD_EVENT_WEAPON_CHANGED)
            ++changes;
    }
    int changes = 0;
};

// Base names of the item files; SetUp turns "Sword" into "Archetypes/Inventory/Sword.def".
constexpr const char* kItemFiles[] = {"Object", "Unique",    "Relic",   "Potion",  "Sword",  "Axe",   "Gold",
                                      "Medal",  "Resurrect", "Minimap", "Spawner", "Frenzy", "Fighter"};
// What the fighter's frenzy and shoot definitions hold, where the world has
// not loaded it yet.
constexpr std::pair<const char*, const char*> kHeldFiles[] = {{"EXPLOSION_TAVORAK", "Rules/TavorakExplosion"},
                                                              {"STEADY_SHOT_FX", "Combat/SteadyShotFx"},
                                                              {"PROJ_HOMINGMISSILE", "Combat/HomingMissile"}};

// A level drawn by hand, without wall bodies: only its cells are asked.
class CDrawnLevel : public CRandomDungeon {
public:
    // Writes the inherited layout directly instead of having a dungeon generated.
    explicit CDrawnLevel(const SDungeonLayout& drawn) { layout = drawn; }
};

// A world with two active players whose avatars carry the real inventory. With 3 item slots and 1
// relic slot, the usable indexes out of 11 are 0 for the relic and 5 to 7 for items; in move
// requests 128 stands for the weapon in hand. Items are spawned and handed to the inventory
// directly, and requests go straight into HandleMessage, so no network is involved.
class InventoryTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        // Starts from the ArchetypeWorld step because the component classes, the player file, the
        // server and the settings must all be in place before world.Init further down.
        ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        real.Def(COMPONENT_PICKUP, &MakeDef<CComponentPickupDef>);
        real.Component(COMPONENT_PICKUP, &TestSupport::MakeTestComponent<CComponentPickup>);
        real.Def(COMPONENT_STATS, &MakeDef<CComponentStatsDef>);
        real.Component(COMPONENT_STATS, &TestSupport::MakeTestComponent<CComponentStats>);
        real.Component(COMPONENT_INVENTORY, &TestSupport::MakeTestComponent<CComponentInventory>);
        // The players' avatars carry the inventory.
        Rewrite("Archetypes/Test/Player.def",
                "*NAME \"PLAYER\" *BASE_ARCHETYPE \"BASE_ACTOR\" *ENTITY_PROFILE \"CHARACTERS\" *IS_PLAYER 1\n"
                "*COMPONENTS\n{\n{ *COMPONENT \"PHYSIC\" }\n{ *COMPONENT \"TAKE_DAMAGE\" }\n"
                "{ *COMPONENT \"INVENTORY\" }\n"
                "{ *COMPONENT \"STATS\" *PARAMS { *HEALTH 100 *INVENTORY_SLOTS 3 *RELIC_SLOTS 1 } }\n}\n");
        world.SetServer(&commands);
        SGameSettings settings;
        // Read here once, so a derived fixture has to choose its mode in its constructor, which
        // runs before SetUp.
        settings.gameMode = gameMode;
        ASSERT_TRUE(world.Init(1234, nullptr, settings));
        std::vector<std::string> files;
        for (const auto& [name, file] : kHeldFiles) {
            // Loaded only where the name is still unknown, so an archetype the world already has
            // is not loaded a second time. These files come ahead of the items, as the fighter's
            // definitions need them.
            if (!world.GetArchetypeManager()->FindArchetype(name))
                files.push_back(std::string("Archetypes/") + file + ".def");
        }
        for (const char* file : kItemFiles)
            files.push_back(std::string("Archetypes/Inventory/") + file + ".def");
        for (const std::string& path : files) {
            CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(path.c_str());
            // A failed ASSERT leaves SetUp at once; the path in the message tells which file was
            // at fault.
            ASSERT_NE(archetype, nullptr) << path;
            ASSERT_TRUE(archetype->ResolveBase()) << path;
        }
        world.AddWorldEventListener(&weaponEvents);
        world.Update(1.0f / 30.0f);
        for (std::uint8_t slot = 0; slot < 2; ++slot) {
            world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
            CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(slot);
            ASSERT_NE(player, nullptr);
            // Kept as a handle and not as a pointer, so that a test can destroy a hero and still
            // ask whether it is valid.
            heroes[slot] = player->GetEntityHandle();
            ASSERT_TRUE(heroes[slot].IsValid());
            ASSERT_NE(heroes[slot].Get()->GetComponent(COMPONENT_INVENTORY), nullptr);
            // Requests are checked against this index: with owner 0, a message from sender 1 to
            // hero 0 is ignored.
            heroes[slot].Get()->SetOwnerPlayerIndex(slot);
            // Puts hero 0 at x = 0 and hero 1 at x = 10, so the two do not overlap.
            heroes[slot].Get()->Teleport(CVector3(10.0f * slot, 0.0f, 0.0f));
            // Slots become available in an update, so without this one the first pickup of a test
            // would find none.
            Refresh(1.0f / 30.0f, slot);
        }
    }
    void TearDown() override
    {
        // A test may have pointed this at a level in its own stack frame, which is gone by now; it
        // must be cleared before the base class takes the world down.
        world.dungeon = nullptr;
        // The listener is a member of the fixture, so the world must let go of it before the
        // fixture is destroyed.
        world.RemoveWorldEventListener(&weaponEvents);
        WorldFixture::TearDown();
    }

    // Dereferences without a check, so the hero must be alive and carry an inventory; SetUp
    // asserts both for the start of a test.
    CComponentInventory& Inv(int hero = 0)
    {
        return *dynamic_cast<CComponentInventory*>(heroes[hero].Get()->GetComponent(COMPONENT_INVENTORY));
    }
    // Gives null for a handle whose entity is gone and for an entity without a pickup component.
    static CComponentPickup* PickupOf(const CHandle<CEntity>& item)
    {
        return item.Get() ? dynamic_cast<CComponentPickup*>(item.Get()->GetComponent(COMPONENT_PICKUP)) : nullptr;
    }
    // One update of the inventory: the flags turned into messages, the slots refreshed.
    void Refresh(float dt = 1.0f / 30.0f, int hero = 0) { Inv(hero).Update(dt); }
    CHandle<CEntity> Item(const char* name) { return Spawn(name, CVector3(0.0f, 0.0f, 5.0f)); }
    // Null for an empty slot. The index is not checked, so it must be below the slot count.
    CEntity* SlotItem(int slot, int hero = 0) { return Inv(hero).GetSlots()[slot].item.Get(); }
    // Delivers a request as if it had arrived from player sender; the default 0 is the owner of
    // hero 0. The reader refers to payload, which therefore has to live until the call returns.
    void Request(std::int32_t kind, const std::vector<std::uint8_t>& payload, std::uint8_t sender = 0, int hero = 0)
    {
        CBitReader reader(payload.data(), payload.size());
        Inv(hero).HandleMessage(kind, sender, reader);
    }
    // Builds the six bytes of a drop request: the packed direction with its low byte first, then
    // the slot, then 1 or 0 for automatic. A packed value of 0x11223344 is sent as 44 33 22 11.
    static std::vector<std::uint8_t> DropPayload(const CVector3& direction, std::uint8_t slot, bool automatic)
    {
        const std::uint32_t packed = PackVector3Packed32(direction);
        return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24), slot,
                static_cast<std::uint8_t>(automatic ? 1 : 0)};
    }
    // The tests use this number to see whether a relic or charm is active: its actions add lives
    // to the damage component, while merely lying in an item slot adds none.
    std::int32_t ExtraLives(int hero = 0)
    {
        return dynamic_cast<CComponentTakeDamage*>(heroes[hero].Get()->GetComponent(COMPONENT_TAKE_DAMAGE))
            ->GetExtraLives();
    }

    // Outside arenas by default; to have an effect, a change must come before SetUp runs.
    std::int32_t gameMode = GAME_MODE_COOP;
    ComponentTest::CScopedClasses real;
    CCommandServer commands;
    CWeaponEvents weaponEvents;
    CHandle<CEntity> heroes[2];
};

class InventoryArenaTest : public InventoryTest {
protected:
    // Set in the constructor because SetUp copies the mode into the settings before the world is
    // initialised.
    InventoryArenaTest() { gameMode = GAME_MODE_DEATHMATCH; }
};

} // namespace

TEST_F(InventoryTest, ThreeItemSlotsAndOneRelicSlotFillAndAFourthObjectIsRefusedOnceASecond)
{
    // Stays valid through the test because it refers to the inventory's own slots and not to a
    // copy.
    const auto& slots = Inv().GetSlots();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(slots[i].available, i == 0 || i == 5 || i == 6 || i == 7) << i;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    EXPECT_NE(SlotItem(5), nullptr);
    EXPECT_NE(SlotItem(7), nullptr);
    // A carried item becomes a child of the hero; the arena death test checks that a dropped one
    // has no parent any more.
    EXPECT_EQ(SlotItem(5)->GetParentHandle().Get(), heroes[0].Get());
    const CHandle<CEntity> fourth = Item("INV_OBJECT");
    // A refusal only raises a flag, and the next update sends the message. Three refusals with
    // updates of 1/30, 0.5 and 0.5 seconds still give a single message.
    EXPECT_FALSE(Inv().PickUpItem(fourth));
    Refresh();
    EXPECT_FALSE(Inv().PickUpItem(fourth));
    Refresh(0.5f);
    EXPECT_FALSE(Inv().PickUpItem(fourth));
    Refresh(0.5f);
    ASSERT_EQ(commands.Count(CComponentInventory::kCommandInventoryFull), 1);
    EXPECT_TRUE(commands.Ours().front().toOwner);
    EXPECT_EQ(commands.Ours().front().target, 0);
    // A relic goes into the relic slot active; the next only into an item slot, inactive.
    for (int i = 0; i < 3; ++i)
        Inv().DropSlotItem(5 + i, CVector3(0, 0, 1), false, false);
    Refresh(); // an emptied slot is available again from the next update
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_RELIC")));
    EXPECT_EQ(ExtraLives(), 1);
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_RELIC")));
    EXPECT_NE(SlotItem(0), nullptr);
    EXPECT_NE(SlotItem(5), nullptr);
    EXPECT_EQ(ExtraLives(), 1);
}

TEST_F(InventoryTest, UniqueDuplicatesGoldMedalsAndPricesFollowTheirRules)
{
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_UNIQUE")));
    // Slots are still free here, so the refusal comes from the duplicate alone, and unlike a full
    // inventory it sends no message.
    EXPECT_FALSE(Inv().PickUpItem(Item("INV_UNIQUE")));
    Refresh();
    EXPECT_TRUE(commands.Ours().empty());

    EXPECT_TRUE(Inv().PickUpItem(Item("INV_GOLD")));
    EXPECT_GT(Inv().GetGold(), 0u);
    // A plain 32-bit sum would wrap: with 20 gold in the purse, 0xFFFFFFF0 + 20 gives 4. The purse
    // has to end at its upper limit of 999999 instead.
    Inv().AddGold(0xFFFFFFF0u);
    EXPECT_EQ(Inv().GetGold(), 999999u);
    Inv().SetGold(30);
    // Spending more than there is stops at 0; 30 - 50 in unsigned arithmetic would give a huge
    // number.
    Inv().SpendGold(50);
    EXPECT_EQ(Inv().GetGold(), 0u);

    // Medals go to both players although hero 0 picks them up. Hero 0 rises from 0 to 2, while
    // hero 1 goes from 998 to 999 and stays at that limit.
    Inv(1).SetMedals(998);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Inv().PickUpItem(Item("MEDAL")));
    EXPECT_EQ(Inv().GetMedals(), 2u);
    EXPECT_EQ(Inv(1).GetMedals(), 999u);

    const CHandle<CEntity> shop = Item("INV_OBJECT");
    PickupOf(shop)->SetForSale();
    const std::uint32_t price = PickupOf(shop)->GetLevelPrice();
    ASSERT_GT(price, 0u);
    // One gold short, so the item is refused and the player is told. With price + 5 in the purse
    // the same item is sold and 5 gold remain.
    Inv().SetGold(price - 1);
    EXPECT_FALSE(Inv().PickUpItem(shop));
    Refresh();
    EXPECT_EQ(commands.Count(CComponentInventory::kCommandNotEnoughGold), 1);
    Inv().SetGold(price + 5);
    EXPECT_TRUE(Inv().PickUpItem(shop));
    EXPECT_EQ(Inv().GetGold(), 5u);
    EXPECT_FALSE(PickupOf(shop)->IsUnclaimed());
}

TEST_F(InventoryTest, ContactsPassThroughWhatTheInventoryTakes)
{
    const CHandle<CEntity> taken = Item("INV_OBJECT");
    const CHandle<CEntity> shop = Item("INV_OBJECT");
    PickupOf(shop)->SetForSale();
    // False means that the hero walks through the item instead of being stopped by it; this holds
    // for free items and for those on sale.
    EXPECT_FALSE(heroes[0].Get()->ShouldCollideWith(taken.Get()));
    EXPECT_FALSE(heroes[0].Get()->ShouldCollideWith(shop.Get()));
    // With slots 5 to 7 full, the inventory cannot take the same item any more, and it becomes an
    // obstacle.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    EXPECT_TRUE(heroes[0].Get()->ShouldCollideWith(taken.Get()));
}

TEST_F(InventoryTest, ANewWeaponWithFullSlotsDropsTheOldOneBehindTheMovement)
{
    const CHandle<CEntity> sword = Item("INV_SWORD");
    // The first weapon goes into the hand and uses no item slot, so three objects still fit after
    // it.
    ASSERT_TRUE(Inv().PickUpItem(sword));
    EXPECT_EQ(Inv().GetWeapon().Get(), sword.Get());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    auto* physic = dynamic_cast<CComponentPhysic*>(heroes[0].Get()->GetComponent(COMPONENT_PHYSIC));
    // Moving towards +x puts "behind" at a smaller x, which is what the position check below
    // compares.
    physic->SetLinearVelocity(CVector3(3.0f, 0.0f, 0.0f));
    const int before = weaponEvents.changes;
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_AXE")));
    EXPECT_EQ(Inv().GetWeapon().Get()->GetName(), "INV_AXE");
    EXPECT_TRUE(PickupOf(sword)->IsUnclaimed());
    EXPECT_LT(sword.Get()->GetPosition().x, heroes[0].Get()->GetPosition().x);
    // Asks for at least one event, so a swap that tells of the drop and of the new weapon
    // separately would pass as well.
    EXPECT_GE(weaponEvents.changes, before + 1);
}

TEST_F(InventoryTest, MovingWeaponsBetweenASlotAndTheHandSwapsTheirActions)
{
    auto* health = dynamic_cast<CComponentTakeDamage*>(heroes[0].Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    // Sets up the starting layout: the object in slot 5, the potion in slot 6, then the axe in the
    // hand until the sword pushes it into slot 7. Thorns come from the sword, so they show which
    // weapon is active.
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_POTION")));
    const CHandle<CEntity> axe = Item("INV_AXE");
    ASSERT_TRUE(Inv().PickUpItem(axe));
    const CHandle<CEntity> sword = Item("INV_SWORD");
    ASSERT_TRUE(Inv().PickUpItem(sword)); // the axe goes to slot 7
    ASSERT_EQ(SlotItem(7), axe.Get());
    EXPECT_TRUE(health->HasThorns());

    // The payload is source and target. The axe moves from slot 7 into the hand, the sword takes
    // its place, and its thorns stop.
    Request(CComponentInventory::kRequestMove, {7, 128});
    EXPECT_EQ(Inv().GetWeapon().Get(), axe.Get());
    EXPECT_EQ(SlotItem(7), sword.Get());
    EXPECT_FALSE(health->HasThorns());

    // Onto the potion's slot: nothing moves, the change is still told.
    const int before = weaponEvents.changes;
    // A potion cannot be held as a weapon, so the exchange is refused and both items stay where
    // they were.
    Request(CComponentInventory::kRequestMove, {128, 6});
    EXPECT_EQ(Inv().GetWeapon().Get(), axe.Get());
    EXPECT_EQ(SlotItem(6)->GetName(), "INV_POTION");
    EXPECT_EQ(weaponEvents.changes, before + 1);

    // Two item slots exchange without anything becoming active.
    Request(CComponentInventory::kRequestMove, {5, 7});
    EXPECT_EQ(SlotItem(5), sword.Get());
    EXPECT_EQ(SlotItem(7)->GetName(), "INV_OBJECT");
    EXPECT_FALSE(health->HasThorns());
}

TEST_F(InventoryTest, RelicsMoveIntoRelicSlotsActiveAndObjectsDoNot)
{
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    Inv().UseSlot(5); // emptied again: the object is used up
    EXPECT_EQ(SlotItem(5), nullptr);
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    const CHandle<CEntity> relic = Item("INV_RELIC");
    // Placed by slot number because PickUpItem would choose the free relic slot 0 and make the
    // relic active. In item slot 6 it gives no life.
    ASSERT_TRUE(Inv().PutIntoSlot(relic, 6));
    EXPECT_EQ(ExtraLives(), 0);
    Request(CComponentInventory::kRequestMove, {5, 0});
    EXPECT_EQ(SlotItem(0), nullptr);
    // The move into slot 0 starts the relic's actions, which is why the extra life appears now and
    // not when the relic was taken.
    Request(CComponentInventory::kRequestMove, {6, 0});
    EXPECT_EQ(SlotItem(0), relic.Get());
    EXPECT_EQ(SlotItem(6), nullptr);
    EXPECT_EQ(ExtraLives(), 1);
}

TEST_F(InventoryTest, RequestsFromOthersShortOnesAndBadSlotNumbersChangeNothing)
{
    // The potion lies in slot 5 and the object in slot 6; the loop expects both to outlast each
    // bad request.
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_POTION")));
    ASSERT_TRUE(Inv().PickUpItem(Item("INV_OBJECT")));
    struct SCase {
        std::int32_t kind;
        std::vector<std::uint8_t> payload;
        std::uint8_t sender;
    };
    // Slot numbers run from 0 to 10, so 11 is the first one past the end, and 200 is neither a
    // slot nor the weapon's 128.
    const SCase cases[] = {
        {CComponentInventory::kRequestUseSlot, {5}, 1},           // another player
        {CComponentInventory::kRequestUseSlot, {}, 0},            // too short
        {CComponentInventory::kRequestMove, {5}, 0},              // too short
        {CComponentInventory::kRequestDrop, {0, 0, 0, 0, 5}, 0},  // too short
        {CComponentInventory::kRequestUseSlot, {11}, 0},          // past the slots
        {CComponentInventory::kRequestUseSlot, {128}, 0},         // the weapon is not used
        {CComponentInventory::kRequestMove, {5, 200}, 0},
        {CComponentInventory::kRequestHealthPotion, {}, 1},
        {4, {5, 6}, 0},
    };
    for (const SCase& c : cases) {
        Request(c.kind, c.payload, c.sender);
        EXPECT_NE(SlotItem(5), nullptr) << c.kind;
        EXPECT_NE(SlotItem(6), nullptr) << c.kind;
    }
    // The same empty payload that was refused from player 1 works from the owner. The request
    // names no slot; the inventory finds the potion itself and leaves the object alone.
    Request(CComponentInventory::kRequestHealthPotion, {}, 0);
    EXPECT_EQ(SlotItem(5), nullptr);
    EXPECT_NE(SlotItem(6), nullptr);
}

TEST_F(InventoryTest, ADropDirectionIsCutToUnitLength)
{
    const CHandle<CEntity> object = Item("INV_OBJECT");
    ASSERT_TRUE(Inv().PickUpItem(object));
    // The direction is 30 units long, yet the item must land about 1 unit from the hero, so a
    // sender cannot throw it further by sending a longer vector.
    Request(CComponentInventory::kRequestDrop, DropPayload(CVector3(30.0f, 0.0f, 0.0f), 5, false));
    ASSERT_EQ(SlotItem(5), nullptr);
    const CVector3 offset = object.Get()->GetPosition() - heroes[0].Get()->GetPosition();
    EXPECT_NEAR(offset.x, 1.0f, 0.05f);
    EXPECT_TRUE(PickupOf(object)->IsUnclaimed());
    // A zero direction is the facing one.
    ASSERT_TRUE(Inv().PickUpItem(object));
    Request(CComponentInventory::kRequestDrop, DropPayload(CVector3(), 5, false));
    const CVector3 facing = object.Get()->GetPosition() - heroes[0].Get()->GetPosition();
    EXPECT_NEAR(facing.Length(), 1.0f, 0.05f);
}

TEST_F(InventoryTest, ADropTowardsAWallLandsOppositeAndBetweenTwoWallsNothingIsDropped)
{
    // Room 0 of the drawn level has a wall at cells (4, 3) and (4, 4) and its
    // corner cell (1, 1) has walls above and to the left.
    CDrawnLevel level(NavigationTest::ReadLayout(std::string(FJT_SOURCE_DIR) +
                                                 "/tests/game/data/DataCommon/DungeonLayouts/Navigation.txt"));
    // The level is a local variable; TearDown resets this pointer before anything else can use it.
    world.dungeon = &level;
    CEntity& hero = *heroes[0].Get();
    const CVector3 beforeWall(7.5f, 0.0f, 7.0f);
    struct SCase {
        const char* what;
        CVector3 at;
        float yaw;
        CVector3 direction;
        bool automatic;
        bool dropped;
        // Expected place of the item relative to the hero; not looked at when dropped is false.
        CVector3 offset;
    };
    // A blocked drop is tried in the opposite direction, so (1, 0, 0) against the wall ends at
    // (-1, 0, 0). A zero direction uses the yaw, where a quarter turn of 1.5707964 faces +x. In
    // the corner both (1, 0, -1) and its opposite meet a wall, so the item stays; (1, 0, 1) is
    // open and gives 0.7071 on each axis at unit length.
    const SCase cases[] = {
        {"towards the wall", beforeWall, 0.0f, CVector3(1, 0, 0), false, true, CVector3(-1, 0, 0)},
        {"away from the wall", beforeWall, 0.0f, CVector3(-1, 0, 0), false, true, CVector3(-1, 0, 0)},
        {"facing the wall", beforeWall, 1.5707964f, CVector3(), true, true, CVector3(-1, 0, 0)},
        {"facing away", beforeWall, -1.5707964f, CVector3(), true, true, CVector3(-1, 0, 0)},
        {"into the corner", CVector3(2.3f, 0.0f, 2.3f), 0.0f, CVector3(1, 0, -1), false, false, CVector3()},
        {"out of the corner", CVector3(2.3f, 0.0f, 2.3f), 0.0f, CVector3(1, 0, 1), false, true,
         CVector3(0.7071f, 0, 0.7071f)},
    };
    for (const SCase& c : cases) {
        Refresh(); // the slot emptied by the last case is available again
        hero.Teleport(c.at);
        hero.SetYawImmediate(c.yaw);
        const CHandle<CEntity> object = Item("INV_OBJECT");
        ASSERT_TRUE(Inv().PickUpItem(object)) << c.what;
        Request(CComponentInventory::kRequestDrop, DropPayload(c.direction, 5, c.automatic));
        if (!c.dropped) {
            // A drop with no free place must leave the item exactly as it was, in its slot and
            // still claimed.
            EXPECT_EQ(SlotItem(5), object.Get()) << c.what;
            EXPECT_FALSE(PickupOf(object)->IsUnclaimed()) << c.what;
            // Empties slot 5 by hand, as the next case expects its own object to land there.
            Inv().DropSlotItem(5, CVector3(0, 0, 1), false, false);
            continue;
        }
        ASSERT_EQ(SlotItem(5), nullptr) << c.what;
        const CVector3 offset = object.Get()->GetPosition() - c.at;
        EXPECT_NEAR(offset.x, c.offset.x, 0.05f) << c.what;
        EXPECT_NEAR(offset.z, c.offset.z, 0.05f) << c.what;
    }
}

TEST_F(InventoryTest, DeathOutsideArenasOnlyDestroysTheWeapon)
{
    const CHandle<CEntity> sword = Item("INV_SWORD");
    ASSERT_TRUE(Inv().PickUpItem(sword));
    const CHandle<CEntity> object = Item("INV_OBJECT");
    ASSERT_TRUE(Inv().PickUpItem(object));
    // The event goes straight to the inventory, so the hero's health plays no part in this test.
    Inv().HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_FALSE(Inv().GetWeapon().IsValid());
    // The entity is marked and not yet removed, which is why the handle can still be followed
    // here.
    EXPECT_TRUE(Entities().IsPendingDestruction(sword.Get()->GetId()));
    EXPECT_EQ(SlotItem(5), object.Get());
}

TEST_F(InventoryArenaTest, DeathDropsEverythingCarriedBackIntoTheWorld)
{
    auto* health = dynamic_cast<CComponentTakeDamage*>(heroes[0].Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    const CHandle<CEntity> sword = Item("INV_SWORD");
    const CHandle<CEntity> relic = Item("INV_RELIC");
    const CHandle<CEntity> potion = Item("INV_POTION");
    // The sword goes into the hand, the relic into slot 0 and the potion into an item slot, so the
    // death has to empty all three kinds of place.
    for (const CHandle<CEntity>& item : {sword, relic, potion})
        ASSERT_TRUE(Inv().PickUpItem(item));
    ASSERT_EQ(SlotItem(0), relic.Get());
    ASSERT_TRUE(health->HasThorns());
    const int before = weaponEvents.changes;

    Inv().HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_FALSE(Inv().GetWeapon().IsValid());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(SlotItem(i), nullptr) << i;
    // Dropped means back in the world: still alive, free to be picked up by anyone, and no longer
    // a child of the hero.
    for (const CHandle<CEntity>& item : {sword, relic, potion}) {
        ASSERT_NE(item.Get(), nullptr);
        EXPECT_FALSE(Entities().IsPendingDestruction(item.Get()->GetId())) << item.Get()->GetName();
        EXPECT_TRUE(PickupOf(item)->IsUnclaimed()) << item.Get()->GetName();
        EXPECT_FALSE(item.Get()->GetParentHandle().IsValid()) << item.Get()->GetName();
    }
    EXPECT_FALSE(health->HasThorns()) << "the dropped weapon's actions stop";
    // Three items fall but one of them is the weapon, so the change is told exactly once.
    EXPECT_EQ(weaponEvents.changes, before + 1);
}

TEST_F(InventoryTest, AResurrectionSpendsItsSourceOrTellsThereWasNone)
{
    const CHandle<CEntity> charm = Item("INV_RESURRECT");
    ASSERT_TRUE(Inv().PickUpItem(charm));
    // Names the charm as the item that the next resurrection will use up.
    Inv().AddResurrectSource(charm);
    EXPECT_EQ(ExtraLives(), 1);
    Inv().HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_RESURRECT));
    EXPECT_EQ(SlotItem(5), nullptr);
    EXPECT_TRUE(Entities().IsPendingDestruction(charm.Get()->GetId()));
    // The source was spent by the first event, so the second finds none and has to answer with the
    // other command.
    Inv().HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_RESURRECT));
    const std::vector<SSent> ours = commands.Ours();
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0].command, CComponentInventory::kCommandResurrectedByItem);
    EXPECT_EQ(ours[1].command, CComponentInventory::kCommandResurrectedWithout);
    EXPECT_TRUE(ours[0].toOwner);
    EXPECT_TRUE(ours[1].toOwner);
}

TEST_F(InventoryTest, RegistrationsSwitchOnAndOffAsTheirKindSays)
{
    // EXTRA_LIFE twice gives two; stopping takes none.
    const CHandle<CEntity> relic = Item("INV_RELIC");
    auto* pickup = PickupOf(relic);
    // The level is passed by address, so it has to outlive the calls that take it.
    const std::uint32_t level = 1;
    // The actions are run directly on the hero without picking the relic up, so slots have no
    // influence on the count.
    for (int i = 0; i < 2; ++i)
        pickup->PerformActions(heroes[0], relic, nullptr, &level, std::string());
    pickup->StopActions(heroes[0], relic, std::string());
    EXPECT_EQ(ExtraLives(), 2);

    // RESURRECT adds a source with a life and takes both back.
    const CHandle<CEntity> charm = Item("INV_RESURRECT");
    // Uses hero 1, whose count is still 0; hero 0 keeps the two lives from the step above.
    PickupOf(charm)->PerformActions(heroes[1], charm, nullptr, &level, std::string());
    EXPECT_EQ(Inv(1).GetResurrectSources().size(), 1u);
    EXPECT_EQ(ExtraLives(1), 1);
    PickupOf(charm)->StopActions(heroes[1], charm, std::string());
    EXPECT_TRUE(Inv(1).GetResurrectSources().empty());
    EXPECT_EQ(ExtraLives(1), 0);

    // REVEAL_MINIMAP by an ownerless entity goes to target 255, not the owner path.
    const CHandle<CEntity> map = Item("INV_MINIMAP");
    // The map is both the acting entity and the item. Nobody owns it, so there is no player to
    // address.
    PickupOf(map)->PerformActions(map, map, nullptr, &level, std::string());
    PickupOf(map)->StopActions(map, map, std::string());
    // Looks at the unfiltered list, so this also proves that the steps above sent no commands. The
    // payload is one byte, 1 for on and 0 for off.
    ASSERT_EQ(commands.sent.size(), 2u);
    EXPECT_EQ(commands.sent[0].target, 255);
    EXPECT_FALSE(commands.sent[0].toOwner);
    EXPECT_EQ(commands.sent[0].command, CActionDefRegister::kCommandRevealMinimap);
    EXPECT_EQ(commands.sent[0].payload, std::vector<std::uint8_t>{1});
    EXPECT_EQ(commands.sent[1].payload, std::vector<std::uint8_t>{0});
}

TEST_F(InventoryTest, FrenzyStaysOnAfterItsStopAndSpawnOnKillKeepsOneNameAcquired)
{
    const CHandle<CEntity> fighter = Spawn("INV_FIGHTER", CVector3(4.0f, 0.0f, 4.0f));
    ASSERT_TRUE(fighter.IsValid());
    auto* frenzy = dynamic_cast<CComponentTavorak*>(fighter.Get()->GetComponent(COMPONENT_TAVORAK));
    auto* shoot = dynamic_cast<CComponentShoot*>(fighter.Get()->GetComponent(COMPONENT_SHOOT));
    ASSERT_NE(frenzy, nullptr);
    ASSERT_NE(shoot, nullptr);
    const std::uint32_t level = 1;

    const CHandle<CEntity> fury = Item("INV_FRENZY");
    PickupOf(fury)->PerformActions(fighter, fury, nullptr, &level, std::string());
    EXPECT_TRUE(frenzy->IsActive());
    // Stopping the item's action does not end the frenzy it started, in contrast to the spawn
    // names below.
    PickupOf(fury)->StopActions(fighter, fury, std::string());
    EXPECT_TRUE(frenzy->IsActive()) << "the frenzy ends by itself";

    // The item holds the archetype it names while it is held itself.
    CArchetypeManager& archetypes = *world.GetArchetypeManager();
    const CArchetype* named = archetypes.FindArchetype("INV_OBJECT");
    ASSERT_NE(named, nullptr);
    // Other definitions may hold the same archetype, so the checks compare with this starting
    // count and not with fixed numbers.
    const std::uint32_t held = named->GetAcquireCount();
    ASSERT_TRUE(archetypes.AcquireArchetypeByName("INV_SPAWNER"));
    EXPECT_EQ(named->GetAcquireCount(), held + 1);
    archetypes.ReleaseArchetypeByName("INV_SPAWNER");
    EXPECT_EQ(named->GetAcquireCount(), held);

    // Performing the action twice leaves a single name, since the names are kept in a set, and a
    // single stop is enough to remove it.
    const CHandle<CEntity> reaper = Item("INV_SPAWNER");
    for (int i = 0; i < 2; ++i)
        PickupOf(reaper)->PerformActions(fighter, reaper, nullptr, &level, std::string());
    EXPECT_EQ(shoot->GetSpawnOnKill(), (std::set<std::string>{"INV_OBJECT"}));
    PickupOf(reaper)->StopActions(fighter, reaper, std::string());
    EXPECT_TRUE(shoot->GetSpawnOnKill().empty());
}

TEST_F(InventoryTest, AMedalSkipsAPlayerInGameWithoutALiveAvatar)
{
    Entities().DestroyEntityByHandle(heroes[1], false, false);
    // The destruction is only queued until the flush; without it the handle would still be valid
    // and the case not reached.
    Entities().FlushPendingDestructions();
    ASSERT_FALSE(heroes[1].IsValid());
    // The player counts as in game although the avatar is gone, so sharing out a medal must cope
    // with a missing entity and still reward hero 0.
    ASSERT_TRUE(world.GetPlayerManager()->GetPlayerInSlot(1)->IsInGame());
    EXPECT_TRUE(Inv().PickUpItem(Item("MEDAL")));
    EXPECT_EQ(Inv().GetMedals(), 1u);
}

TEST(RegisterTypeNames, ExactNamesOnly)
{
    EXPECT_EQ(RegisterTypeFromName("RESURRECT"), REGISTER_RESURRECT);
    EXPECT_EQ(RegisterTypeFromName("REVEAL_MINIMAP"), REGISTER_REVEAL_MINIMAP);
    EXPECT_EQ(RegisterTypeFromName("THORNS"), REGISTER_THORNS);
    // Names are compared with their case, and both an unknown name and a null pointer give
    // REGISTER_NONE.
    EXPECT_EQ(RegisterTypeFromName("thorns"), REGISTER_NONE);
    EXPECT_EQ(RegisterTypeFromName(nullptr), REGISTER_NONE);
}

TEST_F(InventoryTest, TheSpawnRecordCarriesPurseWeaponAndEverySlot)
{
    const CHandle<CEntity> sword = Item("INV_SWORD");
    ASSERT_TRUE(Inv().PickUpItem(sword));
    const CHandle<CEntity> potion = Item("INV_POTION");
    ASSERT_TRUE(Inv().PickUpItem(potion));
    Inv().SetGold(1234);
    Inv().SetMedals(7);
    // Starts zeroed, so the markers checked below, 0xFFFF and level 1, must have been written by
    // WriteSpawnData.
    SNetPlayerBlock block{};
    Inv().WriteSpawnData(block);
    EXPECT_EQ(block.gold, 1234u);
    EXPECT_EQ(block.value78, 7u);
    // These two bytes match the 3 item slots and 1 relic slot of the player file.
    EXPECT_EQ(block.byte86, 3u);
    EXPECT_EQ(block.byte87, 1u);
    EXPECT_EQ(block.heldItemId, sword.Get()->GetArchetype()->GetId());
    EXPECT_EQ(block.heldItemLevel, sword.Get()->GetCreationLevel());
    EXPECT_EQ(block.itemIds[5], potion.Get()->GetArchetype()->GetId());
    // An empty slot is written as id 0xFFFF, key 0 and level 1. Slot 5 is skipped because it holds
    // the potion.
    for (std::size_t i = 0; i < CComponentInventory::kSlotCount; ++i) {
        if (i == 5)
            continue;
        EXPECT_EQ(block.itemIds[i], 0xFFFF) << i;
        EXPECT_EQ(block.itemKeys[i], 0u) << i;
        EXPECT_EQ(block.itemLevels[i], 1u) << i;
    }
    EXPECT_EQ(block.value100, 0u) << "a weapon without shooting information has no power";

    Inv().DropWeapon(CVector3(0, 0, 1), false, false);
    // A fresh block, so nothing from the first record can hide a field that is left unwritten. An
    // empty hand uses the same markers as an empty slot.
    SNetPlayerBlock bare{};
    Inv().WriteSpawnData(bare);
    EXPECT_EQ(bare.heldItemId, 0xFFFF);
    EXPECT_EQ(bare.heldItemLevel, 1u);
    EXPECT_EQ(bare.heldItemKey, 0u);
}

TEST_F(InventoryTest, RequestsToAnInventoryThatIsNoPlayersChangeNothing)
{
    // An inventory on an entity that is not a player, owned by player 0.
    const CHandle<CEntity> porter = Item("INV_UNIQUE");
    ASSERT_FALSE(porter.Get()->IsPlayer());
    porter.Get()->SetOwnerPlayerIndex(0);
    // Built by hand on the hero's definition, which gives it the same slots. It is not among the
    // entity's own components, so Init, Update and Deinit are called here.
    CComponentInventory carried(porter.Get(), Inv().GetDef());
    ASSERT_TRUE(carried.Init());
    carried.Update(1.0f / 30.0f);
    const CHandle<CEntity> potion = Item("INV_POTION");
    ASSERT_TRUE(carried.PickUpItem(potion));
    ASSERT_EQ(carried.GetSlots()[5].item.Get(), potion.Get());
    // Sender 0 owns the porter, so a check of the owner alone would let both requests through;
    // they must fail because the entity is not a player.
    for (const std::int32_t kind : {CComponentInventory::kRequestUseSlot, CComponentInventory::kRequestHealthPotion}) {
        const std::vector<std::uint8_t> payload{5};
        CBitReader reader(payload.data(), payload.size());
        carried.HandleMessage(kind, 0, reader);
        EXPECT_EQ(carried.GetSlots()[5].item.Get(), potion.Get()) << kind;
    }
    // Shut down explicitly while the porter still exists, before the local component goes out of
    // scope.
    carried.Deinit();
}
