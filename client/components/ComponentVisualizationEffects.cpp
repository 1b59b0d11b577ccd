// The look the state gives the visualization's models: the snapshot's
// blinking, tints, shrink, hide fade, appear and dissolve, the silhouettes,
// hover and the graphics events of the entity's animation graph.

#include "client/components/ComponentLifeTimeClient.h"
#include "client/components/ComponentVisualization.h"
#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/ComponentCustomization.h"
#include "game/rules/ClientMatchManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/physics/CollisionGroup.h"

#include <algorithm>
#include <cstring>

namespace {

using VDef = CComponentVisualizationDef;

// The wrapper's next dissolve and its node's whole subtree now.
void SetDissolveImmediate(Engine::CEngineModelWrapper& model, float amount)
{
    model.SetDissolve(amount);
    if (Engine::CModelInstance* node = model.GetNode())
        node->SetDissolve(amount, true);
}

} // namespace

// Skips empty slots, so callers get a valid reference. The body lives in this source file and must
// stay above its users here; a caller in another source file would need it in the header.
template <typename F> void CComponentVisualization::ForSilhouetteModels(F&& apply)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_ADDITIONAL, VDef::MODEL_FRENZY,
                                   VDef::MODEL_FREE_ROTATION, VDef::MODEL_STATIC}) {
        if (models[slot])
            apply(*models[slot]);
    }
}

// Moves hideFade linearly between 0 and 1, a full fade taking one second. The direction's sign
// picks the way and returns to 0 at the end, after which the value rests. StepSilhouettes
// multiplies an ally's silhouette alpha by it.
void CComponentVisualization::StepHideFade(float dt)
{
    if (hideFadeDirection < 0) {
        hideFade -= dt;
        // Ends the fade within epsilon of the limit and then stores the exact limit, so neither
        // rounding nor a long frame leaves the value outside 0 to 1.
        if (CompareFloats(hideFade, 0.0f, GetEpsilon()) != 1) {
            hideFadeDirection = 0;
            hideFade = 0.0f;
        }
    } else if (hideFadeDirection > 0) {
        hideFade += dt;
        if (CompareFloats(hideFade, 1.0f, GetEpsilon()) != -1) {
            hideFadeDirection = 0;
            hideFade = 1.0f;
        }
    }
}

void CComponentVisualization::StepAppear()
{
    if (!appearPending)
        return;
    // Cleared before the checks: an appearance that cannot be shown now is dropped, not kept for a
    // later frame.
    appearPending = false;
    CClientEntity* entity = GetOwner();
    CClientEntityManager* manager = entity ? entity->GetManager() : nullptr;
    // A puff where nobody sees the entity would give it away.
    if (manager && !Def()->appearArchetype.empty() && entity->IsVisibleFor(true))
        manager->SpawnLocalEntityByName(Def()->appearArchetype, entity->GetSmoothedPosition(),
                                        entity->GetOwnerPlayerIndex());
}

void CComponentVisualization::StepBlink()
{
    // Bit 1 of the counter gives two frames shown, two hidden: counts 0 and 1 draw, 2 and 3 do
    // not.
    visibleThisFrame = blinking ? (frameCounter & 2) == 0 : true;
    blinkAdd = false;
    const CClientEntity* entity = GetOwner();
    if (Def()->blinkWithLifeTime && entity) {
        const auto* life = dynamic_cast<const CComponentLifeTimeClient*>(entity->GetComponent(COMPONENT_LIFE_TIME));
        if (life && !life->IsPaused()) {
            const float remaining = life->GetRemainingTime();
            // The flash doubles its pace in the last half of blinkTime. With a blinkTime of 2, it
            // changes every four frames from 2 seconds left down to 1, and every two frames below
            // that. A paused lifetime does not flash.
            if (remaining < Def()->blinkTime * 0.5f)
                blinkAdd = (frameCounter & 2) == 0;
            else if (remaining < Def()->blinkTime)
                blinkAdd = (frameCounter & 4) == 0;
        }
    }
    // Counts on every call, blinking or not, so a blink can begin at any point of its cycle.
    ++frameCounter;
}

// Needs StepBlink to have run for this frame's blinkAdd, and leaves red for StepAttachmentColours,
// which must come after it. The entity's own hurt flag wins; the parent is looked up only when
// that is unset.
void CComponentVisualization::StepHurtTint(SFramePose& pose)
{
    red = hurt;
    const CClientEntity* entity = GetOwner();
    if (!red && Def()->takeRedColourFromParent && entity && entity->GetManager()) {
        // A parent id from the snapshot that names no live entity gives no tint.
        if (const CClientEntity* parent = entity->GetManager()->GetEntityById(entity->GetParentId()).Get())
            red = (parent->GetLastState().flags & kFlagHurt) != 0;
    }
    if (red) {
        const CColor tint(1.0f, 0.0f, 0.0f, 1.0f);
        // The tint multiplies the colour the pose already has, so it must follow whatever fills
        // the pose; a white model turns pure red.
        pose.mainColour = pose.mainColour.Modulate(tint);
        pose.rogueLikeColour = pose.rogueLikeColour.Modulate(tint);
    }
    if (blinkAdd)
        pose.addColour.Add(Def()->blinkAddColour);
}

void CComponentVisualization::StepUsableSilhouette()
{
    // Only the USABLE mode is switched by the flag. In the other modes this step must not touch
    // the models, or it would undo what SetSilhouette turned on.
    if (silhouetteMode != CComponentVisualizationDef::USABLE)
        return;
    ForSilhouetteModels([this](Engine::CEngineModelWrapper& model) { model.SetSilhouetteRecursive(usableSilhouette); });
}

void CComponentVisualization::StepAttachmentColours(const SFramePose& pose)
{
    for (auto& [slot, attached] : attachments) {
        if (!attached.model)
            continue;
        // While red, the attachments take the body's tinted colour. Otherwise they return to the
        // definition's colour and the material to the attachment's own, so both are written every
        // frame and the tint does not linger.
        attached.model->SetColorImmediate(red ? pose.mainColour : Def()->colour);
        attached.model->SetMaterialColorByName("WandMaterial", red ? pose.mainColour : attached.colour);
    }
}

void CComponentVisualization::StepSilhouettes()
{
    const VDef* def = Def();
    const CClientEntity* entity = GetOwner();
    if (!entity)
        return;
    // Team mode asks the match for the owner's colour each frame. Without a match the silhouette
    // is white and ally stays false, so hideFade does not dim it.
    if (def->wallSilhouette && def->wallSilhouetteTeamMode) {
        bool ally = false;
        CColor c(1.0f, 1.0f, 1.0f, 1.0f);
        const CClientWorld* world = entity->GetWorld();
        if (const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr)
            c = match->GetPlayerColour(entity->GetOwnerPlayerIndex(), entity->GetTeam(), &ally);
        if (ally)
            c.a *= hideFade;
        SetSilhouette(def->silhouetteType, c, def->silhouetteScale);
    }
    // Runs after the team colour on purpose of order: when both conditions hold, this later call
    // decides the silhouette. Characters of team 2 get it even without underCursorSilhouette.
    const std::int32_t group = entity->GetCollisionGroup();
    if ((group == COLLISION_GROUP_DYNAMIC_SMALL && def->underCursorSilhouette) ||
        (IsCharacterCollisionGroup(group) && (entity->GetTeam() == 2 || def->underCursorSilhouette)))
        SetSilhouette(def->silhouetteType, def->wallSilhouetteColour, def->silhouetteScale);
}

void CComponentVisualization::StepDissolve(float dt)
{
    // Moves current towards target by at most speed times dt and clamps there: at speed 1 and dt
    // 0.25, 0 reaches 1 in four steps. Returns false once they match, so a settled dissolve pushes
    // nothing more to the models.
    auto step = [&](float& current, float target) {
        if (CompareFloats(current, target, GetEpsilon()) == 0)
            return false;
        const float move = dissolveSpeed * dt;
        current = current < target ? std::min(current + move, target) : std::max(current - move, target);
        return true;
    };
    if (step(dissolveMainCurrent, dissolveMainTarget)) {
        for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_FRENZY, VDef::MODEL_FREE_ROTATION,
                                       VDef::MODEL_STATIC, VDef::MODEL_ROGUE_LIKE}) {
            if (models[slot])
                models[slot]->SetDissolve(dissolveMainCurrent);
        }
    }
    // The step is evaluated before the null test, so the additional value keeps advancing even
    // with no model in the slot.
    if (step(dissolveAdditionalCurrent, dissolveAdditionalTarget) && models[VDef::MODEL_ADDITIONAL])
        models[VDef::MODEL_ADDITIONAL]->SetDissolve(dissolveAdditionalCurrent);
}

// Moves the attachment in slot 0 between the main and frenzy models, at the bone the customization
// definition names. The wrapper stays in the attachments map throughout; only its parent changes.
void CComponentVisualization::SwapFrenzyAttachment(bool toFrenzy)
{
    const CClientEntity* entity = GetOwner();
    const auto* customization =
        entity ? dynamic_cast<const CComponentCustomizationDef*>(entity->GetDef(COMPONENT_CUSTOMIZATION)) : nullptr;
    Engine::CEngineModelWrapper* attached = GetAttachedModel(0);
    Engine::CEngineModelWrapper* main = models[VDef::MODEL_MAIN];
    Engine::CEngineModelWrapper* frenzyModel = models[VDef::MODEL_FRENZY];
    if (!customization || !attached || !main || !frenzyModel)
        return;
    const std::string& bone = customization->GetAttachment1().bone;
    Engine::CEngineModelWrapper* from = toFrenzy ? main : frenzyModel;
    Engine::CEngineModelWrapper* to = toFrenzy ? frenzyModel : main;
    // A bone the model lacks gives no swap.
    if (bone.empty() || to->FindBone(bone.c_str()) < 0)
        return;
    // Every check comes before this detach, so a swap that cannot finish leaves the attachment on
    // its old parent.
    from->DetachChild(attached);
    to->AttachToBone(bone.c_str(), attached);
}

// Returns true only when it has set a silhouette. Gamepad users get none, an enemy gets red, and a
// small dynamic object gets the definition's cursor colour.
bool CComponentVisualization::OnHovered()
{
    IClientComponent::OnHovered();
    const VDef* def = Def();
    const CClientEntity* entity = GetOwner();
    if (!def || !entity)
        return false;
    if (const CInputManager* input = GetInputManager(); input && input->IsUsingGamepad())
        return false;
    const std::int32_t group = entity->GetCollisionGroup();
    if (IsCharacterCollisionGroup(group) && entity->GetTeam() == 2) {
        // An enemy without health left shows nothing.
        if (!entity->GetComponent(COMPONENT_TAKE_DAMAGE) || entity->GetLastState().health == 0)
            return false;
        SetSilhouette(CComponentVisualizationDef::NORMAL, {1.0f, 0.0f, 0.0f, 1.0f}, def->silhouetteScale);
        return true;
    }
    if (group == COLLISION_GROUP_DYNAMIC_SMALL && def->underCursorSilhouette) {
        SetSilhouette(CComponentVisualizationDef::NORMAL, def->underCursorColour, def->silhouetteScale);
        return true;
    }
    return false;
}

void CComponentVisualization::OnAnimEvent(const Anim::SAnimEvent& event)
{
    // The text is at most its 64 characters, not always terminated.
    char text[sizeof(event.params) + 1] = {};
    // Copies the whole fixed-size field; the extra zeroed byte in text ends a string that fills
    // it.
    std::memcpy(text, event.params, sizeof(event.params));
    // The comparison covers the whole text, not a prefix: "ADDITIONAL2" would count as the main
    // model.
    const bool additional = std::strncmp(text, "ADDITIONAL", 64) == 0;
    Engine::CEngineModelWrapper* main = models[VDef::MODEL_MAIN];
    Engine::CEngineModelWrapper* extra = models[VDef::MODEL_ADDITIONAL];
    switch (event.type) {
    case Anim::ANIM_EVENT_SHOW_ADDITIONAL_MODEL: showAdditional = true; break;
    case Anim::ANIM_EVENT_HIDE_ADDITIONAL_MODEL: showAdditional = false; break;
    // Here the event's text is the name of the bone to hang the additional model on.
    case Anim::ANIM_EVENT_ATTACH_ADDITIONAL_MODEL:
        if (main && extra)
            main->AttachToBone(text, extra);
        break;
    case Anim::ANIM_EVENT_DETTACH_ADDITIONAL_MODEL:
        if (main && extra)
            main->DetachChild(extra);
        break;
    case Anim::ANIM_EVENT_DISSOLVE_MODEL:
        // A dissolve runs from 0 to 1 and an appearance from 1 to 0. The start value is written to
        // the model at once, because StepDissolve only pushes values after its first move.
        if (additional) {
            dissolveAdditionalCurrent = 0.0f;
            dissolveAdditionalTarget = 1.0f;
            if (extra)
                SetDissolveImmediate(*extra, 0.0f);
        } else {
            StartDissolve();
        }
        break;
    case Anim::ANIM_EVENT_APPEAR_MODEL:
        if (additional) {
            dissolveAdditionalCurrent = 1.0f;
            dissolveAdditionalTarget = 0.0f;
            if (extra)
                SetDissolveImmediate(*extra, 1.0f);
        } else {
            dissolveMainCurrent = 1.0f;
            dissolveMainTarget = 0.0f;
            dissolveSpeed = 1.0f;
            SetMainDissolveImmediate(1.0f);
        }
        break;
    default: break;
    }
}

void CComponentVisualization::SetMainDissolveImmediate(float amount)
{
    for (const std::size_t slot : {VDef::MODEL_MAIN, VDef::MODEL_BREAK, VDef::MODEL_FRENZY, VDef::MODEL_FREE_ROTATION,
                                   VDef::MODEL_STATIC}) {
        if (models[slot])
            SetDissolveImmediate(*models[slot], amount);
    }
}

// The parameter colour hides the member of the same name, so the model's own tint is untouched.
// Calling with DISABLE turns the pass off but still records the colour, and any mode outside the
// cases is recorded without reaching the models.
void CComponentVisualization::SetSilhouette(ESilhouetteType mode, const CColor& colour, float scale)
{
    switch (mode) {
    case CComponentVisualizationDef::DISABLE:
        ForSilhouetteModels([](Engine::CEngineModelWrapper& model) { model.SetSilhouetteRecursive(false); });
        break;
    case CComponentVisualizationDef::NORMAL:
    case CComponentVisualizationDef::USABLE:
    case CComponentVisualizationDef::SEE_THROUGH: {
        // NORMAL and USABLE draw alike; they differ in the stored mode, which lets
        // StepUsableSilhouette switch the latter on and off.
        const std::uint8_t mask =
            mode == CComponentVisualizationDef::SEE_THROUGH ? kSilhouetteMaskSeeThrough : kSilhouetteMaskNormal;
        ForSilhouetteModels([&](Engine::CEngineModelWrapper& model) {
            model.SetSilhouetteRecursive(true);
            model.SetSilhouetteColorRecursive(colour);
            model.SetSilhouetteDepthCompare(kSilhouetteDepthCompare);
            model.SetSilhouetteStencil(mask);
            model.SetSilhouetteScaleRecursive(scale);
        });
        break;
    }
    default: break; // stored only
    }
    silhouetteMode = mode;
    silhouetteColour = colour;
}

// Restarts from 0 even if a dissolve is under way, then StepDissolve carries it to 1 in about one
// second.
void CComponentVisualization::StartDissolve()
{
    dissolveMainCurrent = 0.0f;
    dissolveMainTarget = 1.0f;
    dissolveSpeed = 1.0f;
    SetMainDissolveImmediate(0.0f);
}

bool CComponentVisualization::UsesUnderCursorSilhouette() const
{
    return Def() && Def()->underCursorSilhouette;
}
