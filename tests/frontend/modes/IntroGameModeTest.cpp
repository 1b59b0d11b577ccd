// The intro: a second of fade-in that does not skip, the film from its
// start, a one-second fade of picture and sound when skipped, the menus at
// the film's end without a fade, and the menus at once without a film.

#include "frontend/modes/IntroGameMode.h"
#include "net/Client.h"
#include "net/ClientStandins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// A film without a decode thread, and a skip the test holds.
class CTestIntro : public CIntroGameMode {
public:
    using CIntroGameMode::CIntroGameMode;
    bool opens = true;
    bool skip = false;

protected:
    bool OpenVideo(Video::CVideoPlayer& video) override { return opens && video.OpenRingsOnly(); }
    bool IsSkipHeld() const override { return skip; }
};

class IntroMode : public ::testing::Test {
protected:
    int MenuRequests() const
    {
        return static_cast<int>(std::count(services.log.begin(), services.log.end(), "CreateGameMode 2"));
    }
    // The client's next update makes the mode the intro asked for, if any.
    bool AskedForMenu()
    {
        const int before = MenuRequests();
        client.SwitchPendingGameMode();
        return MenuRequests() > before;
    }
    void Steps(CTestIntro& intro, int count)
    {
        for (int i = 0; i < count; ++i)
            intro.Update(kStep);
    }

    CStandinClientServices services;
    CClient client{nullptr, &services};
};

TEST_F(IntroMode, EscapeInTheFirstSecondDoesNotSkipAndTheFilmThenPlaysFromItsStart)
{
    CTestIntro intro(&client);
    ASSERT_TRUE(intro.Load());
    ASSERT_TRUE(intro.Init());
    intro.skip = true;
    Steps(intro, 15);
    EXPECT_EQ(intro.GetPhase(), CIntroGameMode::kPhaseFadeIn);
    EXPECT_NEAR(intro.GetFade(), 14.0f / 30.0f, 1e-4f);
    EXPECT_TRUE(intro.GetVideoPlayer()->IsStopped());
    Steps(intro, 16);
    EXPECT_EQ(intro.GetPhase(), CIntroGameMode::kPhasePlaying);
    EXPECT_FALSE(intro.GetVideoPlayer()->IsStopped());
    EXPECT_FALSE(AskedForMenu());
}

TEST_F(IntroMode, ASkipFadesOutOverOneSecondBeforeTheMenusAreAskedFor)
{
    // Steps of a power of two add up to exactly one second.
    constexpr float kExactStep = 1.0f / 32.0f;
    CTestIntro intro(&client);
    ASSERT_TRUE(intro.Load());
    intro.SetPhase(CIntroGameMode::kPhasePlaying);
    intro.Update(kExactStep);
    EXPECT_FLOAT_EQ(intro.GetFade(), 1.0f);
    intro.skip = true;
    intro.Update(kExactStep); // the skip step counts as the fade's first
    ASSERT_EQ(intro.GetPhase(), CIntroGameMode::kPhaseFadeOut);
    intro.skip = false;
    for (int i = 1; i < 32; ++i)
        intro.Update(kExactStep);
    EXPECT_NEAR(intro.GetFade(), 1.0f / 32.0f, 1e-6f);
    EXPECT_FALSE(AskedForMenu());
    intro.Update(kExactStep);
    EXPECT_FLOAT_EQ(intro.GetFade(), 0.0f);
    EXPECT_TRUE(AskedForMenu());
    // Asked again until the client replaces the mode.
    intro.Update(kExactStep);
    EXPECT_TRUE(AskedForMenu());
}

TEST_F(IntroMode, TheEndOfTheFilmAsksForTheMenusWithoutAFade)
{
    CTestIntro intro(&client);
    ASSERT_TRUE(intro.Load());
    intro.SetPhase(CIntroGameMode::kPhasePlaying);
    intro.Update(kStep);
    intro.OnVideoLooped();
    intro.Update(kStep);
    EXPECT_FALSE(AskedForMenu());
    intro.OnVideoEnded();
    intro.skip = true; // the end wins over a skip held in the same step
    intro.Update(kStep);
    EXPECT_EQ(intro.GetPhase(), CIntroGameMode::kPhasePlaying);
    EXPECT_FLOAT_EQ(intro.GetFade(), 1.0f);
    EXPECT_TRUE(AskedForMenu());
}

TEST_F(IntroMode, PictureAndSoundFollowTheInterpolatedFade)
{
    CTestIntro intro(&client);
    ASSERT_TRUE(intro.Load());
    Steps(intro, 10); // fade 9/30 at the last step, 8/30 before it
    struct SCase {
        float alpha, expected;
    };
    for (const SCase& c : {SCase{0.0f, 8.0f / 30.0f}, SCase{0.5f, 8.5f / 30.0f}, SCase{1.0f, 9.0f / 30.0f}}) {
        intro.Interpolate(1.0f / 60.0f, c.alpha);
        EXPECT_NEAR(intro.GetInterpolatedFade(), c.expected, 1e-4f) << c.alpha;
    }
}

TEST_F(IntroMode, WithoutItsFilmTheIntroFailsToLoadAndAsksForTheMenusAtItsFirstStep)
{
    CTestIntro intro(&client);
    intro.opens = false;
    EXPECT_FALSE(intro.Load());
    EXPECT_FALSE(intro.HasVideo());
    // Installed anyway on the immediate path: it draws and steps without a film.
    EXPECT_TRUE(intro.Init());
    intro.Interpolate(kStep, 1.0f);
    intro.Render();
    intro.Update(kStep);
    EXPECT_TRUE(AskedForMenu());
}

TEST_F(IntroMode, TheShippedIntroIsModeOneAndAMissingFilmFailsItsLoad)
{
    CIntroGameMode intro(&client);
    EXPECT_EQ(intro.GetModeId(), MODE_INTRO);
    // No packs are mounted here.
    EXPECT_FALSE(intro.Load());
    intro.Shutdown();
    intro.Shutdown();
}

} // namespace
