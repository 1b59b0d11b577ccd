// Sound-bank instances over banks in a pack, with the program-wide generator
// seeded: the draws in their order, the pitch clamp, local-player sounds,
// per-node repeat windows and tracked emitters.

#include "tests/audio/AudioTestUtil.h"

#include "audio/AudioContext.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "audio/SoundEmitter.h"
#include "audio/SoundFX.h"
#include "core/math/Random.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace AudioTest;
using Audio::CSoundBankInstance;
using Audio::CSoundEmitter;

// Node order matters here: a node's index is its place in this list, counted from 0, and it
// becomes part of the owner key. "Ranged" is 0 and "Flat" is 3, and the tests below rely on both
// numbers, so add new nodes at the end.
constexpr const char* kBank = R"(
*NODES
{
    { *NAME "Ranged" *MIN_VOLUME 0.5 *MAX_VOLUME 0.9 *MIN_PITCH 0.9 *MAX_PITCH 1.1 *PRIORITY 9 *RADIUS 20
      *SOUNDS { { *SOUND "Sounds/A.wav" *PITCH 2 *VOLUME 0.5 } { *SOUND "Sounds/B.wav" *PITCH 2 *VOLUME 0.5 } } }
    { *NAME "Local" *LOCAL_PLAYER_SOUND 1 *SOUNDS { { *SOUND "Sounds/A.wav" } } }
    { *NAME "World" *SOUNDS { { *SOUND "Sounds/B.wav" } } }
    { *NAME "Flat" *POSITIONAL_SOUND 0 *SOUNDS { { *SOUND "Sounds/A.wav" } } }
    { *NAME "Silent" }
    { *NAME "Missing" *SOUNDS { { *SOUND "Sounds/Nowhere.wav" } } }
}
)";

// The same node name in another bank, over the other effect.
constexpr const char* kOtherBank = R"(
*NODES { { *NAME "Flat" *POSITIONAL_SOUND 0 *SOUNDS { { *SOUND "Sounds/B.wav" } } } }
)";

// Runs an offline audio manager over a fresh pack and keeps one bound instance of the first bank
// in `one`. The raw pointers are borrowed from `audio` and are valid until its Shutdown; only
// `one` has to be released by the fixture.
class SoundBankInstance : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        WritePack({{"SoundBanks/One.def", kBank},
                   {"SoundBanks/Two.def", kOtherBank},
                   {"Sounds/A.wav", MonoWav(16, 22050, std::string(8820, '\x20'))},
                   {"Sounds/B.wav", MonoWav(16, 22050, std::string(4410, '\x20'))}});
        ASSERT_TRUE(audio.Init(SAudioVolumes{}));
        banks = audio.GetSoundBankManager();
        context = audio.GetAudioContext();
        one = Bind("SoundBanks/One.def");
        ASSERT_NE(one, nullptr);
        // Seeding comes last so that a test's first play starts from the state of a fresh
        // CRandom(1234), whatever setup may have drawn before.
        GetGlobalRandom().SetSeed(1234);
    }
    // Seeded above, once the bank is bound; back as it was after the test.
    TestSupport::CGlobalRandomSeed globalRandom{0};
    // Order matters: the instance gives back its bank reference and the remaining emitters are
    // destroyed while the managers still exist, then the manager shuts down. `one` is null when
    // SetUp stopped early or could not bind. The loop ends because DestroyPlayer takes the front
    // emitter out of the list it reads.
    void TearDown() override
    {
        if (one)
            one->Release();
        while (!context->GetAllPlayers().empty())
            context->DestroyPlayer(context->GetAllPlayers().front());
        audio.Shutdown();
        DataFolderTest::TearDown();
    }
    // Returns an instance that is the sole holder of the bank. Acquire and CreateInstance each add
    // a reference, and the Release here drops the first, leaving a count of 1. The caller must
    // release the instance.
    CSoundBankInstance* Bind(const char* path)
    {
        const std::int32_t handle = banks->Acquire(path);
        CSoundBankInstance* instance = banks->CreateInstance(handle);
        banks->Release(handle); // the instance holds its own
        return instance;
    }
    // The newest one-shot is at the back of the list. Null means that nothing was started or that
    // the list was cleared, so callers check it before use.
    CSoundEmitter* LastOneShot() const
    {
        const auto& shots = context->GetOneShotPlayers();
        return shots.empty() ? nullptr : shots.back();
    }

    CAudioManager audio{CAudioManager::EOutput::Offline};
    Audio::CSoundBankManager* banks = nullptr;
    Audio::CAudioContext* context = nullptr;
    CSoundBankInstance* one = nullptr;
};

TEST_F(SoundBankInstance, InstancesBindOnlyToLoadedBanksAndHoldTheirHandle)
{
    EXPECT_EQ(banks->CreateInstance(-1), nullptr);
    EXPECT_EQ(banks->CreateInstance(12345), nullptr);
    const std::int32_t handle = one->GetResourceId();
    EXPECT_TRUE(one->IsBound());
    EXPECT_EQ(one->GetBank(), banks->GetResource(handle));
    EXPECT_EQ(banks->GetResource(handle)->GetRefCount(), 1);
    // The instance outlives its binding: only the bank reference goes here, and TearDown still
    // releases the object itself.
    one->ReleaseResource();
    EXPECT_FALSE(one->IsBound());
    EXPECT_EQ(one->GetBank(), nullptr);
    EXPECT_EQ(banks->Find("SoundBanks/One.def"), -1); // the last reference went with it
    EXPECT_FALSE(one->Play("Local", true, 1.0f, 1.0f));
}

// A second generator with the same seed repeats the draws by hand. Swapping any two of them in the
// player would change the values, so this test pins the order as well as the ranges.
TEST_F(SoundBankInstance, APlayDrawsVolumeThenPitchThenTheVariant)
{
    CRandom expected(1234);
    const float volume = RandomRange(expected, 0.5f, 0.9f);
    const float pitch = RandomRange(expected, 0.9f, 1.1f);
    const std::uint32_t variant = expected.RangeInt(0, 1);
    const CVector3 at(1.0f, 0.0f, 4.0f);
    // The last three arguments scale volume, pitch and radius. With the variant's volume of 0.5, a
    // drawn volume of 0.9 would give 0.8 * 0.9 * 0.5 = 0.36, and the node's radius of 20 becomes
    // 20 * 0.5 = 10.
    ASSERT_TRUE(one->PlayAt("Ranged", false, at, 0.8f, 1.0f, 0.5f));
    CSoundEmitter* shot = LastOneShot();
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->GetVolume().Get(), 0.8f * volume * 0.5f);
    EXPECT_FLOAT_EQ(shot->GetPitch(), pitch * 2.0f);
    EXPECT_EQ(shot->GetSound(), audio.GetSoundFXManager()->Find(variant == 0 ? "Sounds/A.wav" : "Sounds/B.wav"));
    EXPECT_EQ(shot->GetRadius(), 10.0f);
    EXPECT_EQ(shot->GetPriority(), 9u);
    EXPECT_EQ(shot->GetFlags(), 0u);
    EXPECT_EQ(shot->GetCurrentPosition().z, 4.0f);
    // Owner: the node's index under the bank's handle.
    EXPECT_EQ(shot->GetOwnerLow(), 0u);
    EXPECT_EQ(shot->GetOwnerHigh(), static_cast<std::uint32_t>(one->GetResourceId()));
    // Equal states mean that the play took exactly these three draws. An extra draw would shift
    // every later random result in the program.
    EXPECT_EQ(GetGlobalRandom().GetState(), expected.GetState());
}

// The node's range of 0.9 to 1.1 times the variant's pitch of 2 gives 1.8 to 2.2. The emitter
// keeps that product as it is; only the voice limits it to 2, so a drawn 1.05 reads 2.1 on the
// emitter and at most 2 on the voice.
TEST_F(SoundBankInstance, TheFrequencyFactorIsDrawnAroundTheVariantsPitchAndClampedByTheVoice)
{
    for (int play = 0; play < 20; ++play) {
        // No time passes between the plays, so without this the node's repeat window would refuse
        // the second one and no new shot would appear.
        context->DestroyAll();
        ASSERT_TRUE(one->Play("Ranged", false, 1.0f, 1.0f));
        CSoundEmitter* shot = LastOneShot();
        ASSERT_NE(shot, nullptr);
        EXPECT_GE(shot->GetPitch(), 1.8f - 1e-5f);
        EXPECT_LE(shot->GetPitch(), 2.2f + 1e-5f);
        // A new emitter has to be updated before its slot can be read; a step of zero seconds is
        // enough to give it a voice.
        shot->Update(0.0f);
        ASSERT_TRUE(shot->HasVoice());
        EXPECT_LE(audio.GetSlot(shot->GetSlot()).voice->GetFrequencyRatio(), 2.0f);
    }
}

TEST_F(SoundBankInstance, NodesPlayAtTheirPositionOrAtTheListener)
{
    const CVector3 at(3.0f, 0.0f, 3.0f);
    // A play loses its position in two ways: the node is marked as a local-player sound and the
    // play is for the local player, or the node itself is not positional. "World" for the local
    // player shows that the argument alone changes nothing.
    const struct {
        const char* node;
        bool localPlayer;
        std::uint32_t flags;
        float z;
    } cases[] = {
        {"Local", true, Audio::AUDIO_PLAYER_NOT_POSITIONAL, 3.0f},
        {"Local", false, 0, 3.0f},
        {"World", true, 0, 3.0f},
        {"Flat", false, Audio::AUDIO_PLAYER_NOT_POSITIONAL, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << (c.localPlayer ? " for the local player" : ""));
        context->DestroyAll();
        ASSERT_TRUE(one->PlayAt(c.node, c.localPlayer, at, 1.0f, 1.0f, 1.0f));
        ASSERT_NE(LastOneShot(), nullptr);
        EXPECT_EQ(LastOneShot()->GetFlags(), c.flags);
        // The position is stored even when the flags say that it is not used for placing the
        // sound.
        EXPECT_EQ(LastOneShot()->GetCurrentPosition().z, c.z);
    }
    // Play puts a positional node at the world origin.
    context->DestroyAll();
    ASSERT_TRUE(one->Play("World", false, 1.0f, 1.0f));
    EXPECT_EQ(LastOneShot()->GetFlags(), 0u);
    EXPECT_EQ(LastOneShot()->GetCurrentPosition().z, 0.0f);
}

TEST_F(SoundBankInstance, PlaysThatCannotSoundFailAndRefusedRepeatsStillSucceed)
{
    // Three different failures: a name the bank lacks, a node without variants, and a node whose
    // only variant has no loaded effect. None of them may leave an emitter behind.
    EXPECT_FALSE(one->Play("Nothing", true, 1.0f, 1.0f));
    EXPECT_FALSE(one->Play("Silent", true, 1.0f, 1.0f));
    EXPECT_FALSE(one->Play("Missing", true, 1.0f, 1.0f));
    EXPECT_EQ(one->PlayTracked("Missing", CVector3(), false, 1.0f, 1.0f, 1.0f), nullptr);
    EXPECT_TRUE(context->GetAllPlayers().empty());

    // The same node within 66 ms: the second is refused, yet reported played.
    EXPECT_TRUE(one->Play("World", false, 1.0f, 1.0f));
    EXPECT_TRUE(one->Play("World", false, 1.0f, 1.0f));
    // Since both calls return true, the count is what shows that the second one started nothing.
    EXPECT_EQ(context->GetOneShotPlayers().size(), 1u);
}

TEST_F(SoundBankInstance, EachNodeOfEachBankHasItsOwnWindow)
{
    CSoundBankInstance* two = Bind("SoundBanks/Two.def");
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(one->Play("Flat", false, 0.5f, 1.0f));
    EXPECT_TRUE(two->Play("Flat", false, 0.5f, 1.0f));
    EXPECT_EQ(context->GetOneShotPlayers().size(), 2u);
    const auto& byOwner = context->GetRecentByOwner();
    // The key is built from the node's index and the bank's handle: "Flat" is node 3 in the first
    // bank and node 0 in the second. The name takes no part, so equal names in two banks do not
    // block each other.
    EXPECT_EQ(byOwner.count(Audio::CAudioContext::OwnerKey(3, static_cast<std::uint32_t>(one->GetResourceId()))), 1u);
    EXPECT_EQ(byOwner.count(Audio::CAudioContext::OwnerKey(0, static_cast<std::uint32_t>(two->GetResourceId()))), 1u);
    EXPECT_TRUE(one->Play("Flat", false, 0.5f, 1.0f)); // within its own window: refused
    EXPECT_EQ(context->GetOneShotPlayers().size(), 2u);
    // TearDown releases only `one`, so a second instance must be released here, before the manager
    // shuts down.
    two->Release();
}

// Tracked emitters belong to the caller, who ends them through StopPlayer or DestroyPlayer. They
// enter neither the one-shot list nor the repeat records, which is why two plays of one node in
// the same instant both return an emitter.
TEST_F(SoundBankInstance, TrackedEmittersAreNeverLimitedAndFadeAwayWhenStopped)
{
    CSoundEmitter* first = one->PlayTracked("Flat", CVector3(1.0f, 0.0f, 0.0f), true, 1.0f, 1.0f, 2.0f);
    CSoundEmitter* second = one->PlayTracked("Flat", CVector3(1.0f, 0.0f, 0.0f), false, 1.0f, 1.0f, 2.0f);
    ASSERT_TRUE(first && second);
    // Always positional, whatever the node says.
    EXPECT_EQ(first->GetFlags(), Audio::AUDIO_PLAYER_NOT_LIMITED | Audio::AUDIO_PLAYER_LOOP);
    EXPECT_EQ(second->GetFlags(), Audio::AUDIO_PLAYER_NOT_LIMITED);
    // "Flat" gives no radius, so the default of 10 is scaled by the last argument: 10 * 2 = 20.
    EXPECT_EQ(first->GetRadius(), 20.0f);
    EXPECT_TRUE(context->GetRecentByEffect().empty());
    EXPECT_TRUE(context->GetOneShotPlayers().empty());

    first->Update(0.0f);
    one->StopPlayer(first, 0.5f);
    // Four steps of 0.125 s add up to the 0.5 s fade, after which the stopped emitter is gone and
    // only `second` remains. DestroyPlayer below takes effect at once, without an update.
    for (int i = 0; i < 4; ++i)
        audio.Update(0.125f);
    EXPECT_EQ(context->GetAllPlayers().size(), 1u);
    one->DestroyPlayer(second);
    EXPECT_TRUE(context->GetAllPlayers().empty());
}

} // namespace
