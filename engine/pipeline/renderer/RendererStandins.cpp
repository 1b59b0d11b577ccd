#include "engine/pipeline/renderer/RendererStandins.h"

#include "engine/device/ManagerStandins.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/resources/TextureManager.h"

#include <string>

namespace Engine {

void RenderDecals(CDecalManager*, std::uint32_t pass, CGBuffer*)
{
    ReportStandinCall("CDecalManager", pass == 0 ? "RenderDecals0" : "RenderDecals1");
}

void RenderWaterDecal(CDecalManager*, CGBuffer*) { ReportStandinCall("CDecalManager", "RenderWaterDecal"); }

bool CFilterStandin::Create() { return LoadShaders("Shaders/Simple.vs", "Shaders/Simple.ps", 0); }

void CFilterStandin::Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer*, CFrameBuffer*,
                           CFrameBuffer*, CFrameBuffer*, CGBuffer*, CCamera*)
{
    CTextureManager* textures = rasterizer->GetTextureManager();
    auto nameOf = [&](std::int32_t handle) {
        const CTexture* texture = handle == -1 ? nullptr : textures->GetResource(handle);
        return texture ? texture->GetName() : std::string("back");
    };
    const std::int32_t target = GetColorTexture(destination);
    const std::string operation = "Apply " + nameOf(source) + ">" + nameOf(target);
    ReportStandinCall(name, operation.c_str());
    // In place there is nothing to pass on.
    if (source == -1 || source == target)
        return;
    rasterizer->SetTexture(0, source);
    DrawPass(destination);
    rasterizer->SetTexture(0, -1);
}

} // namespace Engine
