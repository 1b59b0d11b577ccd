// The pickup component on the world fixture, with the real pickup, stats and
// life-time classes and the test data's items.

#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentStats.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/DefsTestUtil.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// The logging test components put their component number into each entry, as in "SetEnabled
// <number> 0". Building the text from the enum keeps the expectations right if the numbers move.
const std::string kPhysic = std::to_string(COMPONENT_PHYSIC);

// One instance per definition class gives a plain function whose address can be registered for a
// component type.
template <class T> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new T(manager);
}

// The logic commands the server was asked to send.
class CCommandServer : public TestSupport::CRecordingWorldServer {
public:
    // The payload is copied into a vector because the caller's buffer need not outlive the call.
    // Returning true reports every command as sent.
    bool SendLogicCommand(std::uint8_t target, std::uint16_t command, const void* payload,
                          std::uint32_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        sent.emplace_back(target, command, std::vector<std::uint8_t>(bytes, bytes + size));
        return true;
    }
    // Each entry is target player, command and payload bytes, in sending order.
    std::vector<std::tuple<std::uint8_t, std::uint16_t, std::vector<std::uint8_t>>> sent;
};

// Keeps a copy of every event in the order of arrival; tests filter them by type with EventsOf or
// clear the list before the step they look at.
class CEventLog : public IWorldEventListener {
public:
    void OnWorldEvent(const SWorldEvent& event) override { events.push_back(event); }
    std::vector<SWorldEvent> events;
};


// Pickup, stats and life time run their real code here, while the physic component stays a logging
// one. Tests can therefore check real pickup behaviour and still read from the log what it asked
// of physics.
class PickupTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        // The fixture's set-up, with the real classes registered before the
        // world loads its archetypes.
        ArchetypeWorld::SetUp();
        // The test classes go in first and the real ones after them, so that PICKUP, STATS and
        // LIFE_TIME end up with the real code. Both must be in place before Init, which creates
        // definitions through these registrations.
        TestSupport::RegisterWorldTestClasses(classes);
        real.Def(COMPONENT_PICKUP, &MakeDef<CComponentPickupDef>);
        real.Component(COMPONENT_PICKUP, &TestSupport::MakeTestComponent<CComponentPickup>);
        real.Def(COMPONENT_STATS, &MakeDef<CComponentStatsDef>);
        real.Component(COMPONENT_STATS, &TestSupport::MakeTestComponent<CComponentStats>);
        real.Def(COMPONENT_LIFE_TIME, &MakeDef<CComponentLifeTimeDef>);
        real.Component(COMPONENT_LIFE_TIME, &TestSupport::MakeTestComponent<CComponentLifeTime>);
        world.SetServer(&commands);
        ASSERT_TRUE(world.Init(1234, nullptr));
        world.AddWorldEventListener(&events);
        world.Update(1.0f / 30.0f);
    }
    void TearDown() override
    {
        // The listener leaves first, so events raised while the world is torn down do not reach
        // it.
        world.RemoveWorldEventListener(&events);
        WorldFixture::TearDown();
    }

    // Gives null for an entity that is gone, for one without a pickup, and for a pickup component
    // of another class, so tests assert on the result before using it.
    CComponentPickup* PickupOf(const CHandle<CEntity>& item)
    {
        return item.Get() ? dynamic_cast<CComponentPickup*>(item.Get()->GetComponent(COMPONENT_PICKUP)) : nullptr;
    }
    const CComponentPickupDef* DefOf(const std::string& archetype)
    {
        // The archetype is looked up on each call, so after a reload the caller gets the current
        // definition. A pointer kept from before the reload should not be used again.
        const CArchetype* found = world.GetArchetypeManager()->FindArchetype(archetype);
        return found ? dynamic_cast<const CComponentPickupDef*>(found->GetComponentDef(COMPONENT_PICKUP)) : nullptr;
    }
    // A picker of its own archetype: inventory, health, stats and a god.
    CHandle<CEntity> SpawnPicker(const std::string& stats = "*HEALTH 200 *ORBS_HEAL_MODIFIER 150")
    {
        // The archetype is made once per test, so the stats argument counts only in the first
        // call; a later call with other stats still spawns the first picker.
        if (!world.GetArchetypeManager()->FindArchetype("PICKER")) {
            Rewrite("Archetypes/Pickup/Picker.def",
                    "*NAME \"PICKER\" *ENTITY_PROFILE \"CHARACTERS\" *ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
                    "{ *COMPONENT \"PHYSIC\" }\n{ *COMPONENT \"TAKE_DAMAGE\" }\n{ *COMPONENT \"INVENTORY\" }\n"
                    "{ *COMPONENT \"LOA\" }\n{ *COMPONENT \"STATS\" *PARAMS { " +
                        stats + " } }\n}\n");
            CArchetype* picker = world.GetArchetypeManager()->LoadArchetypeFile("Archetypes/Pickup/Picker.def");
            // A fatal assertion needs a function that returns void, and this one returns a handle.
            // Hence the EXPECT and the null check that follows it.
            EXPECT_NE(picker, nullptr);
            if (picker) {
                EXPECT_TRUE(picker->ResolveBase());
            }
        }
        return Spawn("PICKER");
    }
    // The events are returned as copies, so clearing the log later does not disturb a list already
    // taken.
    std::vector<SWorldEvent> EventsOf(std::int32_t type) const
    {
        std::vector<SWorldEvent> found;
        for (const SWorldEvent& event : events.events) {
            if (event.type == type)
                found.push_back(event);
        }
        return found;
    }
    // A further item archetype made by the test.
    void LoadItem(const std::string& name, const std::string& params)
    {
        // The parameters are pasted into the block as they are, so they must be valid definition
        // text with its own quotes. The name serves as both file name and archetype name.
        Rewrite("Archetypes/Pickup/" + name + ".def",
                "*NAME \"" + name + "\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n*COMPONENTS\n{\n"
                "{ *COMPONENT \"PHYSIC\" }\n{ *COMPONENT \"PICKUP\" *PARAMS { " + params + " } }\n}\n");
        CArchetype* item = world.GetArchetypeManager()->LoadArchetypeFile(("Archetypes/Pickup/" + name + ".def").c_str());
        // A failed assertion leaves only this helper; the calling test goes on and then fails at
        // its first spawn of the item.
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->ResolveBase());
    }
    // The live entities of an archetype.
    int CountLive(const std::string& name) const
    {
        int count = 0;
        // Only ids below 256 are looked at, which is enough for these small worlds; an entity with
        // a higher id would not be counted.
        for (std::uint16_t id = 0; id < 256; ++id) {
            const CHandle<CEntity> entity = world.GetEntityManager()->GetEntityById(id);
            // A destroyed entity can still be found by its id until the next tick, so those
            // already marked must be left out.
            if (entity.Get() && entity.Get()->GetName() == name && !world.GetEntityManager()->IsPendingDestruction(id))
                ++count;
        }
        return count;
    }
    static CComponentLifeTime* LifeOf(const CHandle<CEntity>& item)
    {
        return item.Get() ? dynamic_cast<CComponentLifeTime*>(item.Get()->GetComponent(COMPONENT_LIFE_TIME)) : nullptr;
    }
    // The id as it travels in a command, low byte first: 0x0102 becomes 02 01. The entity must be
    // alive, since the handle is not checked.
    static std::vector<std::uint8_t> IdBytes(const CHandle<CEntity>& entity)
    {
        const std::uint16_t id = entity.Get()->GetId();
        return {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    }
    // This is not a plain read: writing a snapshot uses up the picked flag, so a second call in a
    // row can give another result.
    std::uint32_t SnapshotFlags(CComponentPickup& pickup)
    {
        SNetEntityState state;
        // Cleared first, so that the bits returned are those the pickup itself has set.
        state.flags = 0;
        pickup.WriteSnapshot(state);
        return state.flags;
    }

    ComponentTest::CScopedClasses real;
    CCommandServer commands;
    CEventLog events;
};

} // namespace

TEST(PickupTypeNames, NamesAreMatchedExactlyAndAnUnknownOneIsAnObjectNotFound)
{
    // The type alone cannot tell a real OBJECT from an unknown name, since both give
    // PICKUP_OBJECT. Only the found output separates them, and a null name counts as unknown.
    const struct {
        const char* name;
        std::int32_t type;
        bool found;
    } cases[] = {
        {"OBJECT", PICKUP_OBJECT, true}, {"WEAPON", PICKUP_WEAPON, true}, {"ZUMBRA", PICKUP_ZUMBRA, true},
        {"RELIC", PICKUP_RELIC, true},   {"relic", PICKUP_OBJECT, false}, {"RELIC ", PICKUP_OBJECT, false},
        {"", PICKUP_OBJECT, false},      {nullptr, PICKUP_OBJECT, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // Starts as the opposite of the expected answer, so a call that never writes the output
        // fails in every row.
        bool found = !c.found;
        EXPECT_EQ(PickupTypeFromName(c.name, found), c.type);
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(PickupTest, TheTestItemsLoadWithTheirKinds)
{
    const std::pair<const char*, EPickupType> items[] = {
        {"PICKUP_GOLD_COIN", PICKUP_GOLD},     {"VARA_TEST", PICKUP_WEAPON},
        {"PICKUP_RELIC", PICKUP_RELIC},        {"PICKUP_TRINKET", PICKUP_OBJECT},
        {"PICKUP_HEALTHORB", PICKUP_HEALTHORB},
    };
    for (const auto& [name, kind] : items) {
        SCOPED_TRACE(name);
        const CComponentPickupDef* def = DefOf(name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->GetPickupType(), kind);
        const CHandle<CEntity> item = Spawn(name);
        ASSERT_NE(PickupOf(item), nullptr);
        EXPECT_EQ(PickupOf(item)->GetPickupType(), kind);
        // A fresh item belongs to nobody and has never been picked; the pickup tests below start
        // from this state.
        EXPECT_TRUE(PickupOf(item)->IsUnclaimed());
        EXPECT_TRUE(PickupOf(item)->IsFirstPickup());
    }
    // The well is no pickup but has to load too, because the drop test spawns it.
    EXPECT_NE(world.GetArchetypeManager()->FindArchetype("WELL_SELL"), nullptr);
}

TEST_F(PickupTest, AWeaponTakesItsTextsFromTheWeaponOfItsName)
{
    // Loaded before the game info had weapons: nothing to take.
    ASSERT_NE(DefOf("VARA_TEST"), nullptr);
    // The archetype was read before any weapon was known, so its texts are empty. They are taken
    // while the definition is read, not when a getter is called, which is why a reload is needed
    // below.
    EXPECT_EQ(DefOf("VARA_TEST")->GetRandomName(0), "");
    EXPECT_FALSE(DefOf("VARA_TEST")->IsRayWeapon());

    CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
    ASSERT_NE(info, nullptr);
    SWeaponInfo first;
    // Index 0 is also the fallback for a name that no weapon has. The matching weapon therefore
    // sits at index 1, so that a true match cannot be mistaken for the fallback.
    first.index = 0;
    first.name = "VARA_FIRST";
    first.nameDesc = "First Staff";
    info->AddWeapon(first);
    SWeaponInfo ray;
    ray.index = 1;
    ray.weaponType = WEAPON_TYPE_RAY_BLAST;
    // The match is made on the archetype's name, so this must be spelled exactly like the NAME in
    // the file.
    ray.name = "VARA_TEST";
    ray.nameDesc = "Test Staff";
    ray.desc = "Shoots a test ray.";
    ray.texture = "Textures/VaraTest.tex";
    info->AddWeapon(ray);
    // The same file saved again is read with the weapons there.
    Rewrite("Archetypes/Pickup/VaraTest.def",
            "*NAME \"VARA_TEST\" *ENTITY_PROFILE \"DYNAMIC_SMALL\"\n*COMPONENTS\n{\n{ *COMPONENT \"PHYSIC\" }\n"
            "{ *COMPONENT \"PICKUP\" *PARAMS { *PICKUPTYPE \"WEAPON\" *EQUIPABLE 1 *PRICE 60 "
            "*QUOTE \"Not read for weapons.\" } }\n}\n");
    ASSERT_TRUE(world.ReloadChangedArchetypes());
    // Fetched again after the reload, so that the checks read the new definition and not the one
    // from before.
    const CComponentPickupDef* def = DefOf("VARA_TEST");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->GetRandomName(0), "Test Staff");
    EXPECT_EQ(def->GetRandomDesc(0), "Shoots a test ray.");
    EXPECT_EQ(def->GetInventoryTexture(0), "Textures/VaraTest.tex");
    // The file does write a QUOTE, but a weapon takes its texts from the weapon info, so the
    // written one must not show.
    EXPECT_EQ(def->GetQuote(), "");
    EXPECT_TRUE(def->IsRayWeapon());

    // A name that no weapon has takes the first weapon's texts.
    DefsTest::DefPtr other(CreateComponentDef(world.GetArchetypeManager(),
                                         ComponentTest::ParseBlock("*COMPONENT \"PICKUP\"\n*PARAMS { *PICKUPTYPE \"WEAPON\" }\n"),
                                         "VARA_UNKNOWN"));
    ASSERT_NE(other, nullptr);
    // The name matches no weapon, so the texts of index 0 appear. That weapon was not given the
    // ray type, so this is no ray weapon either.
    EXPECT_EQ(static_cast<const CComponentPickupDef&>(*other).GetRandomName(0), "First Staff");
    EXPECT_FALSE(static_cast<const CComponentPickupDef&>(*other).IsRayWeapon());
}

TEST_F(PickupTest, InitDrawsAKeyOnlyForRandomItemsAndGoldIsWorthItsCoin)
{
    for (const char* name : {"PICKUP_GOLD_COIN", "PICKUP_RELIC", "PICKUP_TRINKET", "PICKUP_HEALTHORB"}) {
        SCOPED_TRACE(name);
        const CHandle<CEntity> item = Spawn(name);
        CComponentPickup* pickup = PickupOf(item);
        ASSERT_NE(pickup, nullptr);
        const CComponentPickupDef* def = DefOf(name);
        // Key 0 means no key, so an item that needs a draw must never end up with it, and all
        // others must keep it.
        const bool keyed = def->HasFlag(PICKUP_FLAG_RANDOM_DESC) || def->GetPickupType() == PICKUP_GOLD;
        EXPECT_EQ(pickup->GetKey() != 0, keyed);
        // Starts with the definition's value and is overwritten only for gold, because
        // GetCoinVariant leaves its outputs alone for other kinds. One comparison so covers both.
        std::uint32_t worth = def->GetValue();
        def->GetCoinVariant(pickup->GetKey(), &worth);
        EXPECT_EQ(pickup->GetValue(), worth);
        SNetEntityState state;
        pickup->WriteSnapshot(state);
        // The key travels in the snapshot, and the receiver can look up the same name, texture or
        // coin from it.
        EXPECT_EQ(state.itemKey, pickup->GetKey());
    }
    EXPECT_EQ(PickupOf(Spawn("PICKUP_TRINKET"))->GetValue(), 10u);
    // The keys come from the world's generator: one world seed, one sequence.
    const std::uint16_t first = PickupOf(Spawn("PICKUP_RELIC"))->GetKey();
    // Two relics spawned one after the other must not share a key, or the generator did not move
    // on.
    EXPECT_NE(PickupOf(Spawn("PICKUP_RELIC"))->GetKey(), first);
}

TEST_F(PickupTest, ThePickedFlagGoesOutInOneSnapshotAndTheSaleFlagInEvery)
{
    const CHandle<CEntity> picker = SpawnPicker();
    const CHandle<CEntity> item = Spawn("PICKUP_RELIC");
    CComponentPickup* pickup = PickupOf(item);
    ASSERT_NE(pickup, nullptr);
    pickup->SetForSale();
    EXPECT_EQ(SnapshotFlags(*pickup), CComponentPickup::kFlagForSale);
    // The second write shows that sending the sale flag does not clear it, unlike the picked flag
    // below.
    EXPECT_EQ(SnapshotFlags(*pickup), CComponentPickup::kFlagForSale);
    pickup->PickUp(picker);
    // Picking an item up ends its sale, so the next snapshot carries the picked flag alone.
    EXPECT_FALSE(pickup->IsForSale());
    EXPECT_EQ(SnapshotFlags(*pickup), CComponentPickup::kFlagPicked);
    EXPECT_EQ(SnapshotFlags(*pickup), 0u);

    // Or an update passes first: the event is gone without a snapshot.
    const CHandle<CEntity> other = Spawn("PICKUP_RELIC");
    PickupOf(other)->PickUp(picker);
    // Update drops a picked flag that was not sent yet. The snapshot has to be written after the
    // pickup and before the item's next update, or clients never see the flag.
    PickupOf(other)->Update(1.0f / 30.0f);
    EXPECT_EQ(SnapshotFlags(*PickupOf(other)), 0u);
}

TEST_F(PickupTest, PickingUpClaimsHidesAndTellsThePickersClientAndTheWorld)
{
    const CHandle<CEntity> picker = SpawnPicker();
    picker.Get()->SetOwnerPlayerIndex(3);
    const CHandle<CEntity> item = Spawn("PICKUP_TRINKET", CVector3(2.0f, 0.0f, 1.0f));
    CComponentPickup* pickup = PickupOf(item);
    ASSERT_NE(pickup, nullptr);
    // Counted before the pickup, because the check below is on one flash more and not on a total.
    const int flashes = CountLive("JUVOPICKFX");
    auto* homing = dynamic_cast<CComponentGoToEntity*>(item.Get()->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_GOTOENTITY));
    ASSERT_NE(homing, nullptr);
    // Switched off first; otherwise the check that picking up enables it again would pass without
    // any effect.
    homing->SetEnabledToGo(false);
    // Drops what spawning logged, so that the single SetEnabled entry below can only come from the
    // pickup.
    ComponentTest::Log().clear();
    pickup->PickUp(picker);

    EXPECT_FALSE(pickup->IsUnclaimed());
    EXPECT_FALSE(pickup->IsFirstPickup());
    EXPECT_FALSE(item.Get()->IsVisible());
    EXPECT_EQ(ComponentTest::Entries("SetEnabled"), (std::vector<std::string>{"SetEnabled " + kPhysic + " 0"}));
    // Kept: it follows its holder again and waits for a player to count down.
    ASSERT_NE(LifeOf(item), nullptr);
    EXPECT_TRUE(LifeOf(item)->IsPaused());
    // Its homing brain searches again from the start.
    EXPECT_TRUE(homing->IsEnabledToGo());
    ASSERT_EQ(commands.sent.size(), 1u);
    // The command goes to the picker's player slot, and its payload is the id of the item, not of
    // the picker.
    EXPECT_EQ(commands.sent[0], std::make_tuple(std::uint8_t(3), CComponentPickup::kCommandPicked, IdBytes(item)));
    const std::vector<SWorldEvent> picked = EventsOf(WORLD_EVENT_ENTITY_PICKED);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].param, item.Get()->GetId());
    EXPECT_EQ(picked[0].value, picker.Get()->GetId());
    // An object flashes where it lay.
    EXPECT_EQ(CountLive("JUVOPICKFX"), flashes + 1);
    // The trinket lacks DESTROY_AFTER_PICK, so it lives on, hidden and without physics, until it
    // is dropped or used.
    EXPECT_FALSE(world.GetEntityManager()->IsPendingDestruction(item.Get()->GetId()));
}

TEST_F(PickupTest, AClaimedItemIsLeftUntouched)
{
    const CHandle<CEntity> picker = SpawnPicker();
    picker.Get()->SetOwnerPlayerIndex(0);
    const CHandle<CEntity> item = Spawn("PICKUP_TRINKET");
    CComponentPickup* pickup = PickupOf(item);
    ASSERT_NE(pickup, nullptr);
    // The item is already claimed here, so PickUp must return before its first effect: no hiding,
    // no end of the sale, no command and no event.
    pickup->SetClaim(1);
    pickup->SetForSale();
    pickup->PickUp(picker);
    EXPECT_TRUE(item.Get()->IsVisible());
    EXPECT_TRUE(pickup->IsForSale());
    EXPECT_TRUE(pickup->IsFirstPickup());
    EXPECT_EQ(SnapshotFlags(*pickup), CComponentPickup::kFlagForSale);
    EXPECT_TRUE(commands.sent.empty());
    EXPECT_TRUE(EventsOf(WORLD_EVENT_ENTITY_PICKED).empty());
}

TEST_F(PickupTest, AnOwnerlessPickerTellsNoClient)
{
    // Owner 255 has the bit that would send to every client.
    const CHandle<CEntity> picker = SpawnPicker();
    // A spawned picker has this owner until a player slot is set, so the tests that expect a
    // command set one first.
    ASSERT_EQ(picker.Get()->GetOwnerPlayerIndex(), 255);
    const CHandle<CEntity> item = Spawn("PICKUP_TRINKET");
    PickupOf(item)->PickUp(picker);
    EXPECT_TRUE(commands.sent.empty());
    // The world event does not depend on an owner, only the command to the client does.
    EXPECT_EQ(EventsOf(WORLD_EVENT_ENTITY_PICKED).size(), 1u);
    PickupOf(item)->Use(picker);
    EXPECT_TRUE(commands.sent.empty());
    // The slots themselves are told.
    const CHandle<CEntity> other = Spawn("PICKUP_TRINKET");
    picker.Get()->SetOwnerPlayerIndex(7);
    PickupOf(other)->PickUp(picker);
    ASSERT_EQ(commands.sent.size(), 1u);
    // The same item kind and the same call as above now send one command, so it was the owner that
    // held it back.
    EXPECT_EQ(std::get<0>(commands.sent[0]), 7);
}

TEST_F(PickupTest, AnItemMeantToGoIsDestroyedWhenPicked)
{
    const CHandle<CEntity> picker = SpawnPicker();
    const CHandle<CEntity> coin = Spawn("PICKUP_GOLD_COIN");
    ASSERT_NE(PickupOf(coin), nullptr);
    PickupOf(coin)->PickUp(picker);
    // Destruction is only marked at this point. The handle still resolves, which the line itself
    // relies on, and becomes empty with the next tick.
    EXPECT_TRUE(world.GetEntityManager()->IsPendingDestruction(coin.Get()->GetId()));
    EXPECT_EQ(EventsOf(WORLD_EVENT_ENTITY_PICKED).size(), 1u);
    Tick();
    EXPECT_EQ(coin.Get(), nullptr);
    // Not an object: no flash.
    EXPECT_EQ(CountLive("JUVOPICKFX"), 0);
}

TEST_F(PickupTest, OrbsHealAndExperienceChargesTheGodOfThePicker)
{
    LoadItem("PICKUP_XP", "*PICKUPTYPE \"EXPERIENCE\" *VALUE 7 *DESTROY_AFTER_PICK 1");
    const CHandle<CEntity> picker = SpawnPicker("*HEALTH 200 *ORBS_HEAL_MODIFIER 150 *JUVOMULTIPLIER 1.5");
    auto* health = dynamic_cast<CComponentTakeDamage*>(picker.Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(health, nullptr);
    // Set well below the 200 maximum, so that the whole heal fits and no upper limit can hide a
    // wrong amount.
    health->SetHealth(100.0f);
    // The god must be in the game info before CreateLoa(0) refers to it by index.
    world.GetArchetypeManager()->GetGameInfo()->AddGod("GOD");
    auto* loa = dynamic_cast<CComponentLoa*>(picker.Get()->GetComponent(COMPONENT_LOA));
    ASSERT_NE(loa, nullptr);
    loa->CreateLoa(0);
    // 25 x 200 x 0.01 x 150 x 0.01.
    PickupOf(Spawn("PICKUP_HEALTHORB"))->PickUp(picker);
    PickupOf(Spawn("PICKUP_XP"))->PickUp(picker);
    // The orb gives 25 x 200 x 0.01 = 50, which the modifier of 150 raises to 75, and 100 + 75 =
    // 175. The experience below charges 7 x 1.5 = 10.5.
    EXPECT_EQ(health->GetHealth(), 175u);
    EXPECT_FLOAT_EQ(loa->GetLoaValue(), 10.5f);

    // Health without stats, or stats without health, heals nothing.
    const CHandle<CEntity> plain = Spawn("WORLD_PLAYER");
    // Nothing is compared for this picker; the two calls must simply get through without the
    // components they would otherwise use.
    PickupOf(Spawn("PICKUP_HEALTHORB"))->PickUp(plain);
    PickupOf(Spawn("PICKUP_XP"))->PickUp(plain);
}

TEST_F(PickupTest, UsingConsumesObjectsAndPotionsOnly)
{
    // The potion has no ONUSEFX, so using it must leave the count of effects at the one from the
    // trinket.
    LoadItem("PICKUP_POTION", "*PICKUPTYPE \"HEALTHPOTION\" *USABLE 1");
    const CHandle<CEntity> user = SpawnPicker();
    user.Get()->SetOwnerPlayerIndex(2);
    user.Get()->Teleport(CVector3(5.0f, 0.0f, 5.0f));
    const CHandle<CEntity> trinket = Spawn("PICKUP_TRINKET");
    PickupOf(trinket)->Use(user);
    ASSERT_EQ(commands.sent.size(), 1u);
    EXPECT_EQ(commands.sent[0], std::make_tuple(std::uint8_t(2), CComponentPickup::kCommandUsed, IdBytes(trinket)));
    EXPECT_TRUE(world.GetEntityManager()->IsPendingDestruction(trinket.Get()->GetId()));
    // The on-use effect appears at the user.
    EXPECT_EQ(CountLive("PICKUP_USE_FX"), 1);

    const CHandle<CEntity> potion = Spawn("PICKUP_POTION");
    PickupOf(potion)->Use(user);
    EXPECT_TRUE(world.GetEntityManager()->IsPendingDestruction(potion.Get()->GetId()));
    EXPECT_EQ(CountLive("PICKUP_USE_FX"), 1);

    const CHandle<CEntity> relic = Spawn("PICKUP_RELIC");
    PickupOf(relic)->Use(user);
    EXPECT_FALSE(world.GetEntityManager()->IsPendingDestruction(relic.Get()->GetId()));
    // The two commands are those of the trinket and the potion. The relic was neither consumed nor
    // reported.
    EXPECT_EQ(commands.sent.size(), 2u);
}

TEST_F(PickupTest, ADropNearASellingWellTowardItLandsOnTheWell)
{
    const CVector3 wellAt(3.0f, 0.0f, 0.0f);
    const CHandle<CEntity> well = Spawn("WELL_SELL", wellAt);
    Tick(); // the queries walk the update list
    struct SCase {
        const char* what;
        CVector3 from;
        CVector3 offset;
        bool lookForWell;
        bool aimAtWell;
        bool onWell;
    };
    // The range is measured from the dropper, not from where the item would land: in the last row
    // the dropper stands 4.5 from the well and is too far, although the landing point at -0.5 is
    // only 3.5 away. A sideways offset is at a right angle to the well and still counts as toward
    // it.
    const SCase cases[] = {
        {"toward it", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, false, true},
        {"sideways counts as toward", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true, false, true},
        {"away from it", {0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, true, false, false},
        {"away, but aimed at it", {0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, true, true, true},
        {"not looked for", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, false, false},
        {"beyond 4.0", {-1.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CHandle<CEntity> dropper = SpawnPicker();
        dropper.Get()->Teleport(c.from);
        const CHandle<CEntity> item = Spawn("PICKUP_TRINKET");
        CComponentPickup* pickup = PickupOf(item);
        ASSERT_NE(pickup, nullptr);
        pickup->PickUp(dropper);
        // Some of its life spent before it was picked.
        CComponentLifeTime* life = LifeOf(item);
        ASSERT_NE(life, nullptr);
        ASSERT_TRUE(life->IsPaused());
        // Pausing is lifted just long enough to spend 12 of the 30 seconds, then set again. The
        // drop must therefore both restart the count and refill the remaining 18 to 30.
        life->SetWaitingForPlayer(false);
        life->Update(12.0f);
        life->SetWaitingForPlayer(true);
        ASSERT_FLOAT_EQ(life->GetRemainingTime(), 18.0f);
        ComponentTest::Log().clear();
        events.events.clear();
        pickup->Drop(dropper, c.offset, c.lookForWell, c.aimAtWell);
        // A full life again from the drop, counting at once.
        EXPECT_FALSE(life->IsPaused());
        EXPECT_FLOAT_EQ(life->GetRemainingTime(), 30.0f);

        EXPECT_TRUE(pickup->IsUnclaimed());
        EXPECT_TRUE(item.Get()->IsVisible());
        EXPECT_EQ(ComponentTest::Entries("SetEnabled"), (std::vector<std::string>{"SetEnabled " + kPhysic + " 1"}));
        const CVector3 at = item.Get()->GetPosition();
        // On the well the item lies 0.5 along z from the well's own position, whatever the offset
        // was; elsewhere it lies at the dropper plus the offset.
        const CVector3 expected = c.onWell ? wellAt + CVector3(0.0f, 0.0f, 0.5f) : c.from + c.offset;
        EXPECT_NEAR(at.x, expected.x, 1e-5f);
        EXPECT_NEAR(at.y, expected.y, 1e-5f);
        EXPECT_NEAR(at.z, expected.z, 1e-5f);
        if (c.onWell) {
            EXPECT_TRUE(ComponentTest::Entries("SetLinearVelocity").empty());
        } else {
            // Thrown along the offset with DROP_FORCE 2 and a lift of 5.
            const CVector3 v = c.offset * 2.0f + CVector3(0.0f, 5.0f, 0.0f);
            EXPECT_EQ(ComponentTest::Entries("Update"), (std::vector<std::string>{"Update " + kPhysic + " 0"}));
            // For the offset (1, 0, 0) the velocity is (2, 5, 0), logged as "2,5,0". The parts are
            // cut to whole numbers to match the log, so a change below one would not show here.
            EXPECT_EQ(ComponentTest::Entries("SetLinearVelocity"),
                      (std::vector<std::string>{"SetLinearVelocity " + kPhysic + " " + std::to_string(int(v.x)) + "," +
                                                std::to_string(int(v.y)) + "," + std::to_string(int(v.z))}));
            const auto* physic = static_cast<CComponentPhysic*>(item.Get()->GetComponent(COMPONENT_PHYSIC));
            EXPECT_TRUE(physic->IsActivationPending());
            // A thrown item is not activated at once but after a quarter of a second.
            EXPECT_FLOAT_EQ(physic->GetActivationDelay(), 0.25f);
        }
        const std::vector<SWorldEvent> dropped = EventsOf(WORLD_EVENT_ENTITY_DROPPED);
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0].param, item.Get()->GetId());
    }
    EXPECT_NE(well.Get(), nullptr);
}

TEST_F(PickupTest, ADropFromAGoneDropperOnlyUnclaims)
{
    const CHandle<CEntity> dropper = SpawnPicker();
    const CHandle<CEntity> item = Spawn("PICKUP_TRINKET", CVector3(1.0f, 0.0f, 0.0f));
    CComponentPickup* pickup = PickupOf(item);
    pickup->PickUp(dropper);
    // Destroying only marks the dropper; the tick that follows is what empties the handle, and
    // that is the state this test needs.
    world.GetEntityManager()->DestroyEntity(dropper.Get(), false, false);
    Tick();
    ASSERT_EQ(dropper.Get(), nullptr);
    events.events.clear();
    pickup->Drop(dropper, CVector3(1.0f, 0.0f, 0.0f), true, false);
    EXPECT_TRUE(pickup->IsUnclaimed());
    // Without a dropper there is no place to put the item, so it stays hidden and no drop is
    // announced, yet the claim is gone and another picker can take it.
    EXPECT_FALSE(item.Get()->IsVisible());
    EXPECT_TRUE(events.events.empty());
}

TEST_F(PickupTest, AnItemForSaleIsRefusedOnlyToABuyerShortOfItsPrice)
{
    const CHandle<CEntity> buyer = SpawnPicker();
    auto* inventory = dynamic_cast<CComponentInventory*>(buyer.Get()->GetComponent(COMPONENT_INVENTORY));
    ASSERT_NE(inventory, nullptr);
    const CHandle<CEntity> relic = Spawn("PICKUP_RELIC");
    CComponentPickup* pickup = PickupOf(relic);
    // Level 1: the price as written.
    EXPECT_EQ(pickup->GetLevelPrice(), 50u);
    // Not for sale yet, so the buyer's gold does not matter.
    EXPECT_TRUE(pickup->CanBeBoughtBy(buyer));
    pickup->SetForSale();
    struct SCase {
        std::uint32_t gold;
        bool bought;
    };
    // The limit is inclusive: with a price of 50, a buyer with 49 is refused and one with exactly
    // 50 is not.
    for (const SCase& c : {SCase{0, false}, SCase{49, false}, SCase{50, true}, SCase{51, true}}) {
        inventory->SetGold(c.gold);
        EXPECT_EQ(pickup->CanBeBoughtBy(buyer), c.bought) << c.gold;
    }
    // A buyer without an inventory, or none at all, is not refused.
    EXPECT_TRUE(pickup->CanBeBoughtBy(Spawn("WORLD_PLAYER")));
    EXPECT_TRUE(pickup->CanBeBoughtBy(CHandle<CEntity>()));
}
