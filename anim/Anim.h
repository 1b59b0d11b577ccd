#pragma once
// A skeletal clip: per bone, keyframe tracks for position, rotation and scale
// in 16-bit half floats. The keys stay in the loaded buffer and are decoded
// two at a time per channel when a bone is sampled.
//
// Body layout (little-endian, offsets from the start of the data):
//   0 frame count, 4 frames per second, 8 motion block (10 floats),
//   48 root track, 72 track count T, 76 tracks[T], then the position, the
//   rotation and the scale keys, each as a count followed by its keys.

#include "core/files/Resource.h"
#include "core/math/Quaternion.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace Anim {

class CAnimManager;

// Where one bone's keys lie in the three key arrays; count 0 = no channel.
struct SAnimTrack {
    std::uint32_t positionFirst = 0;
    std::uint32_t positionCount = 0;
    std::uint32_t rotationFirst = 0;
    std::uint32_t rotationCount = 0;
    std::uint32_t scaleFirst = 0;
    std::uint32_t scaleCount = 0;
};

// One key: a frame and three half floats (a vector, or the x, y, z of a
// rotation whose w is rebuilt as the non-negative root).
struct SAnimKey {
    std::uint16_t frame = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t z = 0;
};

constexpr std::uint32_t kAnimTrackBytes = 24;
constexpr std::uint32_t kAnimKeyBytes = 8;
constexpr std::uint32_t kAnimMotionFloats = 10;
constexpr std::uint32_t kAnimRootTrackOffset = 48;
constexpr std::uint32_t kAnimTrackCountOffset = 72;
// A channel's key search uses 16-bit indices.
constexpr std::uint32_t kAnimMaxChannelKeys = 65535;
static_assert(sizeof(SAnimTrack) == kAnimTrackBytes);
static_assert(sizeof(SAnimKey) == kAnimKeyBytes);

inline std::uint16_t ReadAnimLe16(const unsigned char* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline std::uint32_t ReadAnimLe32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) |
           (std::uint32_t(at[3]) << 24);
}
inline std::uint16_t ReadAnimKeyFrame(const unsigned char* key) { return ReadAnimLe16(key); }
SAnimKey ReadAnimKey(const unsigned char* key);
SAnimTrack ReadAnimTrack(const unsigned char* track);

// The two keys a time falls between and the factor from the first to the second.
struct SAnimKeySearch {
    std::uint32_t key = 0;
    std::uint32_t next = 0;
    float factor = 0.0f;
};

// keys: the channel's first key; keyCount its count, of which the low 16
// bits are searched (at least 1). After the last key's frame the search wraps
// to the first key over the frames left in the clip.
SAnimKeySearch FindAnimKey(const unsigned char* keys, std::uint32_t frameCount, std::uint32_t keyCount, float time);
CQuaternion DecodeRotationKey(const unsigned char* key);
CVector3 DecodeVectorKey(const unsigned char* key);

class CAnim : public IManagedResource {
public:
    explicit CAnim(std::int32_t param = 0, CAnimManager* manager = nullptr);
    ~CAnim() override;

    std::int32_t GetKind() const override { return kResourceAnim; }
    void ReleaseData() override;
    bool Parse() override { return Load(); }
    // Reads the body in place and checks every track against the key arrays;
    // a clip that breaks a rule does not load.
    bool Load();

    // The transform of one bone at a time in frames; the identity for a bone
    // without a track.
    void SampleBone(CTransform& out, std::uint32_t bone, float time) const;

    std::uint32_t GetFrameCount() const { return frameCount; }
    float GetFramesPerSecond() const { return framesPerSecond; }
    CVector3 GetMotion() const { return {motion[0], motion[1], motion[2]}; }
    const float* GetMotionBlock() const { return motion; }
    std::uint32_t GetTrackCount() const { return trackCount; }
    SAnimTrack GetTrack(std::uint32_t index) const;
    std::uint32_t GetPositionKeyCount() const { return positionKeyCount; }
    std::uint32_t GetRotationKeyCount() const { return rotationKeyCount; }
    std::uint32_t GetScaleKeyCount() const { return scaleKeyCount; }

private:
    bool CheckTracks() const;
    // track: one of this clip's, whose ranges the load checked.
    void SampleTrack(CTransform& out, const SAnimTrack& track, float time) const;

    std::uint32_t frameCount = 0;
    float framesPerSecond = 0.0f;
    float motion[kAnimMotionFloats] = {};
    // Pointers into the resource's data buffer.
    const unsigned char* rootTrack = nullptr;
    std::uint32_t trackCount = 0;
    const unsigned char* tracks = nullptr;
    std::uint32_t positionKeyCount = 0;
    const unsigned char* positionKeys = nullptr;
    std::uint32_t rotationKeyCount = 0;
    const unsigned char* rotationKeys = nullptr;
    std::uint32_t scaleKeyCount = 0;
    const unsigned char* scaleKeys = nullptr;
};

} // namespace Anim
