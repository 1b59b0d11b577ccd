/*
 * Runs the visual effects of one entity: particle systems, rays to its parent, ground decals,
 * debris, and systems or models hung on the bones of its visualization model. Init and PostInit
 * create what the definition asks for, ApplySnapshot swaps between the enabled and the on-disable
 * effects, Update feeds new state, UpdateVisuals interpolates and Render submits. Rogue-like
 * levels have their own particles and ray beside the normal ones. The wrappers belong to this
 * component until StopEffects deletes the particle systems or hands them to the particle manager;
 * Deinit deletes whatever is left.
 */
#include "client/components/ComponentFX.h"

#include "client/components/ComponentAnimationClient.h"
#include "client/components/ComponentLifeTimeClient.h"
#include "client/components/ComponentVisualization.h"
#include "core/math/MathUtils.h"
#include "core/math/Quaternion.h"
#include "core/math/Random.h"
#include "core/math/Transform.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/effects/RayManager.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "game/world/DebrisManager.h"
#include "game/world/GameDefs.h"

#include <cmath>

namespace {

const CVector3 kUp(0.0f, 1.0f, 0.0f);

// A single NaN or infinite component fails the test. Callers skip such a value rather than pass it
// on to the effects.
bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Engine::CParticleSystemManager* Particles()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
}

Engine::CDecalManager* Decals()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetDecalManager() : nullptr;
}

// An id of -1 means that the definition names no effect. That case and a client without a
// rasterizer both give null, so every result has to be tested.
Engine::CEngineParticleWrapper* CreateParticles(std::int32_t id)
{
    Engine::CParticleSystemManager* manager = Particles();
    return manager && id != -1 ? manager->CreateParticleWrapper(id, 0) : nullptr;
}

Engine::CEngineRayWrapper* CreateRay(std::int32_t id)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CRayManager* manager = rasterizer ? rasterizer->GetRayManager() : nullptr;
    return manager && id != -1 ? manager->CreateRayWrapper(id, 0) : nullptr;
}

Engine::CEngineModelWrapper* CreateModel(std::int32_t id)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* manager = rasterizer ? rasterizer->GetModelManager() : nullptr;
    return manager && id != -1 ? manager->CreateModelWrapper(id, 0) : nullptr;
}

// The rotation of Euler angles (yaw, 0, 0).
CQuaternion Yawed(float yaw)
{
    CQuaternion rotation;
    rotation.SetEuler(yaw, 0.0f, 0.0f);
    return rotation;
}

// Takes the pointer by reference so that the member itself becomes null and a second Deinit
// deletes nothing twice.
template <class T> void DeleteAndNull(T*& wrapper)
{
    delete wrapper;
    wrapper = nullptr;
}

} // namespace

CComponentFX::CComponentFX(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

// The qualified call runs this class's own Deinit. After an explicit Deinit it finds null wrappers
// and empty maps.
CComponentFX::~CComponentFX() { CComponentFX::Deinit(); }

// Null when there is no definition or it is of another type, so users test the result first.
const CComponentFXDef* CComponentFX::Def() const { return dynamic_cast<const CComponentFXDef*>(GetDef()); }

bool CComponentFX::IsRogueLikeLevel() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    return world && world->IsRogueLike();
}

bool CComponentFX::IsVisibleToPlayer() const
{
    const CClientEntity* owner = GetOwner();
    return owner && owner->IsVisibleFor(GetEnvironmentEffectsFlagStandin());
}

// True once the lifetime component predicts the death and less than kDeathLeadTime remains.
// UpdateParticles then stops the emitters before the entity is gone.
bool CComponentFX::IsAboutToDie() const
{
    const CClientEntity* owner = GetOwner();
    const auto* life =
        owner ? dynamic_cast<const CComponentLifeTimeClient*>(owner->GetComponent(COMPONENT_LIFE_TIME)) : nullptr;
    return life && life->PredictsDeath() && life->GetRemainingTime() < kDeathLeadTime;
}

CVector3 CComponentFX::Position() const { return GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3(); }

// Looked up on every call instead of being stored, so no pointer to a replaced model is kept here.
Engine::CEngineModelWrapper* CComponentFX::CurrentModel() const
{
    const CClientEntity* owner = GetOwner();
    const auto* visualization =
        owner ? dynamic_cast<const CComponentVisualization*>(owner->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
    return visualization ? visualization->GetCurrentModel() : nullptr;
}

// The player's colour applies only if the definition wants it, a match manager exists and the
// entity has an owning player; index 0xFF means none. Otherwise the definition's colour is used,
// and white without a definition. The owner needs no test of its own inside the branch, as match
// was reached through it.
CColor CComponentFX::GetColor() const
{
    const CComponentFXDef* def = Def();
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    if (def && def->useTeamColour && match && owner->GetOwnerPlayerIndex() != 0xFF)
        return match->GetPlayerColour(owner->GetOwnerPlayerIndex(), owner->GetTeam());
    return def ? def->colour : CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// Differs from GetColor only in the fallback, so with the team colour in use both sets of effects
// look alike.
CColor CComponentFX::GetRogueLikeColor() const
{
    const CComponentFXDef* def = Def();
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    if (def && def->useTeamColour && match && owner->GetOwnerPlayerIndex() != 0xFF)
        return match->GetPlayerColour(owner->GetOwnerPlayerIndex(), owner->GetTeam());
    return def ? def->rogueLikeColour : CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

bool CComponentFX::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentFXDef* def = Def();
    CClientEntity* owner = GetOwner();
    if (ok && def && owner) {
        const CVector3 p = Position();
        const CColor c = GetColor();
        const CColor rl = GetRogueLikeColor();
        const std::int32_t direction = owner->GetDirectionIndex();
        // Each row holds the address of the member to fill, so one loop creates, places and stores
        // all three systems. When creation fails the member is left null and the loop goes on.
        struct {
            Engine::CEngineParticleWrapper** member;
            std::int32_t id;
            const CColor* colour;
            const CVector3* scale;
        } systems[] = {
            {&particles, def->particleSystem, &c, &def->scale},
            {&rogueLikeParticles, def->rogueLikeParticleSystem, &rl, &def->rogueLikeScale},
            {&onDisableParticles, def->particleSystemOnDisable, &c, &def->scale},
        };
        for (const auto& system : systems) {
            *system.member = CreateParticles(system.id);
            Engine::CEngineParticleWrapper* made = *system.member;
            if (!made)
                continue;
            made->SetPositionImmediate(p + def->offset);
            // A direction outside the table leaves the system unturned.
            if (direction >= 0 && direction < 4)
                made->SetRotationImmediate(GetDirectionRotation(direction));
            made->SetScaleImmediate(*system.scale);
            made->SetColorImmediate(*system.colour);
            made->RefreshNode();
        }
        // The on-disable system waits idle until ApplySnapshot sees the effects switched off.
        if (onDisableParticles)
            onDisableParticles->SetState(Engine::EMITTER_STATE_STOPPED);
        // The first decal appears at once and the repeat time counts from here: with a repeat of
        // 2, the next one comes when the dt values have added up to 2.
        SpawnDecal();
        decalTimer = 0.0f;
        struct {
            Engine::CEngineRayWrapper** member;
            std::int32_t id;
            const CColor* colour;
        } beams[] = {{&ray, def->rayEffect, &c}, {&rogueLikeRay, def->rogueLikeRayEffect, &rl}};
        for (const auto& beam : beams) {
            *beam.member = CreateRay(beam.id);
            Engine::CEngineRayWrapper* made = *beam.member;
            if (!made)
                continue;
            made->SetPositionImmediate(p);
            // The ray starts with no length. Its real end comes from the parent in Update, and
            // Render leaves it out until rayHasEnd is set.
            made->SetEndPoint(p);
            made->SetColorImmediate(*beam.colour);
            made->RefreshNode();
        }
        if (def->debris != -1 && !IsRogueLikeLevel())
            ThrowDebris();
        if (auto* animation = dynamic_cast<CComponentAnimationClient*>(owner->GetComponent(COMPONENT_ANIMATION))) {
            animation->AddEventListener(this, Anim::ANIM_CHANNEL_GRAPHICS);
            // Remembered so that Deinit takes the listener off again; otherwise the animation
            // component would keep a pointer to a dead object.
            listening = true;
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentFX::ThrowDebris()
{
    const CComponentFXDef* def = Def();
    const CClientEntity* owner = GetOwner();
    CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    CDebrisManager* debris = world ? world->GetDebrisManager() : nullptr;
    if (!def || !debris)
        return;
    CRandom& random = GetGlobalRandom();
    const float force = RandomRange(random, def->debrisMinForce, def->debrisMaxForce);
    // Drawn z, y, then x.
    CVector3 direction;
    direction.z = RandomRange(random, -0.2f, 0.2f);
    direction.y = RandomRange(random, 0.4f, 0.6f);
    direction.x = RandomRange(random, -0.2f, 0.2f);
    const CVector3 p = Position();
    // The centre of the blast is jittered around the offset point and lies 0.4 to 0.6 above it.
    // With the entity at (10, 0, 5), no offset and a draw of (0.1, 0.5, -0.2), it is (10.1, 0.5,
    // 4.8).
    const CVector3 explosion = p + def->debrisExplosionOffset + direction;
    CTransform transform;
    transform.position = p;
    transform.rotation = CQuaternion().FromEuler(owner->GetSmoothedYaw(), 0.0f, 0.0f);
    transform.scale = CVector3(1.0f, 1.0f, 1.0f);
    debris->SpawnDebris(def->debris, transform, explosion, force, def->debrisLife, def->projectileDebris);
}

// Bone attachments need the model of the visualization component. Without one none are made, and
// the base class's result is still returned.
bool CComponentFX::PostInit(std::uint32_t initValue)
{
    const bool ok = IClientComponent::PostInit(initValue);
    const CComponentFXDef* def = Def();
    Engine::CEngineModelWrapper* model = CurrentModel();
    if (!def || !model)
        return ok;
    const CVector3 p = Position();
    for (const SFXAttachDef& attachment : def->attachments) {
        if (attachment.id == -1)
            continue;
        if (attachment.type == FX_TYPE_PARTICLE) {
            Engine::CEngineParticleWrapper* system = CreateParticles(attachment.id);
            if (!system)
                continue;
            system->SetPositionImmediate(p);
            system->RefreshNode();
            model->AttachParticleToBone(attachment.bone.c_str(), system);
            // A second entry of the same name replaces the first, which
            // comes off the model rather than hang there with no owner.
            auto [slot, added] = attachedParticles.emplace(attachment.resource, system);
            if (!added) {
                model->DetachParticle(slot->second);
                delete slot->second;
                slot->second = system;
            }
        } else if (attachment.type == FX_TYPE_MODEL) {
            Engine::CEngineModelWrapper* child = CreateModel(attachment.id);
            if (!child)
                continue;
            child->SetPositionImmediate(p);
            child->RefreshNode();
            model->AttachToBone(attachment.bone.c_str(), child);
            auto [slot, added] = attachedModels.emplace(attachment.resource, child);
            // The same rule as for particles: emplace keeps the old entry when the name is taken,
            // so the old child is taken off the model and deleted before its slot gets the new
            // one.
            if (!added) {
                model->DetachChild(slot->second);
                delete slot->second;
                slot->second = child;
            }
        }
    }
    return ok;
}

void CComponentFX::Deinit()
{
    DeleteAndNull(decal);
    // Without release the systems are deleted on the spot. Any that OnDestroyed already handed
    // over are null or gone from the map by now, so they are not touched again.
    StopEffects(false, false);
    for (auto& [name, model] : attachedModels)
        delete model;
    attachedModels.clear();
    if (listening) {
        CClientEntity* owner = GetOwner();
        if (auto* animation =
                owner ? dynamic_cast<CComponentAnimationClient*>(owner->GetComponent(COMPONENT_ANIMATION)) : nullptr)
            animation->RemoveEventListener(this);
        listening = false;
    }
    DeleteAndNull(rogueLikeRay);
    DeleteAndNull(ray);
    // The base class goes last because the steps above still look up the owner.
    IClientComponent::Deinit();
}

// Ends this component's ownership in one of two ways: the manager takes the system over with the
// given drift, or it is deleted. Without a manager a release also ends in deletion, so nothing
// leaks. The reference parameter lets the caller's own pointer become null.
void CComponentFX::HandOver(Engine::CEngineParticleWrapper*& system, bool release, const CVector3& drift)
{
    if (!system)
        return;
    Engine::CParticleSystemManager* manager = Particles();
    if (release && manager)
        manager->ReleaseParticleWrapper(system, drift);
    else
        delete system;
    system = nullptr;
}

void CComponentFX::StopEffects(bool release, bool keepVelocity)
{
    // The last finite velocity is passed on only when asked for; otherwise the systems get a
    // default vector.
    const CVector3 drift = keepVelocity && IsFinite(velocity) ? velocity : CVector3();
    for (auto& [name, system] : attachedParticles)
        HandOver(system, release, drift);
    attachedParticles.clear();
    HandOver(onDisableParticles, release, drift);
    HandOver(particles, release, drift);
    HandOver(rogueLikeParticles, release && IsRogueLikeLevel(), drift);
}

void CComponentFX::OnDestroyed(bool withImpact)
{
    IClientComponent::OnDestroyed(withImpact);
    const CComponentFXDef* def = Def();
    // Outside rogue-like levels convertToFree lets the particles outlive the entity. With a last
    // velocity of (4, 0, 0), they drift on at (4, 0, 0) when there was no impact, and do not take
    // that velocity when there was one.
    StopEffects(def && def->convertToFree && !IsRogueLikeLevel(), !withImpact);
}

void CComponentFX::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const CVector3 unpacked = UnpackVector3Packed32(state.*SnapshotLayout::kVelocity);
    // A velocity that is not finite leaves the previous one in place for OnDestroyed to use.
    if (IsFinite(unpacked))
        velocity = unpacked;
    const CComponentFXDef* def = Def();
    if (teleported && def) {
        // After a teleport the effects are restarted and placed directly at the snapshot's
        // position, so they do not sweep across from the old place.
        const CVector3 q = UnpackVector3Short(state.position);
        for (Engine::CEngineParticleWrapper* system : {particles, rogueLikeParticles, onDisableParticles}) {
            if (!system)
                continue;
            system->Restart();
            system->SetPositionImmediate(q + def->offset);
        }
        for (Engine::CEngineRayWrapper* beam : {ray, rogueLikeRay}) {
            if (beam)
                beam->SetPositionImmediate(q);
        }
    }
    // The flag is inverted: a set bit means that the effects are off.
    const bool on = (state.*SnapshotLayout::kFlags & kEffectsOffFlag) == 0;
    if (teleported && on && onDisableParticles) {
        // Restarted with the others, the on-disable system would show beside
        // the main one: it goes back to idle while the effects are on.
        onDisableParticles->SetState(Engine::EMITTER_STATE_STOPPED);
    }
    // Only a change goes further. Without this return every snapshot would restart the running
    // systems.
    if (on == effectsOn)
        return;
    effectsOn = on;
    auto start = [](Engine::CEngineParticleWrapper* system) {
        if (system) {
            system->Restart();
            system->SetState(Engine::EMITTER_STATE_ACTIVE);
        }
    };
    auto stop = [](Engine::CEngineParticleWrapper* system) {
        if (system)
            system->StopEmitting();
    };
    // The on-disable system runs opposite to all the others: it stops when they start and starts
    // when they stop. Attached systems follow the main ones.
    if (on) {
        start(particles);
        start(rogueLikeParticles);
        for (auto& [name, system] : attachedParticles)
            start(system);
        stop(onDisableParticles);
    } else {
        stop(particles);
        stop(rogueLikeParticles);
        for (auto& [name, system] : attachedParticles)
            stop(system);
        start(onDisableParticles);
    }
}

void CComponentFX::UpdateParticles(Engine::CEngineParticleWrapper* system, bool dying, const CColor& colour,
                                   const CVector3& scale)
{
    const CComponentFXDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (!system || !def || !owner)
        return;
    // Repeated on each update while death is near, so a system that a snapshot has restarted in
    // the meantime is stopped again.
    if (dying)
        system->SetState(Engine::EMITTER_STATE_STOPPED);
    system->Flush();
    // A system that is not attached stays where Init or a teleport put it; only its colour and
    // scale keep being updated.
    if (def->attach) {
        const CVector3 p = Position() + def->offset;
        if (IsFinite(p))
            system->SetPosition(p);
        // The system is turned half a circle from the entity: a yaw of PI gives a rotation of 0.
        system->SetRotation(Yawed(owner->GetSmoothedYaw() - PI));
    }
    system->SetInstanceColor(colour);
    system->SetScale(scale);
}

void CComponentFX::Update(float dt)
{
    IClientComponent::Update(dt);
    const CComponentFXDef* def = Def();
    CClientEntity* owner = GetOwner();
    if (!def || !owner)
        return;
    const bool dying = IsAboutToDie();
    const bool rogueLike = IsRogueLikeLevel();
    const CColor c = GetColor();
    const CColor rl = GetRogueLikeColor();
    const CVector3 p = Position();
    UpdateParticles(particles, dying, c, def->scale);
    // The rogue-like system is updated only in such a level, in step with UpdateVisuals.
    if (rogueLike)
        UpdateParticles(rogueLikeParticles, dying, rl, def->rogueLikeScale);
    UpdateParticles(onDisableParticles, dying, c, def->scale);
    if (decal) {
        decal->Flush();
        decal->SetColor(def->decalColour);
        decal->SetScale(def->decalScale);
    }
    if (def->decalRepeat > 0.0f) {
        decalTimer += dt;
        if (decalTimer >= def->decalRepeat) {
            SpawnDecal();
            // Subtracting keeps the surplus, so the average interval holds. With a repeat of 1.0,
            // a timer of 0.9 and a dt of 0.3, the timer reaches 1.2, a decal is spawned and 0.2
            // carries over. One call spawns at most one decal this way.
            decalTimer -= def->decalRepeat;
        }
    }
    if (def->decalOnDistance && IsFinite(p)) {
        // Adds up the path covered, not the straight distance from the last decal, so going back
        // and forth counts too.
        travelled += (p - lastPosition).Length();
        lastPosition = p;
        if (travelled >= def->decalDistance) {
            SpawnDecal();
            // Here the surplus is dropped: with a distance of 2, a path of 2.25 leaves 0 and not
            // 0.25.
            travelled = 0.0f;
        }
    }
    // Worked out anew on every update, so the rays vanish as soon as the parent can no longer be
    // found.
    rayHasEnd = false;
    CClientEntity* parent = nullptr;
    if (owner->GetParentId() != CClientEntity::kNoEntity && owner->GetManager())
        parent = owner->GetManager()->GetEntityById(owner->GetParentId()).Get();
    if (ray) {
        ray->Flush();
        if (def->attach && IsFinite(p))
            ray->SetPosition(p);
        ray->SetInstanceColor(c);
        if (parent) {
            // With a visualization the parent decides which bone holds the end of the ray; without
            // one the end goes to the parent's smoothed position.
            if (auto* visualization =
                    dynamic_cast<CComponentVisualization*>(parent->GetComponent(COMPONENT_VISUALIZATION))) {
                visualization->AttachRayToBone(ray);
            } else {
                // An earlier update may have tied the end to a bone, so it is freed before being
                // placed by position.
                ray->DetachEnd();
                if (IsFinite(parent->GetSmoothedPosition()))
                    ray->SetEndPosition(parent->GetSmoothedPosition());
            }
            rayHasEnd = true;
        }
    }
    if (rogueLike && rogueLikeRay) {
        rogueLikeRay->Flush();
        if (def->attach && IsFinite(p))
            rogueLikeRay->SetPosition(p);
        rogueLikeRay->SetInstanceColor(rl);
        if (parent) {
            // This ray aims at the parent's position even when the parent has a visualization.
            if (IsFinite(parent->GetSmoothedPosition()))
                rogueLikeRay->SetEndPosition(parent->GetSmoothedPosition());
            rayHasEnd = true;
        }
    }
}

void CComponentFX::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    const bool rogueLike = IsRogueLikeLevel();
    if (particles)
        particles->Interpolate(dt, alpha);
    // The rogue-like effects are interpolated under the same condition under which Update flushes
    // them.
    if (rogueLikeParticles && rogueLike)
        rogueLikeParticles->Interpolate(dt, alpha);
    if (onDisableParticles)
        onDisableParticles->Interpolate(dt, alpha);
    if (ray)
        ray->Interpolate(dt, alpha);
    if (rogueLikeRay && rogueLike)
        rogueLikeRay->Interpolate(dt, alpha);
    if (decal)
        decal->Interpolate(dt, alpha);
}

void CComponentFX::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // The two passes draw separate sets. The on-disable system and the decal have no rogue-like
    // counterpart and appear only in the normal pass.
    if (rogueLike) {
        if (rogueLikeParticles)
            rogueLikeParticles->Submit();
        if (rogueLikeRay && rayHasEnd)
            rogueLikeRay->Submit();
        return;
    }
    if (particles)
        particles->Submit();
    if (onDisableParticles)
        onDisableParticles->Submit();
    if (ray && rayHasEnd)
        ray->Submit();
    if (decal)
        decal->Submit();
}

// Makes one of two kinds of decal. With a positive life it is spawned through the decal manager
// and no pointer is kept; with no life it becomes this component's own decal, which Update and
// Render then handle. Nothing is made if the entity is not visible to the player or its position
// is not finite.
void CComponentFX::SpawnDecal()
{
    const CComponentFXDef* def = Def();
    if (!def || def->decal == -1 || !IsVisibleToPlayer())
        return;
    Engine::CDecalManager* decals = Decals();
    const CVector3 p = Position();
    if (!decals || !IsFinite(p))
        return;
    // Decals lie on the plane y = 0 whatever the entity's height: from (3, 2, 7) the decal goes to
    // (3, 0, 7).
    const CVector3 ground(p.x, 0.0f, p.z);
    const float angle = def->decalRandomRotation ? RandomRange(GetGlobalRandom(), -PI, PI) : 0.0f;
    // The epsilon makes a life of practically zero count as none.
    if (CompareFloats(def->decalLife, 0.0f, GetEpsilon()) > 0) {
        if (!IsRogueLikeLevel())
            decals->SpawnDecal(def->decal, kDecalNodeFlags, kTimedDecalStencil, def->decalColour, ground, kUp, angle,
                               def->decalScale, def->decalLife, def->decalFadeTime);
        return;
    }
    // There is at most one decal of its own, so a repeated spawn replaces the old one instead of
    // adding to it.
    DeleteAndNull(decal);
    decal = decals->CreateDecalWrapper(def->decal, kDecalNodeFlags, kOwnDecalStencil);
    if (!decal)
        return;
    CTransform transform;
    CTransform::InitAxisAngle(transform, ground, kUp, angle, def->decalScale);
    decal->SetTransformImmediate(transform);
    decal->Refresh();
}

void CComponentFX::OnAnimEvent(const Anim::SAnimEvent& event)
{
    switch (event.type) {
    case Anim::ANIM_EVENT_PARTICLE_INSTANCE: {
        Engine::CParticleSystemManager* manager = Particles();
        const CClientEntity* owner = GetOwner();
        const CVector3 p = Position();
        // A one-shot system: no pointer is kept, so it neither follows the entity nor stops with
        // it. It is turned a quarter circle from the entity's yaw, unlike the half circle used in
        // UpdateParticles.
        if (manager && owner && IsVisibleToPlayer() && !IsRogueLikeLevel() && IsFinite(p))
            manager->SpawnParticleSystemByName(event.params, 0, p, CVector3(1.0f, 1.0f, 1.0f),
                                               Yawed(owner->GetSmoothedYaw() - PI * 0.5f),
                                               CColor(1.0f, 1.0f, 1.0f, 1.0f), -1.0f);
        break;
    }
    // The first parameter names the particle system and also serves as the key for detaching it;
    // the second names the bone.
    case Anim::ANIM_EVENT_ATTACH_PARTICLE: AttachParticle(event.params, event.params2); break;
    case Anim::ANIM_EVENT_DETTACH_PARTICLE: DetachParticle(event.params); break;
    default: break;
    }
}

// Refuses a name already in use, whereas PostInit replaces the earlier entry. Both share one map,
// so an event cannot add a system under a name that the definition's attachments already hold.
bool CComponentFX::AttachParticle(const std::string& name, const std::string& bone)
{
    if (attachedParticles.count(name) != 0)
        return false;
    Engine::CParticleSystemManager* manager = Particles();
    Engine::CEngineParticleWrapper* system = manager ? manager->CreateParticleWrapperByName(name.c_str(), 0) : nullptr;
    if (!system)
        return false;
    system->SetPositionImmediate(Position());
    system->RefreshNode();
    if (Engine::CEngineModelWrapper* model = CurrentModel())
        model->AttachParticleToBone(bone.c_str(), system);
    // Stored even when there is no model to hang it on. The system then stays at the entity's
    // position, and this component still has to delete it.
    attachedParticles.emplace(name, system);
    return true;
}

bool CComponentFX::DetachParticle(const std::string& name)
{
    const auto found = attachedParticles.find(name);
    if (found == attachedParticles.end())
        return false;
    // The system comes off the model before it is deleted, so the model is not left holding a dead
    // pointer.
    if (Engine::CEngineModelWrapper* model = CurrentModel())
        model->DetachParticle(found->second);
    delete found->second;
    attachedParticles.erase(found);
    return true;
}
