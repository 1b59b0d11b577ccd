// The audio context and its emitters on the offline mixer: attenuation
// curves, repeat windows by effect and by owner, one-shot and faded
// players, listener space, and positions of emitters that regain a voice.

#include "tests/audio/AudioTestUtil.h"

#include "audio/AudioContext.h"
#include "audio/SoundEmitter.h"
#include "audio/SoundFX.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace AudioTest;
using Audio::CAudioContext;
using Audio::CSoundEmitter;

// Gives each test an offline audio manager with two loaded effects, a and b. Volumes stay at their
// defaults, and the listener is at the origin unless a test moves it.
class AudioContext : public DataFolderTest {
protected:
    void SetUp() override
    {
        // A.wav's 44100 bytes are 22050 frames, one second; B.wav's 4410 bytes are 2205 frames, a
        // tenth of a second. The position checks below build on A's length.
        DataFolderTest::SetUp();
        // One second of 16-bit mono at 22050 Hz, and a second effect.
        WritePack({{"Sounds/A.wav", MonoWav(16, 22050, std::string(44100, '\x20'))},
                   {"Sounds/B.wav", MonoWav(16, 22050, std::string(4410, '\x20'))}});
        ASSERT_TRUE(audio.Init(SAudioVolumes{}));
        context = audio.GetAudioContext();
        ASSERT_NE(context, nullptr);
        a = audio.GetSoundFXManager()->Acquire("Sounds/A.wav");
        b = audio.GetSoundFXManager()->Acquire("Sounds/B.wav");
        ASSERT_TRUE(a >= 0 && b >= 0);
    }
    // Players go before the effects they play, and the effects before the manager that holds them.
    // The loop takes the front player until the list is empty, so it relies on DestroyPlayer
    // removing the player from that list.
    void TearDown() override
    {
        // Emitters the tests created and kept are theirs to destroy.
        while (!context->GetAllPlayers().empty())
            context->DestroyPlayer(context->GetAllPlayers().front());
        context->DestroyAll();
        audio.GetSoundFXManager()->Release(a);
        audio.GetSoundFXManager()->Release(b);
        audio.Shutdown();
        DataFolderTest::TearDown();
    }
    // Moves the playing voices on by this many output frames. The buffer has two floats per frame
    // for stereo, and its contents are thrown away.
    void Render(std::uint32_t frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        audio.GetMixer()->Render(frames, out.data());
    }

    // Offline output advances when Render is called, so positions do not depend on real time.
    CAudioManager audio{CAudioManager::EOutput::Offline};
    CAudioContext* context = nullptr;
    std::int32_t a = -1, b = -1;
};

TEST_F(AudioContext, CurvesGiveTheirLevelsInsideTheRadiusAndSilenceBeyond)
{
    const struct {
        std::uint32_t curve;
        float radius, distance, level;
    } cases[] = {
        {2, 10.0f, 5.0f, 0.5f},
        {0, 10.0f, 3.0f, 0.469f + (0.375f - 0.469f) * (0.3f - 0.267f) / (0.333f - 0.267f)},
        {0, 10.0f, 0.0f, 1.0f},
        {1, 10.0f, 2.5f, 0.95f},
        {1, 4.0f, 3.2f, 0.158f},
        {0, 10.0f, 10.0f, 0.0f},
        {0, 10.0f, 9.99999f, 0.0f}, // within the tolerance of the radius
        {2, 10.0f, 25.0f, 0.0f},
        {2, 0.0f, 0.0f, 0.0f},      // no radius: nothing is audible
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.distance << " of " << c.radius);
        // The curve can be changed here just by stepping to the next, so the loop steps until the
        // wanted index comes up.
        while (audio.GetAttenuationCurveIndex() != c.curve)
            audio.CycleAttenuationCurve();
        EXPECT_NEAR(audio.GetCurveAttenuation(c.radius, c.distance), c.level, 1e-5f);
    }
    const char* names[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Names are stored under the index reported with them, so the check does not depend on
        // which curve the cases above left selected.
        names[audio.GetAttenuationCurveIndex()] = audio.GetAttenuationCurveName();
        audio.CycleAttenuationCurve();
    }
    EXPECT_STREQ(names[0], "Quadratic attenuation");
    EXPECT_STREQ(names[1], "Soft quadratic attenuation");
    EXPECT_STREQ(names[2], "Linear attenuation");
}

// What counts is the loudness at the listener, not the volume alone. At equal volume the closer
// sound wins, while full volume at the radius is attenuated to 0 and loses. A tie does not play.
TEST_F(AudioContext, ARepeatWithinTheWindowPlaysOnlyWhenLouder)
{
    const CVector3 near(0.0f, 0.0f, 2.0f);
    const struct {
        const char* what;
        float secondVolume;
        CVector3 secondAt;
        std::uint32_t flags;
        bool secondPlays, firstCut;
    } cases[] = {
        {"equal", 0.5f, near, 0, false, false},
        {"quieter", 0.4f, near, 0, false, false},
        {"louder", 0.8f, near, 0, true, true},
        {"closer", 0.5f, CVector3(0.0f, 0.0f, 0.5f), 0, true, true},
        {"at the radius", 1.0f, CVector3(0.0f, 0.0f, 10.0f), 0, false, false},
        {"not limited", 0.1f, near, Audio::AUDIO_PLAYER_NOT_LIMITED, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        context->DestroyAll();
        // Owners 7 and 8 differ, so just the window of the shared effect can refuse the second
        // sound.
        CSoundEmitter* first = context->CreateSound(7, 1, a, near, 10.0f, 0.5f, 1.0f, 1, 0);
        ASSERT_NE(first, nullptr);
        CSoundEmitter* second = context->CreateSound(8, 1, a, c.secondAt, 10.0f, c.secondVolume, 1.0f, 1, c.flags);
        EXPECT_EQ(second != nullptr, c.secondPlays);
        // A cut player is silenced by setting its volume to 0; the object stays valid until its
        // creator destroys it.
        EXPECT_EQ(first->GetVolume().Get(), c.firstCut ? 0.0f : 0.5f);
        const auto& byEffect = context->GetRecentByEffect();
        ASSERT_EQ(byEffect.count(static_cast<std::uint32_t>(a)), 1u);
        // An unlimited sound plays without taking over the window, which still names the first
        // player.
        EXPECT_EQ(byEffect.at(static_cast<std::uint32_t>(a)).player, c.firstCut ? second : first);
        // The cut player's owner window went with it.
        EXPECT_EQ(context->GetRecentByOwner().count(CAudioContext::OwnerKey(7, 1)), c.firstCut ? 0u : 1u);
        context->DestroyPlayer(first);
        // This is null in the cases where the second sound was refused, so DestroyPlayer has to
        // accept null.
        context->DestroyPlayer(second);
    }
}

TEST_F(AudioContext, WindowsCloseOneUpdateAfterTheirTime)
{
    ASSERT_NE(context->CreateSound(CSoundEmitter::kNoOwner, CSoundEmitter::kNoOwner, a, CVector3(), 10.0f, 1.0f, 1.0f,
                                   1, 0),
              nullptr);
    EXPECT_TRUE(context->GetRecentByOwner().empty()); // no owner, no owner window
    // After 0.066 s the window still refuses a sound of equal loudness. The next update, 0.016 s
    // later, removes it.
    context->Update(0.066f);
    EXPECT_EQ(context->CreateSound(CSoundEmitter::kNoOwner, 5, a, CVector3(), 10.0f, 1.0f, 1.0f, 1, 0), nullptr);
    context->Update(0.016f);
    EXPECT_TRUE(context->GetRecentByEffect().empty());
    // At 0.1 this is quieter than the first sound, so it gets through because the window is gone
    // and not because it is louder.
    EXPECT_NE(context->CreateSound(CSoundEmitter::kNoOwner, 5, a, CVector3(), 10.0f, 0.1f, 1.0f, 1, 0), nullptr);
}

TEST_F(AudioContext, OneOwnerSharesOneWindowAcrossEffects)
{
    // (0, 0) is an owner like any other.
    ASSERT_NE(context->CreateSound(0, 0, a, CVector3(), 10.0f, 0.5f, 1.0f, 1, 0), nullptr);
    // Effect b has no window of its own yet, so this refusal comes from the owner's window, opened
    // by effect a.
    EXPECT_EQ(context->CreateSound(0, 0, b, CVector3(), 10.0f, 0.5f, 1.0f, 1, 0), nullptr);
    // Same effect and loudness as the refused sound, yet it plays: a refused sound must not open a
    // window.
    EXPECT_NE(context->CreateSound(1, 0, b, CVector3(), 10.0f, 0.5f, 1.0f, 1, 0), nullptr);
    EXPECT_EQ(context->GetRecentByOwner().size(), 2u);
    EXPECT_EQ(context->GetAllPlayers().size(), 2u);
}

TEST_F(AudioContext, OneShotsAreDestroyedAfterTheyStopAndFailedPlaysStillReportTrue)
{
    // Effect -1 cannot play and creates no player, but the result is still true, so a caller
    // cannot use it to tell whether something is heard.
    EXPECT_TRUE(context->PlaySound(1, 1, -1, CVector3(), 10.0f, 1.0f, 1.0f, 1, 0));
    EXPECT_TRUE(context->GetAllPlayers().empty());
    EXPECT_TRUE(context->PlaySoundAtListener(1, 2, b, 1.0f, 1.0f, 5));
    ASSERT_EQ(context->GetOneShotPlayers().size(), 1u);
    CSoundEmitter* shot = context->GetOneShotPlayers()[0];
    EXPECT_EQ(shot->GetFlags(), Audio::AUDIO_PLAYER_NOT_POSITIONAL);
    EXPECT_EQ(shot->GetRadius(), 1.0f);
    EXPECT_EQ(shot->GetPriority(), 5u);
    // The player gets its voice in an update, not when it is created.
    audio.Update(0.01f);
    ASSERT_TRUE(shot->HasVoice());
    EXPECT_EQ(audio.GetVoicesInUse(), 1u);
    Render(9600); // 0.2 s: the 0.2 s effect plays out
    audio.Update(0.01f);
    // Two updates follow the render because a player has to be seen as stopped before it is
    // destroyed; the test does not fix which of them does what.
    audio.Update(0.01f);
    EXPECT_TRUE(context->GetOneShotPlayers().empty());
    EXPECT_TRUE(context->GetAllPlayers().empty());
    EXPECT_EQ(audio.GetVoicesInUse(), 0u);
    // The one reference left is the fixture's own, so the destroyed player gave its back.
    EXPECT_EQ(audio.GetSoundFXManager()->GetResource(b)->GetRefCount(), 1);
}

// Half a second in steps of 0.125 s takes 4 updates, with levels 0.75, 0.5 and 0.25 before the
// player is destroyed in the fourth. Zero and negative times end in the first update. The sound
// loops, so it cannot end by itself during the fade.
TEST_F(AudioContext, StopAfterFadeFadesToSilenceThenDestroys)
{
    const struct {
        float seconds;
        int updatesBeforeGone; // of 0.125 s each
    } cases[] = {{0.5f, 4}, {0.0f, 1}, {-2.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        CSoundEmitter* tracked = context->CreateTrackedSound(3, 3, a, 1, Audio::AUDIO_PLAYER_LOOP);
        ASSERT_NE(tracked, nullptr);
        EXPECT_EQ(tracked->GetRadius(), 5.0f);
        tracked->Update(0.01f);
        context->StopAfterFade(tracked, c.seconds);
        ASSERT_EQ(context->GetFadingPlayers().size(), 1u);
        for (int i = 1; i < c.updatesBeforeGone; ++i) {
            audio.Update(0.125f);
            ASSERT_EQ(context->GetFadingPlayers().size(), 1u) << "update " << i;
            EXPECT_NEAR(tracked->GetVolume().GetLevel(), 1.0f - 0.25f * static_cast<float>(i), 1e-4f);
        }
        // The player is destroyed in this update, so the tracked pointer must not be used after
        // it.
        audio.Update(0.125f);
        EXPECT_TRUE(context->GetFadingPlayers().empty());
        EXPECT_TRUE(context->GetAllPlayers().empty());
        // The next case uses the same owner and effect at the same loudness, and an open window
        // would refuse it.
        context->Update(0.1f); // its windows close
    }
    // Null is ignored and adds nothing to the fading list.
    context->StopAfterFade(nullptr, 1.0f);
    EXPECT_TRUE(context->GetFadingPlayers().empty());
}

TEST_F(AudioContext, AnEmitterThatRegainsItsVoiceRunsOnFromWhereItStood)
{
    CSoundEmitter* emitter = context->CreateSound(1, 1, a, CVector3(), 10.0f, 1.0f, 1.0f, 1, 0);
    ASSERT_NE(emitter, nullptr);
    emitter->Update(0.0f);
    ASSERT_TRUE(emitter->HasVoice());
    emitter->SetVolume(0.0f);
    emitter->Update(0.0f); // silent: the voice goes back
    ASSERT_FALSE(emitter->HasVoice());
    // Without a voice the emitter counts its position from the time passed: 0.5 s at 22050 Hz is
    // 11025 frames.
    emitter->Update(0.5f); // half the sound passes virtually
    EXPECT_EQ(emitter->GetPosition(), 11025u);
    emitter->SetVolume(1.0f);
    emitter->Update(0.0f);
    ASSERT_TRUE(emitter->HasVoice());
    Render(4800); // 0.1 s of output: 2205 source frames
    emitter->Update(0.0f);
    // The new voice must start at 11025 and not at 0. The tolerance of 2 frames leaves room for
    // the conversion between the output rate and 22050 Hz.
    EXPECT_NEAR(static_cast<double>(emitter->GetPosition()), 11025.0 + 2205.0, 2.0);
    EXPECT_NEAR(static_cast<double>(emitter->GetPlayPosition()), 11025.0 + 2205.0, 2.0);
    context->DestroyPlayer(emitter);
}

TEST_F(AudioContext, PositionalEmittersArePlacedInListenerSpace)
{
    context->SetListenerPosition(CVector3(10.0f, 0.0f, 0.0f));
    // The velocity is the distance moved divided by the time of the update: 10 / 0.5 = 20.
    context->Update(0.5f); // the listener moved 10 in half a second
    EXPECT_NEAR(context->GetListenerVelocity().x, 20.0f, 1e-4f);
    CSoundEmitter* positional = context->CreateSound(1, 1, a, CVector3(12.0f, 0.0f, 3.0f), 10.0f, 1.0f, 1.0f, 1, 0);
    CSoundEmitter* flat = context->CreateSound(2, 2, b, CVector3(12.0f, 0.0f, 3.0f), 10.0f, 1.0f, 1.0f, 1,
                                               Audio::AUDIO_PLAYER_NOT_POSITIONAL);
    ASSERT_TRUE(positional && flat);
    // MoveTo is a movement and gives a velocity: 1 unit in 0.5 s is 2. Less the listener's 20, the
    // relative velocity is -18. In listener space the emitter stands at 13 - 10 = 3.
    positional->MoveTo(CVector3(13.0f, 0.0f, 3.0f));
    flat->MoveTo(CVector3(13.0f, 0.0f, 3.0f));
    positional->Update(0.5f);
    flat->Update(0.5f);
    EXPECT_NEAR(positional->GetListenerSpacePosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(positional->GetListenerSpacePosition().z, 3.0f, 1e-5f);
    EXPECT_NEAR(positional->GetVelocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(positional->GetRelativeVelocity().x, -18.0f, 1e-4f);
    // A sound without a position ignores the place it was given and stays at the listener with no
    // relative motion, so it is neither panned nor shifted in pitch.
    EXPECT_EQ(flat->GetListenerSpacePosition().x, 0.0f);
    EXPECT_EQ(flat->GetRelativeVelocity().x, 0.0f);
    // A jump gives no velocity.
    positional->SetPosition(CVector3(50.0f, 0.0f, 0.0f));
    positional->Update(0.5f);
    EXPECT_EQ(positional->GetVelocity().x, 0.0f);

    // The voice of the one at the listener gets the centre gains; the other is panned right.
    float centre[4], placed[4];
    audio.GetSlot(flat->GetSlot()).voice->GetOutputMatrix(centre);
    // Entries 0 and 2 are the gains of the first source to the left and right outputs; equal gains
    // put the sound in the centre.
    EXPECT_NEAR(centre[0], centre[2], 1e-6f); // [destination][source]
    positional->SetPosition(CVector3(13.0f, 0.0f, 3.0f));
    positional->Update(0.0f);
    audio.GetSlot(positional->GetSlot()).voice->GetOutputMatrix(placed);
    // The emitter is 3 units along positive x from the listener, which is the right side.
    EXPECT_GT(placed[2], placed[0]);
}

// A playing positional emitter draws two blue spheres, a small one of 0.1 marking its place and
// one of its radius, 7. The sound without a position and the stopped one must add none.
TEST_F(AudioContext, DebugDrawingShowsPlayingPositionalEmitters)
{
    struct CSpheres final : TestSupport::CNullDbgDraw {
        void DrawWireSphere(const CVector3& centre, float radius, const CColor& color) override
        {
            drawn.push_back({centre.x, radius, color.b});
        }
        std::vector<std::vector<float>> drawn;
    } drawer;
    CSoundEmitter* positional = context->CreateSound(1, 1, a, CVector3(4.0f, 0.0f, 0.0f), 7.0f, 1.0f, 1.0f, 1, 0);
    context->CreateSound(2, 2, b, CVector3(), 7.0f, 1.0f, 1.0f, 1, Audio::AUDIO_PLAYER_NOT_POSITIONAL);
    // Effect b already has a window from the line above, so the flag is needed for this player to
    // be created at all.
    CSoundEmitter* stopped = context->CreateSound(3, 3, b, CVector3(), 7.0f, 1.0f, 1.0f, 1, Audio::AUDIO_PLAYER_NOT_LIMITED);
    ASSERT_TRUE(positional && stopped);
    stopped->SetState(Audio::AUDIO_PLAYER_STOPPED);
    context->DrawDebug(drawer);
    // Each entry is x, radius and blue, in drawing order, so swapping the two spheres would fail
    // the test.
    const std::vector<std::vector<float>> expected = {{4.0f, 0.1f, 1.0f}, {4.0f, 7.0f, 1.0f}};
    EXPECT_EQ(drawer.drawn, expected);
}

} // namespace
