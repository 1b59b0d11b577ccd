#pragma once
// A block of PCM frames that voices play from: either someone else's samples
// (a loaded sound file) or memory of its own that a streaming player fills.

#include "audio/AudioManaged.h"
#include "audio/SoundFormat.h"

#include <cstdint>

namespace Audio {

class ISoundBuffer {
public:
    virtual const std::uint8_t* GetData() const = 0;
    virtual std::int32_t GetFormat() const = 0;
    virtual std::int32_t GetSampleRate() const = 0;
    virtual std::int32_t GetSampleCount() const = 0;

protected:
    ~ISoundBuffer() = default;
};

class CSoundBuffer : public IAudioManaged, public ISoundBuffer {
public:
    explicit CSoundBuffer(CAudioManager* manager) : IAudioManaged(manager) {}
    ~CSoundBuffer() override;

    // With data: points at it (not owned) and the size is the argument, which
    // must hold sampleCount frames. Without: allocates sampleCount frames of
    // the format (not cleared) and ignores size. False leaves the buffer empty.
    bool Create(std::int32_t format, std::int32_t sampleCount, std::int32_t sampleRate, std::uint8_t* data,
                std::uint32_t size);
    void Clear();

    // data + offset when the range lies inside the buffer, else null. Writers
    // write straight into the data; the range is only remembered.
    std::uint8_t* Lock(std::uint32_t offset, std::uint32_t length);
    void Unlock();

    std::uint32_t GetSize() const { return size; }
    bool IsValid() const { return valid; }
    bool OwnsData() const { return ownsData; }
    std::uint8_t* GetMutableData() const { return data; }
    const std::uint8_t* GetLockedPointer() const { return lockedPointer; }
    std::uint32_t GetLockedLength() const { return lockedLength; }

    const std::uint8_t* GetData() const override { return data; }
    std::int32_t GetFormat() const override { return format; }
    std::int32_t GetSampleRate() const override { return sampleRate; }
    std::int32_t GetSampleCount() const override { return sampleCount; }

private:
    bool valid = false;
    std::uint8_t* data = nullptr;
    bool ownsData = false;
    std::int32_t format = 0;
    std::int32_t sampleRate = 0;
    std::int32_t sampleCount = 0;
    std::uint32_t size = 0;
    std::uint8_t* lockedPointer = nullptr;
    std::uint32_t lockedLength = 0;
};

} // namespace Audio
