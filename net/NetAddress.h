#pragma once
// Network addresses as the game keeps them: the 16-byte IPv4 socket address
// (laid out like sockaddr_in, port and address in network byte order), Steam
// ids, and the peer address that names either or an in-process side.

#include <cstdint>
#include <string>

constexpr std::uint16_t kAddressFamilyIPv4 = 2;
constexpr std::uint32_t kAddressNone = 0xFFFFFFFFu;

struct SIPv4SockAddr {
    std::uint16_t family = 0;
    std::uint16_t port = 0;    // network byte order
    std::uint32_t address = 0; // network byte order
    std::uint8_t zero[8] = {};
};
static_assert(sizeof(SIPv4SockAddr) == 16, "an IPv4 socket address is 16 bytes");

// Host to network order and back, independent of the host's byte order.
std::uint16_t HostToNet16(std::uint16_t value);
std::uint16_t NetToHost16(std::uint16_t value);
// Builds the network-order address from its four dotted parts, first part first.
std::uint32_t MakeIPv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d);

// Parses strict dotted-quad text ("a.b.c.d", each 0..255, decimal, nothing
// else): the network-order address, or false.
bool ParseDottedAddress(const char* text, std::uint32_t& address);
std::string FormatAddress(const SIPv4SockAddr& address); // "a.b.c.d:port"

// Zeroes the record and fills family, port and address. A text that is no
// dotted address gives kAddressNone and false.
bool MakeSockAddr(SIPv4SockAddr& out, const char* dotted, std::uint32_t port);

class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(std::uint64_t value) : value(value) {}
    CSteamID(std::uint32_t accountId, std::uint32_t high) : value((std::uint64_t(high) << 32) | accountId) {}

    std::uint64_t ConvertToUint64() const { return value; }
    void Clear() { value = 0; }
    std::uint32_t GetAccountID() const { return std::uint32_t(value); }
    std::uint32_t GetUnAccountInstance() const { return std::uint32_t(value >> 32) & 0xFFFFFu; }
    std::uint32_t GetEAccountType() const { return std::uint32_t(value >> 52) & 0xFu; }
    std::uint32_t GetEUniverse() const { return std::uint32_t(value >> 56) & 0xFFu; }
    // The Steamworks validity rule.
    bool IsValid() const;
    bool operator==(const CSteamID& other) const { return value == other.value; }

private:
    std::uint64_t value = 0;
};

struct SNetAddress {
    enum EKind : std::uint32_t { Local = 0, IPv4 = 1, Steam = 2 };

    std::uint32_t kind = Local;
    SIPv4SockAddr ipv4;
    std::uint64_t steamId = 0;
    std::uint32_t side = 0; // a byte for local addresses

    const SIPv4SockAddr& GetSockAddr() const { return ipv4; }
    CSteamID GetSteamID() const { return CSteamID(steamId); }
    std::uint8_t GetSide() const { return std::uint8_t(side); }
    void SetSide(std::uint32_t value) { side = value; }

    static SNetAddress FromSockAddr(const SIPv4SockAddr& address);
    static SNetAddress FromSteamID(const CSteamID& id);
    static SNetAddress FromSide(std::uint8_t side);
};
