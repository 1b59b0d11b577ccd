#pragma once
// A beam effect between two points: the node sits at the start, a plain
// node of its own at the end. Every frame each beam of the definition is
// rebuilt on the CPU as a strip of quads from start to end, pushed sideways
// by animated value noise, and written into the ray manager's ring.

#include "core/math/Color.h"
#include "engine/pipeline/renderer/RenderElem.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>

namespace Engine {

class CRay;
class CRayManager;

// One beam vertex (format 386).
struct SBeamVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(SBeamVertex) == 24);

class CRayInstance : public CDrawableEngineNode {
public:
    // Start and end closer than this on every axis count as one point.
    static constexpr float kCoincidence = 1e-5f;
    // The end moved off a coinciding start, so the beam is never empty.
    static constexpr float kNudge = 0.1f;
    static constexpr float kNoiseFrequency = 10.0f;

    CRayInstance(CRasterizer* rasterizer, std::uint32_t nodeFlags, CRayManager* manager);
    ~CRayInstance() override;

    bool BindDefinition(std::int32_t handle);
    bool IsBusy() const override { return true; }
    void Update(float timeStep) override;
    void UpdateWorldTransform() override;
    void DetachAll() override;
    void MarkVisible() override;

    // Builds and draws beam i.
    void BuildGeometry(std::uint32_t beam);

    // The end point's node, null while unbound.
    CEngineNode* GetEndNode() const { return endNode; }
    bool IsBound() const { return bound; }
    float GetTime() const { return time; }
    std::int32_t GetDefinitionHandle() const { return definitionHandle; }
    const CRay* GetDefinition() const { return definition; }
    IRenderable* GetRenderable() { return &renderable; }

    // The start and the end as drawn: the end nudged off a coinciding start.
    static CVector3 NudgedEnd(const CVector3& start, const CVector3& end);

private:
    friend class CRayManager;

    class CRenderable final : public IRenderable {
    public:
        explicit CRenderable(CRayInstance& owner) : owner(owner) {}
        void BeginRender(std::uint32_t mesh, const CMatrix44& cameraWorld, bool velocityOutput, bool silhouette,
                         std::int32_t firstFreePixelConstant) override;
        void Render(std::uint32_t mesh, std::uint32_t part) override { RenderPart(mesh, part); }
        void EndRender(std::uint32_t mesh) override { FinishMesh(mesh); }
        void PrepareMesh(std::uint32_t mesh, const CMatrix44& cameraWorld, bool velocityOutput,
                         bool silhouette) override;
        void RenderPart(std::uint32_t mesh, std::uint32_t) override { owner.BuildGeometry(mesh); }
        void AddRef() override { owner.AddRef(); }
        void Release() override { owner.Release(); }
        CBoundingBox GetBoundingBox() override { return owner.GetVisibilityBox(); }
        CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return owner.GetVisibilityBox(); }
        bool IsActive() override { return true; }
        void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& world, CMatrix44& second,
                                  bool) override
        {
            world = CMatrix44::IDENTITY;
            second = CMatrix44::IDENTITY;
        }
        CColor GetInstanceColor(bool) override { return owner.GetInstanceColor(); }
        void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, CInstancingBuffer*) override {}
        void RenderInstancedShadow(std::uint32_t, std::uint32_t, CInstancingBuffer*) override {}

    private:
        CRayInstance& owner;
    };

    void ReleaseDefinition();

    bool bound = false;
    float time = 0.0f;
    CEngineNode* endNode = nullptr;
    CRayManager* manager;
    std::int32_t definitionHandle = -1;
    CRay* definition = nullptr;
    CRenderable renderable{*this};
};

} // namespace Engine
