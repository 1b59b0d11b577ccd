/*
 * Shows a sliding door and a notice for a player who waits at it. ApplySnapshot stores the open
 * and locked bits, and Update turns them into a slide offset, a notice text and a fade. Both the
 * model and the notice must exist for the component to count as initialised, which Update and
 * Render check before using them.
 */
#include "client/components/ComponentAutomaticDoorClient.h"

#include "client/components/ClientWorldAccess.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/interaction/ComponentAutomaticDoor.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

namespace {

const char* const kLockedText = "TEXT_NO_ENEMY_FREE";
const char* const kInactiveText = "TEXT_NO_ACTIVE_ROOM";

} // namespace

bool CComponentAutomaticDoorClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const auto* def = dynamic_cast<const CComponentAutomaticDoorDef*>(GetDef());
    if (def && GetOwner()) {
        model = CreateModel(def->GetModelHandle());
        if (model)
            notice = LoadPanel(def->GetLockedLayoutHandle());
    }
    // The base Init has already succeeded, so the flag is taken back here. A model made without a
    // notice stays until Deinit deletes it.
    if (!model || !notice) {
        SetInitialised(false);
        return false;
    }
    model->SetPositionImmediate(GetOwner()->GetSmoothedPosition());
    model->SetRotationImmediate(GetDirectionRotation(GetOwner()->GetDirectionIndex()));
    model->RefreshNode();
    // A fade of zero length, so the notice starts out hidden.
    notice->FadeOut(0.0f);
    return true;
}

void CComponentAutomaticDoorClient::Deinit()
{
    notice.reset();
    delete model;
    model = nullptr;
    IClientComponent::Deinit();
}

void CComponentAutomaticDoorClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                  bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    openBefore = open;
    open = ((state.*SnapshotLayout::kFlags) & CComponentAutomaticDoor::kOpenBit) != 0;
    roomLocked = ((state.*SnapshotLayout::kFlags2) & CComponentAutomaticDoor::kLockedBit) != 0;
    // A teleport jumps straight to the end position and makes openBefore equal to open, so neither
    // the slide nor the sound plays for a change nobody should see happen.
    if (teleported) {
        openBefore = open;
        slide = open ? kSunkSlide : 0.0f;
        if (model && GetOwner())
            model->SetPositionImmediate(GetOwner()->GetSmoothedPosition() + CVector3(0.0f, slide, 0.0f));
    }
    if (open != openBefore)
        PlaySound(open ? "OPEN" : "CLOSE");
}

void CComponentAutomaticDoorClient::Update(float dt)
{
    IClientComponent::Update(dt);
    if (!IsInitialised() || !GetOwner())
        return;
    // Moves two units per second between 0 (shut) and kSunkSlide (open). Opening with dt 0.25 goes
    // 0, -0.5, -1, -1.5, -2, so a full slide takes one second; a reversal midway carries on from
    // the current offset.
    slide = std::clamp(slide + (open ? -2.0f : 2.0f) * dt, kSunkSlide, 0.0f);
    model->Flush();
    model->SetPosition(GetOwner()->GetSmoothedPosition() + CVector3(0.0f, slide, 0.0f));
    model->SetRotation(GetDirectionRotation(GetOwner()->GetDirectionIndex()));

    const char* text = roomLocked ? kLockedText : kInactiveText;
    // noticeText follows only when the panel accepted the label, so it holds the last text really
    // set.
    if (notice->SetLabel("", text, true))
        noticeText = text;
    notice->SnapInterpolation();
    notice->Update(dt);

    // The wait adds up while the door stays shut, even across walks away;
    // only an opening starts it again.
    bool near = false;
    if (open) {
        nearTime = 0.0f;
    } else if (ClientWorldAccess::IsWithin(LocalPlayerEntity(), GetOwner(), kNoticeRange)) {
        nearTime += dt;
        near = true;
    }
    // Needs both presence now and enough total time: 0.75 s near, a walk away, then 0.25 s near
    // again reaches kNoticeDelay. Leaving hides the notice at once but keeps the time.
    noticeWanted = near && nearTime >= kNoticeDelay;
    if (noticeWanted)
        notice->FadeIn(kNoticeFadeTime);
    else
        notice->FadeOut(kNoticeFadeTime);
}

void CComponentAutomaticDoorClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    // Model and notice are tested separately, since a failed Init can leave the one without the
    // other.
    if (model)
        model->Interpolate(dt, alpha);
    if (notice)
        notice->Interpolate(dt, alpha);
}

void CComponentAutomaticDoorClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    if (rogueLike || !IsInitialised())
        return;
    SubmitModel();
    notice->Render();
}

Engine::CEngineModelWrapper* CComponentAutomaticDoorClient::CreateModel(std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CModelManager* manager = rasterizer ? rasterizer->GetModelManager() : nullptr;
    // The handle -1 stands for no model and gives null, as does a missing rasterizer or manager;
    // Init then fails.
    return manager && handle != -1 ? manager->CreateModelWrapper(handle, 0) : nullptr;
}

std::unique_ptr<IClientPanel> CComponentAutomaticDoorClient::LoadPanel(std::int32_t layoutHandle)
{
    return LoadClientPanel(layoutHandle);
}

CClientEntity* CComponentAutomaticDoorClient::LocalPlayerEntity() const
{
    return ClientWorldAccess::LocalPlayer(GetOwner());
}

void CComponentAutomaticDoorClient::PlaySound(const char* name) { ClientWorldAccess::PlaySound(GetOwner(), name); }

void CComponentAutomaticDoorClient::SubmitModel()
{
    if (model)
        model->Submit();
}
