/*
 * Creates, poses and draws the models that make up an entity's look. Init fills the model slots
 * from the definition. ApplySnapshot turns the server's flag bits into state, Update turns that
 * state into one SFramePose and pushes it to the slots, UpdateVisuals interpolates the wrappers,
 * and Render submits those that suit the broken and frenzy states. Further models, attached by
 * slot number, hang from the main or the frenzy model. The component deletes both kinds itself, so
 * an attached model must be detached from its parents before either is deleted.
 */
#include "client/components/ComponentVisualization.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/Model.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/RandomDungeonModelSet.h"
#include "game/rules/ClientMatchManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/GameDefs.h"
#include "game/world/physics/CollisionGroup.h"

#include <cmath>

namespace {

using VDef = CComponentVisualizationDef;

constexpr float kTwoPi = 2.0f * PI;

bool IsFinite(const CVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

CQuaternion Euler(float yaw, float pitch, float roll)
{
    CQuaternion q;
    return q.FromEuler(yaw, pitch, roll);
}

bool IsZero(float value) { return CompareFloats(value, 0.0f, GetEpsilon()) == 0; }

void SetNodeHighlight(Engine::CEngineModelWrapper* model, bool on, const CColor& colour)
{
    if (Engine::CModelInstance* node = model->GetNode())
        node->SetHighlight(on, colour, true);
}

} // namespace

const CComponentVisualizationDef* CComponentVisualization::Def() const
{
    // A set may hand any definition to the type's constructor.
    return dynamic_cast<const CComponentVisualizationDef*>(GetDef());
}

bool CComponentVisualization::IsStatic() const
{
    const CClientEntity* entity = GetOwner();
    return (entity && IsStaticCollisionGroup(entity->GetCollisionGroup())) || (Def() && Def()->forceStaticMask);
}

bool CComponentVisualization::IsLocalPlayer() const
{
    const CClientEntity* entity = GetOwner();
    return entity && entity->IsPlayer() && entity->IsOwnedLocally();
}

// Falls back to white without a match manager, so callers need no check of their own.
CColor CComponentVisualization::PlayerColour() const
{
    const CClientEntity* entity = GetOwner();
    const CClientWorld* world = entity ? entity->GetWorld() : nullptr;
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    if (!match)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return match->GetPlayerColour(entity->GetOwnerPlayerIndex(), entity->GetTeam());
}

// Update asks for this anew each time, so a change of the owner's player colour shows without
// another Init.
CColor CComponentVisualization::RogueLikeColourNow() const
{
    const CClientEntity* entity = GetOwner();
    const CArchetype* archetype = entity ? entity->GetArchetype() : nullptr;
    if (archetype && archetype->UsesRogueLikePlayerColor())
        return rogueLikeColour.Modulate(PlayerColour());
    return rogueLikeColour;
}

CQuaternion CComponentVisualization::DirectionRotation() const
{
    const CClientEntity* entity = GetOwner();
    const std::int32_t index = entity ? entity->GetDirectionIndex() : -1;
    // An index from outside the table turns nothing.
    if (index < 0 || index >= kDirectionCount)
        return CQuaternion::IDENTITY;
    return GetDirectionRotation(index);
}

// Returns null for id -1 and when the rasterizer or its model manager is absent, so a slot may
// stay empty and code using it has to test for null. The caller owns the wrapper.
Engine::CEngineModelWrapper* CComponentVisualization::CreateModel(std::int32_t modelId)
{
    if (modelId == -1)
        return nullptr;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* manager = rasterizer ? rasterizer->GetModelManager() : nullptr;
    return manager ? manager->CreateModelWrapper(modelId, 0) : nullptr;
}

std::int32_t CComponentVisualization::PickSecretModel() const
{
    const CClientEntity* entity = GetOwner();
    const CClientWorld* world = entity ? entity->GetWorld() : nullptr;
    const CClientRandomDungeon* dungeon = world ? world->GetClientRandomDungeon() : nullptr;
    if (!dungeon)
        return -1;
    const CRandomDungeonModelSet& set = dungeon->GetTemplates().dungeon.GetModelSet();
    if (set.IsEmpty())
        return -1;
    // Seeding with the entity id makes the pick repeatable: the same entity and model set give the
    // same model. If the set yields no secret model, a wall model drawn from the same generator
    // takes its place.
    CRandom random(entity->GetId());
    const std::int32_t secret = set.PickModel(DUNGEON_MODEL_SECRET, random);
    return secret != -1 ? secret : set.PickModel(DUNGEON_MODEL_WALL, random);
}

// Places a new model at once instead of leaving it to the first Update. The definition is read
// without a check, so the caller must have one, as Init does.
void CComponentVisualization::SetUpModel(std::size_t slot, const CQuaternion& rotation)
{
    Engine::CEngineModelWrapper* model = models[slot];
    if (!model)
        return;
    const VDef* def = Def();
    const CClientEntity* entity = GetOwner();
    const CVector3 smoothed = entity ? entity->GetSmoothedPosition() : CVector3();
    // The rogue-like model takes its own colour and scale and gets neither offset nor rotation;
    // PushModel keeps to the same split.
    if (slot == VDef::MODEL_ROGUE_LIKE) {
        model->SetPositionImmediate(smoothed);
        model->SetColorImmediate(RogueLikeColourNow());
        model->SetScaleImmediate(def->rogueLikeScale);
    } else {
        model->SetPositionImmediate(smoothed + def->offset);
        // PushModel does not turn the static model again, so its facing is settled here, without
        // any spin.
        model->SetRotationImmediate(slot == VDef::MODEL_STATIC ? DirectionRotation() * Euler(rotationOffset, 0.0f, 0.0f)
                                                              : rotation);
        model->SetColorImmediate(colour);
        CVector3 scale = def->scale * scaleMultiplier;
        if (slot == VDef::MODEL_FRENZY)
            scale = scale * kFrenzyInitScale;
        model->SetScaleImmediate(scale);
    }
    model->SetRecursive(false);
    model->RefreshNode();
    if (slot == VDef::MODEL_ROGUE_LIKE) {
        const CArchetype* archetype = entity ? entity->GetArchetype() : nullptr;
        if (archetype && archetype->GetRogueLikeTextureHandle() != -1)
            model->SetMaterialTexture("RogueLikeMaterial", archetype->GetRogueLikeTextureHandle());
    }
}

// Succeeds without a definition too, but then no models are made and Update returns at once.
bool CComponentVisualization::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const VDef* def = Def();
    if (ok && def) {
        highlight = def->highlight;
        highlightColour = def->highlightColour;
        // The main model is made ahead of the loop because it may come from PickSecretModel; the
        // loop then only sets it up.
        models[VDef::MODEL_MAIN] = CreateModel(def->secret ? PickSecretModel() : def->models[VDef::MODEL_MAIN]);
        colour = def->colour;
        const CClientEntity* entity = GetOwner();
        const CArchetype* archetype = entity ? entity->GetArchetype() : nullptr;
        rogueLikeColour = archetype ? archetype->GetRogueLikeColor() : CColor(1.0f, 1.0f, 1.0f, 1.0f);
        CRandom& random = GetGlobalRandom();
        // A spinning axis starts at a random angle, so copies of one entity do not turn in step.
        // An axis with zero speed gets no random start.
        if (!IsZero(def->rotateXSpeed))
            spinX = RandomRange(random, 0.0f, kTwoPi);
        if (!IsZero(def->rotateYSpeed))
            spinY = RandomRange(random, 0.0f, kTwoPi);
        rotationOffset = def->rotationOffsetY;
        if (def->randomRotation)
            rotationOffset += RandomRange(random, -PI, PI);
        orientation = CQuaternion::IDENTITY;
        if (!def->ignoreRotation) {
            if (def->freeRotation) {
                const float yaw = entity ? entity->GetSmoothedYaw() : 0.0f;
                orientation = Euler(yaw - PI + rotationOffset + spinY, spinX, 0.0f);
            } else {
                orientation = DirectionRotation() * Euler(rotationOffset + spinY, spinX, 0.0f);
            }
        }
        for (std::size_t slot = 0; slot < kModelCount; ++slot) {
            if (slot != VDef::MODEL_MAIN)
                models[slot] = CreateModel(def->models[slot]);
            SetUpModel(slot, orientation);
        }
        // The random phase keeps bobbing entities out of step; ComputePosition clears it while the
        // entity is not visible.
        if (def->oscillateY)
            oscillationPhase = RandomRange(random, 0.0f, 5.0f);
        if (def->wallSilhouette)
            SetSilhouette(def->silhouetteType, def->wallSilhouetteColour, def->silhouetteScale);
    }
    SetInitialised(ok);
    return ok;
}

namespace {

CComponentAnimationClient* AnimationOf(CClientEntity* entity)
{
    return entity ? dynamic_cast<CComponentAnimationClient*>(entity->GetComponent(COMPONENT_ANIMATION)) : nullptr;
}

} // namespace

bool CComponentVisualization::PostInit(std::uint32_t initValue)
{
    if (!IClientComponent::PostInit(initValue))
        return false;
    if (CComponentAnimationClient* animation = AnimationOf(GetOwner())) {
        animation->AddEventListener(this, Anim::ANIM_CHANNEL_GRAPHICS);
        listening = true;
    }
    return true;
}

// Releases things in order of dependency: the animation listener, then the attached models, then
// the slots they hang from. Pointers are cleared as their models are deleted, so a second call
// deletes nothing twice.
void CComponentVisualization::Deinit()
{
    if (listening) {
        if (CComponentAnimationClient* animation = AnimationOf(GetOwner()))
            animation->RemoveEventListener(this);
        listening = false;
    }
    for (auto& [slot, attached] : attachments) {
        if (!attached.model)
            continue;
        // The attached model may hang from either parent, so both let go of it before it is
        // deleted.
        if (Engine::CEngineModelWrapper* main = models[VDef::MODEL_MAIN])
            main->DetachChild(attached.model);
        if (Engine::CEngineModelWrapper* frenzyModel = models[VDef::MODEL_FRENZY])
            frenzyModel->DetachChild(attached.model);
        delete attached.model;
    }
    attachments.clear();
    for (const std::size_t slot : {VDef::MODEL_ROGUE_LIKE, VDef::MODEL_STATIC, VDef::MODEL_FREE_ROTATION,
                                   VDef::MODEL_ADDITIONAL, VDef::MODEL_BREAK, VDef::MODEL_MAIN, VDef::MODEL_FRENZY}) {
        delete models[slot];
        models[slot] = nullptr;
    }
    IClientComponent::Deinit();
}

// Chooses one base facing and then applies the x spin. The y spin is preferred, then velocity,
// then free yaw, and last the direction index. The orientation field must still hold the previous
// frame's result here, which is why Update stores the new one at its end. freeRotation is filled
// in even when the definition ignores rotation.
CQuaternion CComponentVisualization::ComputeOrientation(float dt, CQuaternion& freeRotation)
{
    const VDef* def = Def();
    const CClientEntity* entity = GetOwner();
    const float yaw = entity ? entity->GetSmoothedYaw() : 0.0f;
    freeRotation = Euler(yaw - PI + rotationOffset, 0.0f, 0.0f);
    if (def->ignoreRotation)
        return CQuaternion::IDENTITY;
    bool useSpinX = true;
    CQuaternion q = DirectionRotation() * Euler(rotationOffset, 0.0f, 0.0f);
    spinX += def->rotateXSpeed * dt;
    if (!IsZero(def->rotateYSpeed)) {
        spinY += def->rotateYSpeed * dt;
        q = Euler(rotationOffset + spinY, 0.0f, 0.0f);
    } else if (def->alignToVelocity) {
        q = orientation;
        const auto* physic =
            entity ? dynamic_cast<const IPhysicClientAccess*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
        const CVector3 velocity = physic ? physic->GetVelocity() : CVector3();
        const float length = velocity.Length();
        // A velocity that is not finite keeps the last frame's facing.
        if (IsFinite(velocity) && std::isfinite(length) && length > GetEpsilon())
            q.SetLookAt(CVector3(), -velocity.Scaled(1.0f / length));
        else
            useSpinX = false;
    } else if (def->freeRotation) {
        q = freeRotation;
    }
    // Without a usable velocity the base is the last frame's rotation, which already contains the
    // accumulated x spin. Only this frame's step goes on top then: at speed 2 and dt 0.1 that is
    // 0.2 rad. Applying all of spinX again would turn the model faster and faster.
    return q * Euler(0.0f, useSpinX ? spinX : def->rotateXSpeed * dt, 0.0f);
}

// Call it once per Update, as it also runs the shrink timer down.
CVector3 CComponentVisualization::ComputeScale(float dt)
{
    CVector3 scale = Def()->scale * scaleMultiplier;
    if (frenzy)
        scale = scale * kFrenzyScale;
    if (shrinking) {
        shrinkTimer -= dt;
        // Between kShrinkFloor and 1 the timer is the factor itself, so 0.7 draws the model at 0.7
        // of its size. Once the timer reaches kShrinkEnd the shrink is over: the factor drops out
        // from the next frame on, and the timer is back at 1 for another run.
        scale = scale * Clamp(shrinkTimer, kShrinkFloor, 1.0f);
        if (shrinkTimer <= kShrinkEnd) {
            shrinking = false;
            shrinkTimer = 1.0f;
        }
    }
    return scale;
}

CVector3 CComponentVisualization::ComputePosition(float dt)
{
    const VDef* def = Def();
    const CClientEntity* entity = GetOwner();
    const CVector3 smoothed = entity ? entity->GetSmoothedPosition() : CVector3();
    CVector3 position = smoothed + def->offset;
    // The phase advances only while the entity is visible and returns to 0 otherwise, so bobbing
    // resumes from the middle of its swing.
    if (def->oscillateY && entity && entity->IsVisibleFor(false)) {
        oscillationPhase += dt;
        // The amplitude is the full height of the swing: 0.4 moves the model 0.2 above and 0.2
        // below its resting height.
        position.y = smoothed.y + def->offset.y + def->oscillateYOffset +
                     0.5f * def->oscillateYAmplitude * std::sin(def->oscillateYFrequency * oscillationPhase);
    } else {
        oscillationPhase = 0.0f;
    }
    return position;
}

void CComponentVisualization::PushModel(std::size_t slot, const SFramePose& pose)
{
    Engine::CEngineModelWrapper* model = models[slot];
    if (!model)
        return;
    model->Flush();
    if (slot == VDef::MODEL_ADDITIONAL && !showAdditional)
        return;
    const VDef* def = Def();
    const bool placed = IsFinite(pose.position);
    if (slot == VDef::MODEL_ROGUE_LIKE) {
        const CClientEntity* entity = GetOwner();
        const CVector3 smoothed = entity ? entity->GetSmoothedPosition() : CVector3();
        if (IsFinite(smoothed))
            model->SetPosition(smoothed);
        model->SetColorImmediate(pose.rogueLikeColour);
        model->SetObjectColor(pose.addColour);
        model->SetScale(pose.rogueLikeScale);
        return;
    }
    // A position that is not finite leaves the last placement.
    if (placed)
        model->SetPosition(pose.position);
    if (slot == VDef::MODEL_FREE_ROTATION)
        model->SetRotation(pose.freeRotation);
    else if (slot != VDef::MODEL_STATIC)
        model->SetRotation(pose.rotation);
    model->SetColorImmediate(pose.mainColour);
    model->SetObjectColor(pose.addColour);
    model->SetSilhouetteColorRecursive(silhouetteColour);
    model->SetScale(pose.scale);
    SetNodeHighlight(model, highlight, highlightColour);
    if (slot == VDef::MODEL_MAIN && def->noShadows)
        model->SetLightMask(0);
    if (slot == VDef::MODEL_FRENZY && IsLocalPlayer())
        model->SetLightMask(kLocalPlayerLightMask);
}

// The order matters: addColour is set to black before StepHurtTint receives the pose,
// ComputeOrientation reads the previous frame's orientation, and PushModel needs the finished
// pose.
void CComponentVisualization::Update(float dt)
{
    IClientComponent::Update(dt);
    const VDef* def = Def();
    if (!IsInitialised() || !def)
        return;
    StepHideFade(dt);
    StepAppear();
    SFramePose pose;
    pose.mainColour = colour;
    pose.rogueLikeColour = RogueLikeColourNow();
    pose.addColour = CColor(0.0f, 0.0f, 0.0f, 1.0f);
    StepBlink();
    StepHurtTint(pose);
    StepUsableSilhouette();
    pose.rotation = ComputeOrientation(dt, pose.freeRotation);
    pose.scale = ComputeScale(dt);
    pose.rogueLikeScale = def->rogueLikeScale;
    if (frenzy)
        pose.rogueLikeScale = pose.rogueLikeScale * kFrenzyScale;
    pose.position = ComputePosition(dt);
    for (std::size_t slot = 0; slot < kModelCount; ++slot)
        PushModel(slot, pose);
    StepAttachmentColours(pose);
    StepSilhouettes();
    orientation = pose.rotation;
}

void CComponentVisualization::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    StepDissolve(dt);
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL, VDef::MODEL_FRENZY,
                                   VDef::MODEL_FREE_ROTATION, VDef::MODEL_STATIC, VDef::MODEL_ROGUE_LIKE}) {
        Engine::CEngineModelWrapper* model = models[slot];
        if (!model || (slot == VDef::MODEL_ADDITIONAL && !showAdditional))
            continue;
        model->Interpolate(dt, alpha);
    }
}

// Draws at most one of three bodies. Broken wins if there is a break model; otherwise the main
// model is drawn with its free-rotation and static parts, unless frenzy is on, when the frenzy
// model stands in alone. The additional model is drawn beside any of them. In the rogue-like pass
// nothing but the rogue-like model is submitted.
void CComponentVisualization::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (!visibleThisFrame || hidden)
        return;
    if (rogueLike) {
        if (Engine::CEngineModelWrapper* model = models[VDef::MODEL_ROGUE_LIKE])
            model->Submit();
        return;
    }
    if (broken && models[VDef::MODEL_BREAK]) {
        models[VDef::MODEL_BREAK]->Submit();
    } else if (models[VDef::MODEL_MAIN] && !frenzy) {
        models[VDef::MODEL_MAIN]->Submit();
        if (models[VDef::MODEL_FREE_ROTATION])
            models[VDef::MODEL_FREE_ROTATION]->Submit();
        if (models[VDef::MODEL_STATIC])
            models[VDef::MODEL_STATIC]->Submit();
    } else if (frenzy && models[VDef::MODEL_FRENZY]) {
        models[VDef::MODEL_FRENZY]->Submit();
    }
    if (showAdditional && models[VDef::MODEL_ADDITIONAL])
        models[VDef::MODEL_ADDITIONAL]->Submit();
}

void CComponentVisualization::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                            bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const bool hadEffects = effectsOn;
    effectsOn = (state.flags & kFlagEffectsOff) == 0;
    blinking = (state.flags & kFlagBlinking) != 0;
    hurt = (state.flags & kFlagHurt) != 0;
    broken = (state.flags & kFlagBroken) != 0;
    usableSilhouette = (state.flags & kFlagUsableSilhouette) != 0;

    const bool wasFrenzy = frenzy;
    frenzy = (state.flags2 & kFlag2Frenzy) != 0;
    if (frenzy != wasFrenzy)
        SwapFrenzyAttachment(frenzy);

    // Latched once per rising edge: a bit that stays set after the shrink
    // has run its course does not start it again.
    const bool shrinkBit = (state.flags & kFlagShrink) != 0;
    // Bits of 0, 1, 1, 0, 1 over five snapshots start a shrink at the second and, if that one has
    // ended, again at the fifth.
    if (!shrinking && shrinkBit && !shrinkBitSeen)
        shrinking = true;
    shrinkBitSeen = shrinkBit;

    const VDef* def = Def();
    if (teleported && def) {
        // A teleport places the models at once, so they do not glide over from the old place. The
        // position is unpacked from the snapshot itself and not taken from the entity's smoothed
        // position.
        const CVector3 position = UnpackVector3Short(state.position);
        const CVector3 offsetPosition = position + def->offset;
        for (std::size_t slot = 0; slot < kModelCount; ++slot) {
            Engine::CEngineModelWrapper* model = models[slot];
            if (!model || slot == VDef::MODEL_ADDITIONAL)
                continue;
            model->SetPositionImmediate(slot == VDef::MODEL_MAIN ? offsetPosition : position);
        }
    }

    if (effectsOn != hadEffects) {
        for (std::size_t slot = 0; slot < kModelCount; ++slot) {
            if (models[slot] && slot != VDef::MODEL_ADDITIONAL)
                models[slot]->SetEffectsActive(effectsOn);
        }
    }

    // The edge is judged against the previous snapshot: only a change from clear to set starts the
    // appearance, so a bit that stays set does not restart it. The models begin at a dissolve of 1
    // and head for 0.
    if ((state.flags & kFlagAppear) != 0 && (previous.flags & kFlagAppear) == 0) {
        for (Engine::CEngineModelWrapper* model : models) {
            if (model)
                model->SetDissolve(1.0f);
        }
        dissolveMainCurrent = dissolveAdditionalCurrent = 1.0f;
        dissolveMainTarget = dissolveAdditionalTarget = 0.0f;
        const CClientEntity* entity = GetOwner();
        // The dissolve has a distance of 1 to cover, so the speed is the inverse of the time: an
        // appearing time of 2 gives 0.5.
        dissolveSpeed = 1.0f / (entity ? entity->GetAppearingTime() : 1.0f);
        appearPending = true;
    }

    // The hide bit steers hideFade towards 0 and its absence towards 1, with a direction of 0 once
    // it is there. At 0.4 a set bit gives -1 and a clear bit 1, so a fade can turn back halfway.
    if ((state.flags2 & kFlag2Hide) != 0)
        hideFadeDirection = CompareFloats(hideFade, 0.0f, GetEpsilon()) == 1 ? -1 : 0;
    else
        hideFadeDirection = CompareFloats(hideFade, 1.0f, GetEpsilon()) == -1 ? 1 : 0;
}

// While broken this can be null even though a main model exists: Render falls back to the main
// model, and this does not.
Engine::CEngineModelWrapper* CComponentVisualization::GetCurrentModel() const
{
    return broken ? models[VDef::MODEL_BREAK] : models[VDef::MODEL_MAIN];
}

Engine::CEngineModelWrapper* CComponentVisualization::GetAttachedModel(std::int32_t slot) const
{
    const auto found = attachments.find(slot);
    return found == attachments.end() ? nullptr : found->second.model;
}

// Puts a new model in the slot and keeps ownership of it. If the new model cannot be created the
// slot ends up empty, since the old one is let go first.
void CComponentVisualization::AttachModel(const SModelAttachment& attachment)
{
    const VDef* def = Def();
    if (!def)
        return;
    // A slot that still holds a model, even the same one, lets it go first:
    // its wrapper would otherwise be lost.
    DetachModel(attachment.slot);
    Engine::CEngineModelWrapper* model = CreateModel(attachment.modelId);
    if (!model)
        return;
    const CClientEntity* entity = GetOwner();
    model->SetPositionImmediate(entity ? entity->GetSmoothedPosition() : CVector3());
    model->SetRotationImmediate(DirectionRotation() * Euler(rotationOffset, 0.0f, 0.0f));
    model->SetColorImmediate(def->colour);
    model->SetScaleImmediate(def->scale * scaleMultiplier);
    model->RefreshNode();
    CColor c = def->colour;
    if (attachment.localPlayerLight && IsLocalPlayer())
        model->SetLightMask(kLocalPlayerLightMask);
    if (attachment.playerColoured && entity && entity->GetOwnerPlayerIndex() != 0xFF) {
        c = PlayerColour();
        model->SetRecursive(false);
        model->SetMaterialColorByName("WandMaterial", c);
        model->SetMaterialParamByName("WandMaterial", c);
    }
    // Slot 1 hangs from the main model even in frenzy; the other slots go to the frenzy model
    // while frenzy lasts. Without a parent or a bone the model is still stored but hangs from
    // nothing.
    Engine::CEngineModelWrapper* parent = nullptr;
    if (attachment.slot == 1 || !frenzy)
        parent = models[VDef::MODEL_MAIN];
    else
        parent = models[VDef::MODEL_FRENZY];
    if (parent && attachment.bone)
        parent->AttachToBone(attachment.bone, model);
    attachments[attachment.slot] = {model, c};
    SetSilhouette(silhouetteMode, silhouetteColour, def->silhouetteScale);
}

bool CComponentVisualization::AttachModel(std::uint32_t slot, std::int32_t modelId, const std::string& bone,
                                          const CColor* tint, bool localPlayer)
{
    SModelAttachment attachment;
    attachment.slot = static_cast<std::int32_t>(slot);
    // Points into the caller's string, which lasts for the call; an empty name means no bone.
    attachment.bone = bone.empty() ? nullptr : bone.c_str();
    attachment.modelId = modelId;
    attachment.localPlayerLight = localPlayer;
    AttachModel(attachment);
    const auto found = attachments.find(attachment.slot);
    if (found == attachments.end() || !found->second.model)
        return false;
    if (tint) {
        found->second.colour = *tint;
        found->second.model->SetColorImmediate(*tint);
    }
    return true;
}

// The current model here is the main one even while broken, unlike in GetCurrentModel; unknown
// values get it too.
Anim::IAnimableModelWrapper* CComponentVisualization::GetAnimatedModel(EAnimatedModel which)
{
    switch (which) {
    case ANIMATED_MODEL_BREAK:
        return GetBreakModel();
    case ANIMATED_MODEL_TAVORAK:
        return GetTavorakModel();
    case ANIMATED_MODEL_CURRENT:
    default:
        return models[VDef::MODEL_MAIN];
    }
}

// Does nothing for an empty slot, so AttachModel can call it without looking first. Pointers got
// from GetAttachedModel for this slot are dead afterwards.
void CComponentVisualization::DetachModel(std::int32_t slot)
{
    const auto found = attachments.find(slot);
    if (found == attachments.end() || !found->second.model)
        return;
    Engine::CEngineModelWrapper* model = found->second.model;
    if (models[VDef::MODEL_MAIN])
        models[VDef::MODEL_MAIN]->DetachChild(model);
    if (models[VDef::MODEL_FRENZY])
        models[VDef::MODEL_FRENZY]->DetachChild(model);
    delete model;
    attachments.erase(found);
}

// The old model is deleted before the new one is made, so pointers to it are dead even if creation
// fails and the slot ends up null.
void CComponentVisualization::ReplaceMainModel(std::int32_t modelId)
{
    const VDef* def = Def();
    delete models[VDef::MODEL_MAIN];
    models[VDef::MODEL_MAIN] = def ? CreateModel(modelId) : nullptr;
    Engine::CEngineModelWrapper* model = models[VDef::MODEL_MAIN];
    if (!model)
        return;
    const CClientEntity* entity = GetOwner();
    model->SetPositionImmediate((entity ? entity->GetSmoothedPosition() : CVector3()) + def->offset);
    // Takes the facing the old model had at the last Update, so the swap itself does not turn the
    // entity.
    model->SetRotationImmediate(orientation);
    model->SetColorImmediate(colour);
    model->SetScaleImmediate(def->scale * scaleMultiplier);
    model->SetRecursive(false);
    model->RefreshNode();
}

// Covers the main, break and additional models; the frenzy, rogue-like, static and free-rotation
// ones keep their textures.
void CComponentVisualization::SetMaterialTexture(const char* material, std::int32_t textureId)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL}) {
        if (models[slot])
            models[slot]->SetMaterialTexture(material, textureId);
    }
}

void CComponentVisualization::ResetMaterialTexture(const char* material)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL}) {
        if (models[slot])
            models[slot]->ResetMaterialTexture(material);
    }
}

// The emissive map is the material's second texture.
void CComponentVisualization::SetMaterialEmissive(const char* material, std::int32_t textureId)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL}) {
        if (models[slot])
            models[slot]->SetMaterialTexture2(material, textureId);
    }
}

void CComponentVisualization::ResetMaterialEmissive(const char* material)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL}) {
        if (models[slot])
            models[slot]->ResetMaterialTexture2(material);
    }
}

void CComponentVisualization::AttachRayToBone(Engine::CEngineRayWrapper* ray)
{
    AttachRayToNamedBone(ray, Def() ? Def()->rayBone.c_str() : nullptr);
}

void CComponentVisualization::AttachRayToNamedBone(Engine::CEngineRayWrapper* ray, const char* bone)
{
    Engine::CEngineModelWrapper* main = models[VDef::MODEL_MAIN];
    if (!ray || !main)
        return;
    // A bone the main model lacks sends the ray through the call by name, with null as the name.
    // The bone passed in may itself be null, as AttachRayToBone does without a definition.
    const std::int32_t index = main->FindBone(bone);
    if (index >= 0)
        ray->AttachEndToBone(main, index);
    else
        ray->AttachEndToNamedBone(main, nullptr);
}
