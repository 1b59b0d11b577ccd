// The run map: its seeded layouts against checked-in graphs, the shape every
// seed keeps, opening and completing nodes with what the clients hear, the
// run record, the grid's neighbours and the start level.
#include "game/rules/GameInfo.h"
#include "game/runmap/DungeonMaster.h"
#include "game/session/NetMessage.h"
#include "game/world/World.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using TestSupport::CHandBuiltRunMap;

namespace {

// Exercises CDungeonMaster along two routes. Seeded builds go through Params, and Dump flattens
// the result to text so that two maps can be compared as strings. CHandBuiltRunMap instead lets a
// test place links, flags, kind counts and the generator state itself, so one rule can be seen
// alone. CSentMessages catches what a map sends through its world. The tests share no map. Within
// one, the player level is set before the build, and a level is played by SetPlayedNode followed
// by CompleteCurrentNode.
std::string FlagNames(std::uint32_t flags)
{
    // The order of this table is the order of the names in the output, so moving an entry changes
    // the text of the checked-in graphs. A bit without an entry leaves no trace in the dump.
    static const std::pair<std::uint32_t, const char*> kNames[] = {
        {NODE_BOSS, "BOSS"},   {NODE_PLAYER_START, "START"}, {NODE_MODIFIERS, "MODIFIERS"},
        {NODE_CHALLENGE, "CHALLENGE"}, {NODE_VENDOR, "VENDOR"}, {NODE_GOD, "GOD"},
        {NODE_MAZE, "MAZE"},   {NODE_PROGRESS, "PROGRESS"}, {NODE_END, "END"},
    };
    std::string out;
    for (const auto& [bit, name] : kNames) {
        // A separator goes in only once there is a name before it: NODE_BOSS with NODE_END gives
        // "BOSS|END", and no known bit gives "-".
        if (flags & bit)
            out += (out.empty() ? "" : "|") + std::string(name);
    }
    return out.empty() ? "-" : out;
}

// One line per node: what the map screen and the levels read of it.
std::string Dump(const CDungeonMaster& map)
{
    std::ostringstream out;
    const SRunMapParams& p = map.GetParams();
    // The int{} casts keep byte-sized fields from being streamed as characters.
    out << "type " << int{p.runType} << " grid " << int{p.columns} << "x" << int{p.rows} << " seed " << p.seed
        << " current " << int{map.GetCurrentNode()} << "\n";
    for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
        const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(i));
        out << i << ":";
        // Nothing but the lock is printed for a locked cell, so a change in its other fields does
        // not show up in a comparison of dumps.
        if (n.locked) {
            out << " locked\n";
            continue;
        }
        out << " " << FlagNames(n.flags) << " theme " << n.theme << " level " << n.level << " variant " << n.variant
            << " open " << int{n.open} << " done " << int{n.done} << " boss " << int{n.bossId} << "/"
            << int{n.bossKind} << " challenge " << n.challengeIndex << " doors " << n.doorCountA << n.doorCountB
            << n.doorFlagA << n.doorFlagB << " links";
        // Links are printed in their stored order. Two maps with the same links added in a
        // different order therefore give different dumps.
        for (const std::uint8_t l : n.links)
            out << " " << int{l};
        out << "\n";
    }
    return out.str();
}

// The run type is written after SetForType, so the requested type stands whatever that call leaves
// in the field.
SRunMapParams Params(std::uint8_t type, std::uint32_t seed)
{
    SRunMapParams params;
    params.SetForType(type);
    params.runType = type;
    params.seed = seed;
    return params;
}

// Binary mode keeps line endings as they are stored. A file that cannot be opened reads as an
// empty string, which can't equal a dump, since that has at least its header line.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Records what the run map sends to the clients.
class CSentMessages : public TestSupport::CRecordingWorldServer {
public:
    bool SendMessageToClients(std::uint8_t target, std::uint8_t wireId, const void* payload,
                              std::uint32_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        // The payload is copied, so a record stays valid after the sender's buffer is gone.
        sent.push_back({target, wireId, std::vector<std::uint8_t>(bytes, bytes + size)});
        return true;
    }
    struct SSent {
        std::uint8_t target;
        std::uint8_t wireId;
        std::vector<std::uint8_t> payload;
    };
    // Kept in the order of sending and not cleared here; a test that needs an empty list uses a
    // new recorder.
    std::vector<SSent> sent;
};

} // namespace

TEST(RunMapGraph, EachLayoutMatchesItsCheckedInGraphAndRebuildsTheSame)
{
    struct SCase {
        const char* name;
        std::uint8_t type;
        std::uint32_t seed;
        std::uint16_t playerLevel;
        // The size of the challenge table the build may draw from, not the number of challenge
        // nodes expected on the map.
        std::size_t challenges;
    };
    const SCase cases[] = {
        {"Standard", 0, 20261229, 1, 6},
        {"Themed", 1, 77, 9, 6},
        {"Fixed", 3, 4242, 10, 0},
        {"Open", 4, 31337, 1, 3},
        {"Long", 2, 5, 1, 2},
    };
    // Only the exact value "1" switches to rewriting the graphs. The comparison with the files is
    // then skipped, but the rebuild checks further down still run.
    const bool update = std::getenv("FJT_UPDATE_GOLDENS") && std::strcmp(std::getenv("FJT_UPDATE_GOLDENS"), "1") == 0;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDungeonMaster map;
        map.SetPlayerLevel(c.playerLevel);
        ASSERT_TRUE(map.BuildWithChallenges(Params(c.type, c.seed), c.challenges));
        const std::string dump = Dump(map);
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/game/runmap/graphs/" + c.name + ".txt";
        if (update) {
            std::ofstream(path, std::ios::binary) << dump;
        } else {
            EXPECT_EQ(dump, ReadText(path)) << "compare with " << path;
        }
        // The same parameters on another machine, and a second build of the same map.
        CDungeonMaster other;
        other.SetPlayerLevel(c.playerLevel);
        ASSERT_TRUE(other.BuildWithChallenges(Params(c.type, c.seed), c.challenges));
        EXPECT_EQ(Dump(other), dump);
        // The player level is not set again here, so it has to outlast the first build. The build
        // also has to restart its generator and its counts, or the second map would differ from
        // the first.
        ASSERT_TRUE(map.BuildWithChallenges(Params(c.type, c.seed), c.challenges));
        EXPECT_EQ(Dump(map), dump);
    }
}

TEST(RunMapGraph, TheChallengeTableOfTheGameInfoGivesTheChallengeIds)
{
    CGameInfo info;
    // Ids 0, 1 and 2 are the ones a plain count of 3 must stand for; the two dumps are equal only
    // if both routes lead to the same ids and the same draws.
    for (std::uint32_t i = 0; i < 3; ++i)
        info.AddChallenge(i, SChallengeInfo());
    CDungeonMaster fromInfo;
    CDungeonMaster fromCount;
    ASSERT_TRUE(fromInfo.Build(Params(4, 31337), &info));
    ASSERT_TRUE(fromCount.BuildWithChallenges(Params(4, 31337), 3));
    EXPECT_EQ(Dump(fromInfo), Dump(fromCount));
    // A build without game info is still a valid build, not a failure.
    EXPECT_TRUE(fromInfo.Build(Params(4, 31337), nullptr));
}

// Nodes are numbered row by row: 0 to 6 on top, 7 to 13 in the main row, 14 to 20 below. The seed
// is in the trace, so a failure names the layout to rebuild.
TEST(RunMapGraph, StandardMapsKeepTheirShapeForEverySeed)
{
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        CDungeonMaster map;
        ASSERT_TRUE(map.BuildWithChallenges(Params(0, seed), 0));
        const std::size_t columns = 7;
        ASSERT_EQ(map.GetNodeCount(), 21u);
        std::size_t mazes = 0;
        for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
            const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(i));
            const std::size_t c = i % columns;
            // Side cells are those of the top and bottom rows. In columns 0, 3 and 6 they must be
            // locked, which means nodes 0, 3, 6, 14, 17 and 20.
            const bool side = i < columns || i >= 2 * columns;
            if (side && (c == 0 || c == 3 || c == 6))
                EXPECT_TRUE(n.locked) << i;
            if (c == 0 && i != columns)
                EXPECT_TRUE(n.locked) << i;
            if (n.locked) {
                // A locked cell must have no links, since a link to it would lead the player to a
                // node that can't be entered.
                EXPECT_TRUE(n.links.empty()) << i;
                continue;
            }
            mazes += !side && n.IsMaze() ? 1 : 0;
            // Side cells link only up or down to the main row.
            for (const std::uint8_t l : n.links) {
                const std::size_t other = l;
                // For example, node 1 may link only to 8, and node 15 also only to 8 (15 - 7).
                if (side)
                    EXPECT_EQ(other, i < columns ? i + columns : i - columns) << i;
                // Links are kept at both ends: the node linked to must list this one as well.
                EXPECT_TRUE(CDungeonMaster::IsNodeLinked(*map.GetNode(l), static_cast<std::uint8_t>(i)));
            }
            if (side) {
                // A maze only where a fourth stop fell back to one.
                EXPECT_TRUE(n.IsSpecialStop() || n.IsMaze()) << i;
                EXPECT_EQ(n.theme, RUN_MAP_THEME_UNKNOWN);
            }
        }
        EXPECT_LE(mazes, 1u) << "main-row mazes";
        const SRunMapNode& start = *map.GetNode(7);
        EXPECT_EQ(start.flags, NODE_PLAYER_START);
        EXPECT_TRUE(start.done);
        EXPECT_EQ(map.GetCurrentNode(), 7);
        // Node 13 is the last of the main row. The mask asks for both flags and lets others be set
        // beside them, unlike the start, whose flags must match exactly.
        EXPECT_EQ(map.GetNode(13)->flags & (NODE_BOSS | NODE_END), NODE_BOSS | NODE_END);
        // Node 10 is the middle of the main row (7 + 3), between two locked side cells, so the way
        // to the end can't go round it.
        EXPECT_EQ(map.GetNode(10)->bossId, 1);
    }
}

TEST(RunMapGraph, OpenMapsKeepALinkBetweenColumnsAndDeadEndsAreStops)
{
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE(seed);
        CDungeonMaster map;
        ASSERT_TRUE(map.BuildWithChallenges(Params(4, seed), 4));
        const std::size_t columns = 6;
        for (std::size_t c = 0; c + 1 < columns; ++c) {
            bool linked = false;
            for (std::size_t r = 0; r < 3; ++r) {
                const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(r * columns + c));
                // The last column is left out by the outer loop, so index + 1 is the cell to the
                // right in the same row and not the start of the next one.
                linked = linked || (!n.locked && CDungeonMaster::IsNodeLinked(n, static_cast<std::uint8_t>(n.index + 1)));
            }
            EXPECT_TRUE(linked) << "columns " << c << " and " << c + 1;
        }
        std::set<std::int32_t> challengeIds;
        for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
            const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(i));
            // Node 6 opens the middle row and is exempt from both checks; node 11, its last cell,
            // may also be a dead end without being a stop.
            if (n.locked || i == columns)
                continue;
            if (n.links.size() == 1 && i != 2 * columns - 1)
                EXPECT_TRUE(n.IsSpecialStop() || n.IsMaze()) << i;
            // Index 0 may occur more than once. Any other index may be given to one node per map:
            // insert reports false for the second, and the check fails.
            if (n.IsChallenge() && n.challengeIndex != 0)
                EXPECT_TRUE(challengeIds.insert(n.challengeIndex).second) << "challenge " << n.challengeIndex;
        }
    }
}

TEST(RunMapGraph, AnEmptyChallengeTableLeavesEveryChallengeAtZero)
{
    std::size_t challenges = 0;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        for (const std::uint8_t type : {0, 1, 4}) {
            CDungeonMaster map;
            ASSERT_TRUE(map.BuildWithChallenges(Params(type, seed), 0));
            for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
                const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(i));
                if (n.IsChallenge()) {
                    ++challenges;
                    EXPECT_EQ(n.challengeIndex, 0);
                }
            }
        }
    }
    // Guards the loop itself: if no layout had a challenge node, the check inside would not run
    // once and the test would pass without proving anything.
    EXPECT_GT(challenges, 0u);
}

TEST(RunMapGraph, AThirdVendorFallsBackDownTheOrderAndThenToMazes)
{
    // A generator state whose next kind draw is a vendor.
    CHandBuiltRunMap probe(7);
    std::uint32_t seed = 0;
    // Looks for the first seed whose opening RangeInt(0, 5) draw is at most 1. This holds for the
    // maps below only as long as AssignSpecialNode makes the same draw first and SetSeed gives the
    // same state as the constructor.
    for (;; ++seed) {
        CRandom draw(seed);
        if (draw.RangeInt(0, 5) <= 1)
            break;
    }
    struct SCase {
        const char* name;
        std::int32_t god, vendor, challenge, maze;
        std::uint32_t flag;
    };
    // The vendor count starts at 2 throughout, so the drawn vendor would be the third. A kind
    // still at zero takes its place: challenge at 0 gives a challenge, god at 0 gives a god. With
    // both present the maze, also at 0, is next.
    const SCase cases[] = {
        {"no challenge yet", 1, 2, 0, 0, NODE_CHALLENGE},
        {"no god yet", 0, 2, 1, 0, NODE_GOD},
        {"all kinds, no maze", 1, 2, 1, 0, NODE_MAZE},
        {"two of each, still no maze", 2, 2, 2, 0, NODE_MAZE},
    };
    std::vector<std::int32_t> noChallenges;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CHandBuiltRunMap map(7);
        map.KindCount(CHandBuiltRunMap::KIND_GOD) = c.god;
        map.KindCount(CHandBuiltRunMap::KIND_VENDOR) = c.vendor;
        map.KindCount(CHandBuiltRunMap::KIND_CHALLENGE) = c.challenge;
        map.KindCount(CHandBuiltRunMap::KIND_MAZE) = c.maze;
        // Seeded right before the call, so that the kind draw is the first number taken from the
        // generator.
        map.Random().SetSeed(seed);
        map.AssignSpecialNode(map.At(2), 1, noChallenges);
        EXPECT_EQ(map.At(2).flags, c.flag);
        // A maze given here is not counted: the next fallback is a maze again.
        EXPECT_EQ(map.KindCount(CHandBuiltRunMap::KIND_MAZE), 0);
        EXPECT_EQ(map.KindCount(CHandBuiltRunMap::KIND_VENDOR), 2);
    }
    // Once a maze exists the fallback draws among god, vendor and challenge.
    CHandBuiltRunMap map(7);
    // With each of the four counts at 2 no kind is missing, so the zero-count fallbacks of the
    // cases above don't apply.
    for (std::int32_t kind = 0; kind < 4; ++kind)
        map.KindCount(kind) = 2;
    map.Random().SetSeed(seed);
    map.AssignSpecialNode(map.At(2), 1, noChallenges);
    // Which of the three stops comes out is left open; the test asks only for a stop that is not a
    // maze.
    EXPECT_TRUE(map.At(2).IsSpecialStop());
    EXPECT_FALSE(map.At(2).IsMaze());
}

TEST(RunMapOpening, MovingOntoTheStartOpensItsNeighbourAndWhatLiesBehindStops)
{
    // Start 4, its right neighbour 5; 5 a vendor linked to vendor 1 linked to 2.
    CHandBuiltRunMap map(4);
    map.LinkNodes(4, 5);
    map.LinkNodes(5, 1);
    map.LinkNodes(1, 2);
    map.LinkNodes(5, 6);
    map.LinkNodes(6, 7);
    map.At(5).flags = NODE_VENDOR;
    map.At(1).flags = NODE_VENDOR;
    map.MoveToNode(4);
    // The full list is compared, so a node opened by mistake fails the test just as a missing one
    // does. Opening passes through vendors 5 and 1 to reach 2 and 6.
    std::vector<int> open;
    for (std::size_t i = 0; i < map.GetNodeCount(); ++i)
        if (map.GetNode(static_cast<std::uint8_t>(i))->open)
            open.push_back(static_cast<int>(i));
    // 7 lies behind the plain level 6, which stops the opening.
    EXPECT_EQ(open, (std::vector<int>{1, 2, 4, 5, 6}));
    EXPECT_EQ(map.GetCurrentNode(), 4);

    // A plain neighbour opens alone.
    CHandBuiltRunMap plain(4);
    plain.LinkNodes(4, 5);
    plain.LinkNodes(5, 6);
    plain.MoveToNode(4);
    EXPECT_TRUE(plain.GetNode(5)->open);
    EXPECT_FALSE(plain.GetNode(6)->open);
}

// Following links from stop to stop comes back to 5 by way of 1. The walk has to stop at nodes it
// has already opened, or it would go round without end.
TEST(RunMapOpening, ARingOfFourStopsOpensOnceAndEnds)
{
    // Start 4 linked to 5; 5, 6, 2, 1 a ring of a vendor, a god, a challenge
    // and a vendor; 7 behind the god.
    CHandBuiltRunMap map(4);
    map.LinkNodes(4, 5);
    map.LinkNodes(5, 6);
    map.LinkNodes(6, 2);
    map.LinkNodes(2, 1);
    map.LinkNodes(1, 5);
    map.LinkNodes(6, 7);
    map.At(5).flags = NODE_VENDOR;
    map.At(6).flags = NODE_GOD;
    map.At(2).flags = NODE_CHALLENGE;
    map.At(1).flags = NODE_VENDOR;
    map.MoveToNode(4);
    for (const std::size_t i : {1, 2, 4, 5, 6, 7})
        EXPECT_TRUE(map.GetNode(static_cast<std::uint8_t>(i))->open) << i;
    // Node 3 has no link, so it shows that opening follows links and not grid neighbours.
    EXPECT_FALSE(map.GetNode(3)->open);
}

TEST(RunMapOpening, IndexesAtOrBeyondTheNodeCountChangeNothing)
{
    CHandBuiltRunMap map(4);
    map.LinkNodes(4, 5);
    map.MoveToNode(4);
    map.SetPlayedNode(5);
    // A map of 4 columns and 3 rows has nodes 0 to 11, so 12 is the first index outside it.
    for (const std::uint8_t bad : {12, 200, 255}) {
        map.MoveToNode(bad);
        map.SetPlayedNode(bad);
        EXPECT_EQ(map.GetCurrentNode(), 4);
        EXPECT_EQ(map.GetPlayedNode(), 5);
        EXPECT_EQ(map.GetNode(bad), nullptr);
    }
    // A map that was not built has no nodes, so even index 0 is out of range, and completing
    // without a current or played node must be harmless.
    CDungeonMaster empty;
    empty.MoveToNode(0);
    empty.CompleteCurrentNode();
    EXPECT_EQ(empty.GetCurrentNodeInfo(), nullptr);
    EXPECT_EQ(empty.GetPlayedNodeInfo(), nullptr);
}

TEST(RunMapOpening, ProgressNodesAdvanceTheQuestAndTheEndNodeEndsItForTheClients)
{
    for (const std::uint8_t runType : {0, 3}) {
        SCOPED_TRACE(int{runType});
        CSentMessages server;
        CWorld world;
        world.SetServer(&server);
        CHandBuiltRunMap map(4, runType);
        // The map reaches the clients through its world's server; without this link the recorder
        // would stay empty.
        map.SetWorld(&world);
        map.LinkNodes(4, 5);
        map.LinkNodes(5, 6);
        map.LinkNodes(6, 7);
        map.At(5).flags = NODE_PROGRESS;
        map.At(6).flags = NODE_PROGRESS;
        map.At(7).flags = NODE_BOSS | NODE_END;
        map.MoveToNode(4);
        for (const std::uint8_t node : {5, 6}) {
            map.SetPlayedNode(node);
            map.CompleteCurrentNode();
            // Completing moves the current node to the played one and clears the played node,
            // which is why the next level has to be set again.
            EXPECT_EQ(map.GetPlayedNode(), kNoRunMapNode);
            EXPECT_EQ(map.GetCurrentNode(), node);
        }
        // Progress counts from 1, and nodes 5 and 6 add one each. Nothing is sent for these steps;
        // the clients hear only of the end.
        EXPECT_EQ(map.GetQuestProgress(), 3);
        EXPECT_TRUE(map.GetNode(7)->open);
        EXPECT_TRUE(server.sent.empty());
        // A second completion without a played node does nothing.
        map.CompleteCurrentNode();
        EXPECT_EQ(map.GetQuestProgress(), 3);

        map.SetPlayedNode(7);
        map.CompleteCurrentNode();
        // 255 marks a finished quest; it is not reached by counting.
        EXPECT_EQ(map.GetQuestProgress(), 255);
        std::vector<std::uint8_t> kinds;
        for (const CSentMessages::SSent& s : server.sent) {
            EXPECT_EQ(s.target, 255);
            kinds.push_back(s.wireId);
        }
        std::vector<std::uint8_t> expected;
        // Run type 3 sends the demo message ahead of the quest message. The quest message stays
        // last for both types, and its payload is the run type in one byte.
        if (runType == 3)
            expected.push_back(GetWireId(ENetMessage::END_OF_DEMO));
        expected.push_back(GetWireId(ENetMessage::END_OF_QUEST));
        EXPECT_EQ(kinds, expected);
        EXPECT_EQ(server.sent.back().payload, std::vector<std::uint8_t>{runType});
        // Detaches the recorder, so the world doesn't hold a pointer to a local object while both
        // are torn down.
        world.SetServer(nullptr);
    }
}

TEST(RunMapOpening, CompletingSpecialNodesOpensEverythingButLockedCells)
{
    CDungeonMaster map;
    ASSERT_TRUE(map.BuildWithChallenges(Params(0, 99), 4));
    // Entering the start opens it as well. The second map below skips this step, and there node 7
    // stays done but not open.
    map.MoveToNode(map.GetCurrentNode());
    map.OpenAllNodesAndCompleteSpecial();
    EXPECT_TRUE(map.GetNode(13)->done); // the end carries NODE_BOSS
    for (std::size_t i = 0; i < map.GetNodeCount(); ++i) {
        const SRunMapNode& n = *map.GetNode(static_cast<std::uint8_t>(i));
        if (n.locked)
            EXPECT_FALSE(n.open) << i;
        else
            EXPECT_TRUE(n.open || n.done) << i;
    }
    CDungeonMaster fresh;
    ASSERT_TRUE(fresh.BuildWithChallenges(Params(0, 99), 4));
    fresh.OpenAllNodes();
    // Opening alone completes nothing: the end is open here but not done, unlike after
    // OpenAllNodesAndCompleteSpecial.
    EXPECT_FALSE(fresh.GetNode(13)->done);
    EXPECT_TRUE(fresh.GetNode(13)->open);
    EXPECT_FALSE(fresh.GetNode(7)->open); // the start is done, not opened again
}

TEST(RunMapRecord, TheRunInfoOfASevenColumnMapFillsTwentyOneStates)
{
    CDungeonMaster map;
    // The two bytes differ so that their order shows: the low byte 0x03 is written first, and the
    // seed follows the same rule.
    map.SetPlayerLevel(0x0203);
    ASSERT_TRUE(map.BuildWithChallenges(Params(0, 0xA1B2C3D4u), 6));
    map.MoveToNode(map.GetCurrentNode());
    SRunInfo info;
    map.GetRunInfo(info);
    std::uint8_t bytes[SRunInfo::kSize];
    // The filler is neither zero nor a value expected below, so a byte that Write leaves out is
    // noticed.
    std::memset(bytes, 0xEE, sizeof(bytes));
    info.Write(bytes);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(bytes[2], 0x03);
    EXPECT_EQ(bytes[3], 0x02);
    EXPECT_EQ((std::vector<std::uint8_t>(bytes + 4, bytes + 8)), (std::vector<std::uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(bytes[8], 7);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10 + 7], SRunInfo::kStateDone | SRunInfo::kStateOpen);
    EXPECT_EQ(bytes[10 + 8], SRunInfo::kStateOpen);
    // The states have room for 48 nodes, bytes 10 to 57. A map of 21 nodes uses 10 to 30, and the
    // rest must be written as zero.
    for (std::size_t i = 31; i < 58; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    // The challenge indexes follow from byte 58, again 48 places, and only the low byte of each is
    // kept.
    for (std::size_t i = 0; i < 21; ++i)
        EXPECT_EQ(bytes[58 + i], map.GetNode(static_cast<std::uint8_t>(i))->challengeIndex & 0xFF) << i;
    for (std::size_t i = 58 + 21; i < 106; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[106], 1);
    EXPECT_EQ(bytes[107], 0);

    SRunInfo read;
    // One byte short is refused outright.
    EXPECT_FALSE(read.Read(bytes, SRunInfo::kSize - 1));
    ASSERT_TRUE(read.Read(bytes, SRunInfo::kSize));
    // Left unset on purpose of the comparison: it matches only if Write fills the whole record.
    std::uint8_t again[SRunInfo::kSize];
    read.Write(again);
    EXPECT_EQ(std::memcmp(again, bytes, SRunInfo::kSize), 0);
}

TEST(RunMapGrid, NeighboursStayInsideTheGrid)
{
    CHandBuiltRunMap map(7);
    // Turns a missing neighbour into -1, so that the table can hold plain numbers.
    const auto at = [](const SRunMapNode* n) { return n ? int{n->index} : -1; };
    struct SCase {
        std::uint8_t a;
        int above, below, left, right, upRight, downRight, downLeft, upLeft;
    };
    const SCase cases[] = {
        {0, -1, 7, -1, 1, -1, 8, -1, -1},
        {6, -1, 13, 5, -1, -1, -1, 12, -1},   // no wrap into the next row
        {7, 0, 14, -1, 8, 1, 15, -1, -1},
        {13, 6, 20, 12, -1, -1, -1, 19, 5},   // the top row's end is not node 0's neighbour
        {14, 7, -1, -1, 15, 8, -1, -1, -1},   // no row below: no wrap past the end
        {20, 13, -1, 19, -1, -1, -1, -1, 12},
        {21, -1, -1, -1, -1, -1, -1, -1, -1}, // off the grid
        {255, -1, -1, -1, -1, -1, -1, -1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(int{c.a});
        EXPECT_EQ(at(map.GetNodeAbove(c.a)), c.above);
        EXPECT_EQ(at(map.GetNodeBelow(c.a)), c.below);
        EXPECT_EQ(at(map.GetNodeLeft(c.a)), c.left);
        EXPECT_EQ(at(map.GetNodeRight(c.a)), c.right);
        // With false a diagonal needs only to lie inside the grid; with true the two nodes must
        // also be linked.
        EXPECT_EQ(at(map.GetNodeUpRight(c.a, false)), c.upRight);
        EXPECT_EQ(at(map.GetNodeDownRight(c.a, false)), c.downRight);
        EXPECT_EQ(at(map.GetNodeDownLeft(c.a, false)), c.downLeft);
        EXPECT_EQ(at(map.GetNodeUpLeft(c.a, false)), c.upLeft);
    }
    // Only linked diagonals.
    map.LinkNodes(7, 15);
    // One LinkNodes call serves both directions: 7 finds 15 down to the right, and 15 finds 7 up
    // to the left.
    EXPECT_EQ(at(map.GetNodeDownRight(7, true)), 15);
    EXPECT_EQ(at(map.GetNodeUpRight(7, true)), -1);
    EXPECT_EQ(at(map.GetNodeUpLeft(15, true)), 7);

    // Past locked cells.
    map.At(2).locked = 1;
    EXPECT_EQ(at(map.FindNodeRight(1)), 3);
    map.At(3).locked = 1;
    map.At(4).locked = 1;
    map.At(5).locked = 1;
    map.At(6).locked = 1;
    // With 2 to 6 locked the search ends at the row's edge and does not go on to node 7.
    EXPECT_EQ(at(map.FindNodeRight(1)), -1);
    map.At(8).locked = 1;
    // Node 8 is locked, so the search down from 1 passes over it to 15, and the search up from 15
    // passes it again. The last search starts on locked node 4, which doesn't stop it.
    EXPECT_EQ(at(map.FindNodeBelow(1)), 15);
    EXPECT_EQ(at(map.FindNodeAbove(15)), 1);
    EXPECT_EQ(at(map.FindNodeLeft(4)), 1);

    CDungeonMaster empty;
    EXPECT_EQ(empty.GetNodeAbove(7), nullptr);
    EXPECT_EQ(empty.FindNodeRight(0), nullptr);
    EXPECT_EQ(empty.GetNodeUpLeft(8, false), nullptr);
}

// Flags are added one at a time and kept, so each new one has to win over those already set:
// vendor, god, maze, challenge, boss, and the theme only when none of them is there.
TEST(RunMapNames, LevelNamesPreferTheStopKindThenTheTheme)
{
    SRunMapNode node;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_UNKNOWN");
    node.theme = RUN_MAP_THEME_SPIDERS;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_SPIDERS");
    EXPECT_STREQ(GetRunMapThemeIcon(node.theme), "QUEST_BUTTS");
    EXPECT_STREQ(GetRunMapThemeIcon(RUN_MAP_THEME_CEMETERY), "CEMENTERY");
    // Values outside the theme table, below or above, get the fallback text instead of an
    // out-of-range read.
    EXPECT_STREQ(GetRunMapThemeIcon(-1), "DEFAULT");
    EXPECT_STREQ(GetRunMapThemeLevelName(99), "TEXT_LEVEL_UNKNOWN");
    node.flags = NODE_BOSS;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_BOSS");
    node.flags |= NODE_CHALLENGE;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_CHALLENGE");
    node.flags |= NODE_MAZE;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_MAZE");
    node.flags |= NODE_GOD;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_GOD");
    node.flags |= NODE_VENDOR;
    EXPECT_STREQ(CDungeonMaster::GetLevelName(node), "TEXT_LEVEL_VENDOR");
}

TEST(RunMapParams, TheGridFollowsTheRunType)
{
    // Types 5 and 255 get the same 10 columns as type 2, yet Init still stores the type it was
    // given.
    const std::pair<std::uint8_t, std::uint8_t> grids[] = {{0, 7}, {1, 7}, {2, 10}, {3, 5}, {4, 6}, {5, 10}, {255, 10}};
    for (const auto& [type, columns] : grids) {
        SRunMapParams params;
        // Set to a value other than zero first, so the check below shows that Init resets it.
        params.currentNode = 9;
        params.Init(type);
        EXPECT_EQ(params.columns, columns) << int{type};
        EXPECT_EQ(params.rows, 3);
        EXPECT_EQ(params.runType, type);
        EXPECT_EQ(params.currentNode, 0);
    }
    CDungeonMaster map;
    EXPECT_EQ(map.GetParams().columns, 7);
    EXPECT_EQ(map.GetCurrentNode(), kNoRunMapNode);
    EXPECT_EQ(map.GetPlayedNode(), kNoRunMapNode);
    EXPECT_EQ(map.GetQuestProgress(), 1);
    // A grid the run record cannot hold builds nothing.
    SRunMapParams huge = Params(0, 1);
    // 17 columns in 3 rows make 51 nodes, more than the 48 places of the record; 16 columns would
    // just fit.
    huge.columns = 17;
    EXPECT_FALSE(map.BuildWithChallenges(huge, 0));
    EXPECT_EQ(map.GetNodeCount(), 0u);
}
