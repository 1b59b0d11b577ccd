#include "engine/pipeline/renderer/RendererStandins.h"

#include "engine/device/ManagerStandins.h"
#include "engine/device/Rasterizer.h"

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
    // In place there is nothing to pass on.
    if (source == -1 || source == GetColorTexture(destination))
        return;
    rasterizer->SetTexture(0, source);
    DrawPass(destination);
    rasterizer->SetTexture(0, -1);
}

} // namespace Engine
