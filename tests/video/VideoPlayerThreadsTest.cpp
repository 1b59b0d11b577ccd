#include "tests/video/VideoTestUtil.h"

#include "core/Threads.h"
#include "core/WorkerPool.h"
#include "core/math/Timer.h"
#include "engine/draw2d/Primitives2D.h"

#include <gtest/gtest.h>

namespace {

using namespace VideoTest;

// The real decode thread; the test's thread is the main thread, mixing the
// offline audio for the time that really passed.
class VideoPlayerThreads : public VideoHarness {
protected:
    void SetUp() override
    {
        VideoHarness::SetUp();
        WritePack({{"Video/Plain.ogv", MakeFilm(TestFilmRecipes()[0].second)},
                   {"Video/Chroma422.ogv", MakeFilm(TestFilmRecipes()[1].second)}});
    }

    // Main-thread frames until the condition holds; false after the seconds.
    template <typename Condition>
    bool RunUntil(Condition condition, float seconds)
    {
        CTimer timer;
        timer.Reset();
        float elapsed = 0.0f;
        while (elapsed < seconds) {
            const float dt = timer.GetDeltaSeconds(true);
            elapsed += dt;
            player.Update(dt);
            // Not the audio manager's Update: its sweep of every slot's state
            // is not yet safe against the decode thread's SetVoiceState.
            Mix(std::min(dt, 0.1f));
            player.Render(1.0f);
            rasterizer->GetPrimitives2D()->ReleaseCommands();
            if (condition())
                return true;
            SleepMs(2);
        }
        return condition();
    }
};

TEST_F(VideoPlayerThreads, AFilmPlaysToItsEndOnItsThreadWithSoundAndPictures)
{
    for (const char* path : {"Video/Plain.ogv", "Video/Chroma422.ogv"}) {
        receiver = CReceiver();
        ASSERT_TRUE(player.Open(path)) << path;
        EXPECT_TRUE(IsResourceLockingNeeded());
        player.Play(false);
        bool sawFrame = false;
        ASSERT_TRUE(RunUntil(
            [&] {
                sawFrame = sawFrame || !player.GetFrames().empty();
                return receiver.ended == 1;
            },
            20.0f))
            << path;
        EXPECT_TRUE(sawFrame) << path;
        EXPECT_TRUE(player.GetFrames().empty()) << path;
        EXPECT_EQ(player.GetPicture().width, 64u) << path;
        if (std::string(path) == "Video/Plain.ogv") {
            EXPECT_NE(player.GetVoiceSlot(), -1);
        }
        player.Close();
        EXPECT_FALSE(player.IsDecoding());
        EXPECT_EQ(player.GetVoiceSlot(), -1) << "the voice goes back with the film";
        EXPECT_FALSE(IsResourceLockingNeeded());
    }
}

TEST_F(VideoPlayerThreads, CloseReturnsWhileTheThreadWaitsForAVoiceAndAfterAFailedOpen)
{
    // No Update: the sound format is never answered and the decoder waits.
    ASSERT_TRUE(player.Open("Video/Plain.ogv"));
    player.Play(true);
    SleepMs(30);
    player.Close();
    EXPECT_FALSE(player.IsDecoding());
    EXPECT_FALSE(IsResourceLockingNeeded());

    // A film that is not there: the thread ends by itself and nothing arrives.
    ASSERT_TRUE(player.Open("Video/Missing.ogv"));
    player.Play(false);
    EXPECT_FALSE(RunUntil([this] { return !player.GetFrames().empty() || receiver.ended != 0; }, 0.2f));
    player.Close();
    EXPECT_FALSE(player.IsOk());
    // Opening again closes the previous film first.
    ASSERT_TRUE(player.Open("Video/Chroma422.ogv"));
    ASSERT_TRUE(player.Open("Video/Chroma422.ogv"));
    player.Play(true);
    EXPECT_TRUE(RunUntil([this] { return receiver.looped >= 1; }, 20.0f));
}

} // namespace
