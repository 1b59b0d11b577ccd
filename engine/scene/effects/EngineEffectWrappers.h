/*
 * Buffers game-side changes to a decal or a beam and hands them to the bound node. Attach seeds a
 * previous and a pending copy from the node; buffered setters change only the pending copy and
 * raise a dirty flag. Interpolate writes a blend of the two to the node and leaves both copies and
 * the flag alone, so it can run repeatedly, while Flush writes the pending values, makes them the
 * previous ones and lowers the flag. Immediate setters write both copies and the node at once, so
 * no blend follows.
 */
#pragma once
// The handles game code holds for decals and beams. The decal wrapper buffers
// the decal's colour and fade beside the drawable layer's values; the ray
// wrapper goes through the node layer only and buffers the placement of the
// beam's end node beside its own transform.
//
// While no node is bound every setter and forward does nothing.

#include "core/math/Transform.h"
#include "engine/scene/effects/Decal.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/nodes/EngineNodeWrapper.h"

#include <cstdint>

namespace Engine {

class CEngineDecalWrapper : public CDrawableEngineNodeWrapper<CDecal> {
public:
    explicit CEngineDecalWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CDecal>(rasterizer) {}

    bool Attach(CDecal* decal) override
    {
        if (!CDrawableEngineNodeWrapper<CDecal>::Attach(decal))
            return false;
        // Without this the first blend would start from the default white and a fade of 1 instead
        // of the decal's own values.
        fade.Reset(decal->GetFadeAlpha());
        previousColor = pendingColor = decal->GetInstanceColor();
        return true;
    }

    // The decal's own record first, then the drawable layer's values.
    void Flush() override
    {
        if (node && recordDirty) {
            node->SetFadeAlpha(fade.pending);
            node->SetInstanceColor(pendingColor, true);
            fade.previous = fade.pending;
            previousColor = pendingColor;
            recordDirty = false;
        }
        CDrawableEngineNodeWrapper<CDecal>::Flush();
    }
    void Interpolate(float timeStep, float alpha) override
    {
        if (node && recordDirty) {
            node->SetFadeAlpha(fade.Blend(alpha));
            node->SetInstanceColor(BlendColors(previousColor, pendingColor, alpha), true);
        }
        CDrawableEngineNodeWrapper<CDecal>::Interpolate(timeStep, alpha);
    }
    void Detach() override
    {
        // Changes not yet flushed are dropped, so they cannot reach the next node attached.
        recordDirty = false;
        CDrawableEngineNodeWrapper<CDecal>::Detach();
    }

    void Submit()
    {
        if (node)
            node->Submit();
    }
    void Refresh()
    {
        if (node)
            node->AddToQuadTree();
    }
    void SetColor(const CColor& color)
    {
        // Compared with the pending colour, not the node's: going from A to B and back to A before
        // a flush leaves the flag up, and Flush then simply writes A.
        if (node && pendingColor.Differs(color)) {
            pendingColor = color;
            recordDirty = true;
        }
    }
    void SetColorImmediate(const CColor& color)
    {
        if (!node)
            return;
        // The flag is left as it is; if it was up, the next Flush writes this same colour again,
        // and the pending fade with it.
        previousColor = pendingColor = color;
        node->SetInstanceColor(color, true);
    }
    void SetFadeImmediate(float alpha)
    {
        if (!node)
            return;
        fade.Reset(alpha);
        node->SetFadeAlpha(alpha);
    }

    const CColor& GetPendingDecalColor() const { return pendingColor; }
    float GetPendingFade() const { return fade.pending; }
    bool IsRecordDirty() const { return recordDirty; }

private:
    CColor previousColor{1.0f, 1.0f, 1.0f, 1.0f};
    CColor pendingColor{1.0f, 1.0f, 1.0f, 1.0f};
    SBufferedFloat fade{1.0f, 1.0f, false};
    // Shared by colour and fade, so a change of colour also writes the buffered fade to the node.
    bool recordDirty = false;
};

class CEngineRayWrapper : public CDrawableEngineNodeWrapper<CRayInstance> {
public:
    explicit CEngineRayWrapper(CRasterizer* rasterizer) : CDrawableEngineNodeWrapper<CRayInstance>(rasterizer) {}

    bool Attach(CRayInstance* ray) override
    {
        if (!CEngineNodeWrapper<CRayInstance>::Attach(ray))
            return false;
        // Position, rotation and scale are all taken over because Flush and Interpolate place the
        // end with a whole transform: moving only the position later must keep the other two.
        if (CEngineNode* end = ray->GetEndNode())
            previousEnd = pendingEnd = end->GetLocalTransform();
        return true;
    }
    void Flush() override
    {
        CEngineNodeWrapper<CRayInstance>::Flush();
        if (!endDirty)
            return;
        // Without an end node the pending placement still counts as done, so the flag does not
        // stay up.
        if (CEngineNode* end = EndNode())
            end->MoveToTransform(pendingEnd);
        previousEnd = pendingEnd;
        endDirty = false;
    }
    // The ray node advances first, then the end is placed.
    void Interpolate(float timeStep, float alpha) override
    {
        CEngineNodeWrapper<CRayInstance>::Interpolate(timeStep, alpha);
        CEngineNode* end = EndNode();
        if (!endDirty || !end)
            return;
        CTransform blended;
        previousEnd.Interpolate(blended, pendingEnd, alpha);
        end->MoveToTransform(blended);
    }
    void Detach() override
    {
        endDirty = false;
        CEngineNodeWrapper<CRayInstance>::Detach();
    }

    void Submit()
    {
        if (node)
            node->Submit();
    }
    // Files the beam in the renderer's quad tree.
    void RefreshNode()
    {
        if (node)
            node->AddToQuadTree();
    }

    void SetEndPosition(const CVector3& point)
    {
        if (EndNode() && pendingEnd.position.Differs(point)) {
            pendingEnd.position = point;
            endDirty = true;
        }
    }
    void SetEndPoint(const CVector3& point)
    {
        CEngineNode* end = EndNode();
        if (!end)
            return;
        // Both copies get the point, so a blend that is under way no longer moves the position.
        previousEnd.position = pendingEnd.position = point;
        end->SetPosition(point);
    }
    void SetEndTransformImmediate(const CTransform& transform)
    {
        CEngineNode* end = EndNode();
        if (!end)
            return;
        previousEnd = pendingEnd = transform;
        end->SetTransform(transform);
    }
    void SetEndRotationImmediate(const CQuaternion& rotation)
    {
        CEngineNode* end = EndNode();
        if (!end)
            return;
        previousEnd.rotation = pendingEnd.rotation = rotation;
        end->SetRotation(rotation);
    }
    void SetEndScaleImmediate(const CVector3& scale)
    {
        CEngineNode* end = EndNode();
        if (!end)
            return;
        previousEnd.scale = pendingEnd.scale = scale;
        end->SetScale(scale);
    }

    void AttachEndToBone(CEngineModelWrapper* model, std::int32_t bone)
    {
        CEngineNode* end = EndNode();
        CModelInstance* target = model ? model->GetNode() : nullptr;
        // A negative bone or a missing model leaves the end's current parent unchanged.
        if (end && target && bone >= 0)
            target->AttachChild(end, 0.0f, bone);
    }
    // A bone no node of the model has: the end goes to bone 0.
    void AttachEndToNamedBone(CEngineModelWrapper* model, const char* bone)
    {
        CEngineNode* end = EndNode();
        CModelInstance* target = model ? model->GetNode() : nullptr;
        if (!end || !target)
            return;
        // A null name goes straight to bone 0 without a search.
        if (!bone || !target->AttachChildToBoneInTree(end, 0.0f, bone))
            target->AttachChild(end, 0.0f, 0);
    }
    void DetachEnd()
    {
        if (CEngineNode* end = EndNode())
            end->DetachFromParent(false);
    }

    const CTransform& GetPendingEndTransform() const { return pendingEnd; }
    const CTransform& GetEndTransform() const { return pendingEnd; }
    bool IsEndDirty() const { return endDirty; }

private:
    // Asked anew on each use: binding another definition makes the ray release its end node and
    // create a new one, so a pointer kept here could outlive its object.
    CEngineNode* EndNode() const { return node ? node->GetEndNode() : nullptr; }

    CTransform previousEnd;
    CTransform pendingEnd;
    bool endDirty = false;
};

} // namespace Engine
