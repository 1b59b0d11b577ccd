/*
 * Checks how command line text becomes start requests. ParseCommandLine fills an SStartRequests
 * with connect, lobby and level requests and returns the remaining switches, while
 * ParseAddressWithPort, FormatAddress and CCommandLine are also tested directly. Most tests walk a
 * table whose rows pair an input with its expected results, using a new request object per row.
 * The last test covers FormatString, which cuts text to its buffer.
 */
#include "app/CommandLine.h"
#include "app/FormatString.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the expected address by hand, with the port in network byte order, so that the parser's
// result can be compared as raw bytes.
SIPv4SockAddr Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port)
{
    SIPv4SockAddr address;
    address.family = kAddressFamilyIPv4;
    address.address = MakeIPv4Address(a, b, c, d);
    address.port = HostToNet16(port);
    return address;
}

// Compares every byte of the structures, including any that Address does not assign, so both sides
// must start from the same default state.
bool SameAddress(const SIPv4SockAddr& x, const SIPv4SockAddr& y)
{
    return std::memcmp(&x, &y, sizeof x) == 0;
}

TEST(CommandLine, OptionsAreWholeWords)
{
    struct SCase {
        const char* line;
        // An input, not an expectation: whether Steam is available. The fields after it are the
        // expected results.
        bool steam;
        bool pending;
        bool local;
        // Expected for a local connect, for a plain connect without Steam, and whenever
        // "+ip_server" stands as its own word.
        bool directAddress;
        bool lobby;
    };
    const SCase cases[] = {
        {"", false, false, false, false, false},
        {"+connect_local 10.0.0.2:27015", false, true, true, true, false},
        // "+connect" is not found inside "+connect_local", with or without Steam.
        {"+connect_local 10.0.0.2:27015", true, true, true, true, false},
        // Without Steam the address is reached over plain IPv4.
        {"+connect 10.0.0.3:27015", false, true, false, true, false},
        {"+connect 10.0.0.3:27015", true, true, false, false, false},
        {"+connect 10.0.0.3:27015 +ip_server", true, true, false, true, false},
        {"+connect 10.0.0.3", false, false, false, false, false},
        // Both parse: the later "+connect" replaces the local connect, the switch stays.
        {"+connect_local 10.0.0.2:1 +connect 10.0.0.3:2", true, true, false, true, false},
        {"+ip_server", false, false, false, true, false},
        {"+ip_serverx", false, false, false, false, false},
        {"x+ip_server", false, false, false, false, false},
        {"+connect_lobby 109775241058543776", true, false, false, false, true},
        {"+connect_lobby 109775241058543776", false, false, false, false, false},
        {"+connect_lobby 12", true, false, false, false, false}, // not a valid Steam id
        {"+connect", true, false, false, false, false},          // option without argument
        {"+connect_local", false, false, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        // New for each row, because ParseCommandLine leaves fields alone when their option is
        // missing or bad; a shared object would carry results over.
        SStartRequests requests;
        ParseCommandLine(c.line, c.steam, requests);
        EXPECT_EQ(requests.connect.pending, c.pending);
        EXPECT_EQ(requests.connect.local, c.local);
        EXPECT_EQ(requests.directAddress, c.directAddress);
        EXPECT_EQ(requests.lobbyJoin.pending, c.lobby);
    }
}

TEST(CommandLine, AddressesAreRangeChecked)
{
    struct SCase {
        const char* text;
        bool valid;
    };
    const SCase cases[] = {
        {"127.0.0.1:27015", true},   {"255.255.255.255:65535", true}, {"0.0.0.0:1", true},
        {"300.0.0.1:27015", false},  {"1.2.3.256:80", false},         {"1.2.3.4:0", false},
        {"1.2.3.4:65536", false},    {"1.2.3.4:", false},             {"1.2.3:80", false},
        {"1.2.3.4.5:80", false},     {"a.b.c.d:80", false},           {"1.2.3.4:80x", false},
        {"-1.2.3.4:80", false},      {"1.2.3.4", false},              {"01.2.3.4:99999999999999999999", false},
        {"lobby", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        SIPv4SockAddr address;
        EXPECT_EQ(ParseAddressWithPort(c.text, address), c.valid);
    }
    SIPv4SockAddr address;
    ASSERT_TRUE(ParseAddressWithPort("192.168.1.20:27016", address));
    // The text goes to bytes and back: the bytes are checked against a hand-built address, then
    // formatting must give the same text again.
    EXPECT_TRUE(SameAddress(address, Address(192, 168, 1, 20, 27016)));
    EXPECT_EQ(FormatAddress(address), "192.168.1.20:27016");
}

TEST(CommandLine, ConnectStoresThePeerAddress)
{
    SStartRequests requests;
    // The unknown words "-x" and "-y" around the option are passed over without disturbing it.
    ParseCommandLine("-x +connect_local 10.1.2.3:4000 -y", false, requests);
    ASSERT_TRUE(requests.connect.pending);
    EXPECT_EQ(requests.connect.address.kind, SNetAddress::IPv4);
    EXPECT_EQ(requests.connect.address.steamId, 0u);
    EXPECT_TRUE(SameAddress(requests.connect.address.GetSockAddr(), Address(10, 1, 2, 3, 4000)));

    // A bad address leaves an earlier request alone.
    ParseCommandLine("+connect_local 10.1.2.300:4000", false, requests);
    EXPECT_TRUE(SameAddress(requests.connect.address.GetSockAddr(), Address(10, 1, 2, 3, 4000)));
}

TEST(CommandLine, FlagsLevelsAndFrames)
{
    struct SCase {
        const char* line;
        bool finalTextures;
        bool levelRequested;
        // -1 when no level was asked for. A negative level can still be requested, as
        // "+load_dungeon -2" shows, so levelRequested is what tells the two apart, not the sign.
        std::int32_t level;
        std::uint32_t frames;
        // Has a default so that the rows which do not concern it can leave it out.
        bool frameStats = false;
    };
    // Numbers must fill their word and fit: "7x" is refused, and so is 4294967296, which is 2^32
    // and would become level 0 if cut to 32 bits. A refused value leaves the default, -1 for the
    // level and 0 for the frames.
    const SCase cases[] = {
        {"+force_final_textures", true, false, -1, 0},
        {"+force_final_textures_not", false, false, -1, 0},
        {"+load_dungeon 7", false, true, 7, 0},
        {"+load_dungeon -2", false, true, -2, 0},
        {"+load_dungeon 7x", false, false, -1, 0},
        {"+load_dungeon 4294967296", false, false, -1, 0},
        {"+load_dungeon", false, false, -1, 0},
        {"+max_frames 120 +force_final_textures", true, false, -1, 120},
        {"+max_frames -1", false, false, -1, 0},
        {"+max_frames 300 +frame_stats", false, false, -1, 300, true},
        {"+frame_statsx", false, false, -1, 0, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        SStartRequests requests;
        const SCommandLineResult result = ParseCommandLine(c.line, false, requests);
        EXPECT_EQ(result.finalTextures, c.finalTextures);
        EXPECT_EQ(requests.levelRequested, c.levelRequested);
        EXPECT_EQ(requests.requestedLevel, c.level);
        EXPECT_EQ(result.maxFrames, c.frames);
        EXPECT_EQ(result.frameStats, c.frameStats);
    }
}

TEST(CommandLine, JoinAndWords)
{
    const char* argv[] = {"game", "+connect", "1.2.3.4:5", "+ip_server"};
    // The first argument, the program's name, is left out: four arguments give three words.
    EXPECT_EQ(CCommandLine::Join(4, argv), "+connect 1.2.3.4:5 +ip_server");
    // Runs of spaces and tabs count as one separator, and those at either end add no empty words.
    const CCommandLine line("  +a\t b  ");
    std::string argument;
    ASSERT_TRUE(line.GetArgument("+a", argument));
    EXPECT_EQ(argument, "b");
    // "b" is a word of the line but the last one, so it has no argument to return.
    EXPECT_FALSE(line.GetArgument("b", argument));
}

TEST(FormatString, AlwaysTerminatesAndReturnsTheFullLength)
{
    char buffer[8];
    // Filled with a visible character so that a missing terminator would show in the comparison
    // below.
    std::memset(buffer, 'x', sizeof buffer);
    // The full text "abcdef-42" has 9 characters. The buffer of 8 takes the first 7 and the
    // terminator, yet the return value is still 9.
    EXPECT_EQ(FormatString(buffer, sizeof buffer, "%s-%d", "abcdef", 42), 9);
    EXPECT_STREQ(buffer, "abcdef-");
    EXPECT_EQ(FormatString(buffer, sizeof buffer, "%d", 5), 1);
    EXPECT_STREQ(buffer, "5");
    EXPECT_EQ(FormatString(buffer, 0, "%d", 5), -1); // nothing to write into
}

} // namespace
