// The interface sounds as the content build packed them, loaded through the
// audio manager's sound-effect manager and played on the offline mixer.

#include "tests/e2e/content/ContentTestUtil.h"

#include "audio/AudioManager.h"
#include "audio/SoundFX.h"
#include "core/math/Vector3.h"
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BuiltSounds : public ContentTest::CDataRootTest {};

TEST_F(BuiltSounds, EveryRecipeLoadsAsAMonoEffectAndPlays)
{
    CAudioManager audio(CAudioManager::EOutput::Offline);
    ASSERT_TRUE(audio.Init(SAudioVolumes{}));
    Audio::CSoundFXManager* effects = audio.GetSoundFXManager();
    int count = 0;
    for (const auto& entry : fs::directory_iterator(ContentTest::SourceData() / "Sounds/UI")) {
        if (entry.path().extension() != ".sndgen")
            continue;
        ++count;
        // Asked for under another extension, as banks may name them.
        const std::string name = "Sounds/UI/" + entry.path().stem().string() + ".ogg";
        SCOPED_TRACE(name);
        const std::int32_t handle = effects->Acquire(name.c_str());
        ASSERT_GE(handle, 0);
        const Audio::ISoundBuffer* buffer = effects->GetResource(handle)->GetSoundBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(buffer->GetFormat() == SOUND_FORMAT_MONO8 || buffer->GetFormat() == SOUND_FORMAT_MONO16);
        EXPECT_EQ(buffer->GetSampleRate(), 22050);
        EXPECT_GT(buffer->GetSampleCount(), 100);

        const std::int32_t slot = audio.AcquireVoice(nullptr, 1, buffer->GetFormat(), buffer->GetSampleRate(), false);
        ASSERT_GE(slot, 0);
        audio.SubmitBuffer(slot, buffer, 0, false);
        audio.Update3D(slot, CVector3(1.0f, 0.0f, 2.0f), CVector3(), 10.0f, 1.0f, 1.0f, VOLUME_CATEGORY_SOUND);
        audio.Update(0.3f); // past the start-up fade
        std::vector<float> out(2 * 48000);
        audio.GetMixer()->Render(48000, out.data());
        float peak = 0.0f;
        for (float s : out)
            peak = s > peak ? s : (-s > peak ? -s : peak);
        EXPECT_GT(peak, 0.01f);
        EXPECT_EQ(audio.GetBuffersQueued(slot), 0u); // played out within the second
        audio.ReleaseVoice(slot);
        effects->Release(handle);
    }
    EXPECT_EQ(count, 7);
}

} // namespace
