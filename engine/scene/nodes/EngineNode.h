#pragma once
// The scene-graph node. A node's world transform is never pushed: setters
// invalidate the node and its subtree, and every read of world data first
// recomputes the cached transform from the parent chain when it is stale.
// The tree holds no references; managers and wrappers keep nodes alive, and a
// dying node unlinks itself from its parent and its children.

#include "core/files/RefCounted.h"
#include "core/math/BoundingBox.h"
#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/Sphere.h"
#include "core/math/Transform.h"
#include "engine/device/EngineManaged.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CEngineNode : public IEngineManaged, public IRefCounted {
public:
    explicit CEngineNode(CRasterizer* rasterizer);
    ~CEngineNode() override;

    // Render parameters: empty here, stored by the drawables.
    virtual void SetDissolveColor(const CColor& color, bool recursive);
    virtual void SetSilhouette(bool on, bool recursive);
    virtual void SetSilhouetteColor(const CColor& color, bool recursive);
    virtual void SetSilhouetteDepthCompare(std::int32_t compare, bool recursive);
    virtual void SetSilhouetteStencil(std::uint8_t stencil, bool recursive);
    virtual void SetSilhouetteScale(float scale, bool recursive);
    virtual void SetInstanceColor(const CColor& color, bool recursive);
    virtual void SetObjectColor(const CColor& color, bool recursive);
    virtual void SetDissolve(float amount, bool recursive);
    virtual void SetHighlight(bool on, const CColor& color, bool recursive);

    virtual void Submit() {}
    virtual bool IsBusy() const { return false; }
    // Once per rendered frame: the blend step, then the previous transform.
    virtual void Update(float timeStep);
    // Marks the world data of this node and its whole subtree stale.
    virtual void Invalidate();
    virtual std::int32_t FindBone(const char* name) const;
    // The transform a child attached at the bone sits under; a plain node has
    // only its own.
    virtual CTransform GetAttachTransform(std::int32_t boneIndex);
    // The next update takes no motion for this node and its subtree.
    virtual void ResetPreviousTransform();
    virtual void UpdateWorldTransform();
    virtual void UpdateDependentState();
    virtual void DetachAll();

    void EnsureWorldTransform();
    void EnsureDependentState();

    const CTransform& GetWorldTransform();
    const CMatrix44& GetWorldMatrix();
    CVector3 GetWorldPosition();
    CVector3 GetWorldScale();
    CVector3 GetUpAxis();
    CVector3 GetForwardAxis();
    const CSphere& GetBoundingSphere();
    const CBoundingBox& GetBoundingBox();

    // Local values, no ensure.
    const CTransform& GetLocalTransform() const { return localTransform; }
    const CVector3& GetLocalPosition() const { return localTransform.position; }
    const CQuaternion& GetLocalRotation() const { return localTransform.rotation; }
    const CVector3& GetLocalScale() const { return localTransform.scale; }
    bool GetResetPrevious() const { return resetPrevious; }
    const CTransform& GetPreviousWorldTransform() const { return previousWorldTransform; }
    const CMatrix44& GetPreviousWorldMatrix() const { return previousWorldMatrix; }
    bool IsWorldValid() const { return worldValid; }

    // Placing: no motion at the next update.
    void SetPosition(const CVector3& position);
    void SetRotation(const CQuaternion& rotation);
    void SetScale(const CVector3& scale);
    void SetTransform(const CTransform& transform);
    // Moving: the next update shows the change as motion.
    void MoveTo(const CVector3& position);
    void TurnTo(const CQuaternion& rotation);
    void MoveToTransform(const CTransform& transform);

    // The two halves of Update, for derived classes that work in between.
    void UpdateBlend(float timeStep);
    void UpdatePreviousTransform(float timeStep);

    // The child snaps to the attachment point, or travels there from where it
    // was over blendTime seconds of updates. Refused for this node itself and
    // its ancestors, which would close a loop.
    void AttachChild(CEngineNode* child, float blendTime, std::int32_t boneIndex);
    void AttachChildToBone(CEngineNode* child, float blendTime, const char* boneName);
    // Attaches at the first node of this subtree, depth first, that has the
    // bone; false leaves the child a root where it was.
    bool AttachChildToBoneInTree(CEngineNode* child, float blendTime, const char* boneName);
    // keepLocal false keeps the child's world placement.
    bool RemoveChild(CEngineNode* child, bool keepLocal);
    void DetachFromParent(bool keepLocal);
    bool FindAttachment(const char* boneName, CTransform* out);
    // Whether node is this one or lies above it.
    bool IsSelfOrAncestor(const CEngineNode* node) const;

    CEngineNode* GetParent() const { return parent; }
    std::int32_t GetBoneIndex() const { return boneIndex; }
    const std::vector<CEngineNode*>& GetChildren() const { return children; }
    bool IsBlending() const { return blending != 0; }
    float GetBlendFactor() const { return blendFactor; }

    std::int32_t GetManagerSlot() const { return managerSlot; }
    void SetManagerSlot(std::int32_t slot) { managerSlot = slot; }
    bool HasMoved() const { return moved; }
    void ClearMoved() { moved = false; }

protected:
    CEngineNode* parent = nullptr;
    std::int32_t boneIndex = -1;
    std::vector<CEngineNode*> children;
    float blendFactor = 0.0f;
    float blendRate = 1.0f;
    std::int32_t blending = 0;
    CTransform blendFromTransform;
    CTransform localTransform;
    CTransform worldTransform;
    CTransform previousWorldTransform;
    CMatrix44 worldMatrix;
    CMatrix44 previousWorldMatrix;
    // Written by derived classes in world space.
    CBoundingBox boundingBox;
    CBoundingBox visibilityBox;
    CSphere boundingSphere;
    std::int32_t managerSlot = 0;
    bool worldValid = false;
    bool dependentStateValid = false;
    bool previousCaptured = false;
    bool resetPrevious = true;
    bool moved = true;

private:
    void CopyPreviousFromWorld();
    // Unlinks the child at index, its world placement kept unless keepLocal.
    void UnlinkChild(std::size_t index, bool keepLocal);
};

} // namespace Engine
