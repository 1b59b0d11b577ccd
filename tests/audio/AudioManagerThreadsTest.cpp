#include "tests/audio/AudioTestUtil.h"

#include <atomic>
#include <thread>

using namespace Audio;
using AudioTest::CRecordingUser;

// The video's decode thread starts and stops its voice while the main thread's
// update marks drained voices stopped; both touch the slot's state.
TEST(AudioManagerThreads, AStreamingThreadMaySetItsVoiceStateDuringTheUpdate)
{
    CAudioManager manager(CAudioManager::EOutput::Offline);
    ASSERT_TRUE(manager.Init(SAudioVolumes{}));
    CRecordingUser user(&manager);
    const std::int32_t slot = manager.AcquireVoice(&user, 31, SOUND_FORMAT_STEREO16, 48000, true);
    ASSERT_GE(slot, 0);
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        for (int i = 0; i < 2000; ++i)
            manager.SetVoiceState(slot, i % 2);
        done = true;
    });
    while (!done)
        manager.Update(0.001f);
    decoder.join();
    EXPECT_EQ(manager.GetVoiceState(slot), 1);
    manager.ReleaseVoice(slot);
    manager.Shutdown();
}
