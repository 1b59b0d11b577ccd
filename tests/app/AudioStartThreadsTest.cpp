/*
 * Starts and shuts down the audio twice in one process, once with SDL's dummy driver and once with
 * a driver name SDL does not have, and checks which back end the output reports. The choice is
 * steered through SDL_AUDIODRIVER, which is therefore set before each CreateAudio and put back at
 * the end.
 */
#include "app/AppServices.h"
#include "audio/AudioManager.h"
#include "platform/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Platform::Audio::EOutputBackEnd;

// The shell's audio start opens the mixer's output: SDL when a device opens
// (CTest's dummy driver), else the null back end.
TEST(AudioStartThreads, OpensSdlOrFallsBackToTheNullOutput)
{
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied, since the setenv calls below may invalidate the text getenv points to; afterwards
    // old serves only as a null test.
    const std::string previous = old ? old : "";
    const struct {
        const char* driver;
        EOutputBackEnd expected;
    } cases[] = {{"dummy", EOutputBackEnd::Sdl}, {"no-such-driver", EOutputBackEnd::Null}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(CreateAudio(SAudioSettings{}));
        testing::internal::GetCapturedStderr();
        ASSERT_NE(GetAudioManager(), nullptr);
        ASSERT_NE(GetAudioManager()->GetOutput(), nullptr);
        EXPECT_EQ(GetAudioManager()->GetOutput()->GetBackEnd(), c.expected);
        ShutdownAudio();
        EXPECT_EQ(GetAudioManager(), nullptr);
    }
    if (old)
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
