/*
 * Turns the state bits of a shared usable object into panels, particles, sounds and model effects.
 * ApplySnapshot decodes the bits into flags, Update moves timers, fades and panel positions on
 * from those flags, and UpdateVisuals and Render then interpolate and draw the results. Timed uses
 * count down locally between snapshots, which carry only whether a use is running. Init creates
 * the panels and particles that the definition asks for, and Deinit releases them.
 */
#include "client/components/ComponentUsableCompoundClient.h"

#include "client/components/ClientWorldAccess.h"
#include "client/components/ComponentUpdateMinimap.h"
#include "client/components/ComponentVisualization.h"
#include "core/math/Vector2.h"
#include "engine/device/Rasterizer.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticleNames.h"
#include "engine/resources/EffectDefs.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/session/PlayerProfile.h"
#include "game/world/ClientEntity.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPromptBit = 0x80;
constexpr std::uint32_t kTimedUseBit = 0x800;
constexpr std::uint32_t kLockedBit = 0x800000;
constexpr std::uint32_t kUnusableBit = 0x80000000u;
// Tested against the second flags word, kFlags2, while the four bits above belong to kFlags.
constexpr std::uint32_t kPlayersMissingBit = 0x100;

const char* const kNoEnoughPlayersText = "TEXT_NO_ENOUGH_PLAYERS_GENERIC";

} // namespace

const CComponentUsableCompoundDef* CComponentUsableCompoundClient::Def() const
{
    return dynamic_cast<const CComponentUsableCompoundDef*>(GetDef());
}

CVector3 CComponentUsableCompoundClient::Position() const
{
    return GetOwner() ? GetOwner()->GetSmoothedPosition() : CVector3();
}

bool CComponentUsableCompoundClient::Init(std::uint32_t initValue)
{
    if (!Compound::Init(initValue))
        return false;
    const CComponentUsableCompoundDef* def = Def();
    if (!def) {
        SetInitialised(false);
        return false;
    }
    // Both start equal, so a use begins at zero progress.
    remainingUseTime = useTime = def->GetUseTime();
    using H = CComponentUsableCompoundDef;
    if (def->GetShowUsableGui()) {
        // Either may be missing: the usable then goes without it.
        promptGUI = LoadPanel(def->GetHandle(H::HANDLE_USABLE_GUI), "GUI/Usable.gui");
        if (promptGUI)
            promptGUI->SetVisible(false);
        promptHidden = true;
        progressGUI = LoadPanel(def->GetHandle(H::HANDLE_USING_GUI), "GUI/Using.gui");
        if (progressGUI)
            progressGUI->SetVisible(false);
    }
    if (!def->GetLockParticles().empty()) {
        lockParticles = CreateParticles(def->GetHandle(H::HANDLE_LOCK_PARTICLES), def->GetLockParticles());
        // The stopped state and lockEmitting are set together, because Update sends a new state
        // only when its wish differs from lockEmitting.
        if (lockParticles) {
            lockParticles->SetState(Engine::EMITTER_STATE_STOPPED);
            lockEmitting = false;
            lockParticles->SetPositionImmediate(Position());
            lockParticles->SetScaleImmediate(def->GetLockParticlesScale());
            lockParticles->RefreshNode();
        }
    }
    bool ok = true;
    // Unlike the prompt and progress panels, this one is required: Init fails without it. The
    // zero-length fade makes it start out faded.
    lockedGUI = LoadPanel(def->GetHandle(H::HANDLE_LOCKED_GUI), "GUI/UsableLocked.gui");
    if (lockedGUI)
        lockedGUI->FadeOut(0.0f);
    else
        ok = false;
    // The circle and its notice exist only for usables that need every player, and then both are
    // required. Other usables keep null pointers here, which the later methods check for.
    if (ok && def->GetRequireAllPlayers()) {
        radiusParticles = CreateParticles(def->GetHandle(H::HANDLE_RADIUS_PARTICLES), def->GetRadiusParticles());
        if (radiusParticles) {
            const std::int32_t direction = GetOwner() ? GetOwner()->GetDirectionIndex() : 0;
            const float r = def->GetPlayerRadius();
            radiusParticles->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 0.0f));
            radiusParticles->SetPositionImmediate(Position() + CVector3(0.0f, kRadiusParticlesRaise, 0.0f));
            radiusParticles->SetRotationImmediate(GetDirectionRotation(direction));
            // The radius is used directly as a uniform scale: a radius of 3 gives (3, 3, 3).
            radiusParticles->SetScaleImmediate(CVector3(r, r, r));
            radiusParticles->RefreshNode();
        }
        radiusAlpha = 0.0f;
        playersGUI = LoadPanel(def->GetHandle(H::HANDLE_NO_ENEMY_FREE_GUI), "GUI/NoEnemyFree.gui");
        if (playersGUI) {
            playersGUI->SetLabel("", kNoEnoughPlayersText, true);
            playersGUI->FadeOut(0.0f);
        }
        ok = radiusParticles && playersGUI;
    }
    // Update does nothing of its own while this is false. Whatever was created before a failure
    // stays owned until Deinit.
    SetInitialised(ok);
    return ok;
}

// Also runs from the destructor. Every pointer is null afterwards, so a second pass finds nothing
// of this class left to release.
void CComponentUsableCompoundClient::Deinit()
{
    playersGUI.reset();
    delete radiusParticles;
    radiusParticles = nullptr;
    lockedGUI.reset();
    delete lockParticles;
    lockParticles = nullptr;
    progressGUI.reset();
    promptGUI.reset();
    Compound::Deinit();
}

void CComponentUsableCompoundClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                   bool teleported)
{
    Compound::ApplySnapshot(state, previous, teleported);
    const CComponentUsableCompoundDef* def = Def();
    if (!def)
        return;
    const std::uint32_t word0 = state.*SnapshotLayout::kFlags;
    const std::uint32_t word1 = state.*SnapshotLayout::kFlags2;
    // With the bit clear the countdown returns to full, so progress left from an interrupted use
    // does not carry over to the next one.
    if ((word0 & kTimedUseBit) == 0) {
        inUse = false;
        remainingUseTime = useTime;
    } else if (!inUse) {
        // Only the change from clear to set restarts the countdown; while the bit stays set,
        // Update alone lowers the remaining time.
        inUse = true;
        remainingUseTime = useTime;
        // A bit that flickers does not replay the sound within the pause.
        if (!def->GetPlaySoundOnStartUse().empty() && !(soundPause > 0.0f)) {
            PlaySound(def->GetPlaySoundOnStartUse());
            // Update runs this down. If the bit drops and returns 0.4 seconds after a start, 0.6
            // is left and the sound stays silent.
            soundPause = kStartSoundPause;
        }
    }
    promptOn = (word0 & kPromptBit) != 0;
    locked = (word0 & kLockedBit) != 0;
    exhausted = (word0 & kUnusableBit) != 0;
    // Recorded only from teleported snapshots. An ordinary snapshot that turns the object
    // exhausted leaves this false, so Update dissolves the models instead of hiding them.
    if (teleported)
        exhaustedAtReset = exhausted;
    waitingForPlayers = (word1 & kPlayersMissingBit) != 0;
    // Repeated with each exhausted snapshot, since the marker component overwrites its hidden flag
    // from every snapshot it applies.
    if (def->GetDisableMinimap() && exhausted)
        HideMinimapMarker();
}

// Uses the definition without a null check, so it may be called only after Update has verified it.
void CComponentUsableCompoundClient::UpdatePrompt(float dt)
{
    const CComponentUsableCompoundDef* def = Def();
    const bool wanted = promptGUI && !inUse && promptOn && !locked;
    if (!wanted) {
        promptHidden = true;
        return;
    }
    std::int32_t pixel[2] = {0, 0};
    const CVector3 above = Position() + CVector3(0.0f, def->GetUsableGuiOffset(), 0.0f);
    if (ProjectToScreen(above, pixel)) {
        // The key's display name, never a text key: a rebinding shows at once.
        promptGUI->SetLabel("Text", InteractKeyName(), false);
        promptGUI->SnapInterpolation();
        // promptHidden still describes the previous frame here: a prompt that was hidden is placed
        // at once, one already on screen moves from where it was. Clearing the flag before this
        // call would lose that difference.
        promptGUI->MoveTo(CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1])), promptHidden);
        promptGUI->SetVisible(true);
        promptHidden = false;
    } else {
        promptGUI->SetVisible(false);
        promptHidden = true;
    }
    promptGUI->Update(dt);
}

void CComponentUsableCompoundClient::UpdateProgress(float dt)
{
    if (!progressGUI)
        return;
    // An instant use has no progress to show, whatever the bit says.
    if (inUse && useTime > 0.0f) {
        // Must be read before SetVisible(true), as it decides whether the bar's value and position
        // are set at once.
        const bool wasVisible = progressGUI->IsVisible();
        progressGUI->SnapInterpolation();
        progressGUI->SetVisible(true);
        // With a use time of 4 and 1 second remaining, done is 1 - 1/4 = 0.75 and the bar is given
        // 75. The branch condition rules out division by zero.
        const float done = std::clamp(1.0f - remainingUseTime / useTime, 0.0f, 1.0f);
        progressGUI->SetProgress("ProgressBar", done * 100.0f, !wasVisible);
        std::int32_t pixel[2] = {0, 0};
        // A failed projection hides the panel again, so the next successful frame counts as a
        // fresh appearance and places it at once.
        if (ProjectToScreen(Position(), pixel))
            progressGUI->MoveTo(CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1])), !wasVisible);
        else
            progressGUI->SetVisible(false);
    } else {
        progressGUI->SetVisible(false);
    }
    progressGUI->Update(dt);
}

// Called every frame for both outcomes: the notice fades out when its condition ends and also when
// the local player leaves the range. The distance is not measured while the notice is unwanted.
void CComponentUsableCompoundClient::FadeNotice(IClientPanel* panel, bool wanted, float range)
{
    if (!panel)
        return;
    panel->SnapInterpolation();
    const bool near = wanted && ClientWorldAccess::IsWithin(LocalPlayerEntity(), GetOwner(), range);
    if (near)
        panel->FadeIn(kNoticeFadeTime);
    else
        panel->FadeOut(kNoticeFadeTime);
}

void CComponentUsableCompoundClient::Update(float dt)
{
    Compound::Update(dt);
    const CComponentUsableCompoundDef* def = Def();
    if (!IsInitialised() || !def)
        return;
    const CVector3 at = Position();
    const std::int32_t direction = GetOwner() ? GetOwner()->GetDirectionIndex() : 0;

    // Moves by 2 per second, so a full fade takes half a second: a step of 0.1 seconds changes the
    // alpha by 0.2. The limits keep it within 0 to 1.
    radiusAlpha = waitingForPlayers ? std::min(1.0f, radiusAlpha + 2.0f * dt) : std::max(0.0f, radiusAlpha - 2.0f * dt);
    if (radiusParticles) {
        radiusParticles->Flush();
        radiusParticles->SetPosition(at + CVector3(0.0f, kRadiusParticlesRaise, 0.0f));
        radiusParticles->SetRotation(GetDirectionRotation(direction));
        radiusParticles->SetInstanceColor(CColor(1.0f, 1.0f, 1.0f, radiusAlpha));
    }
    // Runs before UpdateProgress so the bar shows this frame's time. The inner max keeps the upper
    // bound from falling below the lower one if the use time is negative, which std::clamp does
    // not allow.
    if (inUse)
        remainingUseTime = std::clamp(remainingUseTime - dt, 0.0f, std::max(useTime, 0.0f));
    UpdatePrompt(dt);
    // May end slightly below zero, which is why ApplySnapshot tests for greater than zero and not
    // for equality.
    if (soundPause > 0.0f)
        soundPause -= dt;
    UpdateProgress(dt);

    if (lockParticles) {
        // The lock mark emits only with at least two players, while the locked notice below
        // ignores the player count.
        const bool emit = locked && PlayerCount() >= 2;
        if (emit != lockEmitting)
            lockParticles->SetState(emit ? Engine::EMITTER_STATE_ACTIVE : Engine::EMITTER_STATE_STOPPED);
        lockEmitting = emit;
        lockParticles->Flush();
        lockParticles->SetPosition(at);
    }
    FadeNotice(lockedGUI.get(), locked, kLockedNoticeRange);
    if (lockedGUI)
        lockedGUI->Update(dt);
    FadeNotice(playersGUI.get(), waitingForPlayers, kPlayersNoticeRange);
    if (playersGUI)
        playersGUI->Update(dt);

    if (def->GetDissolveAfterUse()) {
        // Seen already used up: gone at once; used up in view: dissolves.
        if (exhaustedAtReset)
            HideModels();
        else if (exhausted && !exhaustedBefore)
            DissolveModels();
    }
    // Has to follow the dissolve check, which compares this frame with the last. Updated earlier,
    // the two flags would match and the dissolve would never start.
    exhaustedBefore = exhausted;
}

void CComponentUsableCompoundClient::UpdateVisuals(float dt, float alpha)
{
    Compound::UpdateVisuals(dt, alpha);
    // Prompt and progress use the same conditions as in Render, so a panel that is not drawn is
    // not interpolated either.
    if (promptGUI && !inUse && promptOn)
        promptGUI->Interpolate(dt, alpha);
    if (progressGUI && inUse)
        progressGUI->Interpolate(dt, alpha);
    if (lockParticles)
        lockParticles->Interpolate(dt, alpha);
    if (lockedGUI)
        lockedGUI->Interpolate(dt, alpha);
    if (radiusParticles)
        radiusParticles->Interpolate(dt, alpha);
    if (playersGUI)
        playersGUI->Interpolate(dt, alpha);
}

void CComponentUsableCompoundClient::Render(bool rogueLike)
{
    Compound::Render(rogueLike);
    if (promptGUI && !inUse && promptOn)
        promptGUI->Render();
    if (progressGUI && inUse)
        progressGUI->Render();
    if (lockParticles)
        lockParticles->Submit();
    if (lockedGUI)
        lockedGUI->Render();
    // The max in Update brings the alpha to exactly 0, so a fully faded circle is no longer
    // submitted.
    if (radiusParticles && radiusAlpha > 0.0f)
        radiusParticles->Submit();
    if (playersGUI)
        playersGUI->Render();
}

// Not held back by soundPause, which limits only the start-of-use sound.
void CComponentUsableCompoundClient::PlayUseSound()
{
    const CComponentUsableCompoundDef* def = Def();
    if (def && !def->GetPlaySoundOnUse().empty())
        PlaySound(def->GetPlaySoundOnUse());
}

// What the component reaches

std::unique_ptr<IClientPanel> CComponentUsableCompoundClient::LoadPanel(std::int32_t layoutHandle, const char*)
{
    return LoadClientPanel(layoutHandle);
}

// Returns null for handle -1 or without a particle manager. The caller owns the result, and Deinit
// deletes it.
Engine::CEngineParticleWrapper* CComponentUsableCompoundClient::CreateParticles(std::int32_t handle, const std::string&)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    return manager && handle != -1 ? manager->CreateParticleWrapper(handle, 0) : nullptr;
}

bool CComponentUsableCompoundClient::ProjectToScreen(const CVector3& point, std::int32_t out[2]) const
{
    return ClientWorldAccess::ProjectToScreen(point, out);
}

std::string CComponentUsableCompoundClient::InteractKeyName() const { return GetBoundKeyName(kInteractBindingRow); }

int CComponentUsableCompoundClient::PlayerCount() const { return ClientWorldAccess::PlayerCount(GetOwner()); }

CClientEntity* CComponentUsableCompoundClient::LocalPlayerEntity() const
{
    return ClientWorldAccess::LocalPlayer(GetOwner());
}

void CComponentUsableCompoundClient::PlaySound(const std::string& name)
{
    ClientWorldAccess::PlaySound(GetOwner(), name.c_str());
}

void CComponentUsableCompoundClient::HideMinimapMarker()
{
    // Casting null yields null, so a missing owner or an entity without a marker is simply
    // skipped. The two model methods below rely on the same rule.
    if (auto* marker = dynamic_cast<CComponentUpdateMinimap*>(GetOwner() ? GetOwner()->GetComponent(COMPONENT_UPDATEMINIMAP) : nullptr))
        marker->SetHidden(true);
}

void CComponentUsableCompoundClient::HideModels()
{
    if (auto* visual = dynamic_cast<CComponentVisualization*>(GetOwner() ? GetOwner()->GetComponent(COMPONENT_VISUALIZATION) : nullptr))
        visual->SetHidden(true);
}

void CComponentUsableCompoundClient::DissolveModels()
{
    if (auto* visual = dynamic_cast<CComponentVisualization*>(GetOwner() ? GetOwner()->GetComponent(COMPONENT_VISUALIZATION) : nullptr))
        visual->StartDissolve();
}
