/*
 * Shows an entity's health and the damage it takes: bar, name, status icon, floating numbers,
 * sounds, death effects and the local player's death grading. ApplySnapshot stores health and
 * flags; Update compares health with previousHealth for sounds and heal text, then UpdateBar works
 * out a fresh view and ApplyView writes it to the GUI tree. Damage numbers arrive separately
 * through ProcessOnlineCommand. UpdateVisuals and Render then interpolate and draw the tree. The
 * flags barHidden and snapBar carry over between snapshots and updates to decide when the bar
 * jumps and when it glides.
 */
#include "client/components/ComponentTakeDamageClient.h"

#include "client/components/ComponentAudio.h"
#include "core/BitStream.h"
#include "core/math/Quaternion.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/RuleNames.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"
#include "gui/controls/ProgressBar.h"

#include <algorithm>
#include <cstdio>

namespace {

// Positions in the definition's resource handles: the GUI layout, the death particles, then the
// status textures, indexed by the status icon's value.
constexpr std::size_t kLayoutSlot = 0;
constexpr std::size_t kParticlesSlot = 1;
constexpr std::size_t kFirstTextureSlot = 2;

GUI::CProgressBar* ProgressBarOf(GUI::CGUIControlWrapper* wrapper)
{
    // The control type is checked first because the cast below is unchecked; any other control
    // yields null and the caller leaves the fill alone.
    if (!wrapper || !wrapper->GetControl() || wrapper->GetControl()->GetControlType() != GUI::CONTROL_TYPE_PROGRESS_BAR)
        return nullptr;
    return static_cast<GUI::CProgressBar*>(wrapper->GetControl());
}

} // namespace

// Picks one colour for a set of flags by testing them in a fixed order, so the first match wins:
// 0x11 gives the colour of 0x10, not the red of 0x1. Reordering the tests changes the colour of
// combined flags. With none of them set the pale default applies.
CColor DamageStateColour(std::uint32_t flags)
{
    if (flags & 0x10)
        return CColor(0.0f, 0.8f, 1.0f, 1.0f);
    if (flags & 0x40)
        return CColor(1.0f, 0.55f, 0.9f, 1.0f);
    if (flags & 0x1)
        return CColor(1.0f, 0.0f, 0.0f, 1.0f);
    if (flags & 0x2)
        return CColor(1.0f, 1.0f, 0.0f, 1.0f);
    if (flags & 0x4)
        return CColor(0.48f, 1.0f, 0.13f, 1.0f);
    if (flags & 0x8)
        return CColor(0.78f, 0.26f, 0.04f, 1.0f);
    return CColor(0.9f, 0.79f, 0.9f, 1.0f);
}

const CComponentTakeDamageDef* CComponentTakeDamageClient::Def() const
{
    return dynamic_cast<const CComponentTakeDamageDef*>(GetDef());
}

bool CComponentTakeDamageClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    // A missing layout leaves the entity without a bar.
    healthGUI = LoadHealthGUI();
    // Hidden until UpdateBar has a view for it. Setting barHidden makes the first placement
    // immediate, so the bar does not glide in from the layout's position.
    if (healthGUI) {
        healthGUI->SetVisible(false);
        barHidden = true;
    }
    return true;
}

GUI::CGUIControlWrapper* CComponentTakeDamageClient::LoadHealthGUI() const
{
    const CComponentTakeDamageDef* def = Def();
    GUI::CGUIManager* manager = GetGUIManager();
    if (!def || !manager)
        return nullptr;
    const std::int32_t layout = def->GetResourceHandles()[kLayoutSlot];
    return layout != -1 ? manager->LoadGUIResource(layout) : nullptr;
}

void CComponentTakeDamageClient::Deinit()
{
    // The grading belongs to the rasterizer's environment, not to this component, so it would
    // outlast the entity if it were not taken off here.
    if (gradingOn)
        SetDeathGrading(false);
    gradingOn = false;
    delete healthGUI;
    // Cleared so that a second Deinit deletes nothing and later calls see no bar.
    healthGUI = nullptr;
    coloursSet = false;
    IClientComponent::Deinit();
}

CClientEntity* CComponentTakeDamageClient::LocalPlayerEntity() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world ? world->GetLocalPlayerEntity() : nullptr;
}

bool CComponentTakeDamageClient::OwnerIsPlayer() const { return GetOwner() && GetOwner()->IsPlayer(); }

CComponentAudio* CComponentTakeDamageClient::Audio() const
{
    return GetOwner() ? dynamic_cast<CComponentAudio*>(GetOwner()->GetComponent(COMPONENT_AUDIO)) : nullptr;
}

CHUDMessageManager* CComponentTakeDamageClient::HUDMessages() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world ? world->GetHUDMessageManager() : nullptr;
}

bool CComponentTakeDamageClient::ProjectToScreen(const CVector3& point, std::int32_t out[2]) const
{
    Engine::CCamera* camera = Engine::GetActiveCamera();
    return camera && camera->WorldToScreen(point, out);
}

std::int32_t CComponentTakeDamageClient::NextBossBarIndex() const
{
    CClientEntityManager* manager = GetOwner() ? GetOwner()->GetManager() : nullptr;
    return manager ? manager->NextBossBarIndex() : 0;
}

CColor CComponentTakeDamageClient::PlayerColour() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    // Without a match manager there are no player colours to ask for; the bar falls back to red.
    if (!match)
        return CColor(1.0f, 0.0f, 0.0f, 1.0f);
    return match->GetPlayerColour(GetOwner()->GetOwnerPlayerIndex(), GetOwner()->GetTeam());
}

bool CComponentTakeDamageClient::IsRogueLikeWorld() const
{
    CClientWorld* world = GetOwner() ? GetOwner()->GetWorld() : nullptr;
    return world && world->IsRogueLike();
}

void CComponentTakeDamageClient::SetDeathGrading(bool on)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CEnvironmentManager* environment = rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
    if (!environment)
        return;
    if (on)
        environment->AddColorGrading(kDeathGrading);
    else
        environment->RemoveColorGrading(kDeathGrading);
}

void CComponentTakeDamageClient::SpawnDeathParticles(std::int32_t particles, const CVector3& at)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CParticleSystemManager* manager = rasterizer ? rasterizer->GetParticleSystemManager() : nullptr;
    if (manager)
        manager->SpawnParticleSystem(particles, 0, at, CVector3(1.0f, 1.0f, 1.0f), CQuaternion(),
                                     CColor(1.0f, 1.0f, 1.0f, 1.0f), -1.0f);
}

bool CComponentTakeDamageClient::IsLocalPlayer() const
{
    const CClientEntity* local = LocalPlayerEntity();
    return local && local == GetOwner();
}

// Gives health as a share of the maximum, from 0 to 100 while health stays within it: 45 of 60
// gives 75. A maximum of zero, as before any stats are known, gives 0 instead of dividing by it.
float CComponentTakeDamageClient::GetHealthPercent() const
{
    if (maxHealth == 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(health) / static_cast<double>(maxHealth) * 100.0);
}

void CComponentTakeDamageClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                               bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    bool hiddenEnemy = false;
    if (OwnerIsPlayer()) {
        const CClientEntity* local = LocalPlayerEntity();
        // The hidden flag counts only for a player who fails the team test against the local
        // player. With no local player nobody is hidden.
        if (local && !TestTeamRelation(state.team, local->GetTeam(), 1))
            hiddenEnemy = (state.flags2 & SnapshotLayout::kWord1PlayerHidden) != 0;
    }
    const std::uint32_t newHealth = state.*SnapshotLayout::kHealth;
    showBar = newHealth != 0 && !hiddenEnemy;
    if (newHealth != health) {
        // A change while the timer has run out finds the bar gone, so its next placement must be
        // immediate; during the countdown it may glide. The timer has to be read before it is
        // restarted on the next line.
        barHidden = damageTimer <= 0.0f;
        damageTimer = kDamageShowTime;
    }
    health = newHealth;
    maxHealth = state.*SnapshotLayout::kHealthStat;
    // Kept set until an update uses it, so a second snapshot without a teleport cannot cancel the
    // jump.
    snapBar = snapBar || teleported;
    // Levels the two values, so that Update takes the difference across a teleport neither for
    // damage nor for healing.
    if (teleported)
        previousHealth = health;

    const std::uint32_t word = state.flags2;
    const bool local = IsLocalPlayer();
    // The last match wins, so the order of the tests is the priority: a player who is both
    // chatting and waiting dead shows STATUS_DEATH. The menu and using icons are for others and
    // are not set on the local player.
    statusIcon = STATUS_NONE;
    if (word & SnapshotLayout::kWord1EmoteLol)
        statusIcon = STATUS_LOL;
    if (word & SnapshotLayout::kWord1EmoteOmg)
        statusIcon = STATUS_OMG;
    if (word & SnapshotLayout::kWord1EmoteWtf)
        statusIcon = STATUS_WTF;
    if (word & SnapshotLayout::kWord1Chatting)
        statusIcon = STATUS_CHATTING;
    if ((word & SnapshotLayout::kWord1InMenu) && !local)
        statusIcon = STATUS_MENU;
    if ((word & SnapshotLayout::kWord1Using) && !local)
        statusIcon = STATUS_USING;
    if (word & SnapshotLayout::kWord1WaitingDead)
        statusIcon = STATUS_DEATH;
}

void CComponentTakeDamageClient::SetPlayerName(const char16_t* newName, bool isLocalPlayer)
{
    IClientComponent::SetPlayerName(newName, isLocalPlayer);
    name.clear();
    if (!newName)
        return;
    // Copies at most kNameLength - 1 characters and stops at the terminator; a null name has
    // already left the stored one empty.
    for (std::size_t i = 0; i + 1 < kNameLength && newName[i] != 0; ++i)
        name.push_back(newName[i]);
}

void CComponentTakeDamageClient::Update(float dt)
{
    IClientComponent::Update(dt);
    CClientEntity* owner = GetOwner();
    const bool local = IsLocalPlayer();
    const bool player = OwnerIsPlayer();
    // Acts on the change alone: gradingOn remembers what was applied, so the grading is added once
    // on reaching zero health and removed once when health returns.
    if (local) {
        if (health == 0 && !gradingOn) {
            SetDeathGrading(true);
            gradingOn = true;
        } else if (health != 0 && gradingOn) {
            SetDeathGrading(false);
            gradingOn = false;
        }
    }
    damageTimer = std::clamp(damageTimer - dt, 0.0f, kDamageShowTime);

    // Sounds for non-player entities follow the drop in health. The local player's come from the
    // damage message instead, and playing them here too would double them.
    if (health < previousHealth && !player) {
        if (CComponentAudio* audio = Audio()) {
            if (health > 0)
                audio->OnTakeDamage();
            else
                audio->OnPlayerDead();
        }
    }
    // Going from 40 to 65 shows \"+25 HP\". The comparison keeps the unsigned subtraction from
    // wrapping, and firstUpdate keeps an entity's initial health from showing as a heal. Other
    // players' heals show no text.
    if ((!player || local) && health > previousHealth && !firstUpdate && owner) {
        if (CHUDMessageManager* hud = HUDMessages()) {
            char text[32];
            std::snprintf(text, sizeof text, "+%u HP", health - previousHealth);
            hud->AddFloatingText(text, owner->GetSmoothedPosition(), CColor(0.0f, 1.0f, 0.0f, 1.0f),
                                 local ? 0.5f : 0.15f, 1.0f, false, 1, false, false, CVector2(0.0f, 0.0f), 1.0f);
        }
    }
    // Stored after both comparisons above, which need the old value.
    previousHealth = health;
    UpdateBar(dt);
    firstUpdate = false;
}

// Builds the whole view anew each time and then applies it. A boss bar has a fixed place on the
// screen, while others follow the entity's projected position. The bar is updated and coloured
// afterwards, even when the view is hidden.
void CComponentTakeDamageClient::UpdateBar(float dt)
{
    const CComponentTakeDamageDef* def = Def();
    CClientEntity* owner = GetOwner();
    if (!def || !owner)
        return;
    const bool player = OwnerIsPlayer();
    const float percent = GetHealthPercent();
    SBarView next;
    next.percent = percent;
    next.percentAtOnce = snapBar;
    if (def->HasBossGui()) {
        next.shown = def->DrawsGuiHealth() && showBar;
        if (next.shown) {
            // A bar index is requested for a shown boss alone. Index 2, for instance, puts the bar
            // at kBossBarTop + 2 * kBossBarStep.
            next.position = CVector2(0.0f, kBossBarTop + kBossBarStep * static_cast<float>(NextBossBarIndex()));
            next.placedAtOnce = true;
        }
        next.nameVisible = next.shown;
        next.healthVisible = true;
        snapBar = false;
    } else {
        // Other players keep their bar for as long as showBar holds, and the local player gets
        // none. Remaining entities show theirs while the damage timer runs, if the definition
        // draws one.
        const bool wanted = player ? showBar && !IsLocalPlayer()
                                   : def->DrawsGuiHealth() && showBar && damageTimer > 0.0f;
        std::int32_t pixel[2] = {0, 0};
        const CVector3 at = owner->GetSmoothedPosition() + CVector3(0.0f, def->GetGuiHealthOffset(), 0.0f);
        // A status icon alone is enough to show the tree, with name and health hidden. If the
        // point cannot be projected, nothing is shown.
        if ((wanted || statusIcon != STATUS_NONE) && ProjectToScreen(at, pixel)) {
            next.shown = true;
            next.nameVisible = wanted;
            next.healthVisible = wanted;
            next.statusVisible = statusIcon != STATUS_NONE;
            // The icon sits above the bar when there is one and moves down to take its place when
            // there is not.
            next.statusPosition = wanted ? CVector2(0.0f, -30.0f) : CVector2(0.0f, 5.0f);
            next.position = CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
            next.placedAtOnce = barHidden;
            barHidden = false;
            // Cleared in this branch only once the bar is on show, so a teleport off screen still
            // makes the fill jump when the entity comes into view.
            snapBar = false;
        } else {
            // Makes the next appearance an immediate placement, not a glide from where the bar was
            // last seen.
            barHidden = true;
        }
    }
    view = next;
    ApplyView();
    if (healthGUI)
        healthGUI->Update(dt);
    // Bosses keep the colours of their layout; other bars are coloured again on every update, so a
    // changed player colour is picked up.
    if (healthGUI && !def->HasBossGui()) {
        if (GUI::CGUIControlWrapper* bar = healthGUI->FindChild("Health"))
            bar->SetColorImmediate(player ? PlayerColour() : CColor(1.0f, 0.0f, 0.0f, 1.0f));
    }
    // Opens the gate in Render, which until now would have drawn the layout's own colours.
    coloursSet = true;
}

void CComponentTakeDamageClient::ApplyView()
{
    if (!healthGUI)
        return;
    // Used without a null check: UpdateBar returns early without a definition, and a new caller
    // must make sure of the same.
    const CComponentTakeDamageDef* def = Def();
    const bool boss = def->HasBossGui();
    // Showing a tree shows its parts: the root first, then each part's own.
    healthGUI->SetVisible(view.shown);
    if (!view.shown)
        return;
    if (GUI::CGUIControlWrapper* label = healthGUI->FindChild("Name")) {
        if (view.nameVisible) {
            // A definition without a name takes the one from SetPlayerName, except on a boss bar,
            // which uses the definition's even when empty.
            if (def->GetName().empty() && !boss)
                GUI::CGUILabelWrapper(*label).SetTextW(name);
            else
                GUI::CGUILabelWrapper(*label).SetText(def->GetName(), true);
        }
        label->SetVisible(view.nameVisible);
    }
    if (GUI::CGUIControlWrapper* bar = healthGUI->FindChild("Health")) {
        if (GUI::CProgressBar* progress = ProgressBarOf(bar)) {
            if (view.percentAtOnce)
                progress->SetValue(view.percent);
            else
                progress->SetPercent(view.percent);
        }
        bar->SetVisible(view.healthVisible);
    }
    if (!boss) {
        if (GUI::CGUIControlWrapper* status = healthGUI->FindChild("Status")) {
            if (view.statusVisible) {
                status->SetPositionImmediate(view.statusPosition);
                // The texture handle is at 2 plus the icon's value, so the order of the icons must
                // match the order of the handles.
                GUI::CGUIBitmapWrapper(*status)
                    .SetTextureId(def->GetResourceHandles()[kFirstTextureSlot + static_cast<std::size_t>(statusIcon)]);
            }
            status->SetVisible(view.statusVisible);
        }
    }
    if (view.placedAtOnce)
        healthGUI->SetPositionImmediate(view.position);
    else
        healthGUI->SetPosition(view.position);
}

void CComponentTakeDamageClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    IClientComponent::ProcessOnlineCommand(commandId, reader);
    if (commandId != SDamageMessage::kCommand || !GetOwner())
        return;
    // Every entity is offered the same payload: read a copy.
    CBitReader message = reader;
    const std::uint32_t target = message.ReadBits(16);
    const std::uint32_t amount = message.ReadBits(16);
    std::uint32_t flags = message.ReadBits(32);
    // Checked after all three reads, so a truncated message is dropped whole. The sender addresses
    // one entity by id, and the others stop here.
    if (message.HasError() || target != GetOwner()->GetId())
        return;
    const bool local = IsLocalPlayer();
    // Makes damage to the local player red, unless 0x10 or 0x40 is set, since DamageStateColour
    // tests those first.
    if (local && OwnerIsPlayer())
        flags |= 0x1;
    float scale = 0.75f;
    const CColor colour = DamageStateColour(flags);
    char number[16];
    // Critical goes before percent, so an amount with both flags shows \"!!\" and no percent sign.
    // Its scale becomes 0.75 * 1.15 = 0.8625.
    if (flags & kDamageCritical) {
        std::snprintf(number, sizeof number, "%u!!", amount);
        scale *= 1.15f;
    } else if (flags & kDamagePercent) {
        std::snprintf(number, sizeof number, "%u%%", amount);
    } else {
        std::snprintf(number, sizeof number, "%u", amount);
    }
    // Sixteen bits cap the amount at 65535, so the longest text, \"Block(65535!!)\", takes 14
    // characters and the terminator and fits.
    char text[16];
    if (flags & kDamageBlocked)
        std::snprintf(text, sizeof text, "Block(%s)", number);
    else
        std::snprintf(text, sizeof text, "%s", number);
    if (CHUDMessageManager* hud = HUDMessages())
        hud->AddFloatingTextOnEntity(text, GetOwner(), colour, scale, 0.75f, false, 0, false, CVector2(0.0f, -50.0f),
                                     5.0f);
    if (local) {
        if (CComponentAudio* audio = Audio()) {
            // Tests the health of the last applied snapshot; the amount in this message is not
            // subtracted from it.
            if (health > 0)
                audio->OnTakeDamage();
            else
                audio->OnPlayerDead();
        }
    }
}

void CComponentTakeDamageClient::OnDeath()
{
    IClientComponent::OnDeath();
    const CComponentTakeDamageDef* def = Def();
    if (!def || !GetOwner() || IsRogueLikeWorld())
        return;
    // Particles are for the explosion behaviour alone, and a handle of -1 below means that the
    // definition has none.
    if (def->GetDeadBehaviour() != CComponentTakeDamageDef::DEAD_BEHAVIOUR_EXPLOSION)
        return;
    const std::int32_t particles = def->GetResourceHandles()[kParticlesSlot];
    if (particles != -1)
        SpawnDeathParticles(particles, GetOwner()->GetSmoothedPosition());
}

void CComponentTakeDamageClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (healthGUI)
        healthGUI->Interpolate(dt, alpha);
}

void CComponentTakeDamageClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    // Needs one finished UpdateBar first, so a tree just loaded is not drawn before its view and
    // colours are set.
    if (healthGUI && coloursSet && !rogueLike)
        healthGUI->Render();
}
