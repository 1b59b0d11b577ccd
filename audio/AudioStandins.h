#pragma once
// Stand-ins for the parts of the audio service that are not built yet,
// each with just what the audio manager calls:
//   the audio context (positional sound and fire-and-forget plays): it
//   starts and its update and debug drawing do nothing;
//   the Ogg manager's streaming part: the manager is a plain resource
//   manager of Ogg sounds and its update does nothing.

#include "audio/AudioManaged.h"
#include "audio/SoundOGG.h"
#include "core/files/RefCounted.h"

class IDbgDraw;

namespace Audio {

class CAudioContext : public IRefCounted, public IAudioManaged {
public:
    explicit CAudioContext(CAudioManager* manager) : IAudioManaged(manager) {}

    bool Init()
    {
        ready = true;
        return true;
    }
    void Update(float) {}
    void DrawDebug(IDbgDraw&) {}
    bool IsReady() const { return ready; }

private:
    bool ready = false;
};

class CSoundOGGManager : public CAudioResourceManager<CSoundOGG, kResourceSoundOgg> {
public:
    using CAudioResourceManager::CAudioResourceManager;

    void Update(float) {}
};

} // namespace Audio
