/*
 * Shows a door as its snapshots describe it: a model that slides down when open, open and closed
 * particles that fade into each other, a player radius, and a notice saying why the door is shut.
 * ApplySnapshot only stores flags, apart from the sound and the jump on a teleport; Update turns
 * them into slide, fades and notice, UpdateVisuals interpolates and Render submits. A message box
 * runs beside this: server commands show and hide it, and OnMsgBoxResult sends the player's
 * consent. Init creates the resources and Deinit releases them.
 */
#include "client/components/ComponentDoorClient.h"

#include "client/components/ClientWorldAccess.h"
#include "core/BitStream.h"
#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIManager.h"

#include <algorithm>
#include <limits>

namespace {

using Door = CComponentDoor;

const char* const kQuestText = "TEXT_QUEST_OPEN_DOOR";
const char* const kEnemiesText = "TEXT_NO_ENEMY_FREE";
const char* const kPlayersText = "TEXT_NO_ENOUGH_PLAYERS";

// Scales the alpha the colour already has instead of replacing it: 0.8 at a fade of 0.25 gives
// 0.2.
CColor WithAlpha(const CColor& colour, float alpha) { return {colour.r, colour.g, colour.b, colour.a * alpha}; }

} // namespace

const CComponentDoorDef* CComponentDoorClient::Def() const
{
    return dynamic_cast<const CComponentDoorDef*>(GetDef());
}

void CComponentDoorClient::PlaceParticles(EParticles which, const CColor& colour, bool immediate)
{
    Engine::CEngineParticleWrapper* system = particles[which];
    if (!system || !GetOwner())
        return;
    const CVector3& at = GetOwner()->GetSmoothedPosition();
    const CQuaternion& turn = GetDirectionRotation(GetOwner()->GetDirectionIndex());
    // Init uses the immediate setters to give the system its first placement; Update takes the
    // other branch on each frame. A system that was not created is skipped above.
    if (immediate) {
        system->SetColorImmediate(colour);
        system->SetPositionImmediate(at);
        system->SetRotationImmediate(turn);
        system->RefreshNode();
    } else {
        system->Flush();
        system->SetInstanceColor(colour);
        system->SetPosition(at);
        system->SetRotation(turn);
    }
}

void CComponentDoorClient::PlaceRadius(EParticles which, bool immediate)
{
    Engine::CEngineParticleWrapper* system = particles[which];
    if (!system || !GetOwner())
        return;
    const CVector3 at = GetOwner()->GetSmoothedPosition() + CVector3(0.0f, kRadiusRaise, 0.0f);
    const CQuaternion& turn = GetDirectionRotation(GetOwner()->GetDirectionIndex());
    if (immediate) {
        // The definition is used without a check, so the immediate form may be called only where
        // it is known to exist, as in Init. The scale is set here alone; the per-frame branch
        // leaves it as it is.
        const float r = Def()->GetPlayerRadius();
        // White with alpha 0: the radius starts invisible and radiusAlpha brings it in later.
        system->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 0.0f));
        system->SetPositionImmediate(at);
        system->SetRotationImmediate(turn);
        system->SetScaleImmediate(CVector3(r, r, r));
        system->RefreshNode();
    } else {
        system->Flush();
        system->SetPosition(at);
        system->SetRotation(turn);
        system->SetInstanceColor(CColor(1.0f, 1.0f, 1.0f, radiusAlpha));
    }
}

bool CComponentDoorClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const CComponentDoorDef* def = Def();
    bool ok = def && GetOwner();
    // Without a rasterizer the component still counts as initialised, but has no model, particles,
    // box or notice. The other methods therefore test these pointers before use.
    if (ok && !DrawsAnything())
        return true;
    // An auto exit door has no model, and that is not a failure; for other doors a missing model
    // is.
    if (ok && !def->IsAutoExitDoor()) {
        model = CreateModel(def->GetHandle(CComponentDoorDef::HANDLE_MODEL));
        ok = model != nullptr;
    }
    for (std::size_t i = 0; ok && i < PARTICLES_COUNT; ++i) {
        // Relies on the particle handles of the definition standing in the same order as
        // EParticles, starting at HANDLE_OPEN_PARTICLES. A change to one enum needs the same
        // change in the other.
        const auto handle = static_cast<CComponentDoorDef::EHandle>(CComponentDoorDef::HANDLE_OPEN_PARTICLES + i);
        particles[i] = CreateParticles(static_cast<EParticles>(i), def->GetHandle(handle));
        ok = particles[i] != nullptr;
    }
    if (ok) {
        boxOpen = OpenBox(def->GetGuiMessage());
        ok = boxOpen;
    }
    if (ok) {
        notice = LoadPanel(def->GetHandle(CComponentDoorDef::HANDLE_NO_ENEMY_FREE_GUI));
        ok = notice != nullptr;
    }
    if (!ok) {
        // One missing resource fails the whole Init. What was created before it stays in the
        // members, and Deinit copes with such a partial set because the rest is null.
        SetInitialised(false);
        return false;
    }
    const CVector3& at = GetOwner()->GetSmoothedPosition();
    if (model) {
        model->SetPositionImmediate(at);
        model->SetRotationImmediate(GetDirectionRotation(GetOwner()->GetDirectionIndex()));
        model->RefreshNode();
    }
    // The two alphas are complementary: at a closedFade of 0.25 the open colour keeps 0.75 of its
    // alpha and the closed one 0.25.
    const CColor openColour = WithAlpha(def->GetOpenParticlesColor(), 1.0f - closedFade);
    const CColor closedColour = WithAlpha(def->GetClosedParticlesColor(), closedFade);
    PlaceParticles(PARTICLES_OPEN, openColour, true);
    PlaceParticles(PARTICLES_ROGUE_LIKE_OPEN, openColour, true);
    PlaceParticles(PARTICLES_CLOSED, closedColour, true);
    PlaceParticles(PARTICLES_ROGUE_LIKE_CLOSED, closedColour, true);
    PlaceRadius(PARTICLES_RADIUS, true);
    PlaceRadius(PARTICLES_ROGUE_LIKE_RADIUS, true);
    radiusAlpha = 0.0f;
    // A fade time of 0 starts the notice hidden, without a visible fade.
    notice->FadeOut(0.0f);
    return true;
}

void CComponentDoorClient::Deinit()
{
    notice.reset();
    if (boxOpen)
        CloseBox();
    boxOpen = false;
    boxShown = false;
    // Counts down so that the systems go in the reverse order of their creation. The test comes
    // before the decrement, so the unsigned index stops after 0.
    for (std::size_t i = PARTICLES_COUNT; i-- > 0;) {
        delete particles[i];
        particles[i] = nullptr;
    }
    // Deleting null does nothing, so a door without a model needs no check.
    delete model;
    model = nullptr;
    IClientComponent::Deinit();
}

void CComponentDoorClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                         bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    const std::uint32_t word0 = state.*SnapshotLayout::kFlags;
    const std::uint32_t word1 = state.*SnapshotLayout::kFlags2;
    // Saved before the new bit is read; the sound at the end depends on this order.
    openBefore = open;
    open = (word0 & Door::kOpenBit) != 0;
    enemiesNear = (word1 & Door::kEnemiesNearBit) != 0;
    closedByQuest = (word1 & Door::kQuestBit) != 0;
    roomLocked = (word1 & Door::kRoomActiveBit) != 0;
    playersMissing = (word1 & Door::kPlayersMissingBit) != 0;
    waitingForPlayers = (word1 & Door::kClearBit) != 0;
    if (teleported) {
        // First seen (or jumped): where it stands now, without a sound.
        openBefore = open;
        // Goes straight to the end of the movement, where Update would otherwise bring it step by
        // step. An open door stands at kSunkSlide with its closed particles at 0, a closed one at
        // 0 with them at 1.
        slide = open ? kSunkSlide : 0.0f;
        closedFade = open ? 0.0f : 1.0f;
        if (model && GetOwner())
            model->SetPositionImmediate(GetOwner()->GetSmoothedPosition() + CVector3(0.0f, slide, 0.0f));
    }
    // Only a change between two snapshots makes a sound, so repeated snapshots of the same state
    // stay quiet.
    if (open != openBefore)
        PlaySound(open ? "OPEN" : "CLOSE");
}

void CComponentDoorClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const CComponentDoorDef* def = Def();
    if (!IsInitialised() || !def || !GetOwner())
        return;
    const bool rogueLike = IsRogueLikeWorld();
    // The slide moves at twice the rate of the fade. With a dt of 0.1, an opening door sinks by
    // 0.2 and closedFade drops from 1 to 0.9. A door that turns round midway goes on from where it
    // is.
    if (open) {
        slide -= 2.0f * dt;
        closedFade -= dt;
    } else {
        slide += 2.0f * dt;
        closedFade += dt;
    }
    // The radius takes 0.5 of dt to appear or vanish completely, and reverses from its current
    // alpha.
    radiusAlpha = waitingForPlayers ? std::min(radiusAlpha + 2.0f * dt, 1.0f) : std::max(radiusAlpha - 2.0f * dt, 0.0f);
    // kSunkSlide is the lower bound, so the offset is never positive and the door does not rise
    // above its place.
    slide = std::clamp(slide, kSunkSlide, 0.0f);
    closedFade = std::clamp(closedFade, 0.0f, 1.0f);

    const CColor openColour = WithAlpha(def->GetOpenParticlesColor(), 1.0f - closedFade);
    const CColor closedColour = WithAlpha(def->GetClosedParticlesColor(), closedFade);
    PlaceParticles(PARTICLES_OPEN, openColour, false);
    PlaceParticles(PARTICLES_CLOSED, closedColour, false);
    PlaceRadius(PARTICLES_RADIUS, false);
    // The plain set above is placed in either kind of world, the rogue-like set only in its own.
    if (rogueLike) {
        PlaceParticles(PARTICLES_ROGUE_LIKE_OPEN, openColour, false);
        PlaceParticles(PARTICLES_ROGUE_LIKE_CLOSED, closedColour, false);
        PlaceRadius(PARTICLES_ROGUE_LIKE_RADIUS, false);
    }
    if (model) {
        model->Flush();
        // The slide is added to the entity's position afresh each frame, so the offset does not
        // pile up and the door follows its entity.
        model->SetPosition(GetOwner()->GetSmoothedPosition() + CVector3(0.0f, slide, 0.0f));
        model->SetRotation(GetDirectionRotation(GetOwner()->GetDirectionIndex()));
    }

    // The first reason that holds names itself; with none the text stays.
    const char* reason = closedByQuest ? kQuestText
                         : roomLocked  ? kEnemiesText
                         : enemiesNear ? kEnemiesText
                         : playersMissing ? kPlayersText
                                          : nullptr;
    const bool anyReason = closedByQuest || roomLocked || enemiesNear || playersMissing;
    // A shut door alone shows nothing: one of the reasons must hold and the local player must be
    // within kNoticeRange.
    noticeWanted = anyReason && ClientWorldAccess::IsWithin(LocalPlayerEntity(), GetOwner(), kNoticeRange);
    if (!notice)
        return;
    // noticeText records what the label really shows, so it changes only when SetLabel succeeds.
    // As a reason that has ended sets no label, the notice fades out with its last words.
    if (reason && notice->SetLabel("", reason, true))
        noticeText = reason;
    notice->SnapInterpolation();
    notice->Update(dt);
    if (noticeWanted)
        notice->FadeIn(kNoticeFadeTime);
    else
        notice->FadeOut(kNoticeFadeTime);
}

void CComponentDoorClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (!IsInitialised())
        return;
    const bool rogueLike = IsRogueLikeWorld();
    for (std::size_t i = 0; i < PARTICLES_COUNT; ++i) {
        // Needs the rogue-like systems to stand last in EParticles, from PARTICLES_ROGUE_LIKE_OPEN
        // on.
        if (i >= PARTICLES_ROGUE_LIKE_OPEN && !rogueLike)
            continue;
        if (particles[i])
            particles[i]->Interpolate(dt, alpha);
    }
    if (model)
        model->Interpolate(dt, alpha);
    if (notice)
        notice->Interpolate(dt, alpha);
}

void CComponentDoorClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (!IsInitialised())
        return;
    const float epsilon = std::numeric_limits<float>::epsilon();
    if (rogueLike) {
        // The rogue-like look has no door model and no notice.
        SubmitParticles(PARTICLES_ROGUE_LIKE_OPEN);
        SubmitParticles(PARTICLES_ROGUE_LIKE_CLOSED);
        // A fully faded radius is not submitted at all.
        if (radiusAlpha > epsilon)
            SubmitParticles(PARTICLES_ROGUE_LIKE_RADIUS);
        return;
    }
    SubmitParticles(PARTICLES_OPEN);
    SubmitParticles(PARTICLES_CLOSED);
    if (radiusAlpha > epsilon)
        SubmitParticles(PARTICLES_RADIUS);
    SubmitModel();
    RenderNotice();
}

void CComponentDoorClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    IClientComponent::ProcessOnlineCommand(commandId, reader);
    // Without an open box neither command has anything to act on, and the payload is not read.
    if ((commandId != kShowBoxCommand && commandId != kHideBoxCommand) || !boxOpen || !GetOwner())
        return;
    // Reads from a copy, so the caller's reader keeps its position.
    CBitReader payload = reader;
    const std::uint32_t id = payload.ReadBits(16);
    if (payload.HasError() || id != GetOwner()->GetId())
        return;
    // boxShown makes both commands harmless to repeat: a second show or a hide without a show does
    // nothing.
    if (commandId == kShowBoxCommand && !boxShown) {
        ShowBox();
        boxShown = true;
    } else if (commandId == kHideBoxCommand && boxShown) {
        HideBox();
        boxShown = false;
    }
}

void CComponentDoorClient::OnMsgBoxResult(GUI::CMsgBox*, std::int32_t result)
{
    // Without a client world there is no one to send to: the send does nothing.
    if (result == 1 && GetOwner()) {
        const std::uint16_t id = GetOwner()->GetId();
        // The low byte goes first: an id of 0x0102 is sent as 0x02, 0x01.
        const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
        SendCommand(kGoAheadCommand, payload, sizeof payload);
    }
    // Runs for every result, so a later show command can bring the box up again after a refusal as
    // well.
    boxShown = false;
}

// What the component reaches

bool CComponentDoorClient::DrawsAnything() const { return Engine::GetRasterizer() != nullptr; }

Engine::CEngineModelWrapper* CComponentDoorClient::CreateModel(std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* manager = rasterizer ? rasterizer->GetModelManager() : nullptr;
    // A missing manager and a handle of -1 both give null, which Init takes as a failure.
    return manager && handle != -1 ? manager->CreateModelWrapper(handle, 0) : nullptr;
}

Engine::CEngineParticleWrapper* CComponentDoorClient::CreateParticles(EParticles, std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    return manager && handle != -1 ? manager->CreateParticleWrapper(handle, 0) : nullptr;
}

std::unique_ptr<IClientPanel> CComponentDoorClient::LoadPanel(std::int32_t layoutHandle)
{
    return LoadClientPanel(layoutHandle);
}

bool CComponentDoorClient::OpenBox(const std::string& textKey)
{
    GUI::CGUIManager* manager = GetGUIManager();
    const std::uint32_t parts = GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL | GUI::MSGBOX_NO_BACKGROUND;
    // The box is opened once in Init and afterwards only shown and hidden. Passing this component
    // along is what brings the player's answer to OnMsgBoxResult.
    box = manager ? manager->OpenMsgBox(kBoxLayout, this, textKey, true, parts, kBoxKind, 0.0f) : nullptr;
    return box != nullptr;
}

void CComponentDoorClient::ShowBox()
{
    if (box)
        box->Show();
}

void CComponentDoorClient::HideBox()
{
    if (box)
        box->Hide();
}

void CComponentDoorClient::CloseBox()
{
    GUI::CGUIManager* manager = GetGUIManager();
    if (manager && box)
        manager->CloseMsgBox(box);
    // Forgotten even when the manager is gone, so ShowBox and HideBox do nothing afterwards.
    box = nullptr;
}

CClientEntity* CComponentDoorClient::LocalPlayerEntity() const { return ClientWorldAccess::LocalPlayer(GetOwner()); }

bool CComponentDoorClient::IsRogueLikeWorld() const { return ClientWorldAccess::IsRogueLike(GetOwner()); }

void CComponentDoorClient::PlaySound(const char* name) { ClientWorldAccess::PlaySound(GetOwner(), name); }

void CComponentDoorClient::SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    ClientWorldAccess::SendCommand(GetOwner(), commandId, payload, size);
}

void CComponentDoorClient::SubmitParticles(EParticles which)
{
    if (particles[which])
        particles[which]->Submit();
}

void CComponentDoorClient::SubmitModel()
{
    if (model)
        model->Submit();
}

void CComponentDoorClient::RenderNotice()
{
    if (notice)
        notice->Render();
}
