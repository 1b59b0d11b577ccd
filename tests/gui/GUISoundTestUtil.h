#pragma once
// Interface sounds for the GUI tests: banks whose every node plays a sound
// file of its own name, so the one-shots the audio manager (offline) started
// tell which nodes played.

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/SoundEmitter.h"
#include "audio/SoundFX.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <string>
#include <vector>

namespace GUITest {

// The bank at path with one local node per name, over "Sounds/<name>.wav".
inline void AddSoundBank(PackFiles& files, const std::string& path, const std::vector<std::string>& nodes)
{
    std::string text = "*NODES {\n";
    for (const std::string& node : nodes) {
        text += "{ *NAME \"" + node + "\" *LOCAL_PLAYER_SOUND 1 *SOUNDS { { *SOUND \"Sounds/" + node + ".wav\" } } }\n";
        files.emplace_back("Sounds/" + node + ".wav", AudioTest::MonoWav(16, 22050, std::string(64, '\x10')));
    }
    files.emplace_back(path, text + "}\n");
}

// The node names of the one-shots started so far, in order; empty without
// the audio manager.
inline std::vector<std::string> PlayedSounds(const std::vector<std::string>& nodes)
{
    std::vector<std::string> played;
    CAudioManager* audio = GetAudioManager();
    if (!audio)
        return played;
    for (const Audio::CSoundEmitter* shot : audio->GetAudioContext()->GetOneShotPlayers())
        for (const std::string& node : nodes)
            if (shot->GetSound() == audio->GetSoundFXManager()->Find(("Sounds/" + node + ".wav").c_str()))
                played.push_back(node);
    return played;
}

inline void ForgetSounds()
{
    if (CAudioManager* audio = GetAudioManager())
        audio->GetAudioContext()->DestroyAll();
}

} // namespace GUITest
