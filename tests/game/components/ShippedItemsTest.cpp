// The shipped items and usables on a world of the shipped archetypes: a
// player carries and spends them, opens a chest and raises a team mate.

#include "core/BitStream.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A recording server that also keeps each logic command sent to an owner, so a test can ask which
// player was told what.
class CCommandLog : public TestSupport::CRecordingWorldServer {
public:
    // Only the target and the command id are kept; the payload is ignored. Returning true reports
    // the send as done.
    bool SendLogicCommandToOwner(std::uint8_t target, std::uint16_t command, const void*, std::uint32_t) override
    {
        sent.emplace_back(target, command);
        return true;
    }
    // Two clients, matching the two player slots that the fixture activates.
    int GetClientCount() const override { return 2; }
    std::vector<std::pair<std::uint8_t, std::uint16_t>> sent;
};

class ShippedItemsTest : public TestSupport::CShippedWorldTest<CCommandLog> {
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside the base SetUp only returns from that function, so the fatal
        // failure is asked for here before the world is used.
        CShippedWorldTest::SetUp();
        if (HasFatalFailure())
            return;
        // The world is updated between activating a slot and reading its entity handle. The
        // avatars end up at x = 0 and x = 20, well apart from each other.
        for (std::uint8_t slot = 0; slot < 2; ++slot) {
            world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
            world.Update(kTick);
            avatars[slot] = world.GetPlayerManager()->GetPlayerInSlot(slot)->GetEntityHandle();
            ASSERT_NE(avatars[slot].Get(), nullptr);
            avatars[slot].Get()->SetOwnerPlayerIndex(slot);
            avatars[slot].Get()->Teleport(CVector3(20.0f * slot, 0.0f, 0.0f));
        }
        Inv().Update(kTick);
    }

    // The cast result is dereferenced unchecked: the slot must be 0 or 1, its avatar alive, and
    // SetUp done.
    CComponentInventory& Inv(int slot = 0)
    {
        return *dynamic_cast<CComponentInventory*>(avatars[slot].Get()->GetComponent(COMPONENT_INVENTORY));
    }
    CComponentTakeDamage& Health(int slot)
    {
        return *dynamic_cast<CComponentTakeDamage*>(avatars[slot].Get()->GetComponent(COMPONENT_TAKE_DAMAGE));
    }
    // The default place is three units along +z from player 0, who stands at the origin.
    CHandle<CEntity> Spawn(const char* name, const CVector3& at = CVector3(0.0f, 0.0f, 3.0f))
    {
        return world.GetEntityManager()->SpawnEntityWithDefaultTeam(name, at, {}, {}, -1, CComponentParamsMap(), 0,
                                                                    false, 0, 0);
    }

    static constexpr float kTick = 1.0f / 30.0f;
    CHandle<CEntity> avatars[2];
};

TEST_F(ShippedItemsTest, APlayerCarriesUsesAndSpendsTheShippedItems)
{
    // The charm is worn in the relic slot, so it is a resurrection source.
    const CHandle<CEntity> charm = Spawn("RESURRECTION_CHARM");
    ASSERT_TRUE(Inv().PickUpItem(charm));
    // Slot 0 is where the worn relic lands, and slot 5, further down, is the one for a carried
    // item.
    EXPECT_EQ(Inv().GetSlots()[0].item.Get(), charm.Get());
    ASSERT_EQ(Inv().GetResurrectSources().size(), 1u);
    EXPECT_EQ(Health(0).GetExtraLives(), 1);
    // The second relic has no relic slot left: it is carried, not worn.
    const CHandle<CEntity> relic = Spawn("JUVO_RELIC");
    ASSERT_TRUE(Inv().PickUpItem(relic));
    EXPECT_EQ(Inv().GetSlots()[5].item.Get(), relic.Get());
    EXPECT_FALSE(Inv().PickUpItem(Spawn("HEALTHPOTION"))) << "one item slot";

    // The weapon is accepted although the item slot is still full, because it is held apart from
    // the slots and read through GetWeapon.
    const CHandle<CEntity> weapon = Spawn("WEAPON_TRIPLE");
    ASSERT_TRUE(Inv().PickUpItem(weapon));
    EXPECT_EQ(Inv().GetWeapon().Get(), weapon.Get());

    // The relic dropped, a potion carried and drunk.
    Inv().DropSlotItem(5, CVector3(0.0f, 0.0f, 1.0f), false, false);
    // The inventory gets a tick after the drop, before slot 5 has to take the potion.
    Inv().Update(kTick);
    ASSERT_TRUE(Inv().PickUpItem(Spawn("HEALTHPOTION")));
    // The request has no payload, so the handler gets a reader over zero bytes. The emptied slot 5
    // shows that the potion was used up.
    const std::vector<std::uint8_t> none;
    CBitReader reader(none.data(), none.size());
    Inv().HandleMessage(CComponentInventory::kRequestHealthPotion, 0, reader);
    EXPECT_EQ(Inv().GetSlots()[5].item.Get(), nullptr);

    // Killed, the player gets up at once and the charm is spent.
    Health(0).Kill(avatars[1]);
    // No tick runs between the kill and this check: the charm acts within the kill itself.
    EXPECT_EQ(Health(0).GetDeathState(), CComponentTakeDamage::DEATH_STATE_ALIVE);
    EXPECT_EQ(Inv().GetSlots()[0].item.Get(), nullptr);
    EXPECT_TRUE(Inv().GetResurrectSources().empty());
    // Other commands may be in the log as well, so it is searched for the pair of player 0 and the
    // resurrection command.
    bool told = false;
    for (const auto& [target, command] : server.sent)
        told = told || (target == 0 && command == CComponentInventory::kCommandResurrectedByItem);
    EXPECT_TRUE(told);
}

TEST_F(ShippedItemsTest, APlayerOpensTheChestAndRaisesAFallenTeamMate)
{
    ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(1u << DROP_TYPE_GOLD));
    const CHandle<CEntity> chest = Spawn("CHEST", CVector3(40.0f, 0.0f, 40.0f));
    auto* usable = dynamic_cast<CComponentUsableCompound*>(
        chest.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND));
    ASSERT_NE(usable, nullptr);
    // Counted once the chest exists, so the difference is what using it adds. It is unsigned: a
    // falling count would wrap to a huge number and fail the upper bound of 4.
    const std::size_t before = world.GetEntityManager()->GetEntityCount();
    ASSERT_TRUE(usable->Use(avatars[0]));
    const std::size_t drops = world.GetEntityManager()->GetEntityCount() - before;
    EXPECT_GE(drops, 2u);
    EXPECT_LE(drops, 4u);
    EXPECT_FALSE(usable->Use(avatars[0])) << "one charge";
    world.GetDropDefs()->ReleaseDropTypes(1u << DROP_TYPE_GOLD);

    // Player 1 falls; player 0 holds the use key for two seconds beside it.
    Health(1).Kill(avatars[0]);
    // Player 1 carries no resurrection item, so unlike the charm's bearer he stays a corpse.
    ASSERT_EQ(Health(1).GetDeathState(), CComponentTakeDamage::DEATH_STATE_CORPSE);
    auto* body = dynamic_cast<CComponentUsableCompound*>(
        avatars[1].Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND));
    ASSERT_NE(body, nullptr);
    // The test enables the body's usable by hand, so it does not check that dying does so.
    body->SetEnabled(true);
    ASSERT_TRUE(body->CanBeUsedBy(avatars[0]));
    // The fallen player cannot raise himself.
    EXPECT_FALSE(body->CanBeUsedBy(avatars[1]));
    ASSERT_TRUE(body->Use(avatars[0]));
    // 62 ticks of 1/30 s make 2.07 s. Exactly 60 would sit on the two-second boundary, where float
    // rounding decides. Only the usable is ticked, not the world.
    for (int i = 0; i < 62; ++i)
        body->Update(kTick);
    EXPECT_EQ(Health(1).GetDeathState(), CComponentTakeDamage::DEATH_STATE_ALIVE);
}

} // namespace
