/*
 * Owns one IPv4 datagram descriptor, which Open creates and binds and Close or the destructor
 * gives back. Send and Receive fail while the descriptor is -1 and do not wait for the network.
 * Both repeat calls that a signal interrupted, so a caller never has to handle that case.
 */
#include "platform/net/UdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Platform::Net {

namespace {

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in out;
    std::memset(&out, 0, sizeof out);
    out.sin_family = AF_INET;
    out.sin_port = htons(port);
    out.sin_addr.s_addr = address;
    return out;
}

} // namespace

CUdpSocket::~CUdpSocket()
{
    Close();
}

bool CUdpSocket::Open(std::uint32_t address, std::uint16_t wantedPort)
{
    Close();
    // Receive relies on the non-blocking flag: without it, an empty queue would stall the caller
    // instead of giving Empty. The close-on-exec flag keeps the descriptor out of programs started
    // with exec.
    const int made = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (made < 0)
        return false;
    const sockaddr_in local = MakeAddress(address, wantedPort);
    if (bind(made, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(made);
        return false;
    }
    // With wantedPort 0 the system picks the number, so the real one is read back. The members are
    // set only after this succeeds, so any failure leaves the object closed.
    sockaddr_in bound;
    socklen_t length = sizeof bound;
    if (getsockname(made, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        close(made);
        return false;
    }
    descriptor = made;
    port = ntohs(bound.sin_port);
    return true;
}

void CUdpSocket::Close()
{
    if (descriptor >= 0)
        close(descriptor);
    descriptor = -1;
    port = 0;
}

bool CUdpSocket::Send(std::uint32_t address, std::uint16_t toPort, const void* data, std::size_t size)
{
    if (descriptor < 0)
        return false;
    const sockaddr_in to = MakeAddress(address, toPort);
    ssize_t sent;
    do {
        sent = sendto(descriptor, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    // An empty datagram counts as sent, since 0 equals size.
    return sent >= 0 && static_cast<std::size_t>(sent) == size;
}

EUdpReceive CUdpSocket::Receive(void* buffer, std::size_t capacity, std::size_t& size, std::uint32_t& fromAddress,
                                std::uint16_t& fromPort)
{
    // Results other than Datagram leave size at 0 and do not write the sender's address or port.
    size = 0;
    if (descriptor < 0)
        return EUdpReceive::Error;
    for (;;) {
        sockaddr_in from;
        // recvfrom overwrites length with the size of the address it stored, so it must be set
        // again on every pass.
        socklen_t length = sizeof from;
        const ssize_t got = recvfrom(descriptor, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &length);
        // Zero is a valid result here: an empty datagram, not the end of a stream.
        if (got >= 0) {
            if (length < sizeof from || from.sin_family != AF_INET)
                continue; // not an IPv4 peer: nothing this socket answers
            size = static_cast<std::size_t>(got);
            fromAddress = from.sin_addr.s_addr;
            fromPort = ntohs(from.sin_port);
            return EUdpReceive::Datagram;
        }
        if (errno == EINTR)
            continue;
        // A refused earlier send (ICMP port unreachable) is reported here on
        // Linux; it says nothing about the queue, so try again.
        if (errno == ECONNREFUSED)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? EUdpReceive::Empty : EUdpReceive::Error;
    }
}

} // namespace Platform::Net
