/*
 * Checks how a 64-bit Steam id is packed, unpacked and judged valid, and how a network address
 * changes kind. MakeId builds the raw values that the id tests and the address test feed in, so
 * the expected results do not lean on the class's own packing. The address test then goes through
 * the IPv4, Steam and local makers and looks at the fields they should leave at zero.
 */
#include "net/NetAddress.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// universe (8 bits) | type (4) | instance (20) | account (32)
std::uint64_t MakeId(std::uint64_t universe, std::uint64_t type, std::uint64_t instance, std::uint64_t account)
{
    // Nothing is masked, so an argument wider than its field would spill into the next one;
    // 0xFFFFF is the largest instance that fits.
    return (universe << 56) | (type << 52) | (instance << 32) | account;
}

TEST(SteamID, ValidityRule)
{
    struct SCase {
        std::uint64_t universe, type, instance, account;
        bool valid;
    };
    const SCase cases[] = {
        {1, 1, 1, 12345, true},   // individual, desktop instance
        {1, 1, 4, 12345, true},   // individual, web instance
        {1, 1, 5, 12345, false},  // instance above 4
        {1, 1, 1, 0, false},      // no account
        {4, 1, 0, 1, true},       // developer universe
        {0, 1, 1, 1, false},      // invalid universe
        {5, 1, 1, 1, false},
        {1, 0, 0, 1, false},      // invalid type
        {1, 11, 0, 1, false},
        {1, 10, 0, 0, true},      // other types need nothing more
        {1, 3, 7, 99, true},      // game server
        {1, 3, 0, 0, false},
        {1, 7, 0, 5, true},       // clan
        {1, 7, 1, 5, false},
        {1, 7, 0, 0, false},
        {1, 4, 0xFFFFF, 0, true}, // anonymous game server
    };
    for (const SCase& c : cases) {
        const CSteamID id(MakeId(c.universe, c.type, c.instance, c.account));
        EXPECT_EQ(id.IsValid(), c.valid) << c.universe << " " << c.type << " " << c.instance << " " << c.account;
    }
}

TEST(SteamID, HalvesCopyAndClear)
{
    const std::uint64_t value = MakeId(1, 1, 1, 0xCAFEu);
    // The high half carries universe, type and instance: for 1, 1, 1 it is 0x01100001, with the
    // account alone in the low half.
    CSteamID id(0xCAFEu, static_cast<std::uint32_t>(value >> 32));
    EXPECT_EQ(id.ConvertToUint64(), value);
    EXPECT_EQ(id.GetAccountID(), 0xCAFEu);
    EXPECT_EQ(id.GetUnAccountInstance(), 1u);
    EXPECT_EQ(id.GetEAccountType(), 1u);
    EXPECT_EQ(id.GetEUniverse(), 1u);
    const CSteamID copy = id;
    EXPECT_EQ(copy, id);
    id.Clear();
    EXPECT_FALSE(id.IsValid());
    EXPECT_EQ(id.ConvertToUint64(), 0u);
}

TEST(NetAddress, MakersClearTheOtherFields)
{
    SIPv4SockAddr socket;
    ASSERT_TRUE(MakeSockAddr(socket, "10.0.0.2", 5001));
    SNetAddress address = SNetAddress::FromSteamID(CSteamID(MakeId(1, 1, 1, 7)));
    // A leftover side makes the zero checked below prove that the new address replaced it.
    address.side = 3;
    address = SNetAddress::FromSockAddr(socket);
    EXPECT_EQ(address.kind, SNetAddress::IPv4);
    EXPECT_EQ(address.steamId, 0u);
    EXPECT_EQ(address.side, 0u);
    EXPECT_EQ(FormatAddress(address.GetSockAddr()), "10.0.0.2:5001");

    const SNetAddress steam = SNetAddress::FromSteamID(CSteamID(MakeId(1, 1, 1, 7)));
    EXPECT_EQ(steam.kind, SNetAddress::Steam);
    EXPECT_EQ(steam.GetSteamID().GetAccountID(), 7u);
    EXPECT_EQ(steam.side, 0u);

    SNetAddress local = SNetAddress::FromSide(1);
    EXPECT_EQ(local.kind, SNetAddress::Local);
    EXPECT_EQ(local.steamId, 0u);
    // Reads back as the low byte only: 0x102 becomes 0x02.
    local.SetSide(0x102);
    EXPECT_EQ(local.GetSide(), 0x02);
}

} // namespace
