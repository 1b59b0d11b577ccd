#pragma once
// A non-blocking IPv4 UDP socket: bind, send to an address, receive with the
// sender's address. Addresses are in network byte order, ports in host order.

#include <cstddef>
#include <cstdint>

namespace Platform::Net {

enum class EUdpReceive : std::uint8_t {
    Datagram, // one datagram, size set
    Empty,    // nothing queued
    Error,
};

class CUdpSocket {
public:
    static constexpr std::uint32_t kAnyAddress = 0;

    CUdpSocket() = default;
    ~CUdpSocket();
    CUdpSocket(const CUdpSocket&) = delete;
    CUdpSocket& operator=(const CUdpSocket&) = delete;

    // Closes any earlier socket, then binds address:port (port 0: one the
    // system picks). False, and closed, when the port is taken or the socket
    // cannot be made.
    bool Open(std::uint32_t address, std::uint16_t port);
    void Close();
    bool IsOpen() const { return descriptor >= 0; }
    // The bound port, 0 while closed.
    std::uint16_t GetPort() const { return port; }

    // False when the system refuses the datagram (full send buffer included).
    bool Send(std::uint32_t address, std::uint16_t port, const void* data, std::size_t size);
    // One datagram of at most capacity bytes. A datagram longer than capacity
    // is cut by the system: size == capacity tells the caller so.
    EUdpReceive Receive(void* buffer, std::size_t capacity, std::size_t& size, std::uint32_t& fromAddress,
                        std::uint16_t& fromPort);

private:
    int descriptor = -1;
    std::uint16_t port = 0;
};

} // namespace Platform::Net
