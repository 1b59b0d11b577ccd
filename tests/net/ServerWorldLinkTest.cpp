// A server world and a client over the in-process ring: the server builds,
// codes and sends each tick's snapshot, the client decodes and acknowledges
// it and sends its inputs back, through loss, a small send budget and lag
// compensation.
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/world/PlayerList.h"
#include "net/Client.h"
#include "net/LogicSocket.h"
#include "net/NetTransport.h"
#include "net/Server.h"
#include "net/Sockets.h"
#include "net/InputCodec.h"
#include "tests/support/ServerRecorder.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using TestSupport::WorldFixture;

constexpr std::int64_t kTickNs = 33333333;
constexpr float kTick = 1.0f / 30.0f;
std::int64_t gNowNs = 0;
std::int64_t FakeClock() { return gNowNs; }

class CRecordingLinks final : public IServerGameLinks {
public:
    void SetPlayerInput(std::uint8_t slot, const SPlayerInput& input) override { inputs.emplace_back(slot, input); }
    void RewindEntities(int ticks) override { rewinds.push_back(ticks); }
    void ReplayTick(int ticksBack, float) override { replays.push_back(ticksBack); }

    std::vector<std::pair<std::uint8_t, SPlayerInput>> inputs;
    std::vector<int> rewinds;
    std::vector<int> replays;
};

template <class Record> bool SameRecord(const Record& a, const Record& b)
{
    std::uint8_t left[Record::kSize] = {};
    std::uint8_t right[Record::kSize] = {};
    a.Write(left);
    b.Write(right);
    return std::equal(left, left + sizeof left, right);
}

SPlayerInput Buttons(int value)
{
    SPlayerInput input;
    input.buttons = static_cast<std::uint16_t>(value);
    return input;
}

class ServerWorldLinkTest : public WorldFixture {
protected:
    void SetUp() override { SetUpWith(0.0f, false); }
    void SetUpWith(float loss, bool local)
    {
        WorldFixture::SetUp();
        lagCompensationWas = IsLagCompensationEnabled();
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, loss, 0);
        gNowNs = 0;
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = true;
        ASSERT_TRUE(serverRing.Open(setup));
        setup.serverEnd = false;
        ASSERT_TRUE(clientRing.Open(setup));
        SetNetworkSimulation(0.0f, 0.0f, 0);
        for (CLogicSocket* socket : {&serverRing, &clientRing})
            socket->SetClock(FakeClock);
        netServer.SetSockets(&serverRing, nullptr);
        netServer.SetWorld(&world);
        netServer.SetGameLinks(&links);
        world.SetServer(&netServer);
        ASSERT_EQ(netServer.AllocateSlot(local), 0);
        Slot().SetState(CLIENT_SLOT_JOINED);
        ASSERT_TRUE(Slot().OpenLink(SNetAddress::FromSide(0), 0, 1));
        ASSERT_TRUE(client.OpenLink(clientRing, SNetAddress::FromSide(1), 0, 1, local));
        // The joined client plays slot 0; its views follow its avatar.
        world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        world.GetPlayerManager()->PlacePlayer(0, CVector3(), false);
    }
    void TearDown() override
    {
        // The entities' notices go to the server while it is still there.
        world.Clear();
        world.SetServer(&server);
        SetLagCompensationEnabled(lagCompensationWas);
        serverRing.Close();
        clientRing.Close();
        ShutdownSockets();
        WorldFixture::TearDown();
    }

    CServerClient& Slot() { return *netServer.GetSlot(0); }
    CEntity& OwnAvatar() { return *world.GetPlayerManager()->GetPlayerInSlot(0)->GetEntityHandle().Get(); }

    // One server tick and one client step; the client steps only when asked.
    void Step(bool clientSteps = true)
    {
        netServer.ReceiveLinks(gNowNs);
        netServer.Update(kTick);
        netServer.SendLinks(gNowNs);
        if (clientSteps)
            client.PumpLink(gNowNs);
        gNowNs += kTickNs;
    }

    // Every complete snapshot the client holds that the server still holds
    // has the server's entity map, local player block and header; gives how
    // many were compared.
    int ExpectClientAgrees()
    {
        int compared = 0;
        for (std::uint16_t back = 0; back < CSnapshotRing::kSize; ++back) {
            const auto tick = static_cast<std::uint16_t>(netServer.GetTick() - back);
            const CSnapshot* decoded = client.GetSnapshotRing().FindComplete(tick);
            const CSnapshot* built = Slot().GetSnapshot(tick);
            if (!decoded || !built)
                continue;
            ++compared;
            SCOPED_TRACE(tick);
            EXPECT_EQ(decoded->GetAckInput(), built->GetAckInput());
            EXPECT_EQ(decoded->GetInputEpoch(), built->GetInputEpoch());
            std::uint8_t a[SSnapshotHeader::kSize] = {};
            std::uint8_t b[SSnapshotHeader::kSize] = {};
            decoded->GetWorldHeader().Write(a);
            built->GetWorldHeader().Write(b);
            EXPECT_TRUE(std::equal(a, a + sizeof a, b));
            EXPECT_TRUE(SameRecord(decoded->GetHeader(), built->GetHeader()));
            EXPECT_TRUE(SameRecord(decoded->GetEntityStates(), built->GetEntityStates()));
            const auto& dm = decoded->GetEntityStateMap();
            const auto& bm = built->GetEntityStateMap();
            EXPECT_EQ(dm.size(), bm.size());
            for (std::size_t i = 0; i < std::min(dm.size(), bm.size()); ++i) {
                EXPECT_EQ(dm[i].id, bm[i].id);
                EXPECT_TRUE(SameRecord(dm[i].state, bm[i].state)) << dm[i].id;
            }
        }
        return compared;
    }

    std::vector<CHandle<CEntity>> SpawnRow(int count)
    {
        std::vector<CHandle<CEntity>> spawned;
        for (int i = 0; i < count; ++i)
            spawned.push_back(Spawn("WORLD_NET_ENEMY", CVector3(static_cast<float>(i), 0.0f, 0.0f)));
        return spawned;
    }

    CServer netServer{CServer::kSlots, SGameSettings()};
    CLogicSocket serverRing;
    CLogicSocket clientRing;
    CClient client{nullptr};
    CRecordingLinks links;
    bool lagCompensationWas = false;
};

TEST_F(ServerWorldLinkTest, TheClientHoldsWhatTheServerBuiltThroughMovesAndRemovals)
{
    std::vector<CHandle<CEntity>> entities = SpawnRow(4);
    for (int i = 0; i < 5; ++i)
        Step();
    ASSERT_NE(client.GetNewestCompleteSnapshot(), nullptr);
    EXPECT_EQ(client.GetNewestCompleteSnapshot()->GetTick(), netServer.GetTick());
    // The own avatar comes in the local player block; the avatars of the
    // seven empty slots are inactive and never sent.
    EXPECT_EQ(client.GetNewestCompleteSnapshot()->GetEntityStateMap().size(), 4u);
    EXPECT_FALSE(client.GetNewestCompleteSnapshot()->HasEntity(OwnAvatar().GetId()));
    EXPECT_EQ(client.GetNewestCompleteSnapshot()->GetHeader().entityId, OwnAvatar().GetId());
    EXPECT_GT(ExpectClientAgrees(), 0);
    // The client's acknowledgements reached the server, which codes against them.
    ASSERT_TRUE(Slot().HasAcknowledged());
    EXPECT_EQ(static_cast<std::uint16_t>(netServer.GetTick() - Slot().GetAcknowledgedTick()), 1);

    const std::uint16_t killed = entities[1].Get()->GetId();
    const std::uint16_t destroyed = entities[2].Get()->GetId();
    Entities().DestroyEntity(entities[1].Get(), true, false);
    Entities().DestroyEntity(entities[2].Get(), false, false);
    entities[0].Get()->SetPosition(CVector3(5.0f, 0.0f, 3.0f));
    OwnAvatar().SetPosition(CVector3(-2.0f, 0.0f, 1.0f));
    for (int i = 0; i < 3; ++i)
        Step();
    const CSnapshot* newest = client.GetNewestCompleteSnapshot();
    ASSERT_NE(newest, nullptr);
    EXPECT_FALSE(newest->HasEntity(killed));
    EXPECT_FALSE(newest->HasEntity(destroyed));
    SNetEntityState moved;
    ASSERT_TRUE(newest->UpdateEntityState(entities[0].Get()->GetId(), moved));
    EXPECT_EQ(moved.position[0], 500);
    EXPECT_EQ(newest->GetEntityStates().position[0], -200) << "the own avatar's move";
    EXPECT_GT(ExpectClientAgrees(), 0);
    // Gone from the server's later snapshots too, not carried forward.
    EXPECT_FALSE(Slot().GetSnapshot(netServer.GetTick())->HasEntity(killed));
}

class ServerWorldLossyLinkTest : public ServerWorldLinkTest {
protected:
    void SetUp() override { SetUpWith(0.3f, false); }
};

TEST_F(ServerWorldLossyLinkTest, EverySnapshotTheClientCompletesAgreesWithTheServerThroughLoss)
{
    std::vector<CHandle<CEntity>> entities = SpawnRow(6);
    int compared = 0;
    for (int step = 0; step < 90; ++step) {
        for (std::size_t i = 0; i < entities.size(); ++i) {
            if (CEntity* entity = entities[i].Get())
                entity->SetPosition(CVector3(static_cast<float>(i), 0.0f, 0.1f * static_cast<float>(step % 40)));
        }
        if (step == 30)
            Entities().DestroyEntity(entities[3].Get(), true, false);
        if (step == 50)
            entities.push_back(Spawn("WORLD_NET_ENEMY", CVector3(-4.0f, 0.0f, 0.0f)));
        Step();
        compared += ExpectClientAgrees();
        if (HasFailure())
            return;
    }
    EXPECT_GT(compared, 30);
    const CSnapshot* newest = client.GetNewestCompleteSnapshot();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->GetEntityStateMap().size(), 6u);
}

class ServerWorldBudgetTest : public ServerWorldLinkTest {
protected:
    void SetUp() override
    {
        ServerWorldLinkTest::SetUp();
        netServer.SetKilobytesPerClient(1); // 34 bytes a tick
    }
};

TEST_F(ServerWorldBudgetTest, ASmallBudgetSkipsSnapshotsWithoutStarvingOrDisagreeing)
{
    std::vector<CHandle<CEntity>> entities = SpawnRow(20);
    std::vector<std::uint16_t> completeTicks;
    for (int step = 0; step < 60; ++step) {
        // The avatar walks with the row, so that every entity stays in view and changes each tick.
        const float z = static_cast<float>(step) * 0.5f;
        for (std::size_t i = 0; i < entities.size(); ++i)
            entities[i].Get()->SetPosition(CVector3(static_cast<float>(i), 0.0f, z));
        OwnAvatar().SetPosition(CVector3(10.0f, 0.0f, z));
        Step();
        const CSnapshot* newest = client.GetNewestCompleteSnapshot();
        if (newest && (completeTicks.empty() || completeTicks.back() != newest->GetTick()))
            completeTicks.push_back(newest->GetTick());
        ExpectClientAgrees();
    }
    EXPECT_LT(completeTicks.size(), 40u) << "some snapshots are skipped";
    EXPECT_GT(completeTicks.size(), 5u) << "the bucket refills";
    ASSERT_NE(client.GetNewestCompleteSnapshot(), nullptr);
    EXPECT_EQ(client.GetNewestCompleteSnapshot()->GetEntityStateMap().size(), entities.size());
    EXPECT_FALSE(Slot().GetSendBudget().IsUnlimited());
    // A local slot is never held back.
    Slot().SetLocal(true);
    EXPECT_TRUE(Slot().GetSendBudget().IsUnlimited());
}

TEST_F(ServerWorldLinkTest, InputsReachThePlayerOnArrivalInOrderAndLeaveOnceAcknowledged)
{
    SetLagCompensationEnabled(false);
    for (int step = 1; step <= 20; ++step) {
        client.SetInput(Buttons(step));
        Step();
    }
    std::vector<int> seen;
    for (const auto& [slot, input] : links.inputs) {
        EXPECT_EQ(slot, 0);
        seen.push_back(input.buttons);
    }
    // The last step's record is still on its way.
    std::vector<int> expected;
    for (int step = 1; step < 20; ++step)
        expected.push_back(step);
    EXPECT_EQ(seen, expected) << "each record once, in order, though each went up to twice";
    EXPECT_LE(client.GetUnackedInputCount(), 2);
    EXPECT_EQ(client.GetNewestCompleteSnapshot()->GetAckInput(),
              static_cast<std::uint16_t>(client.GetFirstUnackedSequence() - 1));
}

TEST_F(ServerWorldLinkTest, WithLagCompensationEachTickTakesOneRecordAndGuessedTicksAreReplayed)
{
    SetLagCompensationEnabled(true);
    for (int step = 1; step <= 5; ++step) {
        client.SetInput(Buttons(step));
        Step();
    }
    // The client stalls: the server repeats its last record for three ticks.
    for (int step = 0; step < 3; ++step)
        Step(false);
    EXPECT_TRUE(links.rewinds.empty());
    for (int step = 6; step <= 8; ++step) {
        client.SetInput(Buttons(step));
        Step();
    }
    // The true records of two guessed ticks have arrived (the third is on
    // its way): each time the three ticks run again on what is known.
    ASSERT_EQ(links.rewinds, (std::vector<int>{3, 3}));
    EXPECT_EQ(links.replays, (std::vector<int>{3, 2, 1, 3, 2, 1}));
    EXPECT_EQ(Slot().GetInputRing().GetInputLag(), 0);
    // One record per tick and per replayed tick, and nothing else.
    const std::size_t ticks = 11;
    EXPECT_EQ(links.inputs.size(), ticks + 6);
    // Each replay runs the three ticks back from the late one on the true
    // records known by then; the ticks still missing repeat the last one.
    const auto replayed = [&](std::size_t from) {
        std::vector<int> buttons;
        for (std::size_t i = from; i < from + 3; ++i)
            buttons.push_back(links.inputs[i].second.buttons);
        return buttons;
    };
    EXPECT_EQ(replayed(9), (std::vector<int>{6, 5, 5}));
    EXPECT_EQ(replayed(13), (std::vector<int>{7, 5, 5}));
}

TEST(ServerClientInput, AJoinedSlotTakesAWholeMessageAndRefusesTheRest)
{
    const bool lagCompensationWas = IsLagCompensationEnabled();
    SetLagCompensationEnabled(false);
    TestSupport::CServerRecorder recorder;
    CRecordingLinks links;
    recorder.GetServer().SetGameLinks(&links);
    SClientInputMessage message;
    message.firstSequence = 1;
    message.count = 2;
    message.records[0] = Buttons(1);
    message.records[1] = Buttons(2);
    std::uint8_t bytes[SClientInputMessage::kMaxBytes] = {};
    const std::size_t size = WriteClientInput(message, bytes, sizeof bytes);
    ASSERT_GT(size, 0u);
    const std::uint8_t wireId = GetWireId(ENetMessage::CLIENT_INPUT);

    CServerClient& slot = recorder.SetSlotState(0, CLIENT_SLOT_CONNECTED);
    EXPECT_FALSE(slot.ProcessMessage(wireId, bytes, size)) << "not joined yet";
    recorder.Join(0);
    EXPECT_FALSE(slot.ProcessMessage(wireId, bytes, size - 1)) << "cut";
    std::vector<std::uint8_t> longer(bytes, bytes + size);
    longer.push_back(0);
    EXPECT_FALSE(slot.ProcessMessage(wireId, longer.data(), longer.size())) << "overlong";
    EXPECT_TRUE(links.inputs.empty());
    ASSERT_TRUE(slot.ProcessMessage(wireId, bytes, size));
    ASSERT_EQ(links.inputs.size(), 2u);
    EXPECT_EQ(links.inputs[1].second, Buttons(2));
    // The ring echoes what it applied; no snapshot was built, so the ack of none changes nothing.
    EXPECT_EQ(slot.GetInputRing().GetAckInput(), 2);
    EXPECT_FALSE(slot.HasAcknowledged());
    SetLagCompensationEnabled(lagCompensationWas);
}

} // namespace
