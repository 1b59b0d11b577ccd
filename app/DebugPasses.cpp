#include "app/DebugPasses.h"

#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Draw2DStandins.h"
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
    Engine::CDraw2DStandin* draw2D = rasterizer->GetDraw2DStandin();
    if (Engine::CDbgDraw* draw = rasterizer->GetDbgDraw())
        rasterizer->GetFrameStats().DrawStats(*draw);
    if (!draw2D)
        return;
    const bool empty = draw2D->GetLines().empty() && draw2D->GetRects().empty() && draw2D->GetTexts().empty();
    if (!empty && BeginDefault(*rasterizer, Engine::MATERIAL_TYPE_VCOLOR)) {
        draw2D->FlushShapes();
        End(*rasterizer);
        if (BeginDefault(*rasterizer, Engine::MATERIAL_TYPE_VCOLOR_TEXTURE)) {
            draw2D->FlushText();
            End(*rasterizer);
        }
    }
    draw2D->Clear();
}

void CDebugPasses::Release(Engine::CRasterizer* rasterizer)
{
    if (rasterizer && rasterizer->IsInitialised()) {
        rasterizer->SetVertexShader(-1);
        rasterizer->SetPixelShader(-1);
    }
}
