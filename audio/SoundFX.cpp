#include "audio/SoundFX.h"

#include "core/StringUtils.h"

#include <cstring>
#include <new>

namespace Audio {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kFmtBodyBytes = 16;

struct SChunk {
    bool seen = false;
    std::uint32_t offset = 0; // of the body, from the start of the data
    std::uint32_t size = 0;
};

std::uint16_t Read16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

} // namespace

CSoundFX::CSoundFX(CAudioManager* audioManager, IResourceManager* resourceManager, std::int32_t param)
    : IManagedAudioResource(audioManager, resourceManager, param)
{
}

CSoundFX::~CSoundFX() { CSoundFX::ReleaseData(); }

bool CSoundFX::MakeFileName(const char* name, std::string& fileName)
{
    fileName = name ? name : "";
    if (fileName.size() < 3)
        fileName += ".wav";
    else
        fileName.replace(fileName.size() - 3, 3, "wav");
    return fileName.size() <= kMaxSoundFileName;
}

bool CSoundFX::LoadFromPath(const char* path)
{
    ReleaseData();
    std::string fileName;
    bool result = MakeFileName(path, fileName) && ReadWholeFile(fileName);
    if (result) {
        SetName(path);
        result = Parse();
    }
    if (!result)
        ReleaseData();
    SetState(result);
    return result;
}

void CSoundFX::ReleaseData()
{
    delete soundBuffer;
    soundBuffer = nullptr;
    SetState(false);
    IManagedAudioResource::ReleaseData();
}

bool CSoundFX::Parse()
{
    delete soundBuffer;
    soundBuffer = nullptr;
    CStreamInMem* stream = GetStream();
    const unsigned char* data = GetData();
    const std::uint32_t size = GetDataSize();
    if (!stream || !data || size < 12)
        return false;
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return false;

    // Every chunk is skipped by its size, no pad byte after an odd one; the
    // last chunk of each kind wins.
    SChunk fmt, samples;
    if (!stream->Seek(IStreamIn::kSeekStart, 12))
        return false;
    unsigned char header[8];
    while (stream->Read(header, sizeof header, nullptr)) {
        const std::uint32_t chunkSize = ReadLittleEndian32(header + 4);
        const std::uint32_t body = stream->Tell();
        if (std::memcmp(header, "fmt ", 4) == 0)
            fmt = {true, body, chunkSize};
        else if (std::memcmp(header, "data", 4) == 0)
            samples = {true, body, chunkSize};
        if (!stream->Seek(IStreamIn::kSeekCurrent, chunkSize))
            break;
    }
    if (!fmt.seen || !samples.seen)
        return false;
    // The fields are read from a body that holds them all.
    if (fmt.size < kFmtBodyBytes || size - fmt.offset < kFmtBodyBytes)
        return false;
    const unsigned char* fields = data + fmt.offset;
    const std::uint16_t formatTag = Read16(fields);
    const std::uint16_t channels = Read16(fields + 2);
    const std::uint32_t sampleRate = ReadLittleEndian32(fields + 4);
    const std::uint16_t bits = Read16(fields + 14);
    if (formatTag != kFormatPcm || channels != 1 || (bits != 8 && bits != 16))
        return false;
    if (sampleRate == 0 || sampleRate > static_cast<std::uint32_t>(INT32_MAX))
        return false;

    // A truncated file has fewer sample bytes than its chunk says.
    const std::uint32_t dataSize = samples.size < size - samples.offset ? samples.size : size - samples.offset;
    const std::uint64_t sampleCount = static_cast<std::uint64_t>(dataSize) * 8u / bits / channels;
    // No samples: a looping player would wrap its position by a length of 0.
    if (sampleCount == 0 || sampleCount > static_cast<std::uint64_t>(INT32_MAX))
        return false;

    soundBuffer = new (std::nothrow) CSoundBuffer(GetAudioManager());
    // The buffer only reads the file's samples; it never writes through the pointer.
    if (!soundBuffer ||
        !soundBuffer->Create(bits == 8 ? SOUND_FORMAT_MONO8 : SOUND_FORMAT_MONO16, static_cast<std::int32_t>(sampleCount),
                             static_cast<std::int32_t>(sampleRate), const_cast<unsigned char*>(data + samples.offset),
                             dataSize)) {
        delete soundBuffer;
        soundBuffer = nullptr;
        return false;
    }
    return true;
}

} // namespace Audio
