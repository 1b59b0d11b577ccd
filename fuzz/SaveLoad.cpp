// Save files of any content and length: the loader reports a status and never
// reads past the buffer it was given.
#include "core/files/FileSystem.h"
#include "core/files/SaveStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string folder;

void RemoveFolder()
{
    std::remove((folder + kSaveGameFileName).c_str());
    rmdir(folder.c_str());
}

const std::string& Folder()
{
    if (folder.empty()) {
        char pattern[] = "/tmp/fjt-fuzz-save-XXXXXX";
        if (mkdtemp(pattern)) {
            folder = std::string(pattern) + "/";
            std::atexit(RemoveFolder);
        }
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (Folder().empty() || size == 0)
        return 0;
    // The first byte picks the buffer's capacity, the rest is the file.
    const std::uint32_t capacity = data[0];
    std::FILE* file = std::fopen((folder + kSaveGameFileName).c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    std::vector<std::uint8_t> buffer(capacity + 1u); // never null, even for capacity 0
    if (!CSaveStorage::StartSaveLoad(folder, 0, buffer.data(), capacity))
        return 0;
    while (CSaveStorage::IsStorageBusy())
        usleep(50);
    const std::int32_t status = CSaveStorage::GetStorageStatus();
    const std::uint32_t loaded = CSaveStorage::GetLoadedSaveSize();
    if (loaded > capacity || (status == kSaveStatusOk && loaded + 4 != size - 1))
        std::abort();
    return 0;
}
