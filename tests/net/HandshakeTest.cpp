/*
 * Drives a client and a server handshake against each other in one process, with a hand-moved
 * clock and no sockets, then tests the rate limiter, replay window and packet sealing on their
 * own. The fixture's Run advances the clock and collects the client's packets; Pump carries them
 * to the server and the answers back until neither side has more to say. Taps stand on both
 * directions and may edit, re-address or drop a frame. Clock, accepted sessions and recorded sizes
 * belong to the fixture, so they carry over between Run calls within one test.
 */
#include "net/Handshake.h"

#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

SNetAddress Address(std::uint8_t last, std::uint16_t port)
{
    SIPv4SockAddr raw;
    raw.family = kAddressFamilyIPv4;
    raw.address = MakeIPv4Address(10, 0, 0, last);
    raw.port = HostToNet16(port);
    return SNetAddress::FromSockAddr(raw);
}

// A packet as the receive order hands it on.
struct SFrame {
    // Stays 0, with an empty body, when Unframe's packet is refused or is not a control packet.
    std::uint8_t kind = 0;
    Bytes body;
};

// Runs the packet through a fresh receiver, so the tests see only what passes its checks. The body
// is copied, which keeps the frame usable after the receiver and the packet are gone.
SFrame Unframe(const SControlReply& reply)
{
    CPacketReceiver receiver;
    EXPECT_TRUE(receiver.Init());
    SNetCounters counters;
    SReceivedPacket out;
    SFrame frame;
    SReceiveRules rules;
    if (receiver.Receive(reply.packet.data(), reply.packet.size(), rules, counters, out) &&
        out.kind == EPacketKind::Control) {
        frame.kind = out.controlKind;
        frame.body.assign(out.body, out.body + out.bodySize);
    }
    return frame;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
// function that returns one. A failed generation marks the test failed, but a key object still
// comes back.
std::unique_ptr<CRsaKeyPair> NewKey()
{
    auto key = std::make_unique<CRsaKeyPair>();
    EXPECT_TRUE(key->Generate());
    return key;
}

// A client and a server joined by a hand-run link. Each packet can be
// looked at, changed, sent from elsewhere or dropped on its way.
class Handshake : public ::testing::Test {
public:
    using Tap = std::function<bool(SFrame& frame, SNetAddress& from)>; // false drops

    // Leaves the client started but with nothing delivered: its packets come out of Update, which
    // Run calls. Tests that want other flags or another slot count replace the objects or call
    // Start again.
    void SetUp() override
    {
        ASSERT_TRUE(server->Init());
        client->UseKey(NewKey());
        ASSERT_TRUE(client->Start(serverAddress, kConnectFlagBit1, now));
    }

    // Runs until nothing moves or the time has passed; returns what the
    // server sent back, in order.
    std::vector<SFrame> Run(std::int64_t untilMs, const Tap& toServer = {}, const Tap& toClient = {})
    {
        std::vector<SFrame> fromServer;
        // untilMs is a point on the clock, not a span, which is why callers pass now + something.
        // The clock is a member and is not reset, so a second Run goes on where the first one
        // stopped.
        for (; now <= untilMs; now += 10) {
            std::vector<SControlReply> out;
            client->Update(now, out);
            server->Update(now);
            Pump(out, fromServer, toServer, toClient);
            if (client->GetState() == EHandshakeState::Failed)
                break;
            // Both halves are needed. A client whose PROOF was dropped is already in ProofSent
            // while accepted is still empty, and the loop must go on to the time limit to show
            // what happens next.
            if (!accepted.empty() && client->GetState() == EHandshakeState::ProofSent)
                break;
        }
        return fromServer;
    }

    // Delivers one batch, gathers what the client says in answer, and repeats with that as the
    // next batch. Several round trips can therefore finish inside a single 10 ms step. The out
    // list is empty on return.
    void Pump(std::vector<SControlReply>& out, std::vector<SFrame>& fromServer, const Tap& toServer,
              const Tap& toClient)
    {
        while (!out.empty()) {
            // Answers go to a second list because out is being iterated; adding to it here would
            // invalidate the loop.
            std::vector<SControlReply> next;
            for (const SControlReply& packet : out) {
                SFrame frame = Unframe(packet);
                // Reset for each packet, so a tap that changes the sender does so for that one
                // packet only.
                SNetAddress from = clientAddress;
                if (toServer && !toServer(frame, from))
                    continue;
                std::vector<SControlReply> replies;
                // Reads now afresh, so a tap that moved the clock makes this very packet arrive
                // late.
                server->Receive(from, frame.kind, frame.body.data(), frame.body.size(), now, replies, accepted);
                for (const SControlReply& reply : replies) {
                    // Every reply is checked against the request it answers.
                    requestReplySizes.push_back({packet.packet.size(), reply.packet.size(), frame.kind});
                    // Recorded before the toClient tap runs, so the result of Run holds what the
                    // server really sent, even if the tap then alters or drops it.
                    SFrame back = Unframe(reply);
                    // The client's Receive takes no sender address, so whatever a toClient tap
                    // writes here has no effect.
                    SNetAddress ignored;
                    fromServer.push_back(back);
                    if (toClient && !toClient(back, ignored))
                        continue;
                    client->Receive(back.kind, back.body.data(), back.body.size(), now, next);
                }
            }
            out.swap(next);
        }
    }

    // Sizes are of whole framed packets, and kind is that of the request, not of the reply.
    struct SSizes {
        std::size_t request, reply;
        std::uint8_t kind;
    };

    const SNetAddress serverAddress = Address(1, 27015);
    const SNetAddress clientAddress = Address(2, 5001);
    std::unique_ptr<CHandshakeServer> server = std::make_unique<CHandshakeServer>(4);
    std::unique_ptr<CHandshakeClient> client = std::make_unique<CHandshakeClient>();
    std::vector<SAcceptedSession> accepted;
    std::vector<SSizes> requestReplySizes;
    std::int64_t now = 1000;
};

bool HasKind(const std::vector<SFrame>& frames, std::uint8_t kind)
{
    for (const SFrame& frame : frames)
        if (frame.kind == kind)
            return true;
    return false;
}

// Returns an unsealed packet. The buffer starts at the largest datagram size and is cut to what
// WriteGamePacket reports; callers that seal it must first grow it by kSealTagBytes.
Bytes MakeGamePacket(std::uint32_t sequence, const Bytes& body)
{
    SGamePacketHeader header;
    header.sequence = sequence;
    // Must match the session id in the SReceiveRules of the sealing test, or the opened packet
    // would not be for the expected session.
    header.sessionId = 7;
    Bytes packet(kMaxDatagramBytes);
    packet.resize(WriteGamePacket(header, body.data(), body.size(), packet.data(), packet.size()));
    return packet;
}

} // namespace

TEST_F(Handshake, ClientAndServerAgreeOnMirroredKeysAndSealBothWays)
{
    Run(now + 2000);
    ASSERT_EQ(accepted.size(), 1u);
    ASSERT_EQ(client->GetState(), EHandshakeState::ProofSent);
    const SAcceptedSession& session = accepted[0];
    EXPECT_EQ(session.sessionId, client->GetSessionId());
    EXPECT_NE(session.sessionId, 0);
    EXPECT_EQ(session.connectFlags, kConnectFlagBit1);
    EXPECT_TRUE(server->IsSlotConnected(session.slot));
    // Once PROOF is taken the slot counts as connected and no longer as pending.
    EXPECT_EQ(server->GetPendingCount(), 0);
    const SSessionKeys* clientKeys = client->GetKeys();
    ASSERT_NE(clientKeys, nullptr);
    // Keys are named from each side's own view, so what the client sends with is what the server
    // receives with, and the other way round.
    EXPECT_EQ(Bytes(clientKeys->sendKey, clientKeys->sendKey + 16), Bytes(session.keys.receiveKey, session.keys.receiveKey + 16));
    EXPECT_EQ(Bytes(clientKeys->receiveKey, clientKeys->receiveKey + 16), Bytes(session.keys.sendKey, session.keys.sendKey + 16));
    // Both directions seal sequence 0 below; separate keys keep those two packets from sharing one
    // key and counter.
    EXPECT_NE(Bytes(clientKeys->sendKey, clientKeys->sendKey + 16), Bytes(clientKeys->receiveKey, clientKeys->receiveKey + 16));

    // The handshake itself leaves the client in ProofSent; this call is what moves it on to
    // Accepted.
    client->OnConnectionAccepted();
    EXPECT_EQ(client->GetState(), EHandshakeState::Accepted);

    // A game packet each way, sealed, then through the rest of the receive order.
    CPacketSeal clientSeal, serverSeal;
    clientSeal.SetKeys(*clientKeys);
    serverSeal.SetKeys(session.keys);
    for (int direction = 0; direction < 2; ++direction) {
        CPacketSeal& sender = direction == 0 ? clientSeal : serverSeal;
        CPacketSeal& receiver = direction == 0 ? serverSeal : clientSeal;
        const Bytes body = {1, 0, 0, 0}; // CONNECTION_ACCEPTED, unreliable, empty
        Bytes packet = MakeGamePacket(0, body);
        const std::size_t plainSize = packet.size();
        // Seal works in place: it takes the plain size and the full buffer size, and returns the
        // plain size plus the tag.
        packet.resize(plainSize + kSealTagBytes);
        ASSERT_EQ(sender.Seal(packet.data(), plainSize, packet.size()), packet.size());
        // The body begins at offset 26, behind the header, so these four bytes must differ while
        // sealed and be back after Open.
        EXPECT_NE(Bytes(packet.begin() + 26, packet.begin() + 30), body);
        CPacketReceiver check;
        ASSERT_TRUE(check.Init());
        SNetCounters counters;
        SReceivedPacket out;
        SReceiveRules rules{direction == 0 ? ENetDirection::ToServer : ENetDirection::ToClient, 7, false};
        // Sealed, it passes size and CRC and stops at the seal.
        EXPECT_FALSE(check.Receive(packet.data(), packet.size(), rules, counters, out));
        EXPECT_EQ(counters.Dropped(ENetDrop::Seal), 1u);
        ASSERT_EQ(receiver.Open(packet.data(), packet.size()), plainSize);
        EXPECT_EQ(Bytes(packet.begin() + 26, packet.begin() + 30), body);
        if (direction == 1) {
            // The same receiver refused this packet a moment ago at the seal. It must take it now,
            // so that refusal may not have used up the sequence.
            EXPECT_TRUE(check.Receive(packet.data(), plainSize, rules, counters, out));
        }
    }
}

// Each row spoils one step; nothing is accepted, and the server answers
// with the one refusal (DENIED 0) or not at all.
TEST_F(Handshake, AttacksEndInTheSameRefusalOrSilence)
{
    struct SCase {
        const char* name;
        // A function that builds the tap, rather than the tap itself, so a row can reach the
        // fixture, as the expired cookie row does to move the clock. Left empty it means no tap.
        std::function<Tap(Handshake&)> toServer;
        std::function<Tap(Handshake&)> toClient;
        bool denied; // false: a silent drop
    };
    // Flips the lowest bit of one body byte in each frame of the given kind, resends included, so
    // a retry cannot succeed. The offset is not checked and must lie inside that body.
    const auto flipIn = [](std::uint8_t kind, std::size_t at) {
        return [kind, at](Handshake&) -> Tap {
            return [kind, at](SFrame& frame, SNetAddress&) {
                if (frame.kind == kind)
                    frame.body[at] ^= 0x01;
                return true;
            };
        };
    };
    const SCase cases[] = {
        {"cookie used from another port",
         [](Handshake&) -> Tap {
             // Only KEY is moved. CONNECT_REQUEST still comes from port 5001, so the cookie is
             // made for that port and then shown from 5002.
             return [](SFrame& frame, SNetAddress& from) {
                 if (frame.kind == kControlKey)
                     from = Address(2, 5002);
                 return true;
             };
         },
         {}, false},
        {"cookie used from another address",
         [](Handshake&) -> Tap {
             return [](SFrame& frame, SNetAddress& from) {
                 if (frame.kind == kControlKey)
                     from = Address(3, 5001);
                 return true;
             };
         },
         {}, false},
        {"cookie expired",
         [](Handshake& self) -> Tap {
             // The clock jumps while KEY is on its way, before the server's Receive reads it, so
             // the cookie arrives 1 ms past its lifetime.
             return [&self](SFrame& frame, SNetAddress&) {
                 if (frame.kind == kControlKey)
                     self.now += kCookieLifetimeMs + 1;
                 return true;
             };
         },
         {}, false},
        {"client nonce changed in KEY", flipIn(kControlKey, kCookieBytes + 3), {}, false},
        {"cookie byte flipped", flipIn(kControlKey, 20), {}, false},
        {"modulus short",
         [](Handshake&) -> Tap {
             return [](SFrame& frame, SNetAddress&) {
                 // The body holds cookie, client nonce, modulus and connect flags in that order.
                 // Clearing the top bit of the modulus's first byte leaves it short of full
                 // length, while cookie and nonce stay valid, so the server answers with a denial.
                 if (frame.kind == kControlKey)
                     frame.body[kCookieBytes + kHandshakeNonceBytes] &= 0x7f;
                 return true;
             };
         },
         {}, true},
        {"PROOF byte flipped", flipIn(kControlProof, 10), {}, true},
        {"PROOF tag flipped", flipIn(kControlProof, 2 + kSha256Bytes + 4), {}, true},
        // The server answers, but the transcripts differ: the client does not
        // take that SESSION, and never proves.
        {"connect flags changed in KEY",
         [](Handshake&) -> Tap {
             // The client started with flags 0, so the server reads kConnectFlagBit2 as set and
             // each side has a different record of the same KEY.
             return [](SFrame& frame, SNetAddress&) {
                 if (frame.kind == kControlKey)
                     frame.body[kCookieBytes + kHandshakeNonceBytes + kRsaModulusBytes] ^= kConnectFlagBit2;
                 return true;
             };
         },
         {}, false},
        {"KEY padding changed", flipIn(kControlKey, 400), {}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each row, so a slot left pending by one row cannot affect the next.
        // Accepted is emptied too, because Run uses it to decide when to stop.
        server = std::make_unique<CHandshakeServer>(4);
        ASSERT_TRUE(server->Init());
        accepted.clear();
        client->UseKey(NewKey());
        ASSERT_TRUE(client->Start(serverAddress, 0, now));
        // The checks keep an empty factory from being called, which would throw
        // std::bad_function_call.
        const std::vector<SFrame> replies = Run(now + 300, c.toServer ? c.toServer(*this) : Tap{},
                                                c.toClient ? c.toClient(*this) : Tap{});
        EXPECT_TRUE(accepted.empty());
        // Bites only on the expired cookie row, where even a SESSION would be wrong. Other silent
        // rows may get one. The std::string makes this a comparison of text, not of pointers.
        EXPECT_FALSE(HasKind(replies, kControlSession) && c.name == std::string("cookie expired"));
        bool sawDenied = false;
        for (const SFrame& frame : replies)
            if (frame.kind == kControlDenied) {
                sawDenied = true;
                // A single zero byte whichever step was spoiled, so the reply does not tell the
                // client what was wrong.
                EXPECT_EQ(frame.body, Bytes{0});
            }
        EXPECT_EQ(sawDenied, c.denied);
        if (c.denied) {
            EXPECT_EQ(client->GetError(), EHandshakeError::Refused);
        } else {
            // A SESSION may have come back, as with changed connect flags, but the client must not
            // have gone on to prove.
            EXPECT_NE(client->GetState(), EHandshakeState::ProofSent);
        }
    }
}

TEST_F(Handshake, AForgedSessionIsIgnoredAndAKeyReplayedAfterConnectingIsDropped)
{
    // A SESSION with one flipped byte is not answered; the true one is then
    // taken from the resent KEY.
    int spoiled = 0;
    // Overwritten by each KEY, so it ends as the last one sent, which is the one that led to the
    // accepted session.
    Bytes lastKey;
    Run(now + 2000, [&](SFrame& frame, SNetAddress&) {
        if (frame.kind == kControlKey)
            lastKey = frame.body;
        return true;
    }, [&](SFrame& frame, SNetAddress&) {
        // The counter rises for each SESSION, not just the damaged one, and only the first is
        // flipped. A final value of 2 or more thus shows that another SESSION followed the damaged
        // one.
        if (frame.kind == kControlSession && spoiled++ == 0)
            frame.body[200] ^= 0x80;
        return true;
    });
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_GE(spoiled, 2);
    EXPECT_EQ(client->GetState(), EHandshakeState::ProofSent);

    // The captured KEY again, now the address is connected: no reply, no slot.
    std::vector<SControlReply> replies;
    // Goes straight to the server, past Pump, so the raw reply list can be checked for silence.
    server->Receive(clientAddress, kControlKey, lastKey.data(), lastKey.size(), now, replies, accepted);
    EXPECT_TRUE(replies.empty());
    EXPECT_EQ(server->GetPendingCount(), 0);
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(Handshake, ARepeatedKeyGetsTheSameSessionAndNoSecondSlot)
{
    std::vector<Bytes> sessions;
    Run(now + 2000, {}, [&](SFrame& frame, SNetAddress&) {
        // Stored before the size is tested: the first three leave sizes 1, 2 and 3 and are
        // dropped, the fourth makes 4 > 3 and passes. Run then stops, hence exactly four.
        if (frame.kind == kControlSession)
            sessions.push_back(frame.body);
        // Lose the first three SESSIONs so KEY is sent again.
        return frame.kind != kControlSession || sessions.size() > 3;
    });
    ASSERT_EQ(sessions.size(), 4u);
    // Repeats must be byte for byte equal, so a client that takes a later copy ends up with the
    // same session as one that took the first.
    for (const Bytes& session : sessions) {
        EXPECT_EQ(session, sessions[0]);
    }
    ASSERT_EQ(accepted.size(), 1u);
}

TEST_F(Handshake, NoReplyBeforeValidationIsLargerThanItsRequest)
{
    // A good run, a wrong protocol id, a bad modulus, a full server->
    Run(now + 2000);
    ASSERT_EQ(accepted.size(), 1u);
    Bytes request(kConnectRequestBytes, 0);
    std::vector<SControlReply> replies;
    server->Receive(Address(9, 1), kControlConnectRequest, request.data(), request.size(), now, replies, accepted);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(Unframe(replies[0]).kind, kControlDenied);
    EXPECT_EQ(Unframe(replies[0]).body, Bytes{static_cast<std::uint8_t>(EDeniedReason::Version)});
    // This request did not pass through Pump, so its sizes are added by hand. The request here is
    // only the body; the control header is added to compare whole packets with whole packets.
    requestReplySizes.push_back({kControlHeaderBytes + request.size(), replies[0].packet.size(), kControlConnectRequest});

    ASSERT_FALSE(requestReplySizes.empty());
    bool sawChallenge = false, sawSession = false;
    for (const SSizes& sizes : requestReplySizes) {
        EXPECT_LE(sizes.reply, sizes.request) << int(sizes.kind);
        sawChallenge = sawChallenge || sizes.kind == kControlConnectRequest;
        sawSession = sawSession || sizes.kind == kControlKey;
    }
    EXPECT_TRUE(sawChallenge);
    EXPECT_TRUE(sawSession);
}

TEST_F(Handshake, AFullServerRefusesUntilAPendingSlotExpires)
{
    server = std::make_unique<CHandshakeServer>(1);
    ASSERT_TRUE(server->Init());
    // The first client takes the slot and goes silent after KEY.
    Run(now + 1000, [](SFrame& frame, SNetAddress&) { return frame.kind != kControlProof; });
    EXPECT_EQ(server->GetPendingCount(), 1);

    client = std::make_unique<CHandshakeClient>();
    client->UseKey(NewKey());
    ASSERT_TRUE(client->Start(serverAddress, 0, now));
    // Rewrites the sender of all packets, CONNECT_REQUEST included, so the server sees one
    // consistent second host at 10.0.0.4.
    Run(now + 500, [](SFrame&, SNetAddress& from) {
        from = Address(4, 5001);
        return true;
    });
    EXPECT_EQ(client->GetState(), EHandshakeState::Failed);
    EXPECT_EQ(client->GetError(), EHandshakeError::Full);

    // Once the pending slot is older than 5 s it is free again.
    now += kPendingLifetimeMs;
    // No packet arrives between the clock jump and the check, so Update alone has to free the
    // slot.
    server->Update(now);
    EXPECT_EQ(server->GetPendingCount(), 0);
    client->UseKey(NewKey());
    ASSERT_TRUE(client->Start(serverAddress, 0, now));
    Run(now + 2000, [](SFrame&, SNetAddress& from) {
        from = Address(4, 5001);
        return true;
    });
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(Handshake, ClientGivesUpAndNamesEachDenial)
{
    // No server: CONNECT_REQUEST every 100 ms for 5 s, then "not found".
    int requests = 0;
    Run(now + 6000, [&](SFrame& frame, SNetAddress&) {
        // The comparison adds 0 or 1, and returning false drops the packet, so the server hears
        // nothing.
        requests += frame.kind == kControlConnectRequest;
        return false;
    });
    EXPECT_EQ(client->GetError(), EHandshakeError::ServerNotFound);
    // One request at the start and one per 100 ms over 5 s make at most 51. The lower bound leaves
    // room for the 10 ms steps.
    EXPECT_GE(requests, 45);
    EXPECT_LE(requests, 51);

    struct SCase {
        std::uint8_t reason;
        EHandshakeError error;
    };
    // Reason 77 stands for a code the client does not know; it must end as a plain refusal, like
    // 0.
    for (const SCase& c : {SCase{0, EHandshakeError::Refused}, SCase{1, EHandshakeError::Full},
                           SCase{2, EHandshakeError::Version}, SCase{77, EHandshakeError::Refused}}) {
        ASSERT_TRUE(client->Start(serverAddress, 0, now));
        std::vector<SControlReply> out;
        client->Receive(kControlDenied, &c.reason, 1, now, out);
        EXPECT_EQ(client->GetError(), c.error) << int(c.reason);
    }

    // A server that answers CHALLENGE and then nothing: 5 s after KEY.
    ASSERT_TRUE(client->Start(serverAddress, 0, now));
    // Only CONNECT_REQUEST gets through, so CHALLENGE comes back but KEY is lost each time. The 7
    // s limit leaves room for the 5 s that count from KEY, and the error differs from that of a
    // server that was not heard at all.
    Run(now + 7000, [](SFrame& frame, SNetAddress&) { return frame.kind == kControlConnectRequest; });
    EXPECT_EQ(client->GetError(), EHandshakeError::TimedOut);
}

TEST(HandshakeLimits, PerAddressAndGlobalBucketsAndABoundedTable)
{
    CControlRateLimiter limiter;
    const SNetAddress one = Address(1, 1);
    std::int64_t now = 0;
    int taken = 0;
    // All twenty tries fall at time 0, so nothing refills between them and the count is the bare
    // burst.
    for (int i = 0; i < 20; ++i)
        taken += limiter.Allow(one, now);
    EXPECT_EQ(taken, CControlRateLimiter::kPerAddressBurst);
    // One more per 100 ms.
    now += 100;
    EXPECT_TRUE(limiter.Allow(one, now));
    EXPECT_FALSE(limiter.Allow(one, now));

    // Across addresses the global bucket holds 200.
    CControlRateLimiter global;
    taken = 0;
    // The first 200 tries come from 200 different hosts, so the global bucket runs dry before any
    // host asks twice and the per-address limit plays no part.
    for (int i = 0; i < 400; ++i)
        taken += global.Allow(Address(static_cast<std::uint8_t>(i % 250), static_cast<std::uint16_t>(1000 + i)), 0);
    EXPECT_EQ(taken, CControlRateLimiter::kGlobalPerSecond);
    // A second refills 200.
    taken = 0;
    for (int i = 0; i < 400; ++i)
        taken += global.Allow(Address(static_cast<std::uint8_t>(i % 250), static_cast<std::uint16_t>(3000 + i)), 1000);
    EXPECT_EQ(taken, CControlRateLimiter::kGlobalPerSecond);

    // The table never holds more than 4096 hosts; the oldest goes first.
    CControlRateLimiter table;
    for (std::uint32_t i = 0; i < CControlRateLimiter::kMaxAddresses + 10; ++i) {
        SNetAddress host = Address(0, 1000);
        // Splits i over the last two bytes to give each round its own host: 4105 becomes
        // 10.1.16.9. The rounds are a second apart, so the limits on rate do not get in the way of
        // filling the table.
        host.ipv4.address = MakeIPv4Address(10, 1, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i));
        table.Allow(host, std::int64_t(i) * 1000);
    }
    EXPECT_EQ(table.GetAddressCount(), CControlRateLimiter::kMaxAddresses);
}

TEST(HandshakeLimits, AllPortsOfOneHostShareItsAllowance)
{
    // The port changes on each try, yet there must be one table entry. Were the port part of the
    // key, a host could get a new burst from each port it sends from.
    CControlRateLimiter limiter;
    int taken = 0;
    for (std::uint16_t port = 1000; port < 1020; ++port)
        taken += limiter.Allow(Address(1, port), 0) ? 1 : 0;
    EXPECT_EQ(taken, CControlRateLimiter::kPerAddressBurst);
    EXPECT_EQ(limiter.GetAddressCount(), 1u);
    EXPECT_TRUE(limiter.Allow(Address(2, 1000), 0)) << "another host has its own";
}

// The replay window against a plain model: a counter is fresh when it is
// ahead of the newest, or less than 256 behind it and not seen.
TEST(HandshakeSeal, TheReplayWindowAgreesWithAModelOverEveryStep)
{
    CReplayWindow window;
    std::set<std::uint64_t> seen;
    std::mt19937_64 random(11);
    // Starts well above 257 so the first steps back stay above zero. Until something has been
    // seen, the model calls any counter fresh.
    std::uint64_t newest = 1000;
    const auto fresh = [&](std::uint64_t counter) {
        if (seen.empty() || counter > newest)
            return true;
        // The subtraction cannot wrap, as counters above newest have already returned. With newest
        // 1300, 1045 is 255 behind and may be fresh, while 1044 is 256 behind and is not.
        return newest - counter < CReplayWindow::kSize && !seen.count(counter);
    };
    // Steps forward of every size around the word and window edges, and
    // counters behind, down to the window's edge and past it.
    const std::uint64_t steps[] = {1, 2, 63, 64, 65, 127, 128, 255, 256, 257, 1000};
    for (int round = 0; round < 400; ++round) {
        std::uint64_t counter = 0;
        // Pick 0 moves forward, 1 lands 0 to 257 behind, and 2 lands on 255 or 256, the last place
        // inside the window and the first outside. The first round is forced forward because
        // nothing is marked yet.
        const int pick = static_cast<int>(random() % 3);
        if (seen.empty() || pick == 0)
            counter = newest + steps[random() % std::size(steps)];
        else if (pick == 1)
            counter = newest - std::min<std::uint64_t>(newest, random() % 258);
        else
            counter = newest - std::min<std::uint64_t>(newest, 255 + random() % 2);
        ASSERT_EQ(window.IsFresh(counter), fresh(counter)) << round << " " << counter << " newest " << newest;
        // Only fresh counters are marked, and in window and model together, so the two stay
        // comparable.
        if (fresh(counter)) {
            window.Mark(counter);
            seen.insert(counter);
            newest = std::max(newest, counter);
        }
        // Compares the whole window after each step, since a shift may lose or invent a mark far
        // from the counter just used. It starts at the newest itself and runs two past the edge.
        for (std::uint64_t behind = 0; behind <= 257 && behind <= newest; ++behind)
            ASSERT_EQ(window.IsFresh(newest - behind), fresh(newest - behind)) << round << " behind " << behind;
    }
    EXPECT_EQ(window.GetNewest(), newest);
}

TEST(HandshakeSeal, ReplaysAndOldCountersAreDroppedReorderingWithinTheWindowIsTaken)
{
    SSessionKeys keys;
    ASSERT_TRUE(CryptoRandom(keys.sendKey, sizeof(keys.sendKey)));
    ASSERT_TRUE(CryptoRandom(keys.sendSalt, sizeof(keys.sendSalt)));
    // Only one direction is used, so the sender's send key and salt are enough, copied into the
    // receiver's receive half.
    SSessionKeys mirror;
    std::copy(std::begin(keys.sendKey), std::end(keys.sendKey), mirror.receiveKey);
    std::copy(std::begin(keys.sendSalt), std::end(keys.sendSalt), mirror.receiveSalt);
    CPacketSeal sender, receiver;
    sender.SetKeys(keys);
    receiver.SetKeys(mirror);

    std::vector<Bytes> sealed;
    for (std::uint32_t sequence = 0; sequence < 300; ++sequence) {
        Bytes packet = MakeGamePacket(sequence, Bytes{1, 0, 0, 0});
        const std::size_t plain = packet.size();
        packet.resize(plain + kSealTagBytes);
        ASSERT_EQ(sender.Seal(packet.data(), plain, packet.size()), packet.size());
        sealed.push_back(packet);
    }
    // Opens a copy, because Open decrypts in place and the same sealed packet is tried again
    // later. A return of 0 means refused.
    const auto open = [&](std::size_t index) {
        Bytes copy = sealed[index];
        return receiver.Open(copy.data(), copy.size()) != 0;
    };
    EXPECT_TRUE(open(10));
    EXPECT_FALSE(open(10)) << "replayed";
    EXPECT_TRUE(open(5)) << "reordered within the window";
    EXPECT_TRUE(open(299));
    EXPECT_FALSE(open(43)) << "256 behind the newest";
    EXPECT_TRUE(open(44)) << "255 behind";
    EXPECT_FALSE(open(299));

    // A changed header byte (in the authenticated part) or body byte does not open.
    for (std::size_t at : {std::size_t(12), std::size_t(27)}) {
        Bytes copy = sealed[200];
        copy[at] ^= 1;
        EXPECT_FALSE(receiver.Open(copy.data(), copy.size())) << at;
    }
    // The two damaged copies carried this same sequence. The true packet must still open, so a
    // failed Open may not mark its counter as seen.
    EXPECT_TRUE(open(200));

    // The sender never seals the same counter twice.
    Bytes again = MakeGamePacket(5, Bytes{1, 0, 0, 0});
    const std::size_t plain = again.size();
    again.resize(plain + kSealTagBytes);
    ASSERT_EQ(sender.Seal(again.data(), plain, again.size()), again.size());
    // Sequences 0 to 299 are already used, so sealing 5 again counts as 5 after a wrap, 2^32 + 5.
    // The send counter stands one past that.
    EXPECT_EQ(sender.GetSendCounter(), (std::uint64_t(1) << 32) + 6);
}

TEST(HandshakeSeal, CountersCarryAcrossTheSequenceWrap)
{
    CPacketSeal seal;
    SSessionKeys keys;
    seal.SetKeys(keys);
    seal.MarkReceived(0xFFFFFFF0u);
    // A 32-bit sequence expands to the 64-bit counter nearest the newest received. From
    // 0xFFFFFFF0, sequence 5 is 21 ahead across the wrap, while 0xFFFFFFE0 is 16 behind and stays
    // below it.
    EXPECT_EQ(seal.ExpandCounter(0x00000005u), 0x100000005u);
    EXPECT_EQ(seal.ExpandCounter(0xFFFFFFE0u), 0xFFFFFFE0u);
    seal.MarkReceived(0x100000005u);
    // With the newest now past the wrap, 0xFFFFFFFA is 11 behind and must not be lifted into the
    // new range.
    EXPECT_EQ(seal.ExpandCounter(0xFFFFFFFAu), 0xFFFFFFFAu);
    EXPECT_EQ(seal.ExpandCounter(0x00000007u), 0x100000007u);
}

TEST(HandshakeSeal, DisconnectIsGenuineOnceAndOnlyForItsSession)
{
    SSessionKeys keys;
    ASSERT_TRUE(CryptoRandom(keys.sendKey, sizeof(keys.sendKey)));
    SSessionKeys mirror;
    std::copy(std::begin(keys.sendKey), std::end(keys.sendKey), mirror.receiveKey);
    CPacketSeal sender, receiver;
    sender.SetKeys(keys);
    receiver.SetKeys(mirror);
    std::uint8_t bodies[kDisconnectRepeats][kDisconnectBytes];
    // Each repeat is written separately and takes its own counter. That is why bodies[0] still
    // passes after bodies[1], while bodies[1] a second time does not.
    for (auto& body : bodies)
        ASSERT_TRUE(WriteDisconnectBody(sender, 42, body));
    EXPECT_TRUE(CheckDisconnectBody(receiver, 42, bodies[1]));
    EXPECT_FALSE(CheckDisconnectBody(receiver, 42, bodies[1])) << "replayed";
    EXPECT_FALSE(CheckDisconnectBody(receiver, 43, bodies[2])) << "another session";
    bodies[2][12] ^= 1;
    EXPECT_FALSE(CheckDisconnectBody(receiver, 42, bodies[2])) << "forged";
    EXPECT_TRUE(CheckDisconnectBody(receiver, 42, bodies[0])) << "an earlier repeat arriving late";
    // A seal without keys cannot write a DISCONNECT and reports false.
    CPacketSeal none;
    EXPECT_FALSE(WriteDisconnectBody(none, 42, bodies[0]));
}
