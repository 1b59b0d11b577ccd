/*
 * Supplies a rasterizer test with content in one of two ways: a global file system mounted over
 * the build tree, or an in-memory list of (path, bytes) pairs. The list starts with an empty
 * program for each collected shader path, then adds textures made by the texgen and texc tools, an
 * empty template index and two particle systems. The tools run on the first call and later calls
 * reuse their results. When a tool fails, the textures that depend on it are left out, so a caller
 * can receive shaders without textures.
 */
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
    // The data root is set between creation and Init, so that Init already works on the build
    // tree.
    CFileSystem* fileSystem = GetFileSystem();
    fileSystem->SetDataRoot(FJT_BINARY_DIR);
    // A successful Init is not enough: with no archive mounted there is no packed content to read,
    // so that case is reported as a failure too.
    return fileSystem->Init(CFileSystem::kDataVersion) && fileSystem->GetArchiveCount() > 0;
}

// Undoes MountBuiltContent. The file system is global, so a pointer taken from GetFileSystem must
// not be used after this.
void UnmountBuiltContent() { DestroyFileSystem(); }

std::vector<std::pair<std::string, std::string>> MaterialShaderStubs()
{
    using Engine::CMaterialTypesManager;
    // A set, because two material types may name the same shader and the lists below may name it
    // again; each path still yields one file. It also sorts the shader entries by path, whatever
    // the order of insertion.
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
    for (const char* path : {"Shaders/DeferredComposeLight.ps", "Shaders/LightVolumeStencil.ps", "Shaders/ShadowMap.vs",
                             "Shaders/ShadowMap.ps", "Shaders/DeferredShadow.ps", "Shaders/ExpandShadowEdge.ps",
                             "Shaders/BlurShadowMask.ps"})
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
    // The environment's sky box and sun.
    for (const char* path : {"Shaders/SkyBox.vs", "Shaders/SkyBox.ps", "Shaders/Sun.ps", "Shaders/SunHalo.vs",
                             "Shaders/SunHalo.ps"})
        paths.insert(path);
    // The decal manager's.
    for (const char* path : {"Shaders/DeferredDecal.vs", "Shaders/DeferredDecal.ps", "Shaders/DeferredWaterDecal.ps",
                             "Shaders/ForwardDecal.vs", "Shaders/ForwardDecal.ps"})
        paths.insert(path);
    // From here on, entries go straight into files and nothing filters duplicates, so a path added
    // below must not be one that is already listed.
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& path : paths)
        files.emplace_back(path, "void main() {}\n");
    // Textures compiled by the content tools once: one white texel, the
    // neutral grading table and a small sky cube.
    static const std::vector<std::pair<std::string, std::string>> compiled = [] {
        std::vector<std::pair<std::string, std::string>> out;
        const std::filesystem::path folder = MakeScratchFolder("fjt-default-ssao");
        // Without a scratch folder no tool is run and the table stays empty for the rest of the
        // process; each lookup below then finds nothing.
        if (folder.empty())
            return out;
        // Writes the recipe, lets texgen turn it into an image and texc compile that, then returns
        // the compiled bytes. The && stops at the first tool with a non-zero exit code, and an
        // empty string reports the failure. For White the files are White.texgen, White.tga and
        // White.tex.
        auto make = [&](const char* name, const char* recipe, const char* texcOptions, bool cube) {
            WriteFile(folder / (std::string(name) + ".texgen"), recipe);
            const std::string base = (folder / name).string();
            // A cube is passed as the bare path, Sky, without .tga. The same string is texgen's
            // output and texc's input, so the two calls must keep sharing it.
            const std::string tga = cube ? base : base + ".tga";
            if (RunTool("texgen", Quote(base + ".texgen") + " " + Quote(tga)) == 0 &&
                RunTool("texc", std::string(texcOptions) + " " + Quote(tga) + " " + Quote(base + ".tex")) == 0)
                return ReadFile(base + ".tex");
            return std::string();
        };
        out.emplace_back("white", make("White", "kind solid\nsize 1 1\ncolor 1 1 1 1\n", "--clamp", false));
        out.emplace_back("grading", make("Grading", "kind grading\nsize 256 16\n", "--clamp", false));
        out.emplace_back("sky", make("Sky", "kind sky\nsize 4\n", "--cube", true));
        // The error_code overload does not throw, so a folder that cannot be removed does not cost
        // the bytes already read into out.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return out;
    }();
    // An empty result means either an unlisted kind or a failed tool run, which is why the callers
    // below test for it before adding a file.
    auto texture = [&](const char* kind) {
        for (const auto& [name, bytes] : compiled)
            if (name == kind)
                return bytes;
        return std::string();
    };
    const std::string whiteTexture = texture("white");
    // The SSAO layer's stand-in result, the lights' falloff, the post
    // filters', the environment's and the rain layer's textures, each a
    // white texel here.
    if (!whiteTexture.empty())
        for (const char* path : {"Textures/Engine/DefaultSSAO.tex", "Textures/Engine/AttenFunc.tex",
                                 "Textures/Engine/Heat.tex", "Textures/Engine/Ascii.tex", "Textures/Engine/Retro.tex",
                                 "Textures/Engine/Sun.tex", "Textures/Engine/SunHalo.tex",
                                 "Textures/Engine/RIMFunc.tex", "Textures/Engine/HighlightFunc.tex",
                                 "Textures/Engine/Dissolve.tex", "Textures/RainSplashes_NORM.tex",
                                 "Textures/Test_rain_NORM.tex"})
            files.emplace_back(path, whiteTexture);
    // One table serves four files: Dead, for example, becomes
    // Textures/Engine/ColorGrading/ColorGradingDead.tex.
    if (const std::string grading = texture("grading"); !grading.empty())
        for (const char* name : {"Default", "Dead", "Dmg", "Poison"})
            files.emplace_back(std::string("Textures/Engine/ColorGrading/ColorGrading") + name + ".tex", grading);
    if (const std::string sky = texture("sky"); !sky.empty())
        files.emplace_back("Textures/Engine/EnvCubeMap.tex", sky);
    // No templates, and two rain systems of one particle each.
    files.emplace_back("EnvironmentTemplates/Index.def", "{ }\n");
    const char* rain = "*PARTICLE_SYSTEM { *EMITTERS { { *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 1 *EMIT_RATE 1 } } }\n";
    // Particle systems share the .ps extension with the pixel shaders. They are added here and not
    // through paths, which would give them the empty program as their text.
    files.emplace_back("ParticleSystems/Rain.ps", rain);
    files.emplace_back("ParticleSystems/HeavyRain.ps", rain);
    return files;
}

} // namespace TestSupport
