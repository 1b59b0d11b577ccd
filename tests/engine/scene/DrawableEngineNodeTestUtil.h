#pragma once
// A drawable whose boxes are the unit cube under its world transform (no
// rotation taken into the boxes), counting what the renderer asks of it.

#include "core/math/Frustum.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>

namespace SceneTest {

class CBoxDrawable : public Engine::CDrawableEngineNode {
public:
    CBoxDrawable(Engine::CRasterizer* rasterizer, std::uint32_t flags) : CDrawableEngineNode(rasterizer, flags) {}

    void UpdateWorldTransform() override
    {
        CDrawableEngineNode::UpdateWorldTransform();
        const CVector3 half = worldTransform.scale * 0.5f;
        boundingBox = {worldTransform.position - half, worldTransform.position + half};
        visibilityBox = boundingBox;
        boundingSphere = {worldTransform.position, half.Length()};
    }
    void Submit() override
    {
        ++submits;
        CDrawableEngineNode::Submit();
    }
    void MarkVisible() override
    {
        CDrawableEngineNode::MarkVisible();
        ++marked;
    }
    bool CastsShadows() override { return casts; }
    bool AcceptsLightMask(std::uint32_t mask) override { return (mask & lightMask) != 0; }
    void SubmitShadowCaster() override { ++shadowSubmits; }

    int submits = 0;
    int marked = 0;
    int shadowSubmits = 0;
    bool casts = false;
    std::uint32_t lightMask = 0;
};

// A box of the given size centred at the point.
inline void Place(Engine::CEngineNode& node, const CVector3& centre, const CVector3& size)
{
    node.SetPosition(centre);
    node.SetScale(size);
}

} // namespace SceneTest
