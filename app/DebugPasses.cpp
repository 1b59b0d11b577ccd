/*
 * Draws a frame's debug output through objects that the rasterizer and the global getters hand
 * out, looking them up anew on each call and skipping those that are absent. The 3D pass lets the
 * quad tree draw first and then flushes the queued lines between a material type's begin and end.
 * The 2D pass runs the sources of debug text and shapes ahead of a single render of the 2D command
 * queue. The class holds no data, so the order of the passes is up to the caller.
 */
#include "app/DebugPasses.h"

#include "app/DbgApp.h"
#include "audio/AudioManager.h"
#include "core/Profiler.h"
#include "core/memory/MemoryManager.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/layers/DeferredLayer.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/nodes/QuadTree.h"

namespace {

// Flags 0, no textures, blending off and the normal depth test: the type
// binds only its shaders; the primitives set their own blending.
bool BeginDefault(Engine::CRasterizer& rasterizer, std::uint32_t type)
{
    Engine::CMaterialTypesManager* types = rasterizer.GetMaterialTypesManager();
    // The type is looked up before it is begun, so false means that nothing was begun and the
    // caller must not call End.
    if (!types || !types->GetType(type))
        return false;
    types->BeginMaterial(type, 0, 0, 1, 0, 3, false);
    return true;
}

// Pairs with a BeginDefault that returned true.
void End(Engine::CRasterizer& rasterizer)
{
    if (Engine::CMaterialTypesManager* types = rasterizer.GetMaterialTypesManager())
        types->EndMaterial();
}

// The renderer's debug views the debug menu switches on: textures over the
// whole frame, then the render lists' sizes.
void DrawRendererViews(Engine::CRasterizer& rasterizer, IDbgDraw& draw)
{
    Engine::CRenderer* renderer = rasterizer.GetRenderer();
    if (!renderer)
        return;
    // The rectangle spans the rasterizer's width and height with texture coordinates 0 to 1, so
    // the buffer's first target covers the frame. A first target of -1 means there is nothing to
    // show.
    if (renderer->IsLightPrePassDebugOn())
        if (Engine::CLightPrePassBuffer* buffer = renderer->GetLightPrePassBuffer())
            if (Engine::CPrimitives2D* primitives = rasterizer.GetPrimitives2D(); primitives &&
                                                                                 buffer->GetFirstTarget() != -1)
                primitives->DrawTexturedRect(CVector2(0.0f, 0.0f),
                                             CVector2(static_cast<float>(rasterizer.GetWidth()),
                                                      static_cast<float>(rasterizer.GetHeight())),
                                             buffer->GetFirstTarget(), CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f),
                                             0.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), 0, 1, 0);
    if (renderer->IsSSAODebugOn())
        if (Engine::CDeferredLayer* ssao = renderer->GetLayer(Engine::LAYER_SSAO))
            ssao->DebugDraw();
    if (renderer->IsRendererDebugOn()) {
        const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
        // Rows are 16 units apart, starting at y 420, so index 2 lands at 420 + 16 * 2 = 452. Each
        // row shows the element count at the moment of this call.
        for (std::uint32_t list = 0; list < Engine::RENDER_LIST_COUNT; ++list)
            draw.DrawText(CVector2(30.0f, 420.0f + 16.0f * static_cast<float>(list)), 1.0f, white, 1,
                          "render list %u: %zu elements", list, renderer->GetRenderList(list).Elements.size());
    }
}

} // namespace

void CDebugPasses::FlushPrimitives3D(Engine::CRasterizer* rasterizer)
{
    // A null rasterizer gives a null renderer, and the test on the renderer then keeps the next
    // condition from dereferencing the rasterizer.
    Engine::CRenderer* renderer = rasterizer ? rasterizer->GetRenderer() : nullptr;
    // Runs before the line count is read below, so that lines the quad tree adds to the queue are
    // counted and flushed with this frame.
    if (renderer && renderer->IsQuadTreeDebugOn() && renderer->GetQuadTree() && rasterizer->GetDbgDraw())
        renderer->GetQuadTree()->DebugDraw(*rasterizer->GetDbgDraw());
    Engine::CPrimitives3D* primitives = rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
    // BeginDefault stands last in the condition: it is reached only when there are lines to draw,
    // so the early return never leaves a material begun without its End.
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
    // All the overlays draw through the debug drawer. Without one this block is skipped, and the
    // 2D commands queued elsewhere are still rendered below.
    if (Engine::CDbgDraw* draw = rasterizer->GetDbgDraw()) {
        rasterizer->GetFrameStats().DrawStats(*draw);
        // The last frame's render passes, while the profiler's render view is on.
        if (CProfiler* profiler = GetProfiler())
            profiler->Render(draw);
        // Each draws only while its debug menu switch is on.
        if (CAudioManager* audio = GetAudioManager())
            audio->PrintDebugInfo(*draw);
        if (CMemoryManager* memory = GetMemoryManager(); memory && memory->IsReportEnabled())
            memory->DrawReport(*draw);
        DrawRendererViews(*rasterizer, *draw);
        // The debug menu's display, over everything else.
        if (CDbgApp* menu = GetDbgApp())
            menu->Render(*draw);
    }
    // The commands stay queued until the scene's end discards them.
    if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
        primitives->Render();
}

void CDebugPasses::Release(Engine::CRasterizer* rasterizer)
{
    // The value -1 selects no shader for either stage. A null or uninitialised rasterizer makes
    // the call do nothing.
    if (rasterizer && rasterizer->IsInitialised()) {
        rasterizer->SetVertexShader(-1);
        rasterizer->SetPixelShader(-1);
    }
}
