/*
 * Reads a whole file into one block through the file system and hands it to SetData, which is not
 * reached when the read fails.
 */
#include "audio/ManagedAudioResource.h"

#include "core/files/FileSystem.h"
#include "core/memory/MemoryManager.h"

namespace Audio {

bool IManagedAudioResource::ReadWholeFile(const std::string& fileName)
{
    CFileSystem* fileSystem = GetFileSystem();
    if (!fileSystem)
        return false;
    std::uint32_t size = 0;
    void* block = fileSystem->LoadFile(fileName.c_str(), MEMCAT_AUDIO, &size, false);
    if (!block)
        return false;
    SetData(block, size);
    return true;
}

} // namespace Audio
