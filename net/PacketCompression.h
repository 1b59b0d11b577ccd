#pragma once
// Raw deflate of packet bodies. Each direction of a connection keeps one
// stream and resets it per packet: setting a stream up costs several times
// more than the packet itself.

#include <zlib.h>

#include <cstddef>
#include <cstdint>

class CPacketDeflater {
public:
    CPacketDeflater() = default;
    ~CPacketDeflater();
    CPacketDeflater(const CPacketDeflater&) = delete;
    CPacketDeflater& operator=(const CPacketDeflater&) = delete;

    bool Init();
    void Free();
    // The compressed size, or 0 when the result would not be smaller than
    // the input or would not fit in capacity (the caller then sends it raw).
    std::size_t Deflate(const std::uint8_t* input, std::size_t size, std::uint8_t* output, std::size_t capacity);

private:
    z_stream stream{};
    bool ready = false;
};

class CPacketInflater {
public:
    CPacketInflater() = default;
    ~CPacketInflater();
    CPacketInflater(const CPacketInflater&) = delete;
    CPacketInflater& operator=(const CPacketInflater&) = delete;

    bool Init();
    void Free();
    // Inflates one whole raw deflate stream into at most capacity bytes.
    // False for a damaged or unfinished stream, bytes after its end, or
    // output beyond capacity.
    bool Inflate(const std::uint8_t* input, std::size_t size, std::uint8_t* output, std::size_t capacity,
                 std::size_t& outSize);

private:
    z_stream stream{};
    bool ready = false;
};
