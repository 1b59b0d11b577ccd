// Destroyed-entity notices, the snapshot window of each slot and the id-reuse
// test built on them, and the reset of a slot's channels.
#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

using TestSupport::CServerRecorder;

namespace {

// Builds the tick's snapshot for a slot with these entities and commits it.
const CSnapshot& Build(CServerClient& client, std::uint16_t tick, std::initializer_list<std::uint16_t> ids)
{
    CSnapshot& snapshot = client.BeginSnapshot(tick);
    for (std::uint16_t id : ids)
        snapshot.AddEntityState(id, SNetEntityState(), tick);
    client.CommitSnapshot();
    // The result is read back from the window instead of reusing the reference from BeginSnapshot,
    // so the tick must still be held after the commit; the pointer is dereferenced unchecked. The
    // reference points into the window, so read it before a later tick takes over that entry.
    return *client.GetSnapshot(tick);
}

// Filters by the killed flag and keeps the queue's order, so the expected lists in the tests
// depend on order as well as content.
std::vector<std::uint16_t> NoticeIds(const CServerClient& client, bool killed)
{
    std::vector<std::uint16_t> ids;
    for (const SEntityNotice& notice : client.GetPendingNotices()) {
        if (notice.killed == killed)
            ids.push_back(notice.id);
    }
    return ids;
}

using Ids = std::vector<std::uint16_t>;

// Six calls name three ids, and each slot must end with three notices. 10 starts as a plain
// destruction and is raised to a kill, 11 starts as a kill and is not lowered by the later call,
// and 12 comes twice but is queued once.
TEST(ServerNotices, ReachConnectedSlotsOnceAndKilledWins)
{
    CServerRecorder recorder;
    recorder.SetSlotState(1, CLIENT_SLOT_PENDING);
    recorder.SetSlotState(2, CLIENT_SLOT_CONNECTED);
    recorder.SetSlotState(3, CLIENT_SLOT_LOADING);
    CServer& server = recorder.GetServer();

    server.NotifyEntityDestroyed(10, false);
    server.NotifyEntityDestroyed(11, true);
    server.NotifyEntityDestroyed(10, true);  // killed wins
    server.NotifyEntityDestroyed(11, false); // stays killed
    server.NotifyEntityDestroyed(12, false);
    server.NotifyEntityDestroyed(12, false);

    for (int slot : {0, 1}) {
        EXPECT_TRUE(recorder.Slot(slot).GetPendingNotices().empty()) << slot;
    }
    for (int slot : {2, 3}) {
        SCOPED_TRACE(slot);
        // The total is checked beside the two lists so that a notice merged wrongly, say 10 held
        // once as destroyed and once as killed, shows up as a fourth entry.
        EXPECT_EQ(recorder.Slot(slot).GetPendingNotices().size(), 3u);
        EXPECT_EQ(NoticeIds(recorder.Slot(slot), true), (Ids{10, 11}));
        EXPECT_EQ(NoticeIds(recorder.Slot(slot), false), (Ids{12}));
    }
}

TEST(ServerNotices, WaitForASnapshotAndMoveIntoItsLists)
{
    CServerRecorder recorder;
    CServerClient& client = recorder.SetSlotState(0, CLIENT_SLOT_LOADING);
    CServer& server = recorder.GetServer();
    server.NotifyEntityDestroyed(7, false);
    server.NotifyEntityDestroyed(8, true);

    // No snapshot while the client loads: the notices wait.
    client.SetState(CLIENT_SLOT_IN_GAME);
    // Entering the game does not consume the queue by itself; only the snapshot built below takes
    // the two notices.
    EXPECT_EQ(client.GetPendingNotices().size(), 2u);

    const CSnapshot& snapshot = Build(client, 1, {3});
    EXPECT_EQ(snapshot.GetDestroyedEntities(), Ids{7});
    EXPECT_EQ(snapshot.GetKilledEntities(), Ids{8});
    EXPECT_TRUE(client.GetPendingNotices().empty());
    // A notice enters the lists of one snapshot only. The second one starts from an empty queue,
    // and repeating a lost notice is left to whoever collects the lists since the acknowledged
    // base.
    EXPECT_TRUE(Build(client, 2, {3}).GetDestroyedEntities().empty());
}

TEST(ServerNotices, NoticesPastAFullListWaitForTheNextSnapshot)
{
    CServerRecorder recorder;
    CServerClient& client = recorder.Join(0);
    // All of these are plain destructions, so they compete for the one destroyed list and overfill
    // it by exactly five.
    for (std::uint16_t id = 1; id <= CSnapshot::kMaxListIds + 5; ++id)
        recorder.GetServer().NotifyEntityDestroyed(id, false);
    EXPECT_EQ(Build(client, 1, {}).GetDestroyedEntities().size(), CSnapshot::kMaxListIds);
    EXPECT_EQ(client.GetPendingNotices().size(), 5u);
    // No entity map ever named this id, so its notice alone must be enough to hold it.
    EXPECT_FALSE(recorder.GetServer().IsIdReusable(CSnapshot::kMaxListIds + 5));
    EXPECT_EQ(Build(client, 2, {}).GetDestroyedEntities().size(), 5u);
    EXPECT_TRUE(client.GetPendingNotices().empty());
}

// Gives each test a server with slot 0 joined. A hold on an id therefore comes from that slot
// unless the test brings in another one.
class ServerIdReuse : public ::testing::Test {
protected:
    ServerIdReuse() : client(recorder.Join(0)), server(recorder.GetServer()) {}
    // Must stay declared before the two references: members are initialised in declaration order,
    // and both references are obtained from the recorder.
    CServerRecorder recorder;
    CServerClient& client;
    CServer& server;
};

TEST_F(ServerIdReuse, ReusableWithoutConnectedSlots)
{
    // A second recorder is needed because the fixture's own already has a joined slot. Here the
    // only slot set up is pending, so the notice for 5 is queued nowhere and holds nothing.
    CServerRecorder empty;
    empty.SetSlotState(1, CLIENT_SLOT_PENDING);
    empty.GetServer().NotifyEntityDestroyed(5, true);
    EXPECT_TRUE(empty.GetServer().IsIdReusable(5));
    EXPECT_TRUE(empty.GetWorld().IsIdReusable(5));
    // The fixture's server does have a joined slot, but nothing there ever named 5, so a connected
    // slot alone does not hold an id.
    EXPECT_TRUE(server.IsIdReusable(5));
}

TEST_F(ServerIdReuse, PendingNoticeHoldsUntilAcknowledgedPastItsSnapshot)
{
    Build(client, 1, {40});
    client.SetAcknowledgedTick(1);
    // Sent through the world this time, which also checks that the world passes the notice on to
    // the server.
    recorder.GetWorld().NotifyEntityDestroyed(40, false);
    EXPECT_FALSE(server.IsIdReusable(40));

    Build(client, 2, {}); // carries the notice
    client.SetAcknowledgedTick(2);
    EXPECT_FALSE(server.IsIdReusable(40)); // the acknowledged base still names it
    Build(client, 3, {});
    // Building a snapshot without the id releases nothing. The base is still 2, whose destroyed
    // list has 40, until the client acknowledges 3.
    EXPECT_FALSE(server.IsIdReusable(40));
    client.SetAcknowledgedTick(3);
    EXPECT_TRUE(server.IsIdReusable(40));
}

TEST_F(ServerIdReuse, AcknowledgedBaseAndNewerSnapshotsHold)
{
    Build(client, 5, {100, 101});
    Build(client, 6, {101, 102});
    Build(client, 7, {102});
    client.SetAcknowledgedTick(6);
    // 5 is older than the base; 6 is the base; 7 is newer.
    EXPECT_TRUE(server.IsIdReusable(100));
    // 101 is in 5 and 6. With 6 as the base it is held; once 7 is acknowledged both of its
    // snapshots are older than the base and it is free, while 102 is in 7 itself.
    EXPECT_FALSE(server.IsIdReusable(101));
    EXPECT_FALSE(server.IsIdReusable(102));

    client.SetAcknowledgedTick(7);
    EXPECT_TRUE(server.IsIdReusable(101));
    EXPECT_FALSE(server.IsIdReusable(102));

    // An older acknowledgement cannot take the window back, nor one beyond
    // the newest snapshot move it on.
    client.SetAcknowledgedTick(6);
    EXPECT_EQ(client.GetAcknowledgedTick(), 7);
    client.SetAcknowledgedTick(9);
    EXPECT_EQ(client.GetAcknowledgedTick(), 7);
    EXPECT_FALSE(server.IsIdReusable(102));
}

TEST_F(ServerIdReuse, UnacknowledgedSnapshotsHoldUntilTheRingOverwritesThem)
{
    Build(client, 0, {9});
    // Ticks 0 to kWindowSize - 1 fill the window without overwriting anything. Nothing is
    // acknowledged, so each held snapshot counts and tick 0 still holds 9.
    for (std::uint16_t tick = 1; tick < CServerClient::kWindowSize; ++tick)
        Build(client, tick, {});
    EXPECT_FALSE(server.IsIdReusable(9));
    Build(client, CServerClient::kWindowSize, {}); // takes tick 0's entry
    EXPECT_EQ(client.GetSnapshot(0), nullptr);
    EXPECT_TRUE(server.IsIdReusable(9));
}

TEST_F(ServerIdReuse, TicksWrapAtSixteenBits)
{
    Build(client, 0xFFFE, {1});
    Build(client, 0xFFFF, {2});
    Build(client, 0, {3});
    // By plain comparison tick 0 would look older than 0xFFFF and release 3. Ages have to be taken
    // modulo 65,536, which makes 0 the tick after 0xFFFF.
    client.SetAcknowledgedTick(0xFFFF);
    EXPECT_TRUE(server.IsIdReusable(1));
    EXPECT_FALSE(server.IsIdReusable(2));
    EXPECT_FALSE(server.IsIdReusable(3));
    client.SetAcknowledgedTick(0);
    EXPECT_TRUE(server.IsIdReusable(2));
    EXPECT_EQ(client.GetNewestTick(), 0);
}

TEST_F(ServerIdReuse, EverySlotMustLetGoAndAFreedSlotHoldsNothing)
{
    CServerClient& other = recorder.SetSlotState(4, CLIENT_SLOT_IN_GAME);
    Build(client, 1, {60});
    Build(other, 1, {60});
    client.SetAcknowledgedTick(1);
    Build(client, 2, {});
    client.SetAcknowledgedTick(2);
    // Slot 0 has moved its base past 60, but slot 4 never acknowledged its tick 1, which still
    // names it. One slot is enough to hold an id.
    EXPECT_FALSE(server.IsIdReusable(60));

    server.NotifyEntityDestroyed(61, true);
    // Freeing slot 4 drops its snapshot with 60 and its own notice for 61, so only slot 0's notice
    // is left for 61.
    other.SetState(CLIENT_SLOT_FREE);
    EXPECT_TRUE(server.IsIdReusable(60));
    EXPECT_FALSE(server.IsIdReusable(61)); // slot 0's notice
    client.SetState(CLIENT_SLOT_FREE);
    EXPECT_TRUE(server.IsIdReusable(61));
}

TEST_F(ServerIdReuse, SnapshotOlderThanTheAcknowledgedTickHoldsNothing)
{
    Build(client, 10, {});
    client.SetAcknowledgedTick(10);
    server.NotifyEntityDestroyed(70, false);
    const CSnapshot& late = Build(client, 9, {71});
    EXPECT_TRUE(late.GetDestroyedEntities().empty()); // never reaches the client
    EXPECT_TRUE(server.IsIdReusable(71));
    EXPECT_FALSE(server.IsIdReusable(70));
    // The notice must stay queued: had the late snapshot taken it, the client would never have
    // been told of 70.
    EXPECT_EQ(client.GetPendingNotices().size(), 1u);
}

TEST(ServerClientChannels, ResetEmptiesEverythingAndRaisesTheEpoch)
{
    CServerRecorder recorder;
    CServerClient& client = recorder.Join(2);
    CServer& server = recorder.GetServer();
    // The lines from here to QueueSnapshot put something in each store the reset has to empty,
    // since a store left empty beforehand would prove nothing.
    Build(client, 3, {20});
    Build(client, 4, {21});
    client.SetAcknowledgedTick(3);
    server.NotifyEntityDestroyed(22, false);
    SPlayerInput input;
    input.moveAmount = 200;
    client.StoreInput(5, input);
    server.SendLogicCommand(2, 1, nullptr, 0);
    server.SendLogicCommandChannel2(2, 1, nullptr, 0);
    client.QueueSnapshot(GetWireId(ENetMessage::SERVER_SNAPSHOT), nullptr, 0);
    const std::uint16_t epoch = client.GetEpoch();

    client.ResetChannels();
    // The sum is computed as int, so the cast brings it back to 16 bits and an epoch of 65535 is
    // followed by 0.
    EXPECT_EQ(client.GetEpoch(), static_cast<std::uint16_t>(epoch + 1));
    EXPECT_EQ(client.GetSnapshot(3), nullptr);
    EXPECT_EQ(client.GetSnapshot(4), nullptr);
    EXPECT_FALSE(client.HasBuiltSnapshot());
    EXPECT_FALSE(client.HasAcknowledged());
    SPlayerInput out;
    EXPECT_FALSE(client.GetInput(5, out));
    EXPECT_EQ(client.GetReliableQueued(), 0u);
    EXPECT_EQ(client.GetReliableBytes(), 0u);
    EXPECT_EQ(client.GetChannel2Queued(), 0u);
    EXPECT_FALSE(client.HasSnapshotQueued());
    EXPECT_TRUE(client.GetPendingNotices().empty());
    // Each id was held in its own way: 20 by the acknowledged base, 21 by a newer snapshot and 22
    // by a waiting notice.
    for (std::uint16_t id : {20, 21, 22})
        EXPECT_TRUE(server.IsIdReusable(id)) << id;
    // The slot itself stays as it was, and goes on.
    EXPECT_EQ(client.GetState(), CLIENT_SLOT_JOINED);
    // Tick 4 was already used before the reset. It can be built again because no newest tick or
    // acknowledgement is left over to make it look late.
    Build(client, 4, {21});
    EXPECT_FALSE(server.IsIdReusable(21));

    // Through the interface the world uses.
    server.GetClient(2)->ResetChannels();
    EXPECT_EQ(client.GetEpoch(), static_cast<std::uint16_t>(epoch + 2));
    EXPECT_TRUE(server.IsIdReusable(21));
}

TEST(ServerClientChannels, InputWindowKeepsTheLatestSixteenBySequence)
{
    CServerRecorder recorder;
    CServerClient& client = recorder.Join(0);
    SPlayerInput input;
    // Twenty records go through a window of sixteen, so 0 to 3 are overwritten by 16 to 19 and 4
    // is the oldest left. Each record carries its own sequence as moveAmount, which shows that a
    // lookup returns the right one.
    for (std::uint16_t seq = 0; seq < 20; ++seq) {
        input.moveAmount = static_cast<std::uint8_t>(seq);
        client.StoreInput(seq, input);
    }
    SPlayerInput out;
    EXPECT_FALSE(client.GetInput(3, out)); // overwritten by 19
    ASSERT_TRUE(client.GetInput(4, out));
    EXPECT_EQ(out.moveAmount, 4);
    ASSERT_TRUE(client.GetInput(19, out));
    EXPECT_EQ(out.moveAmount, 19);
}

} // namespace
