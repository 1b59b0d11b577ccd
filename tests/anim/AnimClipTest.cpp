/*
 * Tests that compiled clips load, decode and sample as expected, and that damaged ones are
 * refused. The fixture tests turn a text description into file bytes with Compile, hand them to
 * PackClips under a name and open them with Acquire; LoadClip takes the name and description in
 * one call. The refusal tests patch the bytes between compiling and packing, so they depend on the
 * file layout that helpers such as TrackAt and KeyAt find their way through.
 */
#include "anim/Anim.h"
#include "anim/AnimManager.h"
#include "core/math/MathUtils.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

using namespace AnimTest;

namespace {

// Bone 0: position keys at 0, 10, 20; a one-key scale; rotation from the
// identity to a quarter turn about Y at frame 10. Bone 1: no keys.
constexpr const char* kThreeKeys = "frames 31\n"
                                   "fps 30\n"
                                   "motion 0 0 2\n"
                                   "bone hips\n"
                                   "pos 0 0 0 0\n"
                                   "pos 10 10 1 0\n"
                                   "pos 20 20 2 0\n"
                                   "rot 0 0 0 0 1\n"
                                   "euler 10 0 90 0\n"
                                   "scale 3 2 2 2\n"
                                   "bone empty\n";

} // namespace

// A key is eight bytes: the frame number, left at 0 here, then x, y and z as half floats. W is not
// stored and follows from unit length: x = 0.5 gives sqrt(1 - 0.25), about 0.866. For x = y = 1
// the root would be taken of 1 - 2 = -1, which is why the decoder has to clamp.
TEST(AnimKeys, RotationKeysRebuildWAndClampItAtZero)
{
    struct SCase {
        std::uint16_t x, y, z;
        float w;
    };
    const SCase cases[] = {
        {0x0000, 0x0000, 0x0000, 1.0f},        // identity
        {0x3800, 0x0000, 0x0000, std::sqrt(0.75f)}, // x = 0.5
        {0x3C00, 0x0000, 0x0000, 0.0f},        // squared length exactly 1
        {0x3C00, 0x3C00, 0x0000, 0.0f},        // beyond 1: w is 0, not NaN
    };
    for (const SCase& c : cases) {
        unsigned char key[8] = {};
        WriteLittleEndian16(key + 2, c.x);
        WriteLittleEndian16(key + 4, c.y);
        WriteLittleEndian16(key + 6, c.z);
        const CQuaternion q = Anim::DecodeRotationKey(key);
        // Compared exactly, as x must come back as stored. Even the overlong key 1, 1, 0 is not
        // scaled to unit length.
        EXPECT_EQ(q.x, HalfToFloat(c.x));
        EXPECT_FLOAT_EQ(q.w, c.w) << c.x << " " << c.y;
    }
}

class AnimClip : public AnimFixture {};

TEST_F(AnimClip, LoadsWithItsFieldsAndBelongsToItsManager)
{
    const std::int32_t handle = LoadClip("Anims/Walk.anim", kThreeKeys);
    ASSERT_NE(handle, -1);
    const Anim::CAnim* clip = Clip(handle);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->IsLoaded());
    EXPECT_EQ(clip->GetKind(), 18);
    EXPECT_EQ(clip->GetManager(), clips);
    EXPECT_EQ(clip->GetName(), "Anims/Walk.anim");
    EXPECT_EQ(clip->GetFrameCount(), 31u);
    EXPECT_EQ(clip->GetFramesPerSecond(), 30.0f);
    EXPECT_EQ(clip->GetMotion().z, 2.0f);
    // The bone without keys still has a track. The key counts below are totals for the clip, and
    // the rotation count includes both the rot and the euler line.
    EXPECT_EQ(clip->GetTrackCount(), 2u);
    EXPECT_EQ(clip->GetPositionKeyCount(), 3u);
    EXPECT_EQ(clip->GetRotationKeyCount(), 2u);
    EXPECT_EQ(clip->GetScaleKeyCount(), 1u);
    // Another spelling of the name, with different case and a backslash, must find the clip
    // already loaded. This takes a second reference, which the Release below gives back.
    EXPECT_EQ(clips->Acquire("anims\\walk.ANIM"), handle);
    clips->Release(handle);
}

TEST_F(AnimClip, KeySearchAndSamplingFollowTheKeys)
{
    const Bytes file = Compile(kThreeKeys);
    ASSERT_FALSE(file.empty());
    PackClips({{"Anims/Walk.anim", file}});
    const std::int32_t handle = clips->Acquire("Anims/Walk.anim");
    ASSERT_NE(handle, -1);
    const Anim::CAnim* clip = Clip(handle);
    // GetData starts at the body while KeyArrayAt counts from the start of the file, hence the
    // subtraction of kBody. The 4 bytes skip the key count in front of the array.
    const unsigned char* positionKeys = clip->GetData() + KeyArrayAt(file, 0) - kBody + 4;

    struct SCase {
        float time;
        std::uint32_t key, next;
        float factor;
        float x;
    };
    // The search goes by whole frame, the factor by the full time. Time 25 matches no key, so the
    // last pair is used: (25 - 10) / 10 = 1.5. Time 20.5 searches as 20 and hits the last key,
    // which blends toward the first over the 31 - 20 = 11 remaining frames: the factor is 0.5 /
    // 11, and x moves from 20 toward 0, giving about 19.09.
    const SCase cases[] = {
        {4.0f, 0, 1, 0.4f, 4.0f},                          // between two keys
        {0.0f, 0, 1, 0.0f, 0.0f},                          // on the first key
        {10.0f, 1, 2, 0.0f, 10.0f},                        // found by the search
        {15.5f, 1, 2, 0.55f, 15.5f},
        {25.0f, 1, 2, 1.5f, 25.0f},                        // past the last key: extrapolated
        {20.0f, 2, 0, 0.0f, 20.0f},                        // on the last key: blends toward the first
        {20.5f, 2, 0, 0.5f / 11.0f, 20.0f - 10.0f / 11.0f}, // over the 11 frames left of the clip
        {-2.0f, 0, 1, -0.2f, -2.0f},                       // a negative time searches as frame 0
    };
    for (const SCase& c : cases) {
        // 31 is the clip's frame count, needed for the blend after the last key, and 3 is the
        // number of position keys.
        const Anim::SAnimKeySearch found = Anim::FindAnimKey(positionKeys, 31, 3, c.time);
        EXPECT_EQ(found.key, c.key) << c.time;
        EXPECT_EQ(found.next, c.next) << c.time;
        EXPECT_FLOAT_EQ(found.factor, c.factor) << c.time;

        CTransform pose;
        clip->SampleBone(pose, 0, c.time);
        EXPECT_NEAR(pose.position.x, c.x, 1e-4f) << c.time;
        EXPECT_EQ(pose.position.z, 0.0f);
        // A one-key channel holds its value at every time.
        EXPECT_EQ(pose.scale.x, 2.0f) << c.time;
        EXPECT_EQ(pose.scale.z, 2.0f) << c.time;
        // A bone without keys samples as the identity.
        CTransform empty;
        // Starts away from the identity, so a SampleBone that left the pose untouched would fail
        // the check.
        empty.position = {5.0f, 5.0f, 5.0f};
        clip->SampleBone(empty, 1, c.time);
        EXPECT_TRUE(empty.ApproxEqual(CTransform::IDENTITY, 0.0f)) << c.time;
    }

    // Halfway to the quarter turn about Y is an eighth of a turn.
    CTransform pose;
    // Time 5 lies halfway between the rotation keys at 0 and 10, so the turn is 45 degrees. A
    // quaternion holds the half angle: y = sin(22.5 degrees), about 0.383, and w about 0.924. At
    // the midpoint a normalised linear blend and a spherical one agree, so this does not settle
    // which is used.
    clip->SampleBone(pose, 0, 5.0f);
    EXPECT_NEAR(pose.rotation.y, std::sin(3.14159265f / 8.0f), 1e-3f);
    EXPECT_NEAR(pose.rotation.w, std::cos(3.14159265f / 8.0f), 1e-3f);
    EXPECT_NEAR(pose.rotation.x, 0.0f, 1e-6f);
    clips->Release(handle);
}

TEST_F(AnimClip, BrokenFilesDoNotLoad)
{
    // All tracks share one key array per channel. Track 0 owns position keys 0 to 2 and track 1
    // owns key 3, four in total. Track 1's key on frame 5 follows one on frame 20, which is
    // allowed because order matters only within a track.
    const Bytes good = Compile("frames 31\n"
                               "bone\npos 0 0 0 0\npos 10 1 0 0\npos 20 2 0 0\nrot 0 0 0 0 1\nscale 0 1 1 1\n"
                               "bone\npos 5 1 1 1\n");
    ASSERT_FALSE(good.empty());
    struct SCase {
        const char* what;
        std::function<void(Bytes&)> patch;
        bool loads;
    };
    // A track stores a first key and a count for each channel, positions at offsets 0 and 4, the
    // rotation's first key at 8. Each patch breaks one rule, for example first key 4 with count 1
    // ends at 5 in an array of four. First key 0xFFFFFFFF with count 1 ends at 0 in 32 bits, so a
    // plain comparison of the end would accept it. The rows that must load guard against checks
    // that are too strict.
    const SCase cases[] = {
        {"the compiled clip", [](Bytes&) {}, true},
        {"more tracks than the data holds", [](Bytes& f) { PutU32(f, kTrackCount, 1000); }, false},
        // 24 x 0x0AAAAAAB and 8 x 0x20000001 are 8 in 32 bits.
        {"a track count whose size wraps", [](Bytes& f) { PutU32(f, kTrackCount, 0x0AAAAAABu); }, false},
        {"a key count whose size wraps", [](Bytes& f) { PutU32(f, KeyArrayAt(f, 0), 0x20000001u); }, false},
        {"a track's keys past its array", [](Bytes& f) { PutU32(f, TrackAt(1), 4); }, false},
        {"a track's count past its array", [](Bytes& f) { PutU32(f, TrackAt(0) + 4, 5); }, false},
        {"a range whose end wraps", [](Bytes& f) { PutU32(f, TrackAt(1), 0xFFFFFFFFu); }, false},
        {"two keys on one frame", [](Bytes& f) { PutU16(f, KeyAt(f, 0, 1), 0); }, false},
        {"keys out of order", [](Bytes& f) { PutU16(f, KeyAt(f, 0, 1), 25); }, false},
        {"a key at the frame count", [](Bytes& f) { PutU16(f, KeyAt(f, 0, 2), 31); }, false},
        {"a frame count below the keys", [](Bytes& f) { PutU32(f, kBody, 15); }, false},
        {"a body cut short", [](Bytes& f) { PutU32(f, 12, ReadLittleEndian32(f.data() + 12) - 1); }, false},
        {"an unknown kind version", [](Bytes& f) { PutU32(f, 8, 2); }, false},
        {"bytes after the scale keys",
         [](Bytes& f) {
             f.insert(f.end(), 4, 0);
             // The size stored at offset 12 grows with the data, so the sizes still agree and only
             // the rule that the body ends with the scale keys is broken.
             PutU32(f, 12, ReadLittleEndian32(f.data() + 12) + 4);
         },
         false},
        // Half floats: 0x7E00 is not a number, 0x7C00 infinity, 0x7BFF the largest finite.
        {"a position key not a number", [](Bytes& f) { PutU16(f, KeyAt(f, 0, 1) + 2, 0x7E00); }, false},
        {"a rotation key not a number", [](Bytes& f) { PutU16(f, KeyAt(f, 1, 0) + 4, 0xFE01); }, false},
        {"a scale key infinite", [](Bytes& f) { PutU16(f, KeyAt(f, 2, 0) + 6, 0x7C00); }, false},
        {"a key of the largest finite value", [](Bytes& f) { PutU16(f, KeyAt(f, 0, 3) + 6, 0x7BFF); }, true},
        // A channel count of 0 is not checked against its first key.
        {"an empty channel anywhere", [](Bytes& f) { PutU32(f, TrackAt(1) + 8, 0x7FFFFFFFu); }, true},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    // Every patch works on a fresh copy of the good clip, and files[i] stays in step with cases[i]
    // for the loop below.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Bytes file = good;
        cases[i].patch(file);
        files.emplace_back("Anims/Case" + std::to_string(i) + ".anim", file);
    }
    PackClips(files);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::int32_t handle = clips->Acquire(files[i].first.c_str());
        EXPECT_EQ(handle != -1, cases[i].loads) << cases[i].what;
        if (handle != -1) {
            CTransform pose;
            // Whatever loads is also sampled on every track, so that accepted ranges are really
            // used. Time 12.5 falls between two position keys of track 0 and after the only one of
            // track 1, whose empty rotation channel must not be read in the patched case.
            for (std::uint32_t bone = 0; bone < Clip(handle)->GetTrackCount(); ++bone)
                Clip(handle)->SampleBone(pose, bone, 12.5f);
            clips->Release(handle);
        }
    }
}

TEST_F(AnimClip, AChannelCountAbove65535DoesNotLoad)
{
    // 65535 keys on frames 0..65534 and one more on 65535: strictly increasing
    // and inside the clip, so only the count itself breaks a rule once the
    // first channel claims all 65536 (0 in the 16 bits the search uses).
    std::ostringstream text;
    text << "frames 65536\nbone\n";
    for (int frame = 0; frame < 65535; ++frame)
        text << "pos " << frame << " 0 0 0\n";
    text << "bone\npos 65535 1 1 1\n";
    Bytes good = Compile(text.str());
    ASSERT_FALSE(good.empty());
    Bytes widened = good;
    // Track 0's count goes from 65535 to 65536, so its range now takes in track 1's key as well.
    // The array holds that many keys, so a check of the range alone would pass.
    PutU32(widened, TrackAt(0) + 4, 65536);
    PackClips({{"Anims/Good.anim", good}, {"Anims/Wide.anim", widened}});
    // The unpatched clip has to load, which shows that 65535 keys are accepted and that the
    // refusal below is due to the one extra.
    const std::int32_t handle = clips->Acquire("Anims/Good.anim");
    ASSERT_NE(handle, -1);
    CTransform pose;
    Clip(handle)->SampleBone(pose, 0, 30000.0f);
    EXPECT_EQ(pose.position.x, 0.0f);
    clips->Release(handle);
    EXPECT_EQ(clips->Acquire("Anims/Wide.anim"), -1);
}

TEST_F(AnimClip, ReleasingTheLastReferenceForgetsTheClip)
{
    const std::int32_t handle = LoadClip("Anims/Walk.anim", kThreeKeys);
    ASSERT_NE(handle, -1);
    // Find must not take a reference, or the single Release below would not drop the clip.
    EXPECT_EQ(clips->Find("Anims/Walk.anim"), handle);
    clips->Release(handle);
    EXPECT_EQ(clips->Find("Anims/Walk.anim"), -1);
    // The old handle must give null once the clip is gone.
    EXPECT_EQ(clips->GetResource(handle), nullptr);
    EXPECT_EQ(clips->Acquire("Anims/Missing.anim"), -1);
}
