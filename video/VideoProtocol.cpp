/*
 * Packs integers, floats and the picture description into little-endian bytes and moves them
 * through the rings as record payloads. Every multi-byte value passes through Put32 or Get32, so
 * the layout does not depend on the host's byte order. On the reading side the caller has already
 * taken the record's header and passes its length on, and the payload readers then empty the
 * record so that the next header follows.
 */
#include "video/VideoProtocol.h"

#include "core/ByteRingBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

void Put32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t Get32(const std::uint8_t* in)
{
    return std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16) |
           (std::uint32_t{in[3]} << 24);
}

// memcpy carries the bit pattern over without breaking the aliasing rules, as a pointer cast
// would.
std::uint32_t FloatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

} // namespace

// Seven 4-byte fields at offsets 0 to 24 fill kBytes exactly; Read uses the same offsets, so the
// two must change together.
void SVideoPicture::Write(std::uint8_t out[kBytes]) const
{
    Put32(out, FloatBits(offsetU));
    Put32(out + 4, FloatBits(offsetV));
    Put32(out + 8, FloatBits(scaleU));
    Put32(out + 12, FloatBits(scaleV));
    Put32(out + 16, width);
    Put32(out + 20, height);
    Put32(out + 24, FloatBits(pixelAspect));
}

SVideoPicture SVideoPicture::Read(const std::uint8_t in[kBytes])
{
    SVideoPicture picture;
    picture.offsetU = BitsFloat(Get32(in));
    picture.offsetV = BitsFloat(Get32(in + 4));
    picture.scaleU = BitsFloat(Get32(in + 8));
    picture.scaleV = BitsFloat(Get32(in + 12));
    picture.width = Get32(in + 16);
    picture.height = Get32(in + 20);
    picture.pixelAspect = BitsFloat(Get32(in + 24));
    return picture;
}

namespace Video {

bool WriteRecord(CByteRingBuffer& ring, std::uint32_t type, const void* payload, std::uint32_t length)
{
    return ring.Write(type, payload, length);
}

bool WriteInt(CByteRingBuffer& ring, std::uint32_t type, std::int32_t value)
{
    std::uint8_t bytes[4];
    Put32(bytes, static_cast<std::uint32_t>(value));
    return ring.Write(type, bytes, 4);
}

bool WriteFloat(CByteRingBuffer& ring, std::uint32_t type, float value)
{
    std::uint8_t bytes[4];
    Put32(bytes, FloatBits(value));
    return ring.Write(type, bytes, 4);
}

std::uint32_t ReadPayload(CByteRingBuffer& ring, std::uint32_t length, void* out, std::uint32_t capacity)
{
    const std::uint32_t kept = std::min(length, out ? capacity : 0u);
    if (kept != 0 && !ring.ReadData(out, kept))
        return 0;
    // The surplus is drained through scratch: a 100-byte record read with capacity 4 keeps 4 bytes
    // and drops 96, as 64 and then 32. A failed read ends the drain, but the bytes already copied
    // still count.
    std::uint32_t left = length - kept;
    std::uint8_t scratch[64];
    while (left != 0) {
        const std::uint32_t chunk = std::min<std::uint32_t>(left, sizeof(scratch));
        if (!ring.ReadData(scratch, chunk))
            break;
        left -= chunk;
    }
    return kept;
}

std::int32_t ReadIntPayload(CByteRingBuffer& ring, std::uint32_t length, std::int32_t fallback)
{
    std::uint8_t bytes[4];
    return ReadPayload(ring, length, bytes, 4) == 4 ? static_cast<std::int32_t>(Get32(bytes)) : fallback;
}

float ReadFloatPayload(CByteRingBuffer& ring, std::uint32_t length, float fallback)
{
    std::uint8_t bytes[4];
    return ReadPayload(ring, length, bytes, 4) == 4 ? BitsFloat(Get32(bytes)) : fallback;
}

} // namespace Video
