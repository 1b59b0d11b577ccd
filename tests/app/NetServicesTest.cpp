/*
 * Exercises the services underneath the application one at a time: sockets, web requests, Steam,
 * addresses, the server thread's controls, game settings and the network transport, and finally
 * the list that fixes their start order. A recurring rule is that stopping twice, or before any
 * start, does no harm, and that starting again while running succeeds. Much of this state is
 * global to the process, so tests that change the language, the debug flags or the simulated
 * network put neutral values back before they end.
 */
#include "app/CoreServices.h"
#include "core/ByteRingBuffer.h"
#include "game/session/GameSettings.h"
#include "net/NetAddress.h"
#include "net/NetTransport.h"
#include "net/ServerThread.h"
#include "net/Sockets.h"
#include "net/SteamPlatform.h"
#include "net/WebRequests.h"
#include "platform/steam/SteamApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Sockets, TwoInProcessRingsOfHalfAMegabyte)
{
    ShutdownSockets(); // nothing started: harmless
    ASSERT_TRUE(InitSockets());
    CByteRingBuffer* toServer = GetLocalPacketRing(kRingToServer);
    CByteRingBuffer* toClient = GetLocalPacketRing(kRingToClient);
    ASSERT_NE(toServer, nullptr);
    ASSERT_NE(toClient, nullptr);
    EXPECT_NE(toServer, toClient);
    // One byte always stays free: capacity - 9 payload bytes fit, one more does not.
    std::vector<std::uint8_t> payload(kLocalPacketRingBytes - 9, 0xAB);
    // The oversized write comes first, while the ring is empty, so only its size can be the reason
    // for the refusal. The next write then needs all the room there is, which shows that the
    // refused one left nothing behind.
    EXPECT_FALSE(toServer->Write(1, payload.data(), static_cast<std::uint32_t>(payload.size() + 1)));
    EXPECT_TRUE(toServer->Write(1, payload.data(), static_cast<std::uint32_t>(payload.size())));
    ASSERT_TRUE(InitSockets()); // again: the old rings go first
    // Index 2 is one past the two rings and gives null even while the sockets are up. The pointers
    // fetched earlier belong to the old rings and must not be used from here on.
    EXPECT_EQ(GetLocalPacketRing(static_cast<ELocalRing>(2)), nullptr);
    ShutdownSockets();
    ShutdownSockets();
    EXPECT_EQ(GetLocalPacketRing(kRingToServer), nullptr);
}

TEST(WebRequests, StartAndStopTheLibrary)
{
    ASSERT_TRUE(InitWebRequests());
    ASSERT_TRUE(InitWebRequests()); // cleans up the earlier start first
    ShutdownWebRequests();
    ShutdownWebRequests();
}

TEST(SteamPlatform, ReportsNotRunningAndTheOsUser)
{
    EXPECT_FALSE(IsSteamRunning());
    ASSERT_TRUE(CreateSteamPlatform()); // no Steam client is no failure
    ASSERT_NE(GetSteamPlatform(), nullptr);
    EXPECT_FALSE(IsSteamRunning());
    // The name has to be usable without a Steam client as well.
    EXPECT_FALSE(GetSteamPlatform()->GetPersonaName().empty());
    EXPECT_EQ(GetSteamLanguageName(), "ENGLISH");
    GetSteamPlatform()->Update(0.1f);
    DestroySteamPlatform();
    DestroySteamPlatform();
    EXPECT_EQ(GetSteamPlatform(), nullptr);

    Platform::Steam::SetGameLanguage("german");
    EXPECT_EQ(Platform::Steam::GetCurrentGameLanguage(), "german");
    // The language outlives this test, so English is put back for whatever runs next in the
    // process.
    Platform::Steam::SetGameLanguage("english");
}

TEST(SteamID, ValidityRule)
{
    // Packs the four parts into 64 bits: account in the low 32, instance from bit 32, type from
    // bit 52, universe from bit 56. id(1, 1, 1, 42) gives 0x011000010000002A. Nothing is masked,
    // so an instance must stay below 2^20 or it spills into the type.
    auto id = [](std::uint64_t universe, std::uint64_t type, std::uint64_t instance, std::uint64_t account) {
        return CSteamID((universe << 56) | (type << 52) | (instance << 32) | account);
    };
    struct SCase {
        CSteamID steamId;
        bool valid;
    };
    // The account type decides how the other parts are judged: instance 1 is fine for type 1 but
    // makes type 7 invalid.
    const SCase cases[] = {
        {id(1, 1, 1, 42), true},   // individual
        {id(1, 1, 5, 42), false},  // individual instance above 4
        {id(1, 1, 1, 0), false},   // individual without account
        {id(1, 7, 0, 42), true},   // clan
        {id(1, 7, 1, 42), false},  // clan with an instance
        {id(1, 3, 0, 0), false},   // game server without account
        {id(1, 8, 0x80000, 9), true}, // chat (lobby)
        {id(0, 1, 1, 42), false},  // universe 0
        {id(5, 1, 1, 42), false},  // universe 5
        {id(1, 0, 0, 42), false},  // account type 0
        {id(1, 11, 0, 42), false}, // account type 11
        {CSteamID(), false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.steamId.ConvertToUint64());
        EXPECT_EQ(c.steamId.IsValid(), c.valid);
    }
}

TEST(NetAddress, SockAddrFromDottedText)
{
    SIPv4SockAddr address;
    EXPECT_TRUE(MakeSockAddr(address, "10.20.30.40", 0x12345)); // the port is cut to 16 bits
    EXPECT_EQ(address.family, kAddressFamilyIPv4);
    // 0x12345 loses its top digit and becomes 0x2345, which is 9029.
    EXPECT_EQ(FormatAddress(address), "10.20.30.40:9029");
    std::uint8_t bytes[4];
    // Copying the raw bytes checks the order in memory, so the test holds on any byte order of the
    // machine.
    std::memcpy(bytes, &address.address, 4);
    EXPECT_EQ(bytes[0], 10); // network order: the first part first
    EXPECT_FALSE(MakeSockAddr(address, "10.20.30", 80));
    // A failed parse overwrites the address, so the one from the earlier success cannot be used by
    // mistake.
    EXPECT_EQ(address.address, kAddressNone);
    EXPECT_FALSE(MakeSockAddr(address, nullptr, 80));

    const SNetAddress local = SNetAddress::FromSide(1);
    EXPECT_EQ(local.kind, SNetAddress::Local);
    EXPECT_EQ(local.GetSide(), 1);
    // The low word comes first. The high word 0x01100001 means universe 1, type 1, instance 1.
    const SNetAddress steam = SNetAddress::FromSteamID(CSteamID(7u, 0x01100001u));
    EXPECT_EQ(steam.kind, SNetAddress::Steam);
    EXPECT_EQ(steam.GetSteamID().GetAccountID(), 7u);
}

TEST(ServerThread, CallsWithoutARunningServerDoNothing)
{
    EXPECT_FALSE(IsServerRunning());
    PostServerSuspend();
    PostServerResume();
    PostServerThreadEvent(17);
    // Requests posted with no server are dropped rather than kept, so a server started later does
    // not begin with a stale suspend.
    EXPECT_FALSE(IsServerRequestPending());
    StopServerThread();

    SetDrawEntityDebug(true);
    SetDrawDropDebug(true);
    SetDrawServerPhysicsDebug(true);
    // Clearing one flag has to leave the other two bits set, so each switch may touch only its own
    // bit.
    SetDrawServerPhysicsDebug(false);
    EXPECT_EQ(GetServerDebugFlags(), kServerDebugEntity | kServerDebugDrop);
    SetDrawEntityDebug(false);
    SetDrawDropDebug(false);
}

TEST(GameSettings, Defaults)
{
    SGameSettings settings;
    // Values other than the defaults go in first, so the checks below prove that Reset writes
    // these fields.
    settings.gameMode = 5;
    settings.level = 0;
    settings.Reset();
    EXPECT_EQ(settings.gameMode, 1);
    EXPECT_EQ(settings.matchParameter, 0);
    EXPECT_EQ(settings.hardcore + settings.mainQuest, 0);
    EXPECT_EQ(settings.level, 1);
}

TEST(NetTransport, BuffersAndCryptoAllocator)
{
    EXPECT_TRUE(InitNetTransport());
    ASSERT_NE(GetNetTransport(), nullptr);
    EXPECT_TRUE(InitNetTransport());
    ShutdownNetTransport();
    ShutdownNetTransport();
    EXPECT_EQ(GetNetTransport(), nullptr);

    void* zeroed = CryptoCalloc(4, 8);
    ASSERT_NE(zeroed, nullptr);
    // Four elements of eight bytes make 32, so index 31 is the last byte.
    EXPECT_EQ(static_cast<unsigned char*>(zeroed)[31], 0);
    CryptoFree(zeroed);
    EXPECT_EQ(CryptoCalloc(SIZE_MAX / 2, 4), nullptr); // overflow
    CryptoFree(nullptr);

    SetNetworkSimulation(0.1f, 0.5f, 300);
    EXPECT_FLOAT_EQ(GetNetworkSimulation().pingSeconds, 0.1f);
    EXPECT_EQ(GetNetworkSimulation().uploadRate, 300u);
    SetNetworkSimulation(0.0f, 0.0f, 0);
}

TEST(CoreServices, StartChainOrder)
{
    std::size_t count = 0;
    const SServiceStep* steps = GetCoreServiceSteps(count);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(steps[i].name);
    const std::vector<std::string> expected = {
        "the platform file layer", "the socket layer",        "the file-system flag",  "the memory manager",
        "the file system",         "the profiler",            "the web-request library", "the animation system",
        "the Steam platform",      "the graphics system"};
    EXPECT_EQ(names, expected);
    // The application object destroys the rasterizer; every other step stops here.
    for (std::size_t i = 0; i + 1 < count; ++i)
        EXPECT_NE(steps[i].stop, nullptr) << steps[i].name;
    EXPECT_EQ(steps[count - 1].stop, nullptr);
}

} // namespace
