#include "game/dungeon/ClientRandomDungeon.h"

#include "tests/game/dungeon/ClientDungeonTestUtil.h"
#include "tests/game/dungeon/DungeonLayoutTestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace ClientDungeonTest;

namespace {

class ClientRandomDungeonThreadsTest : public ClientDungeonWorld {};

// The client builds on its loader thread what the server builds on its own:
// the same record gives the same cells on both, seed after seed, kind after
// kind, while both generate at once.
TEST_F(ClientRandomDungeonThreadsTest, ClientAndServerBuildTheSameCellsAtOnce)
{
    constexpr std::uint32_t kSeeds = 1000;
    constexpr std::int32_t kKinds = 5;
    std::vector<SLevelRecord> records;
    for (std::int32_t kind = 0; kind < kKinds; ++kind)
        records.push_back(Record(KindTemplate(kind), 0));

    std::vector<std::uint64_t> serverCells(kSeeds * kKinds, 0);
    std::vector<std::uint64_t> clientCells(kSeeds * kKinds, 1);
    std::vector<std::int32_t> clientKinds(kKinds, -1);
    std::thread loader([&] {
        // Its own archetypes (none) and templates, as the client world's are its own.
        CClientRandomDungeon level(&clientPhysics, nullptr, nullptr, 0);
        for (std::int32_t kind = 0; kind < kKinds; ++kind) {
            for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
                if (level.Generate(records[static_cast<std::size_t>(kind)], seed, 0, 0, 0))
                    clientCells[static_cast<std::size_t>(kind) * kSeeds + seed] =
                        DungeonLayoutTest::HashCells(level.GetLayout());
            }
            clientKinds[static_cast<std::size_t>(kind)] = level.GetDungeonType();
        }
    });
    CServerRandomDungeon server(&physics, nullptr, nullptr, {});
    for (std::int32_t kind = 0; kind < kKinds; ++kind) {
        for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
            if (server.Generate(records[static_cast<std::size_t>(kind)], seed, 0, 0, 0))
                serverCells[static_cast<std::size_t>(kind) * kSeeds + seed] =
                    DungeonLayoutTest::HashCells(server.GetLayout());
        }
    }
    loader.join();
    for (std::int32_t kind = 0; kind < kKinds; ++kind)
        EXPECT_EQ(clientKinds[static_cast<std::size_t>(kind)], kind);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < serverCells.size(); ++i)
        differing += serverCells[i] != clientCells[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

} // namespace
