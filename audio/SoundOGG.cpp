/*
 * Loads a compressed Ogg Vorbis file into memory and reads its channels, rate and length through
 * vorbisfile, keeping no decoded samples. The callbacks give an IStreamIn the fread, fseek, fclose
 * and ftell shapes that vorbisfile expects. Parse uses them on the resource's own stream, while
 * OpenStream points a caller's stream at the same bytes, which therefore have to outlive its use.
 */
#include "audio/SoundOGG.h"

#include <climits>
#include <cstdint>

namespace Audio {

std::size_t OggRead(void* destination, std::size_t size, std::size_t count, void* stream)
{
    auto* in = static_cast<IStreamIn*>(stream);
    if (!in || !destination || size == 0 || count == 0)
        return 0;
    // The stream reads at most 4 GiB at a time, and no more than it holds.
    const std::uint64_t wanted =
        count > UINT32_MAX / size ? static_cast<std::uint64_t>(UINT32_MAX) : static_cast<std::uint64_t>(size) * count;
    std::uint32_t read = 0;
    in->Read(destination, static_cast<std::uint32_t>(wanted), &read);
    // Bytes, not items as fread counts them; the two agree when size is 1.
    return read;
}

int OggSeek(void* stream, ogg_int64_t offset, int whence)
{
    auto* in = static_cast<IStreamIn*>(stream);
    if (!in)
        return -1;
    // Only the low 32 bits of the offset are used, read as signed: 0xFFFFFFFF moves by -1.
    const std::int64_t low = static_cast<std::int32_t>(static_cast<std::uint32_t>(offset));
    bool moved;
    switch (whence) {
    case 1:
        moved = in->Seek(IStreamIn::kSeekCurrent, low);
        break;
    case 2:
        // fseek counts forward from the end; the stream counts back from it.
        moved = in->Seek(IStreamIn::kSeekEnd, -low);
        break;
    default:
        moved = in->Seek(IStreamIn::kSeekStart, low);
        break;
    }
    return moved ? 0 : -1;
}

int OggClose(void* stream)
{
    // Rewinds without closing, so the stream can be read again after ov_clear.
    if (auto* in = static_cast<IStreamIn*>(stream))
        in->Seek(IStreamIn::kSeekStart, 0);
    return 0;
}

long OggTell(void* stream)
{
    auto* in = static_cast<IStreamIn*>(stream);
    return in ? static_cast<long>(in->Tell()) : -1;
}

const ov_callbacks& GetOggCallbacks()
{
    static const ov_callbacks callbacks = {&OggRead, &OggSeek, &OggClose, &OggTell};
    return callbacks;
}

CSoundOGG::CSoundOGG(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param)
    : IManagedAudioResource(audioManager, resourceManager, param)
{
}

CSoundOGG::~CSoundOGG() { CSoundOGG::ReleaseData(); }

bool CSoundOGG::LoadFromPath(const char* path)
{
    ReleaseData();
    bool result = path && ReadWholeFile(path);
    if (result) {
        SetName(path);
        result = Parse();
    }
    if (!result)
        ReleaseData();
    SetState(result);
    return result;
}

void CSoundOGG::ReleaseData()
{
    sampleRate = 0;
    SetState(false);
    IManagedAudioResource::ReleaseData();
}

bool CSoundOGG::Parse()
{
    CStreamInMem* stream = GetStream();
    if (!stream)
        return false;
    stream->Seek(IStreamIn::kSeekStart, 0);
    OggVorbis_File file;
    // After a failed open vorbisfile has cleared the struct itself, so ov_clear is not called on
    // this path.
    if (ov_open_callbacks(stream, &file, nullptr, 0, GetOggCallbacks()) != 0)
        return false;
    bool result = false;
    if (const vorbis_info* info = ov_info(&file, -1)) {
        channels = info->channels;
        sampleRate = info->rate > INT32_MAX || info->rate < 0 ? 0 : static_cast<std::int32_t>(info->rate);
        const ogg_int64_t total = ov_pcm_total(&file, 0);
        // A negative total is a vorbisfile error code and becomes 0; a total too large is clamped,
        // 3000000000 frames to 2147483647.
        length = total < 0 ? 0 : (total > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(total));
        result = true;
    }
    // Closing seeks the stream back to its start.
    ov_clear(&file);
    return result;
}

void CSoundOGG::OpenStream(CStreamInMem& stream) const
{
    stream.Close();
    stream.Open(GetData(), GetDataSize());
}

} // namespace Audio
