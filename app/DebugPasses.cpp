#include "app/DebugPasses.h"

#include "audio/AudioManager.h"
#include "core/Profiler.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"

namespace {

// Flags 0, no textures, blending off and the normal depth test: the type
// binds only its shaders; the primitives set their own blending.
bool BeginDefault(Engine::CRasterizer& rasterizer, std::uint32_t type)
{
    Engine::CMaterialTypesManager* types = rasterizer.GetMaterialTypesManager();
    if (!types || !types->GetType(type))
        return false;
    types->BeginMaterial(type, 0, 0, 1, 0, 3, false);
    return true;
}

void End(Engine::CRasterizer& rasterizer)
{
    if (Engine::CMaterialTypesManager* types = rasterizer.GetMaterialTypesManager())
        types->EndMaterial();
}

} // namespace

void CDebugPasses::FlushPrimitives3D(Engine::CRasterizer* rasterizer)
{
    Engine::CPrimitives3D* primitives = rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
    if (!primitives || !primitives->IsReady() || primitives->GetLineCount() == 0 ||
        !BeginDefault(*rasterizer, Engine::MATERIAL_TYPE_VCOLOR))
        return;
    primitives->Flush();
    End(*rasterizer);
}

void CDebugPasses::RenderPrimitives2D(Engine::CRasterizer* rasterizer)
{
    if (!rasterizer)
        return;
    if (Engine::CDbgDraw* draw = rasterizer->GetDbgDraw()) {
        rasterizer->GetFrameStats().DrawStats(*draw);
        // The last frame's render passes, while the profiler's render view is on.
        if (CProfiler* profiler = GetProfiler())
            profiler->Render(draw);
        // Draws only while the debug menu's switch is on.
        if (CAudioManager* audio = GetAudioManager())
            audio->PrintDebugInfo(*draw);
    }
    // The commands stay queued until the scene's end discards them.
    if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
        primitives->Render();
}

void CDebugPasses::Release(Engine::CRasterizer* rasterizer)
{
    if (rasterizer && rasterizer->IsInitialised()) {
        rasterizer->SetVertexShader(-1);
        rasterizer->SetPixelShader(-1);
    }
}
