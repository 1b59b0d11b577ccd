/*
 * Holds the draw settings of a scene node and decides each frame whether it is visible. Most
 * setters store a value and, when recursive, pass the same call to the children. Submit walks the
 * node tree: a node is marked visible at once, left to the quad tree's query, or tested against
 * the current camera's frustum, and those outside the tree are offered to the light manager.
 * Registration in the quad tree is separate and is undone by the destructor. GetScreenRect gives
 * the pixel rectangle a node's box covers.
 */
#include "engine/scene/nodes/DrawableEngineNode.h"

#include "core/math/Frustum.h"
#include "core/math/Vector4.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"

#include <algorithm>
#include <cmath>

namespace Engine {

CDrawableEngineNode::CDrawableEngineNode(CRasterizer* rasterizer, std::uint32_t flags)
    : CEngineNode(rasterizer), drawableFlags(flags)
{
    quadTreeCells.reserve(4);
}

CDrawableEngineNode::~CDrawableEngineNode()
{
    // The tree holds plain pointers to its nodes, so this one must be taken out before it goes
    // away.
    RemoveFromQuadTree();
}

// Render parameters ---------------------------------------------------------------------------

void CDrawableEngineNode::SetDissolveColor(const CColor& color, bool recursive)
{
    dissolveColor = color;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetDissolveColor(color, true);
    }
}

void CDrawableEngineNode::SetSilhouette(bool on, bool recursive)
{
    if (on)
        drawableFlags |= kSilhouette;
    else
        drawableFlags &= ~kSilhouette;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetSilhouette(on, true);
    }
}

void CDrawableEngineNode::SetSilhouetteColor(const CColor& color, bool recursive)
{
    silhouetteColor = color;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetSilhouetteColor(color, true);
    }
}

void CDrawableEngineNode::SetSilhouetteDepthCompare(std::int32_t compare, bool recursive)
{
    silhouetteDepthCompare = compare;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetSilhouetteDepthCompare(compare, true);
    }
}

void CDrawableEngineNode::SetSilhouetteStencil(std::uint8_t stencil, bool recursive)
{
    silhouetteStencil = stencil;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetSilhouetteStencil(stencil, true);
    }
}

void CDrawableEngineNode::SetSilhouetteScale(float scale, bool recursive)
{
    silhouetteScale = scale;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetSilhouetteScale(scale, true);
    }
}

void CDrawableEngineNode::SetInstanceColor(const CColor& color, bool recursive)
{
    instanceColor = color;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetInstanceColor(color, true);
    }
}

void CDrawableEngineNode::SetObjectColor(const CColor& color, bool recursive)
{
    objectColor = color;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetObjectColor(color, true);
    }
}

void CDrawableEngineNode::SetDissolve(float amount, bool recursive)
{
    // Both flags follow the clamped value: 1.5 becomes 1 and sets both, -0.2 becomes 0 and clears
    // both. Submit skips a node whose fullyDissolved is set.
    dissolveAmount = Clamp(amount, 0.0f, 1.0f);
    fullyDissolved = std::fabs(dissolveAmount - 1.0f) <= EPSILON;
    dissolving = dissolveAmount > EPSILON;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetDissolve(amount, true);
    }
}

void CDrawableEngineNode::SetHighlight(bool on, const CColor& color, bool recursive)
{
    highlightOn = on;
    highlightColor = color;
    if (recursive) {
        for (CEngineNode* child : children)
            child->SetHighlight(on, color, true);
    }
}

void CDrawableEngineNode::SetAlwaysVisible(bool on)
{
    if (on)
        drawableFlags |= kAlwaysVisible;
    else
        drawableFlags &= ~kAlwaysVisible;
}

// Visibility ----------------------------------------------------------------------------------

void CDrawableEngineNode::Submit()
{
    // Only this node is skipped when it is fully dissolved or scaled to zero; the children below
    // are still submitted.
    if (!fullyDissolved) {
        EnsureWorldTransform();
        if (!worldTransform.scale.IsEqual(CVector3::ZERO, EPSILON)) {
            bool offerToLights = true;
            // Tested before the quad tree, so an always visible node is marked even if it is
            // registered there.
            if (IsAlwaysVisible()) {
                MarkVisible();
            } else if (quadTree) {
                // The frame's query decides; the lights find it through their own.
                submitStamp = quadTree->GetVisibilityStamp();
                offerToLights = false;
            } else if (CCamera* camera = GetActiveCamera()) {
                // The box is current because EnsureWorldTransform ran above. A box that only
                // touches or crosses the frustum still counts as visible.
                if (camera->GetFrustum().ClassifyBox(visibilityBox) != CFrustum::OUTSIDE)
                    MarkVisible();
            }
            // Reached also by nodes the camera test rejected: something off screen can still
            // matter to a light.
            if (offerToLights && rasterizer) {
                if (CLightManager* lights = rasterizer->GetLightManager())
                    lights->LinkNodeToLights(this);
            }
        }
    }
    // Indexed, with the size read again each time, so a child list that grows during a Submit does
    // not leave the loop with a dead iterator.
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Submit();
}

void CDrawableEngineNode::AddToQuadTree()
{
    // A second registration would leave a pointer behind in the tree.
    if (quadTree || !rasterizer)
        return;
    CRenderer* renderer = rasterizer->GetRenderer();
    CQuadTree* tree = renderer ? renderer->GetQuadTree() : nullptr;
    if (!tree)
        return;
    // The static and dynamic sets are separate, and RemoveFromQuadTree picks its set by the same
    // test, so IsStatic must not change while the node is registered.
    if (IsStatic())
        tree->AddStatic(this);
    else
        tree->AddDynamic(this);
}

void CDrawableEngineNode::RemoveFromQuadTree()
{
    if (!quadTree)
        return;
    if (IsStatic())
        quadTree->RemoveStatic(this);
    else
        quadTree->RemoveDynamic(this);
}

void CDrawableEngineNode::MarkVisible()
{
    // A frame number rather than a flag, so nothing has to clear the mark on every node before the
    // next frame.
    frameStamp = rasterizer ? rasterizer->GetFrameIndex() : 0;
}

bool CDrawableEngineNode::CastsShadows()
{
    return false;
}

bool CDrawableEngineNode::AcceptsLightMask(std::uint32_t)
{
    return false;
}

void CDrawableEngineNode::SubmitShadowCaster() {}

const CBoundingBox& CDrawableEngineNode::GetVisibilityBox()
{
    EnsureWorldTransform();
    return visibilityBox;
}

std::array<std::int32_t, 4> CDrawableEngineNode::GetScreenRect(CCamera& camera, std::int32_t width, std::int32_t height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The order is top, left, bottom, right, hence height before width.
    const std::array<std::int32_t, 4> whole{0, 0, height, width};

    const CVector3 eye = camera.GetWorldPosition();
    EnsureWorldTransform();
    // With the eye inside the bounding sphere the box may surround the camera and has no useful
    // projection, so the whole screen is returned.
    if (boundingSphere.ContainsPoint(eye, EPSILON))
        return whole;

    const CTransform& world = worldTransform;
    const CVector3 halfX = world.rotation.Rotate(CVector3::UNIT_X) * (world.scale.x * 0.5f);
    const CVector3 halfY = world.rotation.Rotate(CVector3::UNIT_Y) * (world.scale.y * 0.5f);
    const CVector3 halfZ = world.rotation.Rotate(CVector3::UNIT_Z) * (world.scale.z * 0.5f);
    CVector3 corners[8];
    for (int k = 0; k < 8; ++k)
        corners[k] = world.position + ((k & 1) ? halfX : -halfX) + ((k & 2) ? halfY : -halfY) +
                     ((k & 4) ? halfZ : -halfZ);
    float bounds[4];
    if (!GetProjectedBounds(camera.GetViewProjectionMatrix(), corners, 8, bounds))
        return whole;
    const float minX = bounds[0], minY = bounds[1], maxX = bounds[2], maxY = bounds[3];

    // In double so that a clamped value next to a large size still converts exactly.
    const auto toPixel = [](double value, std::int32_t size) {
        const double clamped = std::clamp(value, 0.0, static_cast<double>(size));
        return static_cast<std::int32_t>(std::min(std::floor(clamped + 0.5), static_cast<double>(size)));
    };
    const double w = width;
    const double h = height;
    // The largest y gives the top row. On 1920 by 1080, x from -0.5 to 0.5 and y from 0 to 1 give
    // {0, 480, 540, 1440}.
    return {toPixel(h * (0.5 - maxY * 0.5), height), toPixel(w * (minX * 0.5 + 0.5), width),
            toPixel(h * (0.5 - minY * 0.5), height), toPixel(w * (maxX * 0.5 + 0.5), width)};
}

} // namespace Engine
