// Bytes of any shape as a sound effect's data: the WAV reader never crashes,
// and every frame of the buffer it makes lies inside the loaded block.
#include "audio/SoundFX.h"
#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 0xFFFFFFFFu)
        return 0;
    Audio::CSoundFX sound(nullptr, nullptr, 0);
    // A block of exactly the input's size, so a read past it is caught.
    void* block = FileAlloc(size, MEMCAT_AUDIO);
    if (!block)
        return 0;
    std::memcpy(block, data, size);
    sound.SetData(block, static_cast<std::uint32_t>(size));
    if (!sound.Parse())
        return 0;
    const Audio::ISoundBuffer* buffer = sound.GetSoundBuffer();
    const std::uint8_t* samples = buffer->GetData();
    const std::uint64_t bytes = static_cast<std::uint64_t>(buffer->GetSampleCount()) * BytesPerFrame(buffer->GetFormat());
    std::uint32_t sum = 0;
    for (std::uint64_t i = 0; i < bytes; ++i)
        sum += samples[i];
    volatile std::uint32_t sink = sum;
    (void)sink;
    return 0;
}
