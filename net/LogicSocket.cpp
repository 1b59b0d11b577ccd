/*
 * Moves datagrams over an in-process ring or UDP behind one set of calls. Open picks the transport
 * and takes the simulation settings; Send then either delivers at once or submits to the
 * simulator, whose delayed datagrams go out through Update and Deliver. Receive flushes that same
 * queue before it reads, so a socket that merely polls still sends what is due. Counters are
 * shared by both directions and start again from zero at Close. The open flag is set last in Open,
 * which lets the failure paths call Close without releasing a ring hold that was not taken.
 */
#include "net/LogicSocket.h"

#include "core/ByteRingBuffer.h"
#include "net/Sockets.h"
#include "platform/Clock.h"

#include <cstring>

namespace {
// A flood of oversized datagrams must not keep one Receive call busy.
constexpr int kMaxSkippedPerReceive = 64;

// The ring each end reads; the other end writes it.
ELocalRing ReadRingOf(bool serverEnd) { return serverEnd ? kRingToServer : kRingToClient; }
} // namespace

std::uint16_t GetServerBindPort(bool directIp, std::uint16_t directPort, std::uint16_t serverPort)
{
    return directIp ? directPort : serverPort;
}

SLogicSocketSetup MakeClientUdpSetup(bool localFlag)
{
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    // Without the flag both ports stay 0, so the system picks one.
    if (localFlag) {
        setup.firstPort = kLocalClientFirstPort;
        setup.lastPort = kLocalClientLastPort;
    }
    return setup;
}

CLogicSocket::CLogicSocket() : clock(&Platform::MonotonicNanoseconds)
{
}

CLogicSocket::~CLogicSocket()
{
    Close();
}

void CLogicSocket::SetClock(NetClockFn newClock)
{
    clock = newClock ? newClock : &Platform::MonotonicNanoseconds;
}

bool CLogicSocket::Open(const SLogicSocketSetup& setup)
{
    // Releases a ring hold from an earlier Open while kind and serverEnd still describe it; both
    // are overwritten below.
    Close();
    kind = setup.kind;
    simulator.Configure(GetNetworkSimulation());
    simulator.SetSeed(static_cast<std::uint32_t>(clock()));
    switch (setup.kind) {
    case SNetAddress::Local:
        // An end sends into the ring the other end reads. For the server end that is
        // kRingToClient, while it reads kRingToServer itself.
        sendRing = GetLocalPacketRing(ReadRingOf(!setup.serverEnd));
        receiveRing = GetLocalPacketRing(ReadRingOf(setup.serverEnd));
        if (!sendRing || !receiveRing) {
            lastError = ELogicSocketError::NoRing;
            Close();
            return false;
        }
        // Close uses this value to release the same ring that is marked as held here.
        serverEnd = setup.serverEnd;
        NoteLocalRingHeld(ReadRingOf(serverEnd), true);
        break;
    case SNetAddress::IPv4: {
        // A lastPort below firstPort leaves a range of one port. The loop counts in 32 bits
        // because a 16-bit port would wrap from 65535 to 0 and never pass a last port of 65535.
        const std::uint32_t last = setup.lastPort > setup.firstPort ? setup.lastPort : setup.firstPort;
        bool bound = false;
        for (std::uint32_t port = setup.firstPort; port <= last && !bound; ++port)
            bound = udp.Open(setup.bindAddress, static_cast<std::uint16_t>(port));
        if (!bound) {
            lastError = ELogicSocketError::PortInUse;
            Close();
            return false;
        }
        break;
    }
    default:
        // Peer-to-peer needs a running Steam client; the stand-in has none.
        lastError = ELogicSocketError::Connection;
        Close();
        return false;
    }
    open = true;
    lastError = ELogicSocketError::None;
    return true;
}

void CLogicSocket::Close()
{
    // Tested before open is cleared below, since open is what says that the hold was taken.
    if (open && kind == SNetAddress::Local)
        NoteLocalRingHeld(ReadRingOf(serverEnd), false);
    udp.Close();
    simulator.Clear();
    sendRing = nullptr;
    receiveRing = nullptr;
    open = false;
    counters = SNetCounters{};
}

bool CLogicSocket::Send(const SNetAddress& to, const void* data, std::size_t size)
{
    if (!open) {
        lastError = ELogicSocketError::NotOpen;
        return false;
    }
    if (to.kind != kind) {
        lastError = ELogicSocketError::BadAddress;
        return false;
    }
    if (size > kMaxDatagramBytes || (size > 0 && !data)) {
        lastError = ELogicSocketError::TooLarge;
        return false;
    }
    // Delayed datagrams that are due by now go out ahead of this one.
    Update();
    // Counted before the simulation decides, so datagrams it loses are part of the outgoing totals
    // too.
    ++counters.packetsOut;
    counters.bytesOut += size;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!simulator.IsActive()) {
        Deliver(to, bytes, size);
        return true;
    }
    switch (simulator.Submit(clock(), to, bytes, size)) {
    case CNetSimulator::EOutcome::Lost:
        counters.Drop(ENetDrop::Loss);
        break;
    case CNetSimulator::EOutcome::QueueFull:
        counters.Drop(ENetDrop::QueueFull);
        break;
    case CNetSimulator::EOutcome::Queued:
        // A zero delay with no rate limit still goes out at once.
        Update();
        break;
    }
    return true;
}

void CLogicSocket::Update()
{
    if (!open)
        return;
    // One clock reading serves the whole loop, so datagrams that fall due while it runs wait for
    // the next call.
    const std::int64_t now = clock();
    while (const SDelayedPacket* due = simulator.PeekDue(now)) {
        // The datagram is popped after delivery because due points into the simulator's queue.
        Deliver(due->to, due->data.data(), due->data.size());
        simulator.Pop();
    }
}

void CLogicSocket::Deliver(const SNetAddress& to, const std::uint8_t* data, std::size_t size)
{
    if (kind == SNetAddress::Local) {
        // A ring that does not take the record counts as loss, and Send still returns true.
        if (!sendRing->Write(kRingPacketTag, data, static_cast<std::uint32_t>(size)))
            counters.Drop(ENetDrop::Loss);
        return;
    }
    // The address goes on in network order as stored; the port alone is turned to host order.
    const SIPv4SockAddr& address = to.GetSockAddr();
    if (!udp.Send(address.address, NetToHost16(address.port), data, size))
        counters.Drop(ENetDrop::SendError);
}

bool CLogicSocket::Receive(std::uint8_t* buffer, std::size_t capacity, std::size_t& size, SNetAddress& from)
{
    size = 0;
    // The read paths below fill up to kReceiveBufferBytes without asking for the capacity, so a
    // smaller buffer is refused here.
    if (!open || !buffer || capacity < kReceiveBufferBytes)
        return false;
    Update();
    const bool got = kind == SNetAddress::Local ? ReceiveRing(buffer, size, from) : ReceiveUdp(buffer, size, from);
    if (got) {
        ++counters.packetsIn;
        counters.bytesIn += size;
    }
    return got;
}

bool CLogicSocket::GetPeerPolls(std::uint64_t& polls) const
{
    // Asks about the ring this end writes, because that is the one the peer polls.
    return open && kind == SNetAddress::Local && GetLocalRingPolls(ReadRingOf(!serverEnd), polls);
}

bool CLogicSocket::ReceiveRing(std::uint8_t* buffer, std::size_t& size, SNetAddress& from)
{
    // Noted even when the ring turns out empty: the count shows the peer that this end is still
    // running, not that data came.
    NoteLocalRingPoll(ReadRingOf(serverEnd));
    for (int skipped = 0; skipped < kMaxSkippedPerReceive; ++skipped) {
        std::uint32_t tag = 0;
        std::uint32_t length = 0;
        if (!receiveRing->ReadHeader(tag, length))
            return false;
        // The length is checked before the data is read, as it comes from the record's header and
        // the buffer is limited.
        if (tag == kRingPacketTag && length <= kMaxDatagramBytes) {
            if (!receiveRing->ReadData(buffer, length))
                return false;
            size = length;
            // The sender is the opposite end: the server sees side 0, the client sees side 1.
            from = SNetAddress::FromSide(serverEnd ? 0 : 1);
            return true;
        }
        // Not a datagram we take: consume it in buffer-sized steps.
        counters.Drop(ENetDrop::Oversize);
        while (length > 0) {
            // The whole record must be consumed or the next ReadHeader would start inside its
            // data. A record of two and a half buffers takes three reads.
            const std::uint32_t step = length < kReceiveBufferBytes ? length : std::uint32_t(kReceiveBufferBytes);
            if (!receiveRing->ReadData(buffer, step))
                return false;
            length -= step;
        }
    }
    // The skip limit was reached; what is still in the ring waits for the next call.
    return false;
}

bool CLogicSocket::ReceiveUdp(std::uint8_t* buffer, std::size_t& size, SNetAddress& from)
{
    for (int skipped = 0; skipped < kMaxSkippedPerReceive; ++skipped) {
        std::size_t got = 0;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        if (udp.Receive(buffer, kReceiveBufferBytes, got, address, port) != Platform::Net::EUdpReceive::Datagram)
            return false;
        // Filling the buffer means the kernel cut a longer datagram.
        if (got > kMaxDatagramBytes) {
            counters.Drop(ENetDrop::Oversize);
            continue;
        }
        // Rebuilt in the form Deliver expects, with the port back in network order, so from can be
        // used directly as a reply address.
        SIPv4SockAddr sockAddr;
        sockAddr.family = kAddressFamilyIPv4;
        sockAddr.port = HostToNet16(port);
        sockAddr.address = address;
        from = SNetAddress::FromSockAddr(sockAddr);
        size = got;
        return true;
    }
    return false;
}

bool OpenServerSockets(CLogicSocket& ring, CLogicSocket& udp, std::uint16_t port)
{
    SLogicSocketSetup ringSetup;
    ringSetup.kind = SNetAddress::Local;
    ringSetup.serverEnd = true;
    SLogicSocketSetup udpSetup;
    udpSetup.kind = SNetAddress::IPv4;
    // lastPort stays 0, below the port, so this one port is tried and no other.
    udpSetup.firstPort = port;
    if (!ring.Open(ringSetup))
        return false;
    if (!udp.Open(udpSetup)) {
        // Both sockets open or neither: a server without UDP must not keep the ring marked as
        // held.
        ring.Close();
        return false;
    }
    return true;
}
