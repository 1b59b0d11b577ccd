#pragma once
// An IFile over bytes already in memory (not owned): how tests, fuzz targets
// and tools hand a compiled resource to a loader without touching the disk.

#include "core/files/File.h"

#include <cstdint>
#include <cstring>

class CMemoryFile final : public IFile {
public:
    CMemoryFile(const void* data, std::uint32_t size)
        : IFile(nullptr), data(static_cast<const std::uint8_t*>(data)), size(size)
    {
    }

    bool Open(const char*) override
    {
        position = 0;
        return true;
    }
    void Close() override { position = 0; }
    const char* GetName() const override { return "memory"; }
    std::uint32_t GetSize() const override { return size; }
    std::uint32_t Read(void* buffer, std::uint32_t count) override
    {
        const std::uint32_t left = size - position;
        const std::uint32_t copied = count < left ? count : left;
        if (copied != 0)
            std::memcpy(buffer, data + position, copied);
        position += copied;
        return copied;
    }
    std::uint32_t Tell() const override { return position; }
    void Rewind() override { position = 0; }

private:
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t position = 0;
};
