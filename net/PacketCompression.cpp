#include "net/PacketCompression.h"

#include <algorithm>

namespace {
// Raw deflate: the packet's own CRC already guards the bytes.
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
} // namespace

CPacketDeflater::~CPacketDeflater()
{
    Free();
}

bool CPacketDeflater::Init()
{
    Free();
    stream = z_stream{};
    ready = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                         Z_DEFAULT_STRATEGY) == Z_OK;
    return ready;
}

void CPacketDeflater::Free()
{
    if (ready)
        deflateEnd(&stream);
    ready = false;
}

std::size_t CPacketDeflater::Deflate(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                                     std::size_t capacity)
{
    if (!ready || size < 2 || size > 0xFFFFFFFFu || deflateReset(&stream) != Z_OK)
        return 0;
    // Room for one byte less than the input: a result that needs more is no gain.
    const std::size_t room = std::min(capacity, size - 1);
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(room);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return 0;
    return room - stream.avail_out;
}

CPacketInflater::~CPacketInflater()
{
    Free();
}

bool CPacketInflater::Init()
{
    Free();
    stream = z_stream{};
    ready = inflateInit2(&stream, kRawWindowBits) == Z_OK;
    return ready;
}

void CPacketInflater::Free()
{
    if (ready)
        inflateEnd(&stream);
    ready = false;
}

bool CPacketInflater::Inflate(const std::uint8_t* input, std::size_t size, std::uint8_t* output,
                              std::size_t capacity, std::size_t& outSize)
{
    outSize = 0;
    if (!ready || size == 0 || size > 0xFFFFFFFFu || capacity > 0xFFFFFFFFu || inflateReset(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = output;
    stream.avail_out = static_cast<uInt>(capacity);
    // Z_FINISH with a bounded output: a stream that wants more than capacity
    // stops with Z_BUF_ERROR instead of growing anything.
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_in != 0)
        return false;
    outSize = capacity - stream.avail_out;
    return true;
}
