/*
 * Ties a scene node to a shared decal definition and derives its bounds and projection from the
 * world transform. The definition is held by a counted handle that goes back through the manager,
 * so the manager pointer must stay set until the handle is released. When marked visible, the node
 * adds itself to the manager's list.
 */
#include "engine/scene/effects/Decal.h"

#include "core/math/OrientedBox.h"
#include "engine/scene/effects/DecalManager.h"

namespace Engine {

CDecal::CDecal(CRasterizer* rasterizer, std::uint32_t nodeFlags, CDecalManager* manager, std::uint8_t stencilMask)
    : CDrawableEngineNode(rasterizer, nodeFlags), manager(manager), stencilMask(stencilMask)
{
}

CDecal::~CDecal()
{
    // The manager is null once its Unload has let go of this decal.
    if (manager)
        manager->RemoveDecal(this);
    ReleaseDefinition();
}

void CDecal::ReleaseDefinition()
{
    if (definitionHandle != -1 && manager)
        manager->Release(definitionHandle);
    definitionHandle = -1;
    definition = nullptr;
    bound = false;
}

bool CDecal::BindDefinition(std::int32_t handle)
{
    DetachAll();
    definitionHandle = handle;
    if (handle != -1 && manager) {
        manager->AddRef(handle);
        definition = manager->GetDecalDef(handle);
    }
    bound = definition != nullptr;
    // The handle is already stored, so DetachAll also returns the reference just added when the
    // definition is missing.
    if (!bound) {
        DetachAll();
        return false;
    }
    priority = definition->GetPriority();
    return true;
}

void CDecal::DetachAll()
{
    ReleaseDefinition();
    CEngineNode::DetachAll();
}

void CDecal::UpdateWorldTransform()
{
    CEngineNode::UpdateWorldTransform();
    const CMatrix44& world = worldMatrix;
    const CVector3 axisX = worldTransform.rotation.Rotate(CVector3(1.0f, 0.0f, 0.0f));
    const CVector3 axisY = worldTransform.rotation.Rotate(CVector3(0.0f, 1.0f, 0.0f));
    const CVector3 axisZ = worldTransform.rotation.Rotate(CVector3(0.0f, 0.0f, 1.0f));
    COrientedBox box;
    // Scale is the full box size, while the box takes half extents: a scale of 4 reaches 2 units
    // either side.
    box.Set(worldTransform.position, axisX, axisY, axisZ, worldTransform.scale * 0.5f);
    boundingBox = box.GetBoundingBox();
    visibilityBox = boundingBox;
    boundingSphere = box.GetBoundingSphere();
    CMatrix44 ortho;
    // Node space spans -0.5 to 0.5. With an x scale of 4, a point 2 units along that axis becomes
    // 0.5 and projects to 1.
    ortho.SetOrthoOffCenter(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);
    CMatrix44 inverse;
    // A zero scale on an axis leaves the matrix without an inverse.
    if (!world.Inverse(inverse))
        inverse = CMatrix44();
    projection = ortho * inverse;
}

void CDecal::MarkVisible()
{
    CDrawableEngineNode::MarkVisible();
    if (joinsVisibleList && manager)
        manager->AddVisible(this);
}

} // namespace Engine
