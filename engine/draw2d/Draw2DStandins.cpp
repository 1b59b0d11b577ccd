/*
 * Binds a vertex and a pixel shader for one material index at a time. BeginMaterial looks up the
 * two source names, acquires both on the first use of the index and keeps the handles in a slot
 * per index; EndMaterial unbinds, and Release gives the handles back. The rasterizer has to
 * outlive the object, since the destructor goes through it.
 */
#include "engine/draw2d/Draw2DStandins.h"

#include "engine/device/Rasterizer.h"
#include "engine/resources/ShaderManager.h"

namespace Engine {

namespace {

struct SSources {
    const char* vertex;
    const char* pixel;
};

SSources SourcesOf(std::uint32_t index)
{
    switch (index) {
    case 3:
        return {"Shaders/VColor.vs", "Shaders/VColor.ps"};
    case 4:
        return {"Shaders/VColorTexture.vs", "Shaders/VColorTexture.ps"};
    case 6:
        return {"Shaders/VColorTexture.vs", "Shaders/VColorTextureAlpha.ps"};
    case 7:
        return {"Shaders/VColorTexture.vs", "Shaders/VColorTextureAlphaAsColor.ps"};
    default:
        return {nullptr, nullptr};
    }
}

} // namespace

void C2DMaterialsStandin::BeginMaterial(std::uint32_t index)
{
    if (!rasterizer || index >= kTypeCount)
        return;
    SShaders& shaders = types[index];
    if (!shaders.tried) {
        // Set before the attempt, so an index without sources, or one whose shaders could not be
        // had, is not tried again until Release resets the slot.
        shaders.tried = true;
        const SSources sources = SourcesOf(index);
        CVertexShaderManager* vertex = rasterizer->GetVertexShaderManager();
        CPixelShaderManager* pixel = rasterizer->GetPixelShaderManager();
        if (sources.vertex && vertex && pixel) {
            shaders.vertex = vertex->Acquire(sources.vertex, 0);
            shaders.pixel = pixel->Acquire(sources.pixel, 0);
        }
    }
    rasterizer->SetVertexShader(shaders.vertex);
    rasterizer->SetPixelShader(shaders.pixel);
}

void C2DMaterialsStandin::EndMaterial()
{
    if (!rasterizer)
        return;
    rasterizer->SetVertexShader(-1);
    rasterizer->SetPixelShader(-1);
}

void C2DMaterialsStandin::Release()
{
    if (!rasterizer)
        return;
    CVertexShaderManager* vertex = rasterizer->GetVertexShaderManager();
    CPixelShaderManager* pixel = rasterizer->GetPixelShaderManager();
    for (SShaders& shaders : types) {
        if (vertex && shaders.vertex != -1)
            vertex->Release(shaders.vertex);
        if (pixel && shaders.pixel != -1)
            pixel->Release(shaders.pixel);
        // Back to -1 and untried: a second Release finds nothing to give back, and a later
        // BeginMaterial acquires afresh.
        shaders = SShaders{};
    }
}

} // namespace Engine
