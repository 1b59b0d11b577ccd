#pragma once
// A sound effect: a mono 8- or 16-bit PCM WAV file held in memory, with a
// sound buffer over its samples.

#include "audio/ManagedAudioResource.h"
#include "audio/SoundBuffer.h"

#include <string>

namespace Audio {

class CSoundFX : public IManagedAudioResource {
public:
    CSoundFX(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param);
    ~CSoundFX() override;

    // Loads the name with its three-letter extension replaced by "wav" (a
    // name shorter than three characters gets ".wav"); the resource keeps
    // the name asked for. A file name over 255 characters fails.
    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceSoundFX; }
    void ReleaseData() override;
    // The WAV reader over the resource's data.
    bool Parse() override;
    virtual const ISoundBuffer* GetSoundBuffer() const { return soundBuffer; }

    // The file a sound name loads; false when it would be too long.
    static bool MakeFileName(const char* name, std::string& fileName);

private:
    CSoundBuffer* soundBuffer = nullptr; // owned; points into the data
};

class CSoundFXManager : public CAudioResourceManager<CSoundFX, kResourceSoundFX> {
public:
    using CAudioResourceManager::CAudioResourceManager;
};

} // namespace Audio
