/*
 * Loads sound banks from a pack through the bank manager and checks what their nodes hold. Loading
 * a bank also acquires the effects its variants name, so the tests look into the effect manager to
 * see which were loaded, under which names, and that releasing the bank lets them go. They also
 * separate a bank with no nodes, which loads, from a bank file that is absent, which does not.
 */
#include "tests/audio/AudioTestUtil.h"

#include "audio/SoundBank.h"
#include "audio/SoundFX.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace AudioTest;
using Audio::CSoundBank;
using Audio::SSoundBankNode;

// Starts an offline manager but writes no pack: each test writes its own files before the first
// Acquire.
class SoundBankLoad : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(audio.Init(SAudioVolumes{}));
    }
    CAudioManager audio{CAudioManager::EOutput::Offline};
};

// Six entries, of which five are kept, because the second "Plain" is dropped. The others cover
// defaults, partial ranges, a fixed value given beside a range, priorities outside the limits and
// a missing name.
constexpr const char* kBank = R"(
*NODES
{
    { *NAME "Plain" *SOUNDS { { *SOUND "Sounds/A.ogg" } } }
    { *NAME "Ranges" *POSITIONAL_SOUND 0 *LOCAL_PLAYER_SOUND 1 *RADIUS 25 *PRIORITY 7
      *MIN_VOLUME 0.5 *MIN_PITCH 0.9 *MAX_PITCH 1.1
      *SOUNDS { { *SOUND "Sounds/A.wav" *VOLUME 0.3 *PITCH 2 } { *SOUND "Sounds/Missing.wav" } { } } }
    { *NAME "Fixed" *VOLUME 0.7 *MIN_VOLUME 0.2 *PITCH 1.5 *MAX_PITCH 3 *PRIORITY 0 }
    { *NAME "Loud" *PRIORITY 40 }
    { *NAME "Plain" *RADIUS 99 *SOUNDS { { *SOUND "Sounds/B.wav" } } }
    { *RADIUS 3 }
}
)";

TEST_F(SoundBankLoad, NodesTakeTheirKeysAndDefaults)
{
    WritePack({{"SoundBanks/Test.def", kBank},
               {"Sounds/A.wav", MonoWav(16, 22050, std::string(40, '\x10'))},
               {"Sounds/B.wav", MonoWav(8, 8000, std::string(8, '\x80'))}});
    Audio::CSoundBankManager* banks = audio.GetSoundBankManager();
    Audio::CSoundFXManager* effects = audio.GetSoundFXManager();
    const std::int32_t handle = banks->Acquire("SoundBanks/Test.def");
    ASSERT_GE(handle, 0);
    const CSoundBank* bank = banks->GetResource(handle);
    EXPECT_TRUE(bank->IsLoaded());
    EXPECT_EQ(bank->GetName(), "SoundBanks/Test.def");
    EXPECT_EQ(bank->GetNodes().size(), 5u);

    // The pack holds only A.wav; the effect manager swaps the extension when it opens the file but
    // keeps the resource under the name the bank used.
    const std::int32_t a = effects->Find("Sounds/A.ogg");
    ASSERT_GE(a, 0);
    // Asked for under two names, so two resources over the same file.
    const std::int32_t aWav = effects->Find("Sounds/A.wav");
    ASSERT_GE(aWav, 0);

    const SSoundBankNode* plain = bank->FindNode("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->index, 0);
    EXPECT_TRUE(plain->positional);
    EXPECT_FALSE(plain->localPlayerSound);
    EXPECT_EQ(plain->radius, 10.0f); // the first node of a name wins
    // "Plain" gives nothing but a name and a sound, so the values around this line are the
    // defaults.
    EXPECT_EQ(plain->priority, 1);
    EXPECT_EQ(plain->minVolume, 1.0f);
    EXPECT_EQ(plain->maxPitch, 1.0f);
    ASSERT_EQ(plain->variants.size(), 1u);
    EXPECT_EQ(plain->variants[0].sound, a);
    // The skipped node loaded nothing.
    EXPECT_EQ(effects->Find("Sounds/B.wav"), -1);

    const SSoundBankNode* ranges = bank->FindNode("Ranges");
    ASSERT_NE(ranges, nullptr);
    EXPECT_EQ(ranges->index, 1);
    EXPECT_FALSE(ranges->positional);
    EXPECT_TRUE(ranges->localPlayerSound);
    EXPECT_EQ(ranges->radius, 25.0f);
    EXPECT_EQ(ranges->priority, 7);
    EXPECT_FLOAT_EQ(ranges->minVolume, 0.5f);
    // Only the minimum was given, and the maximum keeps its default of 1. The range is thus 0.5 to
    // 1.
    EXPECT_EQ(ranges->maxVolume, 1.0f);
    EXPECT_FLOAT_EQ(ranges->minPitch, 0.9f);
    EXPECT_FLOAT_EQ(ranges->maxPitch, 1.1f);
    ASSERT_EQ(ranges->variants.size(), 3u);
    EXPECT_EQ(ranges->variants[0].sound, aWav);
    EXPECT_FLOAT_EQ(ranges->variants[0].volume, 0.3f);
    EXPECT_FLOAT_EQ(ranges->variants[0].pitch, 2.0f);
    // Variants that cannot be loaded keep their place with a handle of -1 instead of being
    // removed, so the count stays 3 and code that picks a variant must expect -1.
    EXPECT_EQ(ranges->variants[1].sound, -1); // missing: the bank still loads
    EXPECT_EQ(ranges->variants[2].sound, -1); // no SOUND at all
    EXPECT_EQ(ranges->variants[2].volume, 1.0f);

    const SSoundBankNode* fixed = bank->FindNode("Fixed");
    ASSERT_NE(fixed, nullptr);
    // VOLUME and PITCH set both ends of their range and win over MIN and MAX keys, wherever those
    // stand in the node: MIN_VOLUME 0.2 and MAX_PITCH 3 are both ignored.
    EXPECT_FLOAT_EQ(fixed->minVolume, 0.7f);
    EXPECT_FLOAT_EQ(fixed->maxVolume, 0.7f);
    EXPECT_FLOAT_EQ(fixed->minPitch, 1.5f);
    EXPECT_FLOAT_EQ(fixed->maxPitch, 1.5f);
    // Priorities are held to 1 through 31: the 0 given here is raised to 1, and the 40 of "Loud"
    // is lowered to 31.
    EXPECT_EQ(fixed->priority, 1);
    EXPECT_TRUE(fixed->variants.empty());
    EXPECT_EQ(bank->FindNode("Loud")->priority, 31);
    // An entry without a NAME key is stored under this exact spelling, so a lookup has to use it.
    const SSoundBankNode* unnamed = bank->FindNode("Defaulf");
    ASSERT_NE(unnamed, nullptr);
    // The index counts entries in the file, including the dropped duplicate. It can therefore
    // reach 5 in a bank of five nodes and must not be used as a position in GetNodes().
    EXPECT_EQ(unnamed->index, 5);
    EXPECT_EQ(unnamed->radius, 3.0f);
    EXPECT_EQ(bank->FindNode("plain"), nullptr); // names are case-sensitive
    EXPECT_EQ(bank->FindNode(nullptr), nullptr);

    // The bank holds the only references: its release gives them back.
    EXPECT_EQ(effects->GetResource(a)->GetRefCount(), 1);
    banks->Release(handle);
    EXPECT_EQ(banks->Find("SoundBanks/Test.def"), -1);
    EXPECT_EQ(effects->Find("Sounds/A.ogg"), -1);
    EXPECT_EQ(effects->Find("Sounds/A.wav"), -1);
}

TEST_F(SoundBankLoad, ReadableBanksAlwaysLoadAndUnreadableOnesFail)
{
    // One bank holds only a comment, the other a list that is not NODES. Both can be read, so both
    // load with no nodes.
    WritePack({{"SoundBanks/Empty.def", "// nothing here\n"}, {"SoundBanks/NoList.def", "*OTHER { }\n"}});
    Audio::CSoundBankManager* banks = audio.GetSoundBankManager();
    for (const char* name : {"SoundBanks/Empty.def", "SoundBanks/NoList.def"}) {
        const std::int32_t handle = banks->Acquire(name);
        ASSERT_GE(handle, 0) << name;
        EXPECT_TRUE(banks->GetResource(handle)->GetNodes().empty());
        banks->Release(handle);
    }
    EXPECT_EQ(banks->Acquire("SoundBanks/Missing.def"), -1);
    // The fixture's manager is a local object that does not register itself globally, so code
    // under test has to be handed its manager.
    EXPECT_EQ(GetSoundBankManager(), nullptr); // no program-wide manager in this test
}

} // namespace
