// The server world on the shipped archetypes: it initialises, and runs
// headless with four players whose entries reach every client state.

#include "game/session/Snapshot.h"
#include "game/world/Archetype.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using WorldContentTest = TestSupport::CShippedWorldTest<>;

TEST_F(WorldContentTest, TheShippedArchetypesStartAWorld)
{
    // The player list needs a PLAYER archetype to build its avatars from, so a missing one is
    // reported here first.
    const CArchetype* player = world.GetArchetypeManager()->FindArchetype("PLAYER");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(world.GetPlayerManager(), nullptr);
    // Slot 0 has its player object straight after the start, with no state set on it.
    EXPECT_NE(world.GetPlayerManager()->GetPlayerInSlot(0), nullptr);
}

TEST_F(WorldContentTest, FourPlayersRunThreeHundredTicksWithTheirEntriesInEveryState)
{
    CPlayerList& players = *world.GetPlayerManager();
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        players.SetPlayerState(slot, PLAYER_STATE_ACTIVE);
    // The base that later snapshots are written against; on tick 0 it is still blank, so a null
    // pointer goes in instead.
    CSnapshot previous;
    for (int tick = 0; tick < 300; ++tick) {
        world.Update(1.0f / 30.0f);
        for (std::uint8_t slot = 0; slot < 4; ++slot) {
            CSnapshot snapshot;
            world.WriteClientState(static_cast<std::uint16_t>(tick), 0, 0, 0, slot, snapshot,
                                   tick > 0 ? &previous : nullptr);
            // Sums the present marks of the first four entries, so a total of 4 means that no
            // client misses a player, itself included.
            int present = 0;
            for (int i = 0; i < 4; ++i)
                present += snapshot.GetPlayerData()[i].present;
            ASSERT_EQ(present, 4) << "tick " << tick << " slot " << int(slot);
            // Only slot 0's snapshot becomes the base. From tick 1 on, slot 0 is written against
            // the tick before, and slots 1 to 3 against slot 0's snapshot of the same tick.
            if (slot == 0)
                previous = snapshot;
        }
    }
    EXPECT_FALSE(world.IsGameOver());
}

} // namespace
