#pragma once
// The base of every node the renderer draws. It keeps the render parameters
// that game code sets (each optionally passed down to the children), decides
// once per frame whether the node is visible, files the node in the
// renderer's quad tree and hands it to the lights that may shadow with it.
// Derived classes compute their boxes in UpdateWorldTransform, queue their
// render elements in MarkVisible and, when they cast shadows, answer the
// three shadow-caster hooks.

#include "core/math/Color.h"
#include "engine/scene/nodes/EngineNode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Engine {

class CCamera;
class CQuadTree;

class CDrawableEngineNode : public CEngineNode {
public:
    // Drawable flags.
    static constexpr std::uint32_t kAlwaysVisible = 1;
    // Filed once in the quad tree's static lists.
    static constexpr std::uint32_t kStatic = 2;
    static constexpr std::uint32_t kSilhouette = 4;
    // Taken by quad-tree queries even in frames it was not submitted in.
    static constexpr std::uint32_t kAlwaysQueried = 8;

    CDrawableEngineNode(CRasterizer* rasterizer, std::uint32_t flags);
    ~CDrawableEngineNode() override;

    void SetDissolveColor(const CColor& color, bool recursive) override;
    void SetSilhouette(bool on, bool recursive) override;
    void SetSilhouetteColor(const CColor& color, bool recursive) override;
    void SetSilhouetteDepthCompare(std::int32_t compare, bool recursive) override;
    void SetSilhouetteStencil(std::uint8_t stencil, bool recursive) override;
    void SetSilhouetteScale(float scale, bool recursive) override;
    void SetInstanceColor(const CColor& color, bool recursive) override;
    void SetObjectColor(const CColor& color, bool recursive) override;
    // Stored clamped to [0, 1]; the children get the value as given.
    void SetDissolve(float amount, bool recursive) override;
    void SetHighlight(bool on, const CColor& color, bool recursive) override;

    // Once per frame for every root drawable; reaches the children itself.
    void Submit() override;

    // Into the renderer's quad tree, static or dynamic by the static flag.
    // Callers register a drawable once.
    void AddToQuadTree();
    // Does nothing for a drawable that is not registered.
    void RemoveFromQuadTree();

    // Stamps the frame; derived classes then queue their render elements.
    virtual void MarkVisible();
    virtual bool CastsShadows();
    virtual bool AcceptsLightMask(std::uint32_t mask);
    // Casters queue their shadow render elements.
    virtual void SubmitShadowCaster();

    // Top, left, bottom, right in pixels of a width x height target: the
    // node's unit cube under its world transform, projected by the camera.
    // The whole target when the camera is inside the bounding sphere or any
    // corner lies at or behind the camera plane.
    std::array<std::int32_t, 4> GetScreenRect(CCamera& camera, std::int32_t width, std::int32_t height);

    const CBoundingBox& GetVisibilityBox();

    std::uint32_t GetDrawableFlags() const { return drawableFlags; }
    void SetAlwaysVisible(bool on);
    bool IsAlwaysVisible() const { return (drawableFlags & kAlwaysVisible) != 0; }
    bool IsStatic() const { return (drawableFlags & kStatic) != 0; }
    bool HasSilhouette() const { return (drawableFlags & kSilhouette) != 0; }
    bool IsAlwaysQueried() const { return (drawableFlags & kAlwaysQueried) != 0; }

    const CColor& GetInstanceColor() const { return instanceColor; }
    const CColor& GetObjectColor() const { return objectColor; }
    const CColor& GetSilhouetteColor() const { return silhouetteColor; }
    std::int32_t GetSilhouetteDepthCompare() const { return silhouetteDepthCompare; }
    std::uint8_t GetSilhouetteStencil() const { return silhouetteStencil; }
    float GetSilhouetteScale() const { return silhouetteScale; }
    const CColor& GetDissolveColor() const { return dissolveColor; }
    const CColor& GetHighlightColor() const { return highlightColor; }
    float GetDissolveAmount() const { return dissolveAmount; }
    bool IsFullyDissolved() const { return fullyDissolved; }
    bool IsDissolving() const { return dissolving; }
    bool IsHighlightOn() const { return highlightOn; }

    bool IsInQuadTree() const { return quadTree != nullptr; }
    // Leaf cells that list this drawable.
    const std::vector<std::int32_t>& GetQuadTreeCells() const { return quadTreeCells; }
    std::int32_t GetTreeListIndex() const { return treeListIndex; }
    // The rasterizer's frame at the last MarkVisible (all ones before it).
    std::uint32_t GetFrameStamp() const { return frameStamp; }
    std::uint32_t GetSubmitStamp() const { return submitStamp; }
    void SetSubmitStamp(std::uint32_t stamp) { submitStamp = stamp; }
    std::uint32_t GetQueryStamp() const { return queryStamp; }

protected:
    std::uint32_t drawableFlags;
    CColor instanceColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor objectColor{0.0f, 0.0f, 0.0f, 1.0f};
    CColor silhouetteColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t silhouetteDepthCompare = 3;
    std::uint8_t silhouetteStencil = 0x7C;
    float silhouetteScale = 1.0f;
    CColor dissolveColor{1.0f, 0.5f, 0.125f, 1.0f};
    CColor highlightColor{1.0f, 1.0f, 1.0f, 1.0f};
    float dissolveAmount = 0.0f;
    bool fullyDissolved = false;
    bool dissolving = false;
    bool highlightOn = false;

private:
    friend class CQuadTree;

    std::vector<std::int32_t> quadTreeCells;
    std::int32_t treeListIndex = 0;
    std::uint32_t frameStamp = 0xFFFFFFFFu;
    // Unsigned: the tree's counters wrap, and it resets these when they do.
    std::uint32_t submitStamp = 0;
    std::uint32_t queryStamp = 0;
    // The tree this drawable is registered in, null when none; the tree
    // forgets its drawables when it is cleared.
    CQuadTree* quadTree = nullptr;
};

} // namespace Engine
