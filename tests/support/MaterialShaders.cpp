#include "tests/support/MaterialShaders.h"

#include "core/files/FileSystem.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"

#include <set>

namespace TestSupport {

bool MountBuiltContent()
{
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return false;
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->SetDataRoot(FJT_BINARY_DIR);
    return fileSystem->Init(CFileSystem::kDataVersion) && fileSystem->GetArchiveCount() > 0;
}

void UnmountBuiltContent() { DestroyFileSystem(); }

std::vector<std::pair<std::string, std::string>> MaterialShaderStubs()
{
    using Engine::CMaterialTypesManager;
    std::set<std::string> paths;
    for (std::uint32_t i = 0; i < CMaterialTypesManager::kTypeCount; ++i) {
        paths.insert(CMaterialTypesManager::kVertexShaders[i]);
        paths.insert(CMaterialTypesManager::kPixelShaders[i]);
    }
    // The renderer's start-up: the G-buffer's clears, the copy and blur
    // filters and its own two shaders.
    for (const char* path : {"Shaders/Simple.vs", "Shaders/Simple.ps", "Shaders/DownSample.ps",
                             "Shaders/DownSampleDepth.ps", "Shaders/Blur.ps", "Shaders/SmallBlur.ps",
                             "Shaders/ClearGBuffer.vs", "Shaders/ClearGBuffer.ps", "Shaders/ClearGBufferZ.ps",
                             "Shaders/ApplySilhouette.ps"})
        paths.insert(path);
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& path : paths)
        files.emplace_back(path, "void main() {}\n");
    return files;
}

} // namespace TestSupport
