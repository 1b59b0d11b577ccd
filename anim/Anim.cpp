/*
 * Loads a keyframed clip without copying its keys and samples bone transforms from it. Load walks
 * the stream once, keeps pointers to the track and key records where they lie, and accepts the
 * clip only if CheckTracks finds the tracks' ranges inside the key arrays. SampleBone relies on
 * those checks: it reads a track, and SampleTrack blends two keys, found by FindAnimKey, for each
 * channel that has any. The pointers lead into the resource's buffer and are dropped by
 * ReleaseData.
 */
#include "anim/Anim.h"

#include "anim/AnimManager.h"
#include "core/math/MathUtils.h"

#include <cmath>
#include <cstring>

namespace Anim {

namespace {

// Takes a u32 from the stream; false when it is not all there.
bool ReadU32(CStreamInMem& stream, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!stream.Read(bytes, 4, nullptr))
        return false;
    value = ReadAnimLe32(bytes);
    return true;
}

// Keeps the current pointer as the start of count records and skips them.
bool TakeRecords(CStreamInMem& stream, std::uint32_t count, std::uint32_t recordBytes, const unsigned char*& first)
{
    first = stream.CurrentPointer();
    // Multiplied in 64 bits: 0x20000000 keys of 8 bytes make 0x100000000, which 32 bits would wrap
    // to 0 and so pass the size test.
    const std::uint64_t bytes = std::uint64_t{count} * recordBytes;
    return bytes <= std::uint64_t{stream.Size() - stream.Tell()} &&
           stream.Seek(IStreamIn::kSeekCurrent, static_cast<std::int64_t>(bytes));
}

// A half whose exponent bits are all set is infinite or not a number.
inline bool IsFiniteHalf(std::uint16_t bits) { return (bits & 0x7C00u) != 0x7C00u; }

// Tests bytes 2 to 7 of each key; the first two are the frame, an integer. With infinities and NaN
// refused here, the decoders need no such test.
bool KeysAreFinite(const unsigned char* keys, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* key = keys + std::size_t{i} * kAnimKeyBytes;
        if (!IsFiniteHalf(ReadAnimLe16(key + 2)) || !IsFiniteHalf(ReadAnimLe16(key + 4)) ||
            !IsFiniteHalf(ReadAnimLe16(key + 6)))
            return false;
    }
    return true;
}

bool ReadKeyArray(CStreamInMem& stream, std::uint32_t& count, const unsigned char*& first)
{
    // The order matters: the count bounds the records, and the halves are scanned only once the
    // records are known to lie in the stream.
    return ReadU32(stream, count) && TakeRecords(stream, count, kAnimKeyBytes, first) && KeysAreFinite(first, count);
}

// One channel: inside its array, searchable with 16-bit indices, frames
// strictly increasing and inside the clip.
bool CheckChannel(std::uint32_t first, std::uint32_t count, const unsigned char* keys, std::uint32_t arrayCount,
                  std::uint32_t frameCount)
{
    if (count == 0)
        return true;
    // The sum is 64 bits wide so that a huge first index cannot wrap round to a small one.
    if (count > kAnimMaxChannelKeys || std::uint64_t{first} + count > arrayCount)
        return false;
    const unsigned char* key = keys + std::uint64_t{first} * kAnimKeyBytes;
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < count; ++i, key += kAnimKeyBytes) {
        const std::uint32_t frame = ReadAnimKeyFrame(key);
        // Rising frames keep the divisor in FindAnimKey above zero between neighbours, and frames
        // below frameCount do the same for the step from the last key back to the first.
        if (frame >= frameCount || (i > 0 && frame <= previous))
            return false;
        previous = frame;
    }
    return true;
}

inline float FrameOf(const unsigned char* keys, std::uint32_t index)
{
    return static_cast<float>(ReadAnimKeyFrame(keys + std::size_t{index} * kAnimKeyBytes));
}

// The two keys around time in a channel of count keys from first, and the
// blend between them.
struct SKeyPair {
    const unsigned char* key;
    const unsigned char* next;
    float factor;
};
SKeyPair FindKeyPair(const unsigned char* channels, std::uint32_t first, std::uint32_t count, std::uint32_t frameCount,
                     float time)
{
    const unsigned char* keys = channels + std::size_t{first} * kAnimKeyBytes;
    const SAnimKeySearch at = FindAnimKey(keys, frameCount, count, time);
    return {keys + std::size_t{at.key} * kAnimKeyBytes, keys + std::size_t{at.next} * kAnimKeyBytes, at.factor};
}

// A position or scale channel at time; none where the channel has no keys.
CVector3 SampleVectorChannel(const unsigned char* channels, std::uint32_t first, std::uint32_t count,
                             std::uint32_t frameCount, float time, const CVector3& none)
{
    // Must come before first is used: CheckChannel lets an empty channel pass whatever its first
    // index says.
    if (count == 0)
        return none;
    const SKeyPair pair = FindKeyPair(channels, first, count, frameCount, time);
    CVector3 value = DecodeVectorKey(pair.key);
    value.LerpInPlace(DecodeVectorKey(pair.next), pair.factor);
    return value;
}

} // namespace

SAnimKey ReadAnimKey(const unsigned char* key)
{
    return {ReadAnimLe16(key), ReadAnimLe16(key + 2), ReadAnimLe16(key + 4), ReadAnimLe16(key + 6)};
}

SAnimTrack ReadAnimTrack(const unsigned char* track)
{
    return {ReadAnimLe32(track),      ReadAnimLe32(track + 4),  ReadAnimLe32(track + 8),
            ReadAnimLe32(track + 12), ReadAnimLe32(track + 16), ReadAnimLe32(track + 20)};
}

// Searches with the whole frame but blends with the fractional time. For keys at frames 0, 10, 20
// and 30 and time 12.5 it looks for frame 12, narrows lo and hi to 1 and 2, and returns key 1,
// next 2 and factor 2.5 / 10 = 0.25.
SAnimKeySearch FindAnimKey(const unsigned char* keys, std::uint32_t frameCount, std::uint32_t keyCount, float time)
{
    SAnimKeySearch result;
    // A count of 65536 would become 0 here and give the default result; CheckChannel holds loaded
    // channels to 65535, where the mask changes nothing.
    const std::uint32_t count = keyCount & 0xFFFFu;
    if (!keys || count == 0)
        return result;
    // Frames are 16 bits: a time past the last one searches as the last.
    const std::uint32_t whole = RoundToUnsigned(std::floor(time));
    const std::uint16_t frame = static_cast<std::uint16_t>(whole > 0xFFFFu ? 0xFFFFu : whole);
    const std::uint32_t last = count - 1;
    std::uint32_t key;
    // Both ends are tried first. The last key has to be matched here, because the halving below
    // keeps lo under last.
    if (frame == ReadAnimKeyFrame(keys)) {
        key = 0;
    } else if (frame == ReadAnimKeyFrame(keys + std::size_t{last} * kAnimKeyBytes)) {
        key = last;
    } else if (last <= 1) {
        key = 0;
    } else {
        std::uint32_t lo = 0;
        std::uint32_t hi = last;
        while (hi - lo > 1) {
            const std::uint32_t mid = (lo + hi) / 2;
            const std::uint16_t midFrame = ReadAnimKeyFrame(keys + std::size_t{mid} * kAnimKeyBytes);
            if (frame > midFrame)
                lo = mid;
            else if (frame < midFrame)
                hi = mid;
            else
                lo = hi = mid;
        }
        key = lo;
    }
    const std::uint32_t next = (key + 1) % count;
    result.key = key;
    result.next = next;
    const float keyFrame = FrameOf(keys, key);
    // Happens with a single key, where the frame difference would be a division by zero.
    if (next == key) {
        result.factor = 0.0f;
    } else if (next < key) {
        // The unsigned difference wraps below zero and frameCount brings it back: from a last key
        // at 20 to a first at 0 in a clip of 30 frames, 0 - 20 + 30 = 10, so time 20.5 gets factor
        // 0.05.
        const std::uint32_t span = ReadAnimKeyFrame(keys + std::size_t{next} * kAnimKeyBytes) -
                                   std::uint32_t{ReadAnimKeyFrame(keys + std::size_t{key} * kAnimKeyBytes)} + frameCount;
        result.factor = (time - keyFrame) / static_cast<float>(span);
    } else {
        result.factor = (time - keyFrame) / (FrameOf(keys, next) - keyFrame);
    }
    return result;
}

CVector3 DecodeVectorKey(const unsigned char* key)
{
    return {HalfToFloat(ReadAnimLe16(key + 2)), HalfToFloat(ReadAnimLe16(key + 4)), HalfToFloat(ReadAnimLe16(key + 6))};
}

// Rebuilds w from unit length: x = 0.6 with y and z at 0 leaves s = 0.64 and w = 0.8. Rounding in
// the halves can push the sum just over 1; w is then 0 instead of the NaN of a negative root. The
// lost sign costs nothing, since q and -q are the same rotation.
CQuaternion DecodeRotationKey(const unsigned char* key)
{
    const float x = HalfToFloat(ReadAnimLe16(key + 2));
    const float y = HalfToFloat(ReadAnimLe16(key + 4));
    const float z = HalfToFloat(ReadAnimLe16(key + 6));
    const float s = 1.0f - (x * x + y * y + z * z);
    return {x, y, z, s > 0.0f ? std::sqrt(s) : 0.0f};
}

CAnim::CAnim(std::int32_t param, CAnimManager* manager) : IManagedResource(param, manager) {}

CAnim::~CAnim() { CAnim::ReleaseData(); }

// With trackCount at 0, SampleBone gives the identity and GetTrack an empty track instead of
// following a dropped pointer. The base call comes last, when no member points into the buffer any
// more.
void CAnim::ReleaseData()
{
    frameCount = 0;
    framesPerSecond = 0.0f;
    std::memset(motion, 0, sizeof motion);
    rootTrack = nullptr;
    trackCount = 0;
    tracks = nullptr;
    positionKeyCount = 0;
    positionKeys = nullptr;
    rotationKeyCount = 0;
    rotationKeys = nullptr;
    scaleKeyCount = 0;
    scaleKeys = nullptr;
    IManagedResource::ReleaseData();
}

bool CAnim::Load()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    unsigned char head[kAnimRootTrackOffset];
    if (!stream->Read(head, sizeof head, nullptr))
        return false;
    frameCount = ReadAnimLe32(head);
    std::uint32_t bits = ReadAnimLe32(head + 4);
    // Copies the bit pattern; an assignment would convert the integer's value to a float.
    std::memcpy(&framesPerSecond, &bits, 4);
    for (std::uint32_t i = 0; i < kAnimMotionFloats; ++i) {
        bits = ReadAnimLe32(head + 8 + 4 * i);
        std::memcpy(&motion[i], &bits, 4);
    }
    // Each step moves the stream on, so this order is the body layout. The end test refuses
    // trailing bytes: a clip without tracks or keys is exactly 48 + 24 + 4 + 3 * 4 = 88 bytes.
    // CheckTracks needs all three arrays and so runs last.
    return TakeRecords(*stream, 1, kAnimTrackBytes, rootTrack) && ReadU32(*stream, trackCount) &&
           TakeRecords(*stream, trackCount, kAnimTrackBytes, tracks) &&
           ReadKeyArray(*stream, positionKeyCount, positionKeys) &&
           ReadKeyArray(*stream, rotationKeyCount, rotationKeys) && ReadKeyArray(*stream, scaleKeyCount, scaleKeys) &&
           stream->Tell() == stream->Size() && CheckTracks();
}

bool CAnim::CheckTracks() const
{
    for (std::uint32_t i = 0; i < trackCount; ++i) {
        const SAnimTrack track = GetTrack(i);
        if (!CheckChannel(track.positionFirst, track.positionCount, positionKeys, positionKeyCount, frameCount) ||
            !CheckChannel(track.rotationFirst, track.rotationCount, rotationKeys, rotationKeyCount, frameCount) ||
            !CheckChannel(track.scaleFirst, track.scaleCount, scaleKeys, scaleKeyCount, frameCount))
            return false;
    }
    return true;
}

// An index past the end gives a track whose counts are 0, which reads as a bone with no channels.
SAnimTrack CAnim::GetTrack(std::uint32_t index) const
{
    return index < trackCount ? ReadAnimTrack(tracks + std::size_t{index} * kAnimTrackBytes) : SAnimTrack{};
}

void CAnim::SampleBone(CTransform& out, std::uint32_t bone, float time) const
{
    if (bone >= trackCount) {
        out = CTransform::IDENTITY;
        return;
    }
    SampleTrack(out, ReadAnimTrack(tracks + std::size_t{bone} * kAnimTrackBytes), time);
}

// The channels are searched separately, as each has its own key frames; an empty one gets its
// neutral value.
void CAnim::SampleTrack(CTransform& out, const SAnimTrack& track, float time) const
{
    out.position = SampleVectorChannel(positionKeys, track.positionFirst, track.positionCount, frameCount, time,
                                       {0.0f, 0.0f, 0.0f});
    if (track.rotationCount == 0) {
        out.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    } else {
        const SKeyPair pair = FindKeyPair(rotationKeys, track.rotationFirst, track.rotationCount, frameCount, time);
        out.rotation = DecodeRotationKey(pair.key);
        out.rotation.Slerp(DecodeRotationKey(pair.next), pair.factor);
    }
    out.scale =
        SampleVectorChannel(scaleKeys, track.scaleFirst, track.scaleCount, frameCount, time, {1.0f, 1.0f, 1.0f});
}

} // namespace Anim
