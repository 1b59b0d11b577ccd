/*
 * Wraps a tree of emitter instances in a scene node, with root as the single entry to it. Init
 * takes the resource reference through the manager and CreateRoot builds the tree, after which
 * per-frame calls and setters are forwarded to root and do without it when it is null. Teardown
 * runs the other way, tree first and resource second, because the emitters read the resource's
 * definitions. A node outlives its manager only by way of ForgetManager, which clears the pointer
 * that the destructor and DetachAll test.
 */
#include "engine/particles/ParticleSysInst.h"

#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/resources/EffectDefs.h"

namespace Engine {

CParticleSysInst::CParticleSysInst(CRasterizer* rasterizer, std::uint32_t nodeFlags, CParticleSystemManager* manager)
    : CDrawableEngineNode(rasterizer, nodeFlags), manager(manager)
{
}

CParticleSysInst::~CParticleSysInst()
{
    // Leaves the manager's list while the node is still whole; after ForgetManager there is no
    // list to leave.
    if (manager)
        manager->RemoveInstance(this);
    CParticleSysInst::DetachAll();
}

void CParticleSysInst::UpdateTint()
{
    if (!root)
        return;
    // A dissolve of 0.25 keeps 0.75, so a colour of (1, 0.5, 0, 1) reaches the tree as (0.75,
    // 0.375, 0, 0.75).
    const float keep = 1.0f - dissolveAmount;
    root->SetColor(CColor(instanceColor.r * keep, instanceColor.g * keep, instanceColor.b * keep,
                          instanceColor.a * keep));
}

void CParticleSysInst::SetInstanceColor(const CColor& color, bool recursive)
{
    CDrawableEngineNode::SetInstanceColor(color, recursive);
    UpdateTint();
}

void CParticleSysInst::SetDissolve(float amount, bool recursive)
{
    CDrawableEngineNode::SetDissolve(amount, recursive);
    UpdateTint();
}

void CParticleSysInst::Update(float timeStep)
{
    UpdateBlend(timeStep);
    // Tests the state left by the last Update or SetState, so a frame in which the root itself
    // pauses still counts. A paused root is updated all the same.
    if (state != EMITTER_STATE_PAUSED)
        elapsed += timeStep;
    if (root) {
        root->Update(timeStep, GetWorldTransform());
        state = root->GetState();
    }
    // The bounds follow the particles, which moved without the node.
    Invalidate();
    UpdatePreviousTransform(timeStep);
}

void CParticleSysInst::ResetPreviousTransform()
{
    CDrawableEngineNode::ResetPreviousTransform();
    if (root)
        root->ResetMotion();
}

void CParticleSysInst::UpdateWorldTransform()
{
    CDrawableEngineNode::UpdateWorldTransform();
    if (root && root->AreBoundsValid()) {
        boundingBox = CBoundingBox(root->GetBoundsMin(), root->GetBoundsMax());
        boundingSphere = boundingBox.GetBoundingSphere();
    } else {
        // Without valid bounds the node shrinks to a point at its own position, rather than
        // keeping the box of particles that are gone.
        const CVector3 at = worldTransform.position;
        boundingBox = CBoundingBox(at, at);
        boundingSphere = CSphere(at, 0.0f);
    }
    visibilityBox = boundingBox;
}

void CParticleSysInst::DetachAll()
{
    ReleaseRoot();
    if (resourceHandle != -1 && manager)
        manager->Release(resourceHandle);
    resourceHandle = -1;
    resource = nullptr;
    hasResource = false;
    CDrawableEngineNode::DetachAll();
}

void CParticleSysInst::MarkVisible()
{
    CDrawableEngineNode::MarkVisible();
    EnsureWorldTransform();
    if (!root)
        return;
    root->Submit();
    if (manager && manager->IsDebugDrawOn())
        root->DebugDraw(kDebugDrawFlags);
}

bool CParticleSysInst::Init(std::int32_t handle)
{
    // Drops any earlier binding first, so Init can be called again on a bound node.
    DetachAll();
    resourceHandle = handle;
    hasResource = handle != -1 && manager;
    if (!hasResource) {
        resourceHandle = -1;
        return false;
    }
    manager->AddRef(handle);
    // On failure DetachAll gives back the reference just taken and clears hasResource, which makes
    // the return below false.
    if (CreateRoot())
        state = root->GetState();
    else
        DetachAll();
    return hasResource;
}

bool CParticleSysInst::CreateRoot()
{
    ReleaseRoot();
    resource = manager ? manager->GetParticleSystem(resourceHandle) : nullptr;
    if (!resource || !resource->IsDefinitionLoaded())
        return false;
    root = GetParticleInstanceFactory().CreateEmitterInstance(manager, this, resource->GetRootEmitter());
    // A new tree knows nothing of the node's colour or dissolve, so the tint is handed over at
    // once.
    UpdateTint();
    return root != nullptr;
}

void CParticleSysInst::SetState(EEmitterState newState)
{
    if (newState == state)
        return;
    if (root)
        root->SetState(newState);
    state = newState;
}

void CParticleSysInst::Restart()
{
    if (!root)
        return;
    root->Reset();
    // Checks both copies of the state and sets the root directly: SetState would return early if
    // the node already said ACTIVE while the root did not.
    if (state != EMITTER_STATE_ACTIVE || root->GetState() != EMITTER_STATE_ACTIVE) {
        root->SetState(EMITTER_STATE_ACTIVE);
        state = EMITTER_STATE_ACTIVE;
    }
}

void CParticleSysInst::StopEmitting()
{
    if (root)
        root->StopEmitting();
}

bool CParticleSysInst::IsAlive() const { return root && root->IsAlive(); }

void CParticleSysInst::SetEmissionScale(float scale)
{
    if (root)
        root->SetEmissionScale(scale);
}

void CParticleSysInst::SetLife(float life)
{
    if (root)
        root->SetLife(life);
}

void CParticleSysInst::ReleaseRoot()
{
    if (root) {
        // Clears the member before the release, so anything that reaches this node during the
        // teardown finds no root.
        CBaseEmitterInst* held = root;
        root = nullptr;
        held->Release();
    }
}

void CParticleSysInst::ForgetManager()
{
    // The tree reads the definitions; the table that held the resource is
    // gone, so its reference goes back to the resource itself.
    ReleaseRoot();
    if (hasResource && resource)
        resource->Release();
    manager = nullptr;
    resourceHandle = -1;
    resource = nullptr;
    hasResource = false;
}

std::uint32_t CParticleSysInst::GetParticleCount() const { return root ? root->GetParticleCount() : 0; }

std::uint32_t CParticleSysInst::GetSubmittedCount() const { return root ? root->GetSubmittedCount() : 0; }

bool CParticleSysInst::IsEmitting() const { return root && root->IsEmitting(); }

bool CParticleSysInst::HasFiniteLife() const { return root && root->HasFiniteLife(); }

const CBaseEmitter* CParticleSysInst::GetRootDefinition() const
{
    return resource ? resource->GetRootEmitter() : nullptr;
}

} // namespace Engine
