/*
 * Turns each decal pass into one ReportStandinCall under the CDecalManager name; the manager and
 * G-buffer arguments are unnamed and never read.
 */
#include "engine/pipeline/renderer/RendererStandins.h"

#include "engine/device/ManagerStandins.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/Texture.h"
#include "engine/resources/TextureManager.h"

#include <string>

namespace Engine {

void RenderDecals(CDecalManager*, std::uint32_t pass, CGBuffer*)
{
    // Only 0 is told apart: pass 2 reports the same name as pass 1.
    ReportStandinCall("CDecalManager", pass == 0 ? "RenderDecals0" : "RenderDecals1");
}

void RenderWaterDecal(CDecalManager*, CGBuffer*) { ReportStandinCall("CDecalManager", "RenderWaterDecal"); }

} // namespace Engine
