#pragma once
// A texture projected onto the scene inside an oriented box: the node's
// position, rotation and scale. The decal manager draws the visible ones in
// two passes (into the G-buffer, or into the frame on the forward path);
// the node only keeps its definition, its box and its projection.

#include "core/math/Matrix44.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>

namespace Engine {

class CDecalDef;
class CDecalManager;

class CDecal : public CDrawableEngineNode {
public:
    CDecal(CRasterizer* rasterizer, std::uint32_t nodeFlags, CDecalManager* manager, std::uint8_t stencilMask);
    ~CDecal() override;

    // Drops the previous definition; false (and nothing bound) when the
    // handle is -1 or names no definition.
    bool BindDefinition(std::int32_t handle);
    void UpdateWorldTransform() override;
    void DetachAll() override;
    void MarkVisible() override;

    bool IsBound() const { return bound; }
    std::int32_t GetDefinitionHandle() const { return definitionHandle; }
    const CDecalDef* GetDefinition() const { return definition; }
    std::int32_t GetPriority() const { return priority; }
    float GetFadeAlpha() const { return fadeAlpha; }
    void SetFadeAlpha(float alpha) { fadeAlpha = alpha; }
    // World positions into the box: x, y in [-1, 1], z in [0, 1].
    const CMatrix44& GetProjectionMatrix() const { return projection; }
    // Which receivers the decal lands on: the stencil read mask of the marking.
    std::uint8_t GetStencilMask() const { return stencilMask; }

private:
    friend class CDecalManager;

    void ReleaseDefinition();

    bool bound = false;
    std::int32_t definitionHandle = -1;
    CDecalDef* definition = nullptr;
    bool joinsVisibleList = true;
    CDecalManager* manager;
    std::int32_t priority = 0;
    float fadeAlpha = 1.0f;
    CMatrix44 projection;
    std::uint8_t stencilMask;
};

} // namespace Engine
