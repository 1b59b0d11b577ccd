#include "tests/support/MaterialShaders.h"

#include "core/files/FileSystem.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "tests/support/Files.h"

#include <filesystem>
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
    // The deferred layers.
    for (const char* path : {"Shaders/SSAO.vs", "Shaders/SSAO.ps", "Shaders/SSAOBlur.ps",
                             "Shaders/DeferredCompose.vs", "Shaders/DeferredComposeAmbient.ps",
                             "Shaders/DeferredApplyAlbedo.ps", "Shaders/DeferredComposeFog.ps"})
        paths.insert(path);
    // The light manager's: light pass, shadow maps and shadow mask.
    for (const char* path : {"Shaders/DeferredComposeLight.ps", "Shaders/ShadowMap.vs", "Shaders/ShadowMap.ps",
                             "Shaders/DeferredShadow.ps", "Shaders/ExpandShadowEdge.ps", "Shaders/BlurShadowMask.ps"})
        paths.insert(path);
    // The post filters.
    for (const char* path :
         {"Shaders/Contrast.ps", "Shaders/ContrastHDR.ps", "Shaders/ToneMapping.ps", "Shaders/SampleAvgLumInit.ps",
          "Shaders/SampleAvgLumIt.ps", "Shaders/SampleAvgLumFinal.ps", "Shaders/AdaptedLuminance.ps",
          "Shaders/Bloom.ps", "Shaders/EdgeAA.ps", "Shaders/SunRays.ps", "Shaders/ApplySunRays.ps",
          "Shaders/MotionBlur.ps", "Shaders/DOF.ps", "Shaders/ColorGrading.ps", "Shaders/Lerp.ps",
          "Shaders/FogOfWar.ps", "Shaders/HeatDistortion.vs", "Shaders/HeatDistortion.ps", "Shaders/Ascii.ps",
          "Shaders/Retro.ps"})
        paths.insert(path);
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& path : paths)
        files.emplace_back(path, "void main() {}\n");
    // One white texel, compiled by the content tools once.
    static const std::string whiteTexture = [] {
        const std::filesystem::path folder = MakeScratchFolder("fjt-default-ssao");
        if (folder.empty())
            return std::string();
        WriteFile(folder / "White.texgen", "kind solid\nsize 1 1\ncolor 1 1 1 1\n");
        const std::string tga = (folder / "White.tga").string();
        const std::string tex = (folder / "White.tex").string();
        std::string bytes;
        if (RunTool("texgen", Quote((folder / "White.texgen").string()) + " " + Quote(tga)) == 0 &&
            RunTool("texc", "--clamp " + Quote(tga) + " " + Quote(tex)) == 0)
            bytes = ReadFile(tex);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return bytes;
    }();
    // The SSAO layer's stand-in result, the lights' falloff and the post
    // filters' textures, each a white texel here.
    if (!whiteTexture.empty())
        for (const char* path : {"Textures/Engine/DefaultSSAO.tex", "Textures/Engine/AttenFunc.tex",
                                 "Textures/Engine/Heat.tex", "Textures/Engine/Ascii.tex", "Textures/Engine/Retro.tex"})
            files.emplace_back(path, whiteTexture);
    return files;
}

} // namespace TestSupport
