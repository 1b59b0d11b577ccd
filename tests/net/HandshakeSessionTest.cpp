// The client session and the game server over loopback UDP through the
// handshake: CClient::Connect against CServer's accept path.
#include "net/ConnectionErrors.h"
#include "net/Server.h"

#include "tests/net/ClientTestPeer.h"
#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace ClientTest;
using TestSupport::CServerRecorder;

// Joins the client session fixture to a game server with its own UDP socket. Both ends read the
// same FakeNow, which moves one step per UdpFrame, so timeouts are counted in frames and not in
// wall time.
class HandshakeSession : public ClientSessionFixture {
protected:
    void SetUp() override
    {
        ClientSessionFixture::SetUp();
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::IPv4;
        setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
        ASSERT_TRUE(serverUdp.Open(setup));
        recorder.GetServer().SetSockets(nullptr, &serverUdp);
        SIPv4SockAddr raw;
        ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", serverUdp.GetPort()));
        serverAddress = SNetAddress::FromSockAddr(raw);
    }
    void TearDown() override
    {
        // Undone in the reverse order of setting up: the client first, then the server's socket,
        // then the base fixture that both were built on.
        client.reset();
        serverUdp.Close();
        ClientSessionFixture::TearDown();
    }

    // Hands the client a newly generated key, which it then owns. The tests call this before each
    // Connect that is meant to start a handshake, and again for a newly built client.
    void GiveKey()
    {
        auto key = std::make_unique<CRsaKeyPair>();
        ASSERT_TRUE(key->Generate());
        client->UseHandshakeKey(std::move(key));
    }

    // One server pass and one client frame; loopback needs a moment.
    void UdpFrame()
    {
        // The server goes first, so what the client sent in one frame is read in the next, and the
        // server's answer can reach the client within that same frame. Both passes see one time,
        // as FakeNow moves only after them.
        recorder.GetServer().ReceiveLinks(FakeNow());
        recorder.GetServer().SendLinks(FakeNow());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        client->Update(kStep);
        // Keeps the state after each update, so a test can later ask for states the client has
        // already left. One entered and left inside a single Update would not show.
        seen.insert(client->GetClientState());
        FakeNow() += kStepNs;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    template <typename Done> bool UdpRunUntil(Done&& done, int frames = 400)
    {
        // With 150 frames to 5 s, the default 400 frames are about 13.3 s of FakeNow. The
        // condition is tested once more at the end, so one met by the last frame still counts.
        for (int i = 0; i < frames && !done(); ++i)
            UdpFrame();
        return done();
    }

    CServerRecorder recorder{2};
    CLogicSocket serverUdp;
    SNetAddress serverAddress;
    std::set<std::int32_t> seen;
};

TEST_F(HandshakeSession, TheClientJoinsOverSealedUdpAndItsDisconnectFreesTheSlot)
{
    recorder.Join(0); // another player holds slot 0
    GiveKey();
    ASSERT_TRUE(client->Connect(serverAddress, false, true, false));
    // Connect itself enters this state, before any frame has run.
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_HANDSHAKE_REQUEST);
    ASSERT_TRUE(UdpRunUntil([&] { return client->GetClientState() == CLIENT_STATE_WAITING; }))
        << client->GetLastErrorKey();
    // A set's count is 0 or 1, so 1 here means the state was seen at least once, however many
    // frames it lasted.
    for (std::int32_t state : {CLIENT_STATE_HANDSHAKE_REQUEST, CLIENT_STATE_HANDSHAKE_KEY, CLIENT_STATE_HANDSHAKE_PROOF})
        EXPECT_EQ(seen.count(state), 1u) << state;
    EXPECT_EQ(client->GetHandshake().GetState(), EHandshakeState::Accepted);
    EXPECT_EQ(client->GetLocalPlayerIndex(), 1);
    CServerClient& slot = recorder.Slot(1);
    // The server's next pass takes the profile the client sent on reaching 9.
    for (int i = 0; i < 20 && !slot.IsJoined(); ++i) {
        // Only the server runs here: the profile is already on its way, and with FakeNow standing
        // still no timeout can come due while the loop waits for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder.GetServer().ReceiveLinks(FakeNow());
    }
    EXPECT_TRUE(slot.IsJoined()) << "the profile crossed the sealed link";
    // Both ends refuse plain packets, so whatever crossed was sealed.
    EXPECT_TRUE(client->GetConnection().IsSealed());
    EXPECT_TRUE(slot.GetConnection().IsSealed());
    EXPECT_EQ(slot.GetConnection().GetCounters().Dropped(ENetDrop::Seal), 0u);
    EXPECT_EQ(client->GetConnection().GetCounters().Dropped(ENetDrop::Seal), 0u);
    EXPECT_EQ(client->GetProtocolErrors(), 0u);

    client->Disconnect();
    EXPECT_EQ(client->GetHandshake().GetState(), EHandshakeState::Idle) << "the session's keys went with it";
    EXPECT_FALSE(client->GetConnection().IsSealed());
    // Fifty frames are about 1.7 s, well short of the ten seconds after which a silent link ends,
    // so it is the DISCONNECT that has to free the slot.
    ASSERT_TRUE(UdpRunUntil([&] { return slot.GetState() == CLIENT_SLOT_FREE; }, 50));
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);
}

TEST_F(HandshakeSession, AClientThatCrashedRejoinsAtOnceFromTheSamePort)
{
    recorder.Join(0);
    GiveKey();
    // The local flag takes the first free port of a fixed range, so the
    // restarted client comes from the same one.
    ASSERT_TRUE(client->Connect(serverAddress, true, false, false));
    // Kept now because the client that owns the socket is about to be destroyed, and the restarted
    // one must be compared with it.
    const std::uint16_t port = client->GetSocket().GetPort();
    ASSERT_TRUE(UdpRunUntil([&] { return client->GetClientState() == CLIENT_STATE_WAITING; }))
        << client->GetLastErrorKey();
    CServerClient& slot = recorder.Slot(1);
    for (int i = 0; i < 20 && !slot.IsJoined(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder.GetServer().ReceiveLinks(FakeNow());
    }
    ASSERT_TRUE(slot.IsJoined());

    // A crash: no DISCONNECT, and a new client process on the same port.
    client.reset();
    // The clock, the mode and the key belong to the client object, so the new one has to be given
    // all three before it connects.
    client = std::make_unique<CClient>(nullptr, &services);
    client->SetClock(FakeClock);
    ASSERT_TRUE(client->Init(MODE_MAIN));
    client->Update(kStep);
    GiveKey();
    ASSERT_TRUE(client->Connect(serverAddress, true, false, false));
    // The rest depends on this: from another port the server would see a different peer, not a
    // returning one.
    ASSERT_EQ(client->GetSocket().GetPort(), port);
    // Well within the handshake's 5 s (150 frames) and the old link's 10 s.
    ASSERT_TRUE(UdpRunUntil([&] { return client->GetClientState() == CLIENT_STATE_WAITING; }, 60))
        << client->GetLastErrorKey();
    // With slot 0 held and two slots in all, the client can only get in by taking over the slot of
    // its own old link.
    EXPECT_EQ(client->GetLocalPlayerIndex(), 1);
    for (int i = 0; i < 20 && !slot.IsJoined(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder.GetServer().ReceiveLinks(FakeNow());
    }
    EXPECT_TRUE(slot.IsJoined()) << "the new profile crossed the new link";
    // The peer address keeps its port in network byte order, while GetPort gives host order.
    EXPECT_EQ(NetToHost16(slot.GetPeerAddress().ipv4.port), port);
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);
    EXPECT_EQ(client->GetProtocolErrors(), 0u);
}

TEST_F(HandshakeSession, AFailedAttemptShowsItsConnectionError)
{
    // A port nobody listens on any more.
    SNetAddress silent;
    {
        // The socket lives only in this inner block. Its address is copied out to silent before
        // the block ends, which leaves a well-formed loopback address with no listener.
        CLogicSocket closed;
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::IPv4;
        setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
        ASSERT_TRUE(closed.Open(setup));
        SIPv4SockAddr raw;
        ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", closed.GetPort()));
        silent = SNetAddress::FromSockAddr(raw);
    }
    // One way for an attempt to fail: full fills the server's slots, toSilent aims the client at
    // the dead port, and error is the reason whose text the client must show.
    struct Case {
        const char* name;
        bool full;
        bool toSilent;
        EHandshakeError error;
    };
    const Case cases[] = {
        {"a full server", true, false, EHandshakeError::Full},
        {"nobody answers", false, true, EHandshakeError::ServerNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both slots are set anew in each round, or the second case would inherit the full server
        // of the first.
        for (int i = 0; i < 2; ++i)
            recorder.SetSlotState(i, c.full ? CLIENT_SLOT_JOINED : CLIENT_SLOT_FREE);
        GiveKey();
        ASSERT_TRUE(client->Connect(c.toSilent ? silent : serverAddress, false, false, false));
        // The 5 s of the first state are 150 steps.
        ASSERT_TRUE(UdpRunUntil([&] { return client->GetClientState() == CLIENT_STATE_IDLE; }, 200));
        EXPECT_EQ(client->GetLastErrorKey(), GetConnectionErrorKey(c.error));
        // The menu the failure asked for comes before the next attempt.
        ASSERT_TRUE(UdpRunUntil([&] { return client->GetGameModeId() == MODE_MENU; }, 100));
        for (int i = 0; i < 5; ++i)
            UdpFrame();
    }
    // Not an IPv4 server: nothing starts.
    EXPECT_FALSE(client->Connect(SNetAddress::FromSide(1), false, false, false));
    EXPECT_EQ(client->GetLastErrorKey(), GetConnectionErrorKey(EHandshakeError::ServerNotFound));
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
}

} // namespace
