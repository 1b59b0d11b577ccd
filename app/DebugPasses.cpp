#include "app/DebugPasses.h"

#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/ShaderManager.h"

#include <cstdio>
#include <initializer_list>

bool CDebugPasses::Acquire(Engine::CRasterizer& rasterizer)
{
    if (!tried) {
        // Once per rasterizer: a missing shader would otherwise be looked up every frame.
        tried = true;
        Engine::CVertexShaderManager* vertex = rasterizer.GetVertexShaderManager();
        Engine::CPixelShaderManager* pixel = rasterizer.GetPixelShaderManager();
        if (vertex && pixel) {
            colorVS = vertex->Acquire(kColorVS, 0);
            colorPS = pixel->Acquire(kColorPS, 0);
            textureVS = vertex->Acquire(kTextureVS, 0);
            texturePS = pixel->Acquire(kTexturePS, 0);
        }
        if (colorVS == -1 || colorPS == -1 || textureVS == -1 || texturePS == -1)
            std::fprintf(stderr, "the debug drawing shaders are missing; debug drawing is off\n");
    }
    return colorVS != -1 && colorPS != -1 && textureVS != -1 && texturePS != -1;
}

void CDebugPasses::Use(Engine::CRasterizer& rasterizer, std::int32_t vertexShader, std::int32_t pixelShader)
{
    rasterizer.SetVertexShader(vertexShader);
    rasterizer.SetPixelShader(pixelShader);
}

void CDebugPasses::FlushPrimitives3D(Engine::CRasterizer* rasterizer)
{
    Engine::CPrimitives3D* primitives = rasterizer ? rasterizer->GetPrimitives3D() : nullptr;
    if (!primitives || !primitives->IsReady() || primitives->GetLineCount() == 0 || !Acquire(*rasterizer))
        return;
    Use(*rasterizer, colorVS, colorPS);
    primitives->Flush();
    Use(*rasterizer, -1, -1);
}

void CDebugPasses::RenderPrimitives2D(Engine::CRasterizer* rasterizer)
{
    if (!rasterizer)
        return;
    if (Engine::CDbgDraw* draw = rasterizer->GetDbgDraw())
        rasterizer->GetFrameStats().DrawStats(*draw);
    // The commands stay queued until the scene's end discards them.
    if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
        primitives->Render();
}

void CDebugPasses::Release(Engine::CRasterizer* rasterizer)
{
    if (rasterizer) {
        Engine::CVertexShaderManager* vertex = rasterizer->GetVertexShaderManager();
        Engine::CPixelShaderManager* pixel = rasterizer->GetPixelShaderManager();
        if (rasterizer->IsInitialised())
            Use(*rasterizer, -1, -1);
        for (std::int32_t* handle : {&colorVS, &textureVS})
            if (vertex && *handle != -1)
                vertex->Release(*handle);
        for (std::int32_t* handle : {&colorPS, &texturePS})
            if (pixel && *handle != -1)
                pixel->Release(*handle);
    }
    colorVS = colorPS = textureVS = texturePS = -1;
    tried = false;
}
