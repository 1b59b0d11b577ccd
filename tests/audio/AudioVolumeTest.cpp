/*
 * Steps a CAudioVolume by hand, with no mixer or audio manager: fades are started with FadeTo,
 * moved on by the seconds given to Update, and read back as level, rate and direction. The value a
 * listener would get is the set volume times the fade level, or zero while muted, so the two
 * factors are checked apart from their product. End callbacks write to an SCallLog, which shows
 * both which fade ended and how often. Update has to run for a timed fade to move; fades with
 * nothing to do end inside FadeTo.
 */
#include "audio/AudioVolume.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every call of a fade's end callback.
struct SCallLog {
    std::vector<int> calls;
    // Static because FadeTo takes a plain function pointer; the log travels as the user pointer
    // and so must outlive the fade.
    static int Record(void* user, int userInt)
    {
        static_cast<SCallLog*>(user)->calls.push_back(userInt);
        return 0;
    }
};

TEST(AudioVolume, StartsIdleAtFullLevelAndScalesTheValue)
{
    CAudioVolume volume(0.5f);
    EXPECT_EQ(volume.Get(), 0.5f);
    EXPECT_EQ(volume.GetLevel(), 1.0f);
    EXPECT_EQ(volume.GetValue(), 0.5f);
    EXPECT_FALSE(volume.IsFading());
    // Reset sets the fade level and leaves the volume alone: 0.5 * 0.5 = 0.25.
    volume.Reset(0.5f);
    EXPECT_EQ(volume.GetValue(), 0.25f);
    volume.SetMuted(true);
    EXPECT_EQ(volume.GetValue(), 0.0f);
    EXPECT_EQ(volume.Get(), 0.5f);
    volume.SetMuted(false);
    EXPECT_EQ(volume.GetValue(), 0.25f);
}

TEST(AudioVolume, FadeDownReachesTheTargetExactlyAndCallsBackOnce)
{
    CAudioVolume volume(1.0f);
    SCallLog log;
    volume.FadeTo(0.0f, 1.0f, &SCallLog::Record, &log, 7);
    EXPECT_EQ(volume.GetDirection(), CAudioVolume::kFadingDown);
    // Change of level over seconds: (0 - 1) / 1 = -1 per second.
    EXPECT_FLOAT_EQ(volume.GetRate(), -1.0f);
    const float expected[] = {0.7f, 0.4f, 0.1f};
    for (float level : expected) {
        volume.Update(0.3f);
        EXPECT_NEAR(volume.GetLevel(), level, 1e-6f);
        EXPECT_TRUE(log.calls.empty());
    }
    volume.Update(0.3f); // overshoots to -0.2: the target replaces it
    EXPECT_EQ(volume.GetLevel(), 0.0f);
    EXPECT_FALSE(volume.IsFading());
    EXPECT_EQ(log.calls, std::vector<int>{7});
    volume.Update(0.3f);
    EXPECT_EQ(log.calls.size(), 1u);
}

TEST(AudioVolume, FadeUpEndsAtTheTarget)
{
    CAudioVolume volume(1.0f);
    volume.Reset(0.0f);
    volume.FadeTo(1.0f, 0.3f);
    EXPECT_EQ(volume.GetDirection(), CAudioVolume::kFadingUp);
    // 0.25 of 0.3 s brings the level to about 0.83; the second step would reach 1.67 and is held
    // at the target.
    volume.Update(0.25f);
    EXPECT_GT(volume.GetLevel(), 0.8f);
    EXPECT_TRUE(volume.IsFading());
    volume.Update(0.25f);
    EXPECT_EQ(volume.GetLevel(), 1.0f);
    EXPECT_FALSE(volume.IsFading());
}

// Fades that end during FadeTo: the callback runs in the call and is not kept.
TEST(AudioVolume, ImmediateFadesCallBackDuringTheCall)
{
    struct SCase {
        const char* name;
        float startLevel;
        float target;
        float seconds;
        float levelAfter;
    };
    // In the third row the level is within the tolerance of the target, so the fade ends at once
    // and the level stays 0.5 instead of taking 0.500004.
    const SCase cases[] = {
        {"no time", 1.0f, 0.25f, 0.0f, 0.25f},
        {"time within the tolerance of 0", 1.0f, 0.25f, 0.000005f, 0.25f},
        {"already at the target", 0.5f, 0.500004f, 2.0f, 0.5f},
        {"negative time", 1.0f, 0.25f, -1.0f, 0.25f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CAudioVolume volume(1.0f);
        volume.Reset(c.startLevel);
        SCallLog log;
        volume.FadeTo(c.target, c.seconds, &SCallLog::Record, &log, 3);
        EXPECT_EQ(log.calls, std::vector<int>{3});
        EXPECT_EQ(volume.GetLevel(), c.levelAfter);
        EXPECT_FALSE(volume.IsFading());
        EXPECT_EQ(volume.GetRate(), 0.0f);
        // A leftover rate or callback would show here as a moved level or a second entry.
        volume.Update(1.0f);
        EXPECT_EQ(volume.GetLevel(), c.levelAfter);
        EXPECT_EQ(log.calls.size(), 1u);
    }
}

TEST(AudioVolume, SetDoesNotTouchARunningFade)
{
    CAudioVolume volume(1.0f);
    volume.FadeTo(0.0f, 1.0f);
    volume.Update(0.5f);
    volume.Set(0.2f);
    EXPECT_EQ(volume.Get(), 0.2f);
    EXPECT_FLOAT_EQ(volume.GetLevel(), 0.5f);
    EXPECT_TRUE(volume.IsFading());
    EXPECT_FLOAT_EQ(volume.GetValue(), 0.1f);
}

TEST(AudioVolume, ResetAndReplacedFadesNeverCallTheirCallbacks)
{
    SCallLog first, second;
    CAudioVolume volume(1.0f);
    volume.FadeTo(0.0f, 1.0f, &SCallLog::Record, &first, 1);
    volume.FadeTo(0.5f, 1.0f, &SCallLog::Record, &second, 2);
    // The replacing fade starts from the level reached so far, still 1.0: (0.5 - 1.0) / 1 = -0.5.
    EXPECT_FLOAT_EQ(volume.GetRate(), -0.5f);
    volume.Update(2.0f);
    EXPECT_EQ(volume.GetLevel(), 0.5f);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, std::vector<int>{2});

    SCallLog reset;
    volume.FadeTo(1.0f, 1.0f, &SCallLog::Record, &reset, 3);
    // Reset drops the running fade and moves the target too, so later updates have nothing to head
    // for.
    volume.Reset(0.75f);
    EXPECT_EQ(volume.GetLevel(), 0.75f);
    EXPECT_EQ(volume.GetTarget(), 0.75f);
    EXPECT_FALSE(volume.IsFading());
    volume.Update(5.0f);
    EXPECT_EQ(volume.GetLevel(), 0.75f);
    EXPECT_TRUE(reset.calls.empty());
}

// A callback that chains the next fade keeps that fade's own callback.
TEST(AudioVolume, EndCallbackMayStartTheNextFade)
{
    struct SChain {
        CAudioVolume* volume = nullptr;
        int ended = 0;
        static int FadeBackUp(void* user, int)
        {
            auto* chain = static_cast<SChain*>(user);
            // Runs inside Update, so the finished fade must be cleared before its callback is
            // called; clearing it afterwards would wipe out the fade started here.
            chain->volume->FadeTo(1.0f, 1.0f, &SChain::Count, chain, 0);
            return 0;
        }
        static int Count(void* user, int)
        {
            ++static_cast<SChain*>(user)->ended;
            return 0;
        }
    };
    CAudioVolume volume(1.0f);
    SChain chain;
    chain.volume = &volume;
    volume.FadeTo(0.0f, 1.0f, &SChain::FadeBackUp, &chain, 0);
    volume.Update(1.5f);
    // The 0.5 s left over from the first fade is not passed on: the chained fade begins at 0.0 and
    // needs updates of its own.
    EXPECT_EQ(volume.GetLevel(), 0.0f);
    EXPECT_EQ(volume.GetDirection(), CAudioVolume::kFadingUp);
    volume.Update(1.5f);
    EXPECT_EQ(volume.GetLevel(), 1.0f);
    EXPECT_EQ(chain.ended, 1);
}

} // namespace
