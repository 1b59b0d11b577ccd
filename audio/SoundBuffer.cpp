/*
 * Points a buffer at samples it is given or allocates a block for them, and frees only what it
 * allocated. Create empties the buffer first and sets valid last, so a failed call leaves it
 * without data and not valid. Lock and Unlock only keep a note of a byte range; they hold back
 * neither readers nor writers.
 */
#include "audio/SoundBuffer.h"

#include "core/memory/MemoryManager.h"

namespace Audio {
namespace {

void* AllocAudio(std::uint64_t bytes)
{
    // The manager takes a 32-bit size, so a larger request fails here instead of being cut short
    // by the cast: 0x100000010 bytes would become 16.
    if (bytes == 0 || bytes > 0xFFFFFFFFull)
        return nullptr;
    if (CMemoryManager* memory = GetMemoryManager())
        return memory->Alloc(static_cast<std::uint32_t>(bytes), MEMCAT_AUDIO);
    return AlignedMalloc(static_cast<std::size_t>(bytes));
}

void FreeAudio(void* block)
{
    if (!block)
        return;
    // Has to find the same allocator as AllocAudio did, since a block goes back to where it came
    // from.
    if (CMemoryManager* memory = GetMemoryManager())
        memory->Free(block);
    else
        AlignedFree(block);
}

} // namespace

CSoundBuffer::~CSoundBuffer()
{
    Clear();
}

bool CSoundBuffer::Create(std::int32_t newFormat, std::int32_t newSampleCount, std::int32_t newSampleRate,
                          std::uint8_t* newData, std::uint32_t newSize)
{
    Clear();
    if (newSampleCount < 0)
        return false;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(newSampleCount) * BytesPerFrame(newFormat);
    if (newData) {
        // Voices read sampleCount frames from it: a shorter block would be read past its end.
        if (newSize < frameBytes)
            return false;
        data = newData;
        size = newSize;
    } else {
        data = static_cast<std::uint8_t*>(AllocAudio(frameBytes));
        if (!data)
            return false;
        ownsData = true;
        size = static_cast<std::uint32_t>(frameBytes);
    }
    format = newFormat;
    sampleCount = newSampleCount;
    sampleRate = newSampleRate;
    valid = true;
    return true;
}

void CSoundBuffer::Clear()
{
    if (ownsData)
        FreeAudio(data);
    data = nullptr;
    ownsData = false;
    size = 0;
    format = 0;
    sampleCount = 0;
    valid = false;
    Unlock();
}

std::uint8_t* CSoundBuffer::Lock(std::uint32_t offset, std::uint32_t length)
{
    // Summed in 64 bits: offset 0xFFFFFFF0 with length 0x20 would otherwise wrap to 0x10 and pass.
    if (!data || static_cast<std::uint64_t>(offset) + length > size) {
        lockedPointer = nullptr;
        lockedLength = 0;
        return nullptr;
    }
    lockedPointer = data + offset;
    lockedLength = length;
    return lockedPointer;
}

void CSoundBuffer::Unlock()
{
    lockedPointer = nullptr;
    lockedLength = 0;
}

} // namespace Audio
