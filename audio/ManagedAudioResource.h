#pragma once
// The base of the audio resources (sound effects, Ogg sounds, sound banks)
// and the resource-manager template the audio manager's three managers use.

#include "audio/AudioManaged.h"
#include "core/files/Resource.h"
#include "engine/resources/ResourceManager.h"

#include <cstdint>
#include <new>
#include <string>

namespace Audio {

// Longest file name a sound may resolve to.
constexpr std::size_t kMaxSoundFileName = 255;

class IManagedAudioResource : public IManagedResource, public IAudioManaged {
public:
    IManagedAudioResource(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param)
        : IManagedResource(param, resourceManager), IAudioManaged(audioManager)
    {
    }

    // The owning resource manager; the audio manager is GetAudioManager.
    using IManagedResource::GetManager;
    CAudioManager* GetAudioManager() const { return IAudioManaged::GetManager(); }

    // The result of the last load: the loaded flag that the players and
    // bank instances read.
    void SetState(bool loadedState) { state = loadedState; }
    bool IsLoaded() const { return state; }

protected:
    // Reads the whole file at the path into the resource's data under the
    // "Audio" memory category; false when it cannot be read.
    bool ReadWholeFile(const std::string& fileName);

private:
    bool state = false;
};

template <typename T, int N>
class CAudioResourceManager : public CResourceManager<T, N>, public IAudioManaged {
public:
    explicit CAudioResourceManager(CAudioManager* audioManager) : IAudioManaged(audioManager) {}

    T* CreateResource(int param) override { return new (std::nothrow) T(IAudioManaged::GetManager(), this, param); }
};

} // namespace Audio
