/*
 * Keeps a tree of nodes and works out their world placement only when it is asked for. Setters
 * change the local transform and call Invalidate, which marks the whole subtree stale; a getter
 * then calls EnsureWorldTransform, which recomputes through the parents as far up as needed.
 * Update runs once per step from parent to child, advancing attachment blends and then copying the
 * world placement as the previous one. Attaching resets a child's local transform, and detaching
 * either keeps it or replaces it with the world placement. Children are linked, not owned: nothing
 * here deletes them.
 */
#include "engine/scene/nodes/EngineNode.h"

#include "core/math/MathUtils.h"

#include <cmath>

namespace Engine {

CEngineNode::CEngineNode(CRasterizer* rasterizer) : IEngineManaged(rasterizer)
{
}

CEngineNode::~CEngineNode()
{
    // The qualified name fixes the call to this class's version, since the derived part is already
    // gone. The children survive as roots at their world placement.
    CEngineNode::DetachAll();
}

// A plain node has no render parameters, so these do nothing. The recursive flag ends here as
// well: nothing is passed on to the children.
void CEngineNode::SetDissolveColor(const CColor&, bool) {}
void CEngineNode::SetSilhouette(bool, bool) {}
void CEngineNode::SetSilhouetteColor(const CColor&, bool) {}
void CEngineNode::SetSilhouetteDepthCompare(std::int32_t, bool) {}
void CEngineNode::SetSilhouetteStencil(std::uint8_t, bool) {}
void CEngineNode::SetSilhouetteScale(float, bool) {}
void CEngineNode::SetInstanceColor(const CColor&, bool) {}
void CEngineNode::SetObjectColor(const CColor&, bool) {}
void CEngineNode::SetDissolve(float, bool) {}
void CEngineNode::SetHighlight(bool, const CColor&, bool) {}

// World data ----------------------------------------------------------------------------------

void CEngineNode::EnsureWorldTransform()
{
    if (worldValid)
        return;
    // This may climb the tree, as the parent's GetAttachTransform brings the parent up to date
    // first.
    UpdateWorldTransform();
    worldValid = true;
    // A new placement has not been copied to the previous one yet; UpdatePreviousTransform does
    // that at the next Update.
    previousCaptured = false;
}

void CEngineNode::EnsureDependentState()
{
    if (dependentStateValid)
        return;
    UpdateDependentState();
    dependentStateValid = true;
}

void CEngineNode::UpdateWorldTransform()
{
    if (parent) {
        const CTransform attach = parent->GetAttachTransform(boneIndex);
        attach.Combine(worldTransform, localTransform);
    } else {
        worldTransform = localTransform;
    }
    if (blending) {
        // The copy keeps the blend's target intact, because the result is written to
        // worldTransform itself.
        const CTransform composed = worldTransform;
        blendFromTransform.Interpolate(worldTransform, composed, blendFactor);
    }
    worldTransform.ToMatrix(worldMatrix);
}

void CEngineNode::UpdateDependentState()
{
    EnsureWorldTransform();
}

CTransform CEngineNode::GetAttachTransform(std::int32_t)
{
    // A plain node has no bones, so the index is ignored and children sit on the node itself.
    EnsureWorldTransform();
    return worldTransform;
}

std::int32_t CEngineNode::FindBone(const char*) const
{
    return -1;
}

const CTransform& CEngineNode::GetWorldTransform()
{
    EnsureWorldTransform();
    return worldTransform;
}

const CMatrix44& CEngineNode::GetWorldMatrix()
{
    EnsureWorldTransform();
    return worldMatrix;
}

CVector3 CEngineNode::GetWorldPosition()
{
    EnsureWorldTransform();
    return worldTransform.position;
}

CVector3 CEngineNode::GetWorldScale()
{
    EnsureWorldTransform();
    return worldTransform.scale;
}

CVector3 CEngineNode::GetUpAxis()
{
    EnsureWorldTransform();
    // The matrix column is returned as it stands; it is not normalised here.
    return worldMatrix.GetColumn3(1);
}

CVector3 CEngineNode::GetForwardAxis()
{
    EnsureWorldTransform();
    return worldMatrix.GetColumn3(2);
}

const CSphere& CEngineNode::GetBoundingSphere()
{
    // Derived classes set the sphere and the box in UpdateWorldTransform, so the placement has to
    // be current before either is returned.
    EnsureWorldTransform();
    return boundingSphere;
}

const CBoundingBox& CEngineNode::GetBoundingBox()
{
    EnsureWorldTransform();
    return boundingBox;
}

void CEngineNode::Invalidate()
{
    // The walk does not stop at nodes that are already stale; each call visits the whole subtree.
    worldValid = false;
    dependentStateValid = false;
    moved = true;
    for (CEngineNode* child : children)
        child->Invalidate();
}

void CEngineNode::ResetPreviousTransform()
{
    // Only a request: UpdateBlend carries it out at the next Update, once the new placement is
    // known.
    resetPrevious = true;
    for (CEngineNode* child : children)
        child->ResetPreviousTransform();
}

// Setters -------------------------------------------------------------------------------------

void CEngineNode::SetPosition(const CVector3& position)
{
    // MoveTo alone leaves the previous placement behind, so the change counts as motion. The reset
    // makes this a jump without motion, and it is requested even when the position is unchanged.
    MoveTo(position);
    ResetPreviousTransform();
}

void CEngineNode::SetRotation(const CQuaternion& rotation)
{
    TurnTo(rotation);
    ResetPreviousTransform();
}

void CEngineNode::SetScale(const CVector3& scale)
{
    if (localTransform.scale.Differs(scale)) {
        localTransform.scale = scale;
        Invalidate();
    }
    ResetPreviousTransform();
}

void CEngineNode::SetTransform(const CTransform& transform)
{
    MoveToTransform(transform);
    ResetPreviousTransform();
}

void CEngineNode::MoveTo(const CVector3& position)
{
    if (localTransform.position.Differs(position)) {
        localTransform.position = position;
        Invalidate();
    }
}

void CEngineNode::TurnTo(const CQuaternion& rotation)
{
    if (localTransform.rotation.Differs(rotation)) {
        localTransform.rotation = rotation;
        Invalidate();
    }
}

void CEngineNode::MoveToTransform(const CTransform& transform)
{
    if (localTransform.Differs(transform)) {
        localTransform = transform;
        Invalidate();
    }
}

// Update --------------------------------------------------------------------------------------

void CEngineNode::Update(float timeStep)
{
    UpdateBlend(timeStep);
    UpdatePreviousTransform(timeStep);
}

void CEngineNode::CopyPreviousFromWorld()
{
    previousWorldTransform = worldTransform;
    previousWorldMatrix = worldMatrix;
}

void CEngineNode::UpdateBlend(float timeStep)
{
    if (blending) {
        // A blend time of 0.5 gives a rate of 2, so steps of 0.1 raise the factor by 0.2 and the
        // fifth ends the blend. With blending at 0 the next recompute takes the attached placement
        // unmixed.
        blendFactor += blendRate * timeStep;
        if (blendFactor >= ONE_MINUS_EPSILON) {
            blendFactor = 1.0f;
            blending = 0;
        }
        // The cached placement holds the old factor; against a parent that
        // does not move nothing else would recompute it.
        Invalidate();
    }
    EnsureWorldTransform();
    // This has to follow EnsureWorldTransform, or the copy would take the placement from before
    // the jump.
    if (resetPrevious) {
        CopyPreviousFromWorld();
        resetPrevious = false;
    }
}

void CEngineNode::UpdatePreviousTransform(float timeStep)
{
    // When nothing was recomputed since the last copy, the two placements already agree. Moves
    // made after this Update leave the previous placement behind until the next one.
    if (!previousCaptured) {
        CopyPreviousFromWorld();
        previousCaptured = true;
    }
    for (std::size_t i = 0; i < children.size(); ++i)
        children[i]->Update(timeStep);
}

// Attachment ----------------------------------------------------------------------------------

bool CEngineNode::IsSelfOrAncestor(const CEngineNode* node) const
{
    for (const CEngineNode* walk = this; walk; walk = walk->parent) {
        if (walk == node)
            return true;
    }
    return false;
}

void CEngineNode::AttachChild(CEngineNode* child, float blendTime, std::int32_t bone)
{
    // Refusing the node itself and its ancestors keeps the tree free of cycles, in which
    // Invalidate would never return.
    if (!child || IsSelfOrAncestor(child))
        return;
    // Applies also when this node is already the parent: the child is taken out and goes back in
    // at the end of the list.
    if (child->parent)
        child->parent->RemoveChild(child, false);

    const float duration = std::fabs(blendTime);
    if (duration > EPSILON) {
        // A negative time is a duration all the same; its reciprocal would
        // run the factor away from 1 and never end the blend.
        child->blendRate = 1.0f / duration;
        child->blending = 1;
    } else {
        child->blendRate = 1.0f;
        child->blending = 0;
    }
    child->blendFactor = 0.0f;

    // Taken before the new parent is set, so the blend starts from where the child stands now.
    child->EnsureWorldTransform();
    child->blendFromTransform = child->worldTransform;

    children.push_back(child);
    child->parent = this;
    child->boneIndex = bone;

    // The child's earlier offset is discarded; once the blend ends it sits exactly on the
    // attachment point.
    if (child->localTransform.Differs(CTransform::IDENTITY))
        child->localTransform = CTransform::IDENTITY;
    // Needed even if the local transform was already the identity, because the parent has changed.
    child->Invalidate();
}

void CEngineNode::AttachChildToBone(CEngineNode* child, float blendTime, const char* boneName)
{
    if (!child)
        return;
    // A null or unknown bone name does not fail: the child is attached with index -1.
    AttachChild(child, blendTime, boneName ? FindBone(boneName) : -1);
}

bool CEngineNode::AttachChildToBoneInTree(CEngineNode* child, float blendTime, const char* boneName)
{
    if (!child || IsSelfOrAncestor(child))
        return false;
    // The child leaves its old parent before the search, so when no bone is found it ends up a
    // root at its world placement. It also keeps the search out of the child's own subtree.
    child->DetachFromParent(false);
    const std::int32_t bone = boneName ? FindBone(boneName) : -1;
    if (bone >= 0) {
        AttachChild(child, blendTime, bone);
        return true;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->AttachChildToBoneInTree(child, blendTime, boneName))
            return true;
    }
    return false;
}

void CEngineNode::UnlinkChild(std::size_t index, bool keepLocal)
{
    // Leaves the entry in children; the caller removes it. With a parent at (10, 0, 0) and a child
    // at local (2, 0, 0), unrotated, unscaled and not blending, keepLocal puts the child at (2, 0,
    // 0), and without it the child stays at (12, 0, 0).
    CEngineNode* child = children[index];
    if (keepLocal) {
        child->parent = nullptr;
        child->boneIndex = -1;
        // The cached placement was the parent's; the local one now stands alone.
        child->Invalidate();
        return;
    }
    // Read the placement while the parent chain still gives it.
    child->EnsureWorldTransform();
    const CTransform world = child->worldTransform;
    child->parent = nullptr;
    child->boneIndex = -1;
    // A blend aims at an attachment point that is gone.
    child->blending = 0;
    child->blendFactor = 1.0f;
    // If the two already agree, the cached placement is still right and nothing needs marking.
    if (child->localTransform.Differs(world)) {
        child->localTransform = world;
        child->Invalidate();
    }
}

bool CEngineNode::RemoveChild(CEngineNode* child, bool keepLocal)
{
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            // Unlinking uses the index, so it comes before the erase shifts the list.
            UnlinkChild(i, keepLocal);
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

void CEngineNode::DetachFromParent(bool keepLocal)
{
    if (parent)
        parent->RemoveChild(this, keepLocal);
    // RemoveChild has already cleared both for a linked node; repeating it covers a node without a
    // parent.
    boneIndex = -1;
    parent = nullptr;
}

void CEngineNode::DetachAll()
{
    // The children first, while this node still sits where they see it.
    for (std::size_t i = 0; i < children.size(); ++i)
        UnlinkChild(i, false);
    // Cleared in one go after the loop, so the indices stay valid while the children are unlinked.
    children.clear();
    if (parent)
        parent->RemoveChild(this, true);
    parent = nullptr;
    boneIndex = -1;
}

bool CEngineNode::FindAttachment(const char* boneName, CTransform* out)
{
    const std::int32_t bone = boneName ? FindBone(boneName) : -1;
    if (bone >= 0) {
        // Written only on success, and a null out turns the call into a plain test. This node's
        // bones come before the children's, depth first.
        if (out)
            *out = GetAttachTransform(bone);
        return true;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i]->FindAttachment(boneName, out))
            return true;
    }
    return false;
}

} // namespace Engine
