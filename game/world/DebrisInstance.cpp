/*
 * Turns a loaded debris resource into moving pieces and keeps each piece's model on its body.
 * SetResource binds the handle, then makes a model and a body for each fragment, placed under the
 * spawn transform. From then on the body leads: Update reads its place and hands it to the model
 * as a target, Interpolate runs between steps and Render submits the result. Freeze and Restore
 * touch the bodies alone. ReleaseResource undoes SetResource, and serves both the destructor and a
 * build that failed half way.
 */
#include "game/world/DebrisInstance.h"

#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/world/Debris.h"
#include "game/world/DebrisManager.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>

namespace {

// The wrapper's buffered value is the node's dissolve amount, which runs the
// other way: 0 shows the model whole, 1 dissolves it away.
void SetOpacity(Engine::CEngineModelWrapper& model, float opacity)
{
    // Opacity 0.25 becomes a dissolve of 0.75; values outside 0 to 1 are clamped before they are
    // turned round.
    model.SetDissolve(1.0f - std::clamp(opacity, 0.0f, 1.0f));
}

void SetTintRecursive(Engine::CEngineModelWrapper& model, const CColor& tint)
{
    model.SetRecursive(true);
    model.SetObjectColor(tint);
}

} // namespace

CDebrisInstance::CDebrisInstance(CPhysicWorld* world, CDebrisManager* manager, const CTransform& spawnTransform,
                                 bool projectileDebris)
    : IPhysicInstance(world, manager), debrisManager(manager), spawnTransform(spawnTransform),
      projectileDebris(projectileDebris)
{
}

CDebrisInstance::~CDebrisInstance()
{
    // The manager finds the instance by its stored index, so it leaves the list while the object
    // is still whole.
    if (listed && debrisManager)
        debrisManager->RemoveInstance(this);
    CDebrisInstance::ReleaseResource();
}

bool CDebrisInstance::SetResource(std::int32_t handle)
{
    bool ok = IPhysicInstance::SetResource(handle);
    if (ok) {
        // The base has bound the handle by now, so a resource that is missing or not ready still
        // has to go through the release below.
        debris = debrisManager ? debrisManager->GetResource(handle) : nullptr;
        ok = debris && debris->IsReady();
    }
    CPhysicWorld* world = GetPhysicWorld();
    Engine::CModelManager* models = CDebris::GetModelManager();
    ok = ok && world && models;
    if (ok) {
        const std::vector<SDebrisFragment>& fragments = debris->GetFragments();
        pieces.reserve(fragments.size());
        const std::int32_t group = projectileDebris ? COLLISION_GROUP_PROJECTILE_DEBRIS : COLLISION_GROUP_DEBRIS;
        for (const SDebrisFragment& fragment : fragments) {
            CTransform placed;
            spawnTransform.Combine(placed, fragment.transform);
            Engine::CEngineModelWrapper* model = models->CreateModelWrapper(fragment.model, 0);
            CPhysicBody* body = world->CreateBody(true, group, 0, 0, fragment.shape, placed.position, placed.rotation,
                                                  fragment.mass, fragment.linearDamping, fragment.angularDamping,
                                                  fragment.gravityFactor, fragment.restitution, fragment.friction,
                                                  kBodyFlags);
            // This pair is not in the list yet, so ReleaseResource would miss it and it is freed
            // here; the pairs of earlier fragments are left to that call.
            if (!model || !body) {
                delete model;
                world->DestroyBody(body);
                ok = false;
                break;
            }
            SetTintRecursive(*model, kTint);
            // The shape is centred on the vertices, so the body's position is the model's centre
            // and not its origin. With no rotation, a body at (5, 2, 0) and an offset of (0, 1, 0)
            // put the model at (5, 1, 0).
            model->SetPositionImmediate(placed.position - placed.rotation.Rotate(fragment.centreOffset));
            model->SetRotationImmediate(placed.rotation);
            model->RefreshNode();
            pieces.push_back({model, body, world, fragment.centreOffset});
        }
    }
    if (!ok)
        CDebrisInstance::ReleaseResource();
    return IsBound();
}

void CDebrisInstance::ReleaseResource()
{
    // The pointers are nulled and the list emptied, so a second call, such as the destructor's
    // after a failed build, finds no piece to free twice.
    for (SDebrisPiece& piece : pieces) {
        delete piece.model;
        piece.model = nullptr;
        if (piece.world)
            piece.world->DestroyBody(piece.body);
        piece.body = nullptr;
    }
    pieces.clear();
    debris = nullptr;
    IPhysicInstance::ReleaseResource();
}

void CDebrisInstance::ApplyExplosion(const CVector3& centre, float strength)
{
    for (SDebrisPiece& piece : pieces)
        if (piece.body)
            piece.body->ApplyExplosionImpulse(centre, strength);
}

void CDebrisInstance::Update(float, float opacity)
{
    for (SDebrisPiece& piece : pieces) {
        if (!piece.model || !piece.body)
            continue;
        piece.model->Flush();
        SetOpacity(*piece.model, opacity);
        const CQuaternion rotation = piece.body->GetRotation();
        // The offset is turned by the body's present rotation, so a tumbling piece spins about its
        // centre and not about the model's origin.
        piece.model->SetPosition(piece.body->GetPosition() - rotation.Rotate(piece.centreOffset));
        piece.model->SetRotation(rotation);
    }
}

void CDebrisInstance::Interpolate(float frameTime, float factor)
{
    for (SDebrisPiece& piece : pieces)
        if (piece.model)
            piece.model->Interpolate(frameTime, factor);
}

void CDebrisInstance::Render()
{
    for (SDebrisPiece& piece : pieces)
        if (piece.model)
            piece.model->Submit();
}

void CDebrisInstance::Freeze()
{
    for (SDebrisPiece& piece : pieces)
        if (piece.body)
            piece.body->FreezeSimulation();
}

void CDebrisInstance::Restore()
{
    for (SDebrisPiece& piece : pieces)
        if (piece.body)
            piece.body->RestoreSimulation();
}
