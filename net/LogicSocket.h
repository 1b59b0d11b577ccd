#pragma once
// The socket a connection sends through, one interface over three kinds:
// 0 the in-process rings that link a client and a server in one process,
// 1 IPv4 UDP, 2 Steam peer-to-peer. Every kind carries datagrams of at most
// 1200 bytes and applies the network simulation on its sending side. A
// server listens on the ring and on UDP at once, through two sockets.

#include "net/NetAddress.h"
#include "net/NetSimulation.h"
#include "net/NetTransport.h"
#include "net/Packet.h"
#include "platform/net/UdpSocket.h"

#include <cstddef>
#include <cstdint>

class CByteRingBuffer;

// A client with the local flag binds the first free port of these.
inline constexpr std::uint16_t kLocalClientFirstPort = 5001;
inline constexpr std::uint16_t kLocalClientLastPort = 5016;
// One datagram per ring record, under this tag.
inline constexpr std::uint32_t kRingPacketTag = 1;

enum class ELogicSocketError : std::uint8_t {
    None,
    NotOpen,
    Connection, // the kind cannot be opened here (Steam without a client)
    NoRing,     // the socket layer is down
    PortInUse,  // no port of the range was free
    BadAddress, // a destination of another kind than the socket
    TooLarge,   // a datagram above 1200 bytes
};

struct SLogicSocketSetup {
    SNetAddress::EKind kind = SNetAddress::Local;
    bool serverEnd = false;         // ring: which end this socket is
    std::uint32_t bindAddress = 0;  // UDP, network order; 0 any
    std::uint16_t firstPort = 0;    // UDP; 0 a port the system picks
    std::uint16_t lastPort = 0;     // UDP: searched up to here (below firstPort: firstPort only)
};

// The UDP port a server binds: the direct port in direct-IP mode, SERVER_PORT otherwise.
std::uint16_t GetServerBindPort(bool directIp, std::uint16_t directPort, std::uint16_t serverPort);
// A client's UDP socket: 5001-5016 with the local flag, else an ephemeral port.
SLogicSocketSetup MakeClientUdpSetup(bool localFlag);

using NetClockFn = std::int64_t (*)();

class CLogicSocket {
public:
    CLogicSocket();
    ~CLogicSocket();
    CLogicSocket(const CLogicSocket&) = delete;
    CLogicSocket& operator=(const CLogicSocket&) = delete;

    // Closes any earlier state; the network simulation is taken from
    // SetNetworkSimulation's values. False with GetLastError set on failure.
    bool Open(const SLogicSocketSetup& setup);
    void Close();
    bool IsOpen() const { return open; }
    SNetAddress::EKind GetKind() const { return kind; }
    // The bound UDP port, 0 otherwise.
    std::uint16_t GetPort() const { return udp.GetPort(); }
    ELogicSocketError GetLastError() const { return lastError; }

    // Hands a datagram over. True when it was taken, also when the simulation
    // or a full ring then drops it (as loss would); false for a closed
    // socket, a destination of another kind or a datagram above 1200 bytes.
    bool Send(const SNetAddress& to, const void* data, std::size_t size);
    // One datagram into buffer (capacity at least kReceiveBufferBytes);
    // false when none is queued. Datagrams above 1200 bytes are dropped unread.
    bool Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& size, SNetAddress& from);
    // Sends this socket's delayed datagrams now due; Send and Receive do it
    // too, so a socket that is polled each frame needs no more.
    void Update();
    // How often the peer has polled its end: only a ring socket whose other
    // end is held in this process knows (false otherwise).
    bool GetPeerPolls(std::uint64_t& polls) const;

    // The receive order and the sockets count into the same record.
    SNetCounters& GetCounters() { return counters; }
    const SNetCounters& GetCounters() const { return counters; }

    // For tests and tools: replace the simulated conditions, seed the loss
    // generator, run on another clock (monotonic nanoseconds).
    void SetSimulation(const SNetworkSimulation& settings) { simulator.Configure(settings); }
    void SetRandomSeed(std::uint32_t seed) { simulator.SetSeed(seed); }
    void SetClock(NetClockFn clock);
    const CNetSimulator& GetSimulator() const { return simulator; }

private:
    // Puts a datagram on the wire now.
    void Deliver(const SNetAddress& to, const std::uint8_t* data, std::size_t size);
    bool ReceiveRing(std::uint8_t* buffer, std::size_t& size, SNetAddress& from);
    bool ReceiveUdp(std::uint8_t* buffer, std::size_t& size, SNetAddress& from);

    SNetAddress::EKind kind = SNetAddress::Local;
    bool open = false;
    bool serverEnd = false;
    ELogicSocketError lastError = ELogicSocketError::NotOpen;
    CByteRingBuffer* sendRing = nullptr;
    CByteRingBuffer* receiveRing = nullptr;
    Platform::Net::CUdpSocket udp;
    CNetSimulator simulator;
    NetClockFn clock;
    SNetCounters counters;
};

// A server's two sockets: the ring's server end and UDP on port (address any).
bool OpenServerSockets(CLogicSocket& ring, CLogicSocket& udp, std::uint16_t port);
