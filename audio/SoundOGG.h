#pragma once
// An Ogg Vorbis sound for streaming: the compressed file held in memory,
// which each player decodes through a memory stream of its own. Also the
// vorbisfile reader callbacks over an IStreamIn.

#include "audio/ManagedAudioResource.h"

#include <vorbis/vorbisfile.h>

namespace Audio {

class CSoundOGG : public IManagedAudioResource {
public:
    CSoundOGG(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param);
    ~CSoundOGG() override;

    // Reads the file at exactly that path.
    bool LoadFromPath(const char* path) override;
    std::int32_t GetKind() const override { return kResourceSoundOgg; }
    void ReleaseData() override;
    // Opens the data with vorbisfile for channels, rate and length.
    bool Parse() override;

    std::int32_t GetChannels() const { return channels; }
    std::int32_t GetSampleRate() const { return sampleRate; }
    // Frames of the first logical stream.
    std::int32_t GetLength() const { return length; }
    // Points the caller's stream at the resource's data.
    void OpenStream(CStreamInMem& stream) const;

private:
    std::int32_t channels = 0;
    std::int32_t sampleRate = 0;
    std::int32_t length = 0;
};

// The datasource of each callback is an IStreamIn.
std::size_t OggRead(void* destination, std::size_t size, std::size_t count, void* stream);
// whence 0, 1, 2 as fseek (anything else as 0); 0, or -1 when the stream refused.
int OggSeek(void* stream, ogg_int64_t offset, int whence);
// Back to the start; 0.
int OggClose(void* stream);
long OggTell(void* stream);
const ov_callbacks& GetOggCallbacks();

} // namespace Audio
