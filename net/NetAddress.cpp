/*
 * Converts addresses between text, network-order integers and the game's address records. The
 * byte-order helpers work on bytes in memory rather than on the host's integer layout, and the
 * parsing, formatting and socket address functions build on them. The Steam id check and the
 * SNetAddress factories stand apart from that and keep no shared state.
 */
#include "net/NetAddress.h"

#include <cstring>

std::uint16_t HostToNet16(std::uint16_t value)
{
    // Shifts pick the bytes by value, so the high byte comes first in memory on any host: port 80
    // (0x0050) is stored as 00 50.
    const std::uint8_t bytes[2] = {std::uint8_t(value >> 8), std::uint8_t(value)};
    std::uint16_t result;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

std::uint16_t NetToHost16(std::uint16_t value)
{
    std::uint8_t bytes[2];
    std::memcpy(bytes, &value, sizeof bytes);
    return std::uint16_t((bytes[0] << 8) | bytes[1]);
}

std::uint32_t MakeIPv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    const std::uint8_t bytes[4] = {a, b, c, d};
    std::uint32_t result;
    std::memcpy(&result, bytes, sizeof result);
    return result;
}

bool ParseDottedAddress(const char* text, std::uint32_t& address)
{
    if (!text)
        return false;
    std::uint8_t parts[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        // Each part needs a digit, so an empty text and "1..2.3" fail here.
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + unsigned(*p - '0');
            // Checked at every digit, so value cannot overflow: "256" fails at its third digit and
            // "0001" at its fourth. Leading zeros do not mean octal; "010" is 10.
            if (++digits > 3 || value > 255)
                return false;
            ++p;
        }
        parts[i] = std::uint8_t(value);
        if (i < 3) {
            if (*p != '.')
                return false;
            ++p;
        }
    }
    // Text after the fourth part, even a space or a port, makes the address invalid.
    if (*p != '\0')
        return false;
    // Written on success alone; after a failure the caller's value is unchanged.
    address = MakeIPv4Address(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

std::string FormatAddress(const SIPv4SockAddr& address)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &address.address, sizeof bytes);
    std::string text;
    for (int i = 0; i < 4; ++i) {
        if (i)
            text.push_back('.');
        text += std::to_string(bytes[i]);
    }
    text.push_back(':');
    text += std::to_string(NetToHost16(address.port));
    return text;
}

bool MakeSockAddr(SIPv4SockAddr& out, const char* dotted, std::uint32_t port)
{
    out = SIPv4SockAddr{};
    out.family = kAddressFamilyIPv4;
    out.port = HostToNet16(std::uint16_t(port));
    std::uint32_t address = kAddressNone;
    const bool parsed = ParseDottedAddress(dotted, address);
    out.address = parsed ? address : kAddressNone;
    return parsed;
}

bool CSteamID::IsValid() const
{
    const std::uint32_t type = GetEAccountType();
    const std::uint32_t universe = GetEUniverse();
    if (type < 1 || type > 10 || universe < 1 || universe > 4)
        return false;
    constexpr std::uint32_t kIndividual = 1;
    constexpr std::uint32_t kGameServer = 3;
    constexpr std::uint32_t kClan = 7;
    // An individual needs an account number and an instance of 0 to 4. The types not named in
    // these checks pass on type and universe alone.
    if (type == kIndividual && (GetAccountID() == 0 || GetUnAccountInstance() > 4))
        return false;
    if (type == kClan && (GetAccountID() == 0 || GetUnAccountInstance() != 0))
        return false;
    if (type == kGameServer && GetAccountID() == 0)
        return false;
    return true;
}

SNetAddress SNetAddress::FromSockAddr(const SIPv4SockAddr& address)
{
    SNetAddress result;
    result.kind = IPv4;
    result.ipv4 = address;
    return result;
}

SNetAddress SNetAddress::FromSteamID(const CSteamID& id)
{
    SNetAddress result;
    result.kind = Steam;
    result.steamId = id.ConvertToUint64();
    return result;
}

SNetAddress SNetAddress::FromSide(std::uint8_t side)
{
    SNetAddress result;
    result.kind = Local;
    result.side = side;
    return result;
}
