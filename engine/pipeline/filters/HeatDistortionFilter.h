#pragma once
// Heat shimmer: a closed cylinder around the camera, out to half the far
// distance, is drawn over the whole view; each pixel reads the image at an
// offset taken from a scrolling distortion texture projected from above
// onto the scene's depth, stronger with distance and faded towards the
// cylinder's ends.

#include "core/math/Matrix44.h"
#include "engine/pipeline/filters/Filter.h"

#include <cstdint>

namespace Engine {

class CIndexBuffer;
class CVertexBuffer;
class CVertexDeclaration;

constexpr std::uint32_t kHeatRingVertices = 13;
constexpr std::uint32_t kHeatVertexCount = 3 * kHeatRingVertices;
constexpr std::uint32_t kHeatIndexCount = 204;
constexpr std::uint32_t kHeatVertexBytes = 24;

// The cylinder: three rings of 13 vertices (position, packed colour,
// texture coordinate), the first and last closed by fans.
void BuildHeatMesh(std::uint8_t vertices[kHeatVertexCount * kHeatVertexBytes], std::uint16_t indices[kHeatIndexCount]);
// Both offsets advanced by dt times their speeds and kept in [0, 1).
void AdvanceHeatScroll(float offset[2], const float speed[2], float dt);
// c2 of the pixel shader: (start, 1 / (end - start), start amount, end
// amount), the range kept above 1e-5 since the environment allows end = start.
void ComputeHeatRangeConstant(float start, float end, float startAmount, float endAmount, float out[4]);

// gbuffer and camera needed.
class CHeatDistortionFilter : public CFilter {
public:
    static constexpr const char* kHeatTexture = "Textures/Engine/Heat.tex";

    explicit CHeatDistortionFilter(CRasterizer* rasterizer);
    ~CHeatDistortionFilter() override;
    bool Create() override;
    void Apply(std::int32_t source, CFrameBuffer* destination, CFrameBuffer* spare1, CFrameBuffer* spare2,
               CFrameBuffer* spare3, CFrameBuffer* spare4, CGBuffer* gbuffer, CCamera* camera) override;
    bool IsReady() const { return ready; }
    bool CreateMesh();
    void ReleaseAll();

    float GetOffsetU() const { return offset[0]; }
    float GetOffsetV() const { return offset[1]; }
    std::int32_t GetHeatTexture() const { return heatTexture; }

private:
    bool ready = false;
    std::int32_t heatTexture = -1;
    CVertexDeclaration* declaration = nullptr; // the rasterizer's
    CVertexBuffer* vertexBuffer = nullptr;
    CIndexBuffer* indexBuffer = nullptr;
    float offset[2] = {0.0f, 0.0f};
};

} // namespace Engine
