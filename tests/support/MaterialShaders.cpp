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
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& path : paths)
        files.emplace_back(path, "void main() {}\n");
    return files;
}

} // namespace TestSupport
