/*
 * Runs the HUD of a player: inventory bars, stat panels, buffs, popups, tooltips and screen
 * overlays. ApplyServerState copies the network state into members and reacts to changes such as
 * lost health, a new medal or death. Update writes those members into the controls and advances
 * controls and timers; UpdateVisuals blends them, and RenderLocalPlayer draws the list that
 * GetDrawnParts assembles. Bars come in a normal and a rogue-like form, at index 0 and 1, and the
 * kind of world picks the one in use. Init acquires layouts, textures and registrations, which
 * Deinit gives back.
 */
#include "client/components/ComponentPlayerGUI.h"

#include "client/components/ComponentAudio.h"
#include "client/hud/TooltipManager.h"

#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "core/math/Vector2.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/effects/DecalManager.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentStatsDef.h"
#include "game/components/StatValue.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/GameInfo.h"
#include "game/session/PlayerProfile.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDPlayerStats.h"
#include "net/Client.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::int32_t kBlendSourceAlpha = 4;
constexpr std::int32_t kBlendInverseSourceAlpha = 5;
constexpr float kReferenceHeight = 1080.0f;
constexpr std::uint32_t kBarUsableSlots = 6;
constexpr std::uint32_t kBarRelicSlots = 5;
constexpr const char* kSkillButtonLayout = "GUI/MenuSkillButton.gui";
constexpr const char* kDefaultRogueLikeWeapon = "Textures/RogueLike/Exclamation.tex";
constexpr const char* kHeartTextures[3] = {"Textures/GUI/Heart.tex", "Textures/GUI/Heart_2.tex",
                                           "Textures/GUI/Heart_border.tex"};

// The rogue-like panel's labels, in the order of rogueLikeTexts.
constexpr const char* kRogueLikeLabels[9] = {"Health", "Juvo",        "Gold",            "Lifes",     "Medals",
                                             "Stat_Health", "Stat_Damage", "Stat_AttackRate", "Stat_Speed"};

// The control's own type tag is checked before the static_cast. Null comes back for a missing
// wrapper, a missing control or another type, and the bar's methods then do nothing.
GUI::CHUDInventory* InventoryOf(GUI::CGUIControlWrapper* wrapper)
{
    GUI::CControl* control = wrapper ? wrapper->GetControl() : nullptr;
    return control && control->GetControlType() == GUI::CONTROL_TYPE_HUDINVENTORY
               ? static_cast<GUI::CHUDInventory*>(control)
               : nullptr;
}

// Same guard as InventoryOf, for the stats panel: a layout whose root is another kind of control
// yields null instead of a bad cast.
GUI::CHUDPlayerStats* PlayerStatsOf(GUI::CGUIControlWrapper* wrapper)
{
    GUI::CControl* control = wrapper ? wrapper->GetControl() : nullptr;
    return control && control->GetControlType() == GUI::CONTROL_TYPE_PLAYER_STATS
               ? static_cast<GUI::CHUDPlayerStats*>(control)
               : nullptr;
}

// A layout of the definition, or null.
GUI::CGUIControlWrapper* LoadLayout(const CComponentPlayerGUIDef* def, CComponentPlayerGUIDef::EResource resource)
{
    GUI::CGUIManager* manager = GetGUIManager();
    // Without a definition the handle is -1, which the next line turns into null. The caller owns
    // a wrapper that is returned.
    const std::int32_t handle = def ? def->Get(resource) : -1;
    return manager && handle >= 0 ? manager->LoadGUIResource(handle) : nullptr;
}

// Clearing the pointer lets Deinit run twice, once by call and once from the destructor, without a
// double delete.
template <typename T> void DeleteAndClear(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

std::u16string Nickname(const SProfileData& profile)
{
    std::u16string name;
    // Stops at the first zero unit or at the array's length, since a nickname that fills the array
    // has no terminator.
    for (int i = 0; i < SProfileData::kNicknameUnits && profile.nickname[i] != 0; ++i)
        name.push_back(profile.nickname[i]);
    return name;
}

} // namespace

// The buff list

CPlayerGUIBuffList::~CPlayerGUIBuffList()
{
    // The list owns its wrapper; code that keeps a pointer to it must not use it after the list is
    // gone.
    delete wrapper;
}

bool CPlayerGUIBuffList::CreateSlots(std::uint32_t count)
{
    // False without a wrapper, which Init treats as a failure.
    if (!wrapper)
        return false;
    // The view is a short-lived typed front for the wrapper and is built anew for each call.
    GUI::CGUIBuffsWrapper view(*wrapper);
    return view.CreateSlots(count);
}

void CPlayerGUIBuffList::SetBuff(std::int32_t slot, std::uint16_t index, std::int32_t texture, float remaining,
                                 float total)
{
    if (!wrapper)
        return;
    GUI::CGUIBuffsWrapper view(*wrapper);
    view.SetBuff(slot, index, texture, remaining, total);
}

void CPlayerGUIBuffList::HideBuffsFrom(std::int32_t slot)
{
    if (!wrapper)
        return;
    GUI::CGUIBuffsWrapper view(*wrapper);
    view.HideBuffsFrom(slot);
}

void CPlayerGUIBuffList::SetLoaPassive(std::int32_t texture)
{
    if (!wrapper)
        return;
    GUI::CGUIBuffsWrapper view(*wrapper);
    view.SetLoaPassive(texture);
}

// The bar

CPlayerGUIBar::~CPlayerGUIBar()
{
    // The bar owns its wrapper, as the buff list does.
    delete wrapper;
}

void CPlayerGUIBar::CreateSlots(std::uint32_t usable, std::uint32_t relic, bool rogueLike)
{
    // Does nothing when the layout's root is not an inventory control.
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->CreateSlots(usable, relic, rogueLike);
}

void CPlayerGUIBar::SetSkillCount(std::uint32_t count)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->SetSkillCount(count);
}

void CPlayerGUIBar::SetMode(std::uint32_t usable, std::uint32_t relic)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->SetMode(usable, relic);
}

// The second parameter is unnamed and ignored; the control needs the slot alone.
void CPlayerGUIBar::RefreshSlot(std::int32_t slot, std::int32_t)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->RefreshSlot(slot);
}

void CPlayerGUIBar::HideSlot(std::int32_t slot)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->HideSlot(slot);
}

void CPlayerGUIBar::SetSlot(std::int32_t slot, const std::string& texture, const CColor& colour, bool usable,
                            float cooldown, bool locked, const std::string& keyText, bool noCooldown)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->SetSlot(slot, texture, colour, usable, cooldown, locked, keyText, noCooldown);
}

void CPlayerGUIBar::SetActiveWeapon(const std::string& texture, const CColor& colour)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->SetActiveWeapon(texture, colour, false);
}

void CPlayerGUIBar::SetDefaultActiveWeapon(bool rogueLike)
{
    GUI::CHUDInventory* bar = InventoryOf(wrapper);
    if (!bar)
        return;
    // The normal bar's own default picture; the rogue-like one shows a mark.
    if (rogueLike)
        bar->SetActiveWeapon(kDefaultRogueLikeWeapon, CColor(1.0f, 1.0f, 1.0f, 1.0f), false);
    else
        bar->SetDefaultActiveWeapon(false);
}

void CPlayerGUIBar::EndItemDrags()
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->EndItemDrags();
}

void CPlayerGUIBar::ResetSelection()
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->ResetSelection();
}

void CPlayerGUIBar::ShowHelpText(std::uint32_t flags)
{
    if (GUI::CHUDInventory* bar = InventoryOf(wrapper))
        bar->ShowHelpText(flags);
}

void CPlayerGUIBar::SetVisible(bool visible)
{
    // Visibility and enabling go through the wrapper itself, so they work whatever type the root
    // control has.
    if (wrapper)
        wrapper->SetVisible(visible);
}

bool CPlayerGUIBar::IsVisible() const
{
    // A bar without a wrapper counts as hidden.
    return wrapper && wrapper->IsVisible();
}

void CPlayerGUIBar::SetEnabled(bool enabled)
{
    if (wrapper)
        wrapper->SetEnabled(enabled);
}

// Life cycle

CComponentPlayerGUI::CComponentPlayerGUI(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def)
{
    // The first kRelicSlots slots get kind 1 and the rest kind 0. Init sets the same values again,
    // so a second Init starts from the same layout.
    for (int i = 0; i < kSlotCount; ++i)
        slots[static_cast<std::size_t>(i)].kind = i < kRelicSlots ? 1 : 0;
}

CComponentPlayerGUI::~CComponentPlayerGUI()
{
    // The qualified call names this class's version; it is harmless after an earlier Deinit
    // because released members are reset to null, false or -1.
    CComponentPlayerGUI::Deinit();
}

void CComponentPlayerGUI::SetBars(CPlayerGUIBar* normal, CPlayerGUIBar* rogueLikeBar)
{
    // Takes ownership of both bars, either of which may be null. The current ones are deleted
    // first, so neither may be passed in again. Bars set before Init stop it from building its
    // own.
    delete bars[0];
    delete bars[1];
    bars = {normal, rogueLikeBar};
}

void CComponentPlayerGUI::SetBuffList(CPlayerGUIBuffList* list)
{
    // Takes ownership and deletes the list held so far, which must therefore not be the argument.
    delete buffList;
    buffList = list;
}

void CComponentPlayerGUI::SetPopups(GUI::CGUIControlWrapper* help, GUI::CGUIControlWrapper* inventoryNotice)
{
    // Takes ownership of both popups after deleting the present ones; null is accepted for either.
    delete helpPopup;
    delete notice;
    helpPopup = help;
    notice = inventoryNotice;
}

bool CComponentPlayerGUI::Init(std::uint32_t initValue)
{
    // A chain of stages, each run while ok still holds. Without a GUI manager the stages that need
    // one are skipped and do not count as failures. After a failure the remaining assignments
    // still run, so the members are in a known state for Deinit.
    bool ok = IClientComponent::Init(initValue);
    const auto* def = dynamic_cast<const CComponentPlayerGUIDef*>(GetDef());
    GUI::CGUIManager* gui = GetGUIManager();

    if (ok) {
        for (int i = 0; i < kSlotCount; ++i)
            slots[static_cast<std::size_t>(i)].kind = i < kRelicSlots ? 1 : 0;
        // Builds bars when neither has been installed from outside. A layout that does not load
        // leaves its entry null without failing Init.
        if (!bars[0] && !bars[1]) {
            const CComponentPlayerGUIDef::EResource layouts[2] = {CComponentPlayerGUIDef::INVENTORY,
                                                                  CComponentPlayerGUIDef::INVENTORY_ROGUE_LIKE};
            for (std::size_t i = 0; i < 2; ++i) {
                if (GUI::CGUIControlWrapper* wrapper = LoadLayout(def, layouts[i])) {
                    bars[i] = new CPlayerGUIBar(wrapper);
                    bars[i]->CreateSlots(kBarUsableSlots, kBarRelicSlots, i == 1);
                }
            }
        }
        // The flag prevents a second registration and tells Deinit whether there is one to undo.
        if (gui && !guiListener) {
            gui->AddEventListener(this);
            guiListener = true;
        }
    }
    if (ok && gui) {
        panel = LoadLayout(def, CComponentPlayerGUIDef::PLAYER_STATS);
        rogueLikePanel = LoadLayout(def, CComponentPlayerGUIDef::PLAYER_STATS_ROGUE_LIKE);
        // Both forms of the panel are required, whichever kind of world is being played.
        ok = panel && rogueLikePanel;
    }
    if (ok && gui) {
        // Set to false first, so a layout that does not load counts as a failure just like slots
        // that cannot be created.
        ok = false;
        if (GUI::CGUIControlWrapper* wrapper = LoadLayout(def, CComponentPlayerGUIDef::BUFFS)) {
            // The list owns the wrapper from here on; the local pointer stays usable below because
            // the list keeps the same object.
            SetBuffList(new CPlayerGUIBuffList(wrapper));
            ok = buffList->CreateSlots(kBuffSlots);
            wrapper->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
        }
    }
    if (ok && gui) {
        helpPopup = LoadLayout(def, CComponentPlayerGUIDef::HELP_DIALOG);
        ok = helpPopup != nullptr;
        // Loaded but hidden until there is help to show.
        if (helpPopup)
            helpPopup->SetVisible(false);
    }
    if (ok && !inputReceiver) {
        // Registered once, and guarded by a flag in the same way as the GUI listener.
        if (CInputManager* input = GetInputManager()) {
            input->AddReceiver(this);
            inputReceiver = true;
        }
    }
    if (ok && gui)
        CreateTooltips(def);
    if (ok) {
        if (Engine::CTextureManager* textures = Engine::GetTextureManager()) {
            // Three pictures of each sort, of which ApplyServerState later picks one stain and one
            // low-life overlay. Adding i to the first enumerator needs the three values of each
            // group to be consecutive.
            for (std::size_t i = 0; i < 3; ++i) {
                const CComponentPlayerGUIDef::EResource stain =
                    static_cast<CComponentPlayerGUIDef::EResource>(CComponentPlayerGUIDef::DAMAGE_STAINS_01 + i);
                const CComponentPlayerGUIDef::EResource low =
                    static_cast<CComponentPlayerGUIDef::EResource>(CComponentPlayerGUIDef::LOW_LIFE_01 + i);
                stains[i] = textures->Acquire(CComponentPlayerGUIDef::kResourceNames[stain], 2);
                lowLifes[i] = textures->Acquire(CComponentPlayerGUIDef::kResourceNames[low], 2);
                hearts[i] = textures->Acquire(kHeartTextures[i], 2);
            }
        }
    }
    if (ok && gui) {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        Engine::CDecalManager* decals = rasterizer ? rasterizer->GetDecalManager() : nullptr;
        const std::int32_t handle = def ? def->Get(CComponentPlayerGUIDef::SKILL_TARGET_DECAL) : -1;
        // The cast wraps -4 to 252, since the parameter is an unsigned byte.
        decal = decals && handle >= 0 ? decals->CreateDecalWrapper(handle, 0, static_cast<std::uint8_t>(-4)) : nullptr;
        ok = decal != nullptr;
        if (decal)
            decal->Flush();
    }
    // Acquired by name here and released in Deinit, where -1 means that nothing is held.
    if (ok && gui)
        skillButtonLayout = gui->Acquire(kSkillButtonLayout);

    // The counters start from the saved values instead of counting up.
    const SProfileData& profile = Profile();
    // Health and juvo start at 0 and are filled in once a server state has arrived. Gold and
    // medals are snapped to the profile's values.
    if (GUI::CHUDPlayerStats* stats = PlayerStatsOf(panel)) {
        const CArchetypeManager* archetypes = World() ? &World()->GetArchetypeManager() : nullptr;
        const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
        // A negative selectedMask means no mask, so it is not used for the lookup.
        const SMaskInfo* mask = info && profile.selectedMask >= 0 ? info->GetMaskDef(profile.selectedMask) : nullptr;
        if (mask && !mask->texture.empty())
            stats->SetMaskTexture(mask->texture);
        stats->SetPlayerStats(Nickname(profile), 0, 0, 0.0f, profile.gold, profile.medals, -1, 0);
        stats->SnapCounters(profile.gold, profile.medals);
    }
    // Serves as the base for the comparison in ApplyServerState: with 12 medals saved, a first
    // state of 12 is silent and one of 13 announces a medal.
    medals = profile.medals;
    // Comes after the bars, panels and buff list have been made, because it hides those that exist
    // at this moment.
    SetHUDVisible(false);
    if (ok && gui) {
        notice = LoadLayout(def, CComponentPlayerGUIDef::INVENTORY_MSG);
        ok = notice != nullptr;
        // A fade of zero length hides the notice at once; SetHUDVisible does not cover it.
        if (notice)
            notice->FadeOut(0.0f);
    }
    SetMinimapHidden(false);
    noticeTimer = 0.0f;
    helpShown = 0;
    helpOnScreen = 0;
    firstItemPending = true;
    SetInitialised(ok);
    return ok;
}

// Undoes Init. The receiver and listener registrations must go before this object does, since the
// input and GUI managers would otherwise be left with a pointer to it. Each step tests or resets
// its member, so it also works after an Init that stopped halfway.
void CComponentPlayerGUI::Deinit()
{
    DeleteAndClear(notice);
    buffRecords.clear();
    buffRemovals.clear();
    DeleteAndClear(decal);
    if (inputReceiver) {
        // The manager is asked for again because it may already be gone; the flag is cleared
        // either way.
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        inputReceiver = false;
    }
    DeleteAndClear(buffList);
    DeleteAndClear(helpPopup);
    DeleteAndClear(panel);
    DeleteAndClear(rogueLikePanel);
    DeleteAndClear(bars[0]);
    DeleteAndClear(bars[1]);
    if (guiListener) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->RemoveEventListener(this);
        guiListener = false;
    }
    DeleteTooltips();
    if (skillButtonLayout != -1) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->Release(skillButtonLayout);
        skillButtonLayout = -1;
    }
    ReleaseTextures();
    // The choices index the texture arrays just released, so they return to none.
    chosenStain = -1;
    chosenLowLife = -1;
    IClientComponent::Deinit();
}

void CComponentPlayerGUI::ReleaseTextures()
{
    Engine::CTextureManager* textures = Engine::GetTextureManager();
    for (std::array<std::int32_t, 3>* set : {&stains, &lowLifes, &hearts}) {
        for (std::int32_t& handle : *set) {
            if (handle != -1 && textures)
                textures->Release(handle);
            // Reset even when the texture manager is gone, so a handle is not released twice or
            // drawn later.
            handle = -1;
        }
    }
}

void CComponentPlayerGUI::SetHUDVisible(bool visible)
{
    // Remembers the wish and passes it to the bars, both panels and the buff list. Popups,
    // tooltips and the notice have a visibility of their own.
    hudVisible = visible;
    for (CPlayerGUIBar* bar : bars)
        if (bar)
            bar->SetVisible(visible);
    for (GUI::CGUIControlWrapper* wrapper : {panel, rogueLikePanel, buffList ? buffList->GetWrapper() : nullptr})
        if (wrapper)
            wrapper->SetVisible(visible);
}

// What the client reaches

CClientWorld* CComponentPlayerGUI::World() const
{
    // Null without an owner; callers test it and fall back to a default.
    return GetOwner() ? GetOwner()->GetWorld() : nullptr;
}

bool CComponentPlayerGUI::SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size)
{
    CClientWorld* world = World();
    // False without a world, with a world client that is not a CClient, or when sending fails.
    auto* client = world ? dynamic_cast<CClient*>(world->GetWorldClient()) : nullptr;
    return client && client->SendLogicCommand(commandId, payload, size);
}

const SProfileData& CComponentPlayerGUI::Profile() const
{
    // A static object, so the returned reference stays valid when there is no profile.
    static const SProfileData defaults;
    const CPlayerProfile* profile = GetPlayerProfile();
    return profile ? profile->GetData() : defaults;
}

bool CComponentPlayerGUI::IsClientBlocked() const
{
    CClientWorld* world = World();
    const IClientWorldClient* client = world ? world->GetWorldClient() : nullptr;
    // True while the console takes typing or the game is paused; without a client nothing is
    // blocked.
    return client && (client->IsConsoleTyping() || client->IsPaused());
}

std::int32_t CComponentPlayerGUI::GetActivePad() const
{
    const CInputManager* input = GetInputManager();
    return input ? input->GetActivePad() : 0;
}

bool CComponentPlayerGUI::IsUsingGamepad() const
{
    const CInputManager* input = GetInputManager();
    return input && input->IsUsingGamepad();
}

bool CComponentPlayerGUI::IsGUIInputCaptured() const
{
    const GUI::CGUIManager* gui = GetGUIManager();
    return gui && gui->IsInputCaptured();
}

bool CComponentPlayerGUI::IsGUIDragging() const
{
    const GUI::CGUIManager* gui = GetGUIManager();
    return gui && gui->IsDragging();
}

// The HUD's own sounds are the entity's.
void CComponentPlayerGUI::PlaySound(const char* name)
{
    if (auto* audio = GetOwner() ? dynamic_cast<CComponentAudio*>(GetOwner()->GetComponent(COMPONENT_AUDIO)) : nullptr)
        audio->PlaySound(name);
}

// Over the entity: flung, half size, for a second.
void CComponentPlayerGUI::AddFloatingText(const char* text, const CColor& colour)
{
    CClientWorld* world = World();
    CHUDMessageManager* messages = world ? world->GetHUDMessageManager() : nullptr;
    if (!messages || !GetOwner())
        return;
    messages->AddFloatingText(text, GetOwner()->GetSmoothedPosition(), colour, 0.5f, 1.0f, false, 1, false, false,
                              CVector2(0.0f, 0.0f), 1.0f);
}

const CSkillDef* CComponentPlayerGUI::FindSkillDef(std::uint8_t id) const
{
    CClientWorld* world = World();
    const CGameInfo* info = world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
    // The id kNoSkill marks an empty slot and gives null without a lookup.
    return info && id != kNoSkill ? info->GetSkillDefById(id) : nullptr;
}

std::int16_t CComponentPlayerGUI::GetRemainingLives() const
{
    CClientWorld* world = World();
    return world ? world->GetLives() : 0;
}

bool CComponentPlayerGUI::IsRogueLikeWorld() const
{
    CClientWorld* world = World();
    return world && world->IsRogueLike();
}

// The server's state

void CComponentPlayerGUI::ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state)
{
    IClientComponent::ApplyServerState(player, state);
    CRandom& random = GetGlobalRandom();

    // Health is compared with the previous state's value. The first state is exempt, as there is
    // no earlier one to have lost health from. Each further loss restarts the timer and draws a
    // stain afresh.
    if (state.health < health && !firstStatePending) {
        flashOn = true;
        flashTimer = kDamageFlashTime;
        chosenStain = static_cast<std::int32_t>(random.RangeInt(0, 2));
    }
    health = state.health;
    maxHealth = state.*SnapshotLayout::kHealthStat;

    // 20 % of the maximum by multiplication: a maximum of 0 never counts.
    const bool low = health != 0 && static_cast<std::uint64_t>(health) * 5u <= maxHealth;
    // With a maximum of 100, a health of 20 is low (20 * 5 = 100) and 21 is not (105). The popup,
    // the sound and the choice of overlay belong to the moment of crossing, so staying low does
    // not repeat them.
    if (low && !lowHealthOn) {
        pulsePhase = 0.0f;
        chosenLowLife = static_cast<std::int32_t>(random.RangeInt(0, 2));
        ShowHelpPopup(HELP_LOW_HEALTH);
        PlaySound("ON_LOW_HEALTH");
    } else if (!low) {
        chosenLowLife = -1;
    }
    // Stored after the comparison above, which needs the earlier value.
    lowHealthOn = low;

    statHealth = player.healthStat;
    statDamage = player.damageStat;
    speed = HalfToFloat(player.movementSpeed);
    // A half float can hold infinity or NaN; 0 is shown instead.
    if (!std::isfinite(speed))
        speed = 0.0f;
    // Brings the range 0 to 255 down to 0 to 1: 51 becomes 0.2.
    attackRate = static_cast<float>(player.attackRate) / 255.0f;
    if (const CArchetype* archetype = GetOwner() ? GetOwner()->GetArchetype() : nullptr) {
        // The server sends the rate as a fraction of the stat's maximum.
        if (const auto* stats = dynamic_cast<const CComponentStatsDef*>(archetype->GetComponentDef(COMPONENT_STATS))) {
            const float maximum = stats->GetStatMax(STAT_ATTACK_RATE);
            // With a maximum of 2.5, the 0.2 from above becomes 0.5. A maximum that is not finite,
            // not positive or a million and more is not used; the stat's own value takes its place
            // as the factor.
            attackRate *= std::isfinite(maximum) && maximum > 0.0f && maximum < 1.0e6f
                              ? maximum
                              : stats->GetStat(STAT_ATTACK_RATE);
        }
    }
    extraLives = player.extraLives;
    gold = player.gold;
    juvo = static_cast<float>(player.value104);
    weaponPower = static_cast<float>(player.value100);

    const std::uint32_t newMedals = player.value78;
    // Announces an increase, whatever its size, once. A lower count is taken over silently.
    if (newMedals > medals) {
        ShowHelpPopup(HELP_MEDALS);
        AddFloatingText("Medal Found!", CColor(1.0f, 0.0f, 0.0f, 1.0f));
    }
    medals = newMedals;

    skillCount = 0;
    for (std::size_t i = 0; i < kSkillSlots; ++i) {
        skills[i].id = player.castSlots[i];
        // Counts the filled slots; the bars receive the total below.
        if (skills[i].id != kNoSkill)
            ++skillCount;
    }

    // stateWord0 still holds the flags of the previous state here. It must not be overwritten
    // before this comparison, or death and revival would go unnoticed.
    const bool wasDead = (stateWord0 & SnapshotLayout::kWord0Dead) != 0;
    const bool dead = (state.flags & SnapshotLayout::kWord0Dead) != 0;
    for (CPlayerGUIBar* bar : bars)
        if (bar) {
            // Both bars are told, so the one not in use is up to date as well.
            bar->SetSkillCount(skillCount);
        }
    // rogueLike is the value that the last Update read from the world.
    CPlayerGUIBar* current = bars[rogueLike ? 1 : 0];
    if (dead && !wasDead) {
        // A drag in progress is ended on both bars before the current one is hidden, so no item
        // stays attached to the cursor of a dead player.
        for (CPlayerGUIBar* bar : bars)
            if (bar)
                bar->EndItemDrags();
        if (current) {
            current->SetVisible(false);
            current->SetEnabled(false);
        }
    } else if (!dead && wasDead && current) {
        // Brings the bar back on the change from dead to alive, not on each state of a living
        // player.
        current->SetVisible(true);
        current->SetEnabled(true);
    }

    MirrorInventory(player);

    stateWord0 = state.flags;
    if (health == 0)
        QueueBuffRemoval(-1);
    // Saved before frenzy is reassigned, so the text appears when the flag turns on and not for
    // every state that carries it.
    const bool wasFrenzy = frenzy;
    stateWord1 = state.flags2;
    frenzy = (stateWord1 & SnapshotLayout::kWord1Frenzy) != 0;
    if (frenzy && !wasFrenzy)
        AddFloatingText("TAVORAK", CColor(1.0f, 0.3f, 0.9f, 1.0f));

    // Cleared at the end, after the damage check has made use of it.
    firstStatePending = false;
    godIndex = player.godIndex;
}

// Per frame

void CComponentPlayerGUI::Update(float dt)
{
    // Read first, since the enabling of bars and panels and the skill tooltips below all depend on
    // it.
    rogueLike = IsRogueLikeWorld();
    IClientComponent::Update(dt);

    if (buffList)
        UpdateBuffs(dt);
    // The values are written before the controls are advanced further down, so the controls work
    // with this frame's data.
    UpdatePanels();
    UpdateSkillButtons();
    UpdateSkillTimers(dt);
    UpdateWeaponPower();

    if (bars[0]) {
        // Both bars are advanced, but one alone is enabled: the normal bar here, the rogue-like
        // one below.
        bars[0]->SetEnabled(!rogueLike);
        if (GUI::CGUIControlWrapper* wrapper = bars[0]->GetWrapper())
            wrapper->Update(dt);
    }
    if (bars[1]) {
        bars[1]->SetEnabled(rogueLike);
        if (GUI::CGUIControlWrapper* wrapper = bars[1]->GetWrapper())
            wrapper->Update(dt);
    }
    if (panel) {
        panel->SetEnabled(!rogueLike);
        panel->Update(dt);
    }
    if (rogueLikePanel) {
        rogueLikePanel->SetEnabled(rogueLike);
        rogueLikePanel->Update(dt);
    }
    if (helpPopup) {
        helpPopup->SetEnabled(!rogueLike);
        helpPopup->Update(dt);
    }
    if (GUI::CGUIControlWrapper* wrapper = buffList ? buffList->GetWrapper() : nullptr)
        wrapper->Update(dt);
    for (CTooltipManager* tooltip : tooltips)
        if (tooltip)
            tooltip->Update(dt);
    if (!rogueLike && bars[0] && bars[0]->GetWrapper()) {
        // The buttons are found by name, "Skill0" upwards. A layout may lack some of them; those
        // are passed over.
        for (int slot = 0; slot < kSkillSlots; ++slot) {
            char name[8];
            std::snprintf(name, sizeof name, "Skill%d", slot);
            GUI::CGUIControlWrapper* button = bars[0]->GetWrapper()->FindChild(name);
            if (button && button->GetControl()->IsUnderCursor())
                ShowSkillTooltip(slot, GetCursor(), false);
        }
    }

    flashTimer -= dt;
    // Ends the flash and holds the timer at 0, so it does not run on into negative values.
    if (flashTimer <= 0.0f) {
        flashOn = false;
        flashTimer = 0.0f;
    }
    // Advances 4 radians a second, so one pulse of the low-life overlay takes about 1.57 seconds.
    pulsePhase += 4.0f * dt;
    if (castLockOn) {
        castLockTimer += dt;
        // The lock ends when the timer reaches the duration: with a duration of 0.5 it is off at
        // exactly 0.5. The negated form also ends it if either value is NaN.
        if (!(castLockDuration > castLockTimer))
            castLockOn = false;
    }

    UpdateTooltipBookkeeping();
    UpdateDecal();
    UpdateNotice(dt);
    UpdateTakenWaiting(dt);
    UpdateAimTooltip();
}

void CComponentPlayerGUI::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    // Both bars are blended whichever one is shown; missing parts are skipped here and in the
    // loops below.
    for (CPlayerGUIBar* bar : bars)
        if (bar && bar->GetWrapper())
            bar->GetWrapper()->Interpolate(dt, alpha);
    for (GUI::CGUIControlWrapper* wrapper :
         {helpPopup, panel, rogueLikePanel, buffList ? buffList->GetWrapper() : nullptr})
        if (wrapper)
            wrapper->Interpolate(dt, alpha);
    for (CTooltipManager* tooltip : tooltips)
        if (tooltip)
            tooltip->Interpolate(dt, alpha);
    if (decal)
        decal->Interpolate(dt, alpha);
    if (notice)
        notice->Interpolate(dt, alpha);
}

void CComponentPlayerGUI::RenderLocalPlayer(bool rogueLikeLevel)
{
    IClientComponent::RenderLocalPlayer(rogueLikeLevel);
    const SDrawnParts parts = GetDrawnParts(rogueLikeLevel);
    // Runs one step past the last control, so tooltips whose place is after all the controls are
    // still drawn. With an empty list the loop body runs once, for the tooltips.
    for (std::size_t i = 0; i <= parts.controls.size(); ++i) {
        if (i == parts.tooltipsAt)
            for (ETooltip which : {TOOLTIP_CURSOR, TOOLTIP_AIM, TOOLTIP_ANCHORED})
                if (CTooltipManager* tooltip = tooltips[which])
                    tooltip->Render(rogueLikeLevel);
        if (i < parts.controls.size())
            parts.controls[i]->Render();
    }
    // Drawn last, over every control and tooltip.
    for (const auto& [texture, alpha] : parts.overlays)
        RenderOverlay(texture, alpha);
}

// Sets the order of drawing without drawing. The controls still belong to their wrappers, so the
// result must not outlive a Deinit.
CComponentPlayerGUI::SDrawnParts CComponentPlayerGUI::GetDrawnParts(bool rogueLikeLevel) const
{
    SDrawnParts parts;
    auto add = [&parts](GUI::CGUIControlWrapper* wrapper) {
        if (wrapper)
            parts.controls.push_back(wrapper->GetControl());
    };
    // A rogue-like level leaves out the notice, the buff list and the help popup.
    if (!rogueLikeLevel)
        add(notice);
    if (CPlayerGUIBar* bar = bars[rogueLikeLevel ? 1 : 0])
        add(bar->GetWrapper());
    if (!rogueLikeLevel)
        add(buffList ? buffList->GetWrapper() : nullptr);
    // Marks the place between the bar and the panels. With notice, bar and buff list present it is
    // 3, so tooltips cover those three while the help popup and the panel cover the tooltips.
    parts.tooltipsAt = parts.controls.size();
    if (!rogueLikeLevel)
        add(helpPopup);
    add(rogueLikeLevel ? rogueLikePanel : panel);
    // The remaining time doubles as the alpha: a flash is opaque while a second or more is left
    // and then fades, with 0.25 seconds left giving 0.25.
    if (flashOn && chosenStain >= 0 && stains[static_cast<std::size_t>(chosenStain)] >= 0)
        parts.overlays.emplace_back(stains[static_cast<std::size_t>(chosenStain)], Clamp(flashTimer, 0.0f, 1.0f));
    // The sine is moved from -1..1 to 0..1. The phase is set to 0 when health turns low, so the
    // pulse begins at half strength.
    if (lowHealthOn && chosenLowLife >= 0 && lowLifes[static_cast<std::size_t>(chosenLowLife)] >= 0)
        parts.overlays.emplace_back(lowLifes[static_cast<std::size_t>(chosenLowLife)],
                                    (std::sin(pulsePhase) + 1.0f) * 0.5f);
    return parts;
}

void CComponentPlayerGUI::RenderOverlay(std::int32_t texture, float alpha)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    // A negative texture handle is refused here as well, so the method can be called on its own.
    if (!primitives || texture < 0)
        return;
    // Covers the whole screen whatever the resolution, with the texture stretched to fit.
    const CVector2 size(static_cast<float>(rasterizer->GetWidth()), static_cast<float>(rasterizer->GetHeight()));
    primitives->DrawTexturedRect(CVector2(0.0f, 0.0f), size, texture, CVector2(0.0f, 0.0f), CVector2(1.0f, 1.0f),
                                 0.0f, CColor(1.0f, 1.0f, 1.0f, alpha), 0, kBlendSourceAlpha,
                                 kBlendInverseSourceAlpha);
}

// The panels

std::string CComponentPlayerGUI::FormatLives(std::int32_t lives)
{
    // Two bytes a life, up to 32 lives, within the 64-byte buffer: the
    // last space gives way to the terminator.
    char buffer[kLabelBuffer] = {};
    std::size_t used = 0;
    // A negative count gives an empty text and 3 gives "X X X ". The upper limit protects the
    // loop: snprintf returns the length it wanted to write, so with more marks used would pass the
    // buffer's end and the remaining size would wrap around.
    const std::int32_t marks = lives < 0 ? 0 : (lives > kMaxLifeMarks ? kMaxLifeMarks : lives);
    for (std::int32_t i = 0; i < marks; ++i)
        used += static_cast<std::size_t>(std::snprintf(buffer + used, sizeof buffer - used, "X "));
    (void)used;
    return buffer;
}

void CComponentPlayerGUI::WriteRogueLikeLabel(const char* name, const char* text)
{
    // The text is kept even without a panel, so GetRogueLikeLabel can still answer. The name table
    // and rogueLikeTexts must have the same length and order.
    for (std::size_t i = 0; i < rogueLikeTexts.size(); ++i)
        if (std::strcmp(kRogueLikeLabels[i], name) == 0)
            rogueLikeTexts[i] = text;
    GUI::CGUIControlWrapper* found = rogueLikePanel ? rogueLikePanel->FindChild(name) : nullptr;
    // A child that is missing or is not a label is left alone.
    if (!found || found->GetControl()->GetControlType() != GUI::CONTROL_TYPE_LABEL)
        return;
    GUI::CGUILabelWrapper label(*found);
    label.SetText(text, false);
}

std::string CComponentPlayerGUI::GetRogueLikeLabel(const char* name) const
{
    for (std::size_t i = 0; i < rogueLikeTexts.size(); ++i)
        if (std::strcmp(kRogueLikeLabels[i], name) == 0)
            return rogueLikeTexts[i];
    // A name that is not in the table gives an empty string.
    return {};
}

void CComponentPlayerGUI::UpdatePanels()
{
    const SProfileData& profile = Profile();
    // Lives come from the world, while the other figures below were stored by ApplyServerState.
    const std::int16_t lives = GetRemainingLives();
    if (GUI::CHUDPlayerStats* stats = PlayerStatsOf(panel)) {
        // Both panels are refreshed in either kind of world; Update merely enables one of them.
        stats->SetPlayerStats(Nickname(profile), health, maxHealth, juvo, gold, medals, lives, extraLives);
        stats->SetStatValues(statHealth, statDamage, speed, attackRate);
    }

    if (rogueLikePanel) {
        if (GUI::CGUIControlWrapper* found = rogueLikePanel->FindChild("PlayerName"))
            if (found->GetControl()->GetControlType() == GUI::CONTROL_TYPE_LABEL) {
                GUI::CGUILabelWrapper label(*found);
                // The nickname is in 16-bit units and goes through the wide setter, unlike the
                // narrow texts below.
                label.SetTextW(Nickname(profile));
            }
    }
    char text[kLabelBuffer];
    // The PRIu32 macros supply the right format for a 32-bit count on each platform.
    std::snprintf(text, sizeof text, "HP: %" PRIu32 "/%" PRIu32, health, maxHealth);
    WriteRogueLikeLabel("Health", text);
    // The doubled percent sign prints one: 42.5 gives "Juvo: 42.5%".
    std::snprintf(text, sizeof text, "Juvo: %.1f%%", static_cast<double>(juvo));
    WriteRogueLikeLabel("Juvo", text);
    std::snprintf(text, sizeof text, "Gold: %" PRIu32, gold);
    WriteRogueLikeLabel("Gold", text);
    // The temporary string lives until the call has returned, so its c_str is valid throughout.
    WriteRogueLikeLabel("Lifes", FormatLives(lives).c_str());
    std::snprintf(text, sizeof text, "Medals: %" PRIu32, medals);
    WriteRogueLikeLabel("Medals", text);
    std::snprintf(text, sizeof text, "He: %d", statHealth);
    WriteRogueLikeLabel("Stat_Health", text);
    std::snprintf(text, sizeof text, "Dmg: %d", statDamage);
    WriteRogueLikeLabel("Stat_Damage", text);
    // Two decimals: the rate of 0.5 worked out in ApplyServerState reads "AtRt: 0.50".
    std::snprintf(text, sizeof text, "AtRt: %.2f", static_cast<double>(attackRate));
    WriteRogueLikeLabel("Stat_AttackRate", text);
    std::snprintf(text, sizeof text, "Spd: %.2f", static_cast<double>(speed));
    WriteRogueLikeLabel("Stat_Speed", text);
}
