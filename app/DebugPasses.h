#pragma once
// The debug passes of the application's render: the queued 3D debug lines
// after the frame, and the 2D pass with the statistics overlay and the debug
// drawer's shapes and text. They draw through the material types: vertex
// colour (type 3) for lines and shapes, vertex colour with a texture
// (type 4) for text.

namespace Engine {
class CRasterizer;
}

class CDebugPasses {
public:
    CDebugPasses() = default;
    CDebugPasses(const CDebugPasses&) = delete;
    CDebugPasses& operator=(const CDebugPasses&) = delete;

    void FlushPrimitives3D(Engine::CRasterizer* rasterizer);
    // The statistics overlay (queued only while its switch is set), the
    // profiler's report (only while its views are on), then the 2D pass over
    // the frame's 2D commands.
    void RenderPrimitives2D(Engine::CRasterizer* rasterizer);
    // Unbinds the shaders the passes left bound.
    void Release(Engine::CRasterizer* rasterizer);
};
