// The HUD's informative half: what it shows of the server's logic commands
// (notices, buffs, items taken and used, horde titles), the one-time help
// pop-ups, the three tooltip managers and the pickup check.

#include "client/components/ComponentPlayerGUI.h"

#include "client/components/ComponentAudio.h"
#include "client/components/ComponentUsableCompoundClient.h"
#include "client/hud/TooltipManager.h"
#include "core/BitStream.h"
#include "core/input/InputManager.h"
#include "engine/device/Rasterizer.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/presentation/MinimapManager.h"
#include "game/rules/GameInfo.h"
#include "game/session/GameSettings.h"
#include "game/session/PlayerProfile.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/TypedWrappers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kTolerance = 1.0e-4f;
constexpr float kHelpMarginX = 20.0f;
constexpr float kHelpMarginY = 150.0f;
constexpr const char* kGodSlot = "LoaPassive";

struct SHelpTopic {
    std::uint32_t bit;
    const char* title;
    const char* text;
};

constexpr SHelpTopic kHelpTopics[] = {
    {CComponentPlayerGUI::HELP_JUVO_PICKED, "TEXT_HELPTITLE_JUVO_PICKED", "TEXT_HELPTEXT_JUVO_PICKED"},
    {CComponentPlayerGUI::HELP_REVIVE, "TEXT_HELPTITLE_REVIVE", "TEXT_HELPTEXT_REVIVE"},
    {CComponentPlayerGUI::HELP_MEDALS, "TEXT_HELPTITLE_MEDALS", "TEXT_HELPTEXT_MEDALS"},
    {CComponentPlayerGUI::HELP_LOW_HEALTH, "TEXT_HELPTITLE_LOWHEALTH", "TEXT_HELPTEXT_LOWHEALTH"},
    {CComponentPlayerGUI::HELP_QUEST_RECEIVED, "TEXT_HELPTITLE_QUESTRECEIVED", "TEXT_HELPTEXT_QUESTRECEIVED"},
    {CComponentPlayerGUI::HELP_QUEST_FINISHED, "TEXT_HELPTITLE_QUESTFINISHED", "TEXT_HELPTEXT_QUESTFINISHED"},
};

void SetLabelKey(GUI::CGUIControlWrapper* parent, const char* name, const std::string& key)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    if (!found || found->GetControl()->GetControlType() != GUI::CONTROL_TYPE_LABEL)
        return;
    GUI::CGUILabelWrapper label(*found);
    label.SetText(key, true);
}

// A buff's time on the wire is in tenths of a second.
float FromTenths(std::int32_t tenths)
{
    return static_cast<float>(tenths) / 10.0f;
}

} // namespace

// What the HUD reaches outside itself

SProfileData* CComponentPlayerGUI::EditProfile()
{
    CPlayerProfile* profile = GetPlayerProfile();
    return profile ? &profile->GetData() : nullptr;
}

void CComponentPlayerGUI::RequestProfileSave()
{
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestSave();
}

namespace {

const CGameInfo* GameInfoOf(CClientWorld* world)
{
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

} // namespace

const SBuffInfo* CComponentPlayerGUI::FindBuffDef(std::uint16_t index) const
{
    const CGameInfo* info = GameInfoOf(World());
    return info ? info->GetBuffDef(index) : nullptr;
}

const SGodInfo* CComponentPlayerGUI::FindGodDef(std::uint32_t index) const
{
    const CGameInfo* info = GameInfoOf(World());
    return info ? info->GetGodDef(index) : nullptr;
}

const SLibraryEntry* CComponentPlayerGUI::FindLibraryEntry(const std::string& archetypeName) const
{
    const CGameInfo* info = GameInfoOf(World());
    return info ? info->FindLibraryEntry(archetypeName) : nullptr;
}

const CArchetype* CComponentPlayerGUI::FindArchetype(std::int32_t id) const
{
    CClientWorld* world = World();
    return world && id >= 0 && id < 0xFFFF ? world->GetArchetypeManager().GetArchetype(static_cast<std::uint16_t>(id))
                                           : nullptr;
}

CClientEntity* CComponentPlayerGUI::FindEntity(std::uint16_t id) const
{
    CClientWorld* world = World();
    return world ? world->GetEntityManager().GetEntityById(id).Get() : nullptr;
}

CComponentPlayerGUI::SEntityInfo CComponentPlayerGUI::DescribeEntity(const CClientEntity& entity) const
{
    SEntityInfo info;
    info.archetypeId = entity.GetArchetypeId();
    if (const CArchetype* archetype = entity.GetArchetype())
        info.archetypeName = archetype->GetName();
    info.pickup = dynamic_cast<const CComponentPickupDef*>(entity.GetDef(COMPONENT_PICKUP));
    // The usable family is filed under its base type.
    if (const auto* usable = dynamic_cast<const CComponentUsableCompoundDef*>(entity.GetDef(COMPONENT_USABLE)))
        info.usableMessage = usable->GetShowGuiMessage();
    if (auto* pickup = dynamic_cast<IPickupClientAccess*>(entity.GetComponent(COMPONENT_PICKUP))) {
        info.hasPickupClient = true;
        info.forSale = pickup->IsForSale();
        info.variant = entity.GetLastState().*SnapshotLayout::kPickupKey;
    }
    return info;
}

void CComponentPlayerGUI::PlayEntitySound(CClientEntity& entity, EEntitySound sound)
{
    if (sound == ENTITY_SOUND_USABLE_USE) {
        if (auto* usable = dynamic_cast<CComponentUsableCompoundClient*>(entity.GetComponent(COMPONENT_USABLE_COMPOUND)))
            usable->PlayUseSound();
        return;
    }
    auto* audio = dynamic_cast<CComponentAudio*>(entity.GetComponent(COMPONENT_AUDIO));
    if (!audio)
        return;
    if (sound == ENTITY_SOUND_PICKUP)
        audio->OnPickup();
    else
        audio->OnUse();
}

void CComponentPlayerGUI::PlayPanelSound(const char* name)
{
    if (panel)
        panel->GetControl()->PlaySound(name);
}

void CComponentPlayerGUI::ShowStatMessage(std::int32_t id)
{
    CClientWorld* world = World();
    if (CHUDMessageManager* messages = world ? world->GetHUDMessageManager() : nullptr)
        messages->ShowStatMessage(id);
}

void CComponentPlayerGUI::ShowLevelTitle(const std::string& text)
{
    CClientWorld* world = World();
    if (CHUDMessageManager* messages = world ? world->GetHUDMessageManager() : nullptr)
        messages->ShowLevelTitle(text);
}

void CComponentPlayerGUI::SetMinimapHidden(bool hidden)
{
    CClientWorld* world = World();
    if (CMinimapManager* minimap = world ? world->GetMinimap() : nullptr)
        minimap->SetHidden(hidden);
}

void CComponentPlayerGUI::SetMinimapRevealAll(bool reveal)
{
    CClientWorld* world = World();
    if (CMinimapManager* minimap = world ? world->GetMinimap() : nullptr)
        minimap->SetRevealAll(reveal);
}

std::uint16_t CComponentPlayerGUI::GetNearestPickup() const
{
    CClientWorld* world = World();
    const std::int16_t id = world ? world->GetEntityManager().GetNearestProposal() : -1;
    return id < 0 ? kNoEntity : static_cast<std::uint16_t>(id);
}

bool CComponentPlayerGUI::IsLeftMouseDown() const
{
    CInputManager* input = GetInputManager();
    return input && input->GetCursorPositionRef().leftHeld;
}

CVector2 CComponentPlayerGUI::GetCursor() const
{
    const CInputManager* input = GetInputManager();
    return input ? input->GetCursorPosition() : CVector2(0.0f, 0.0f);
}

CVector2 CComponentPlayerGUI::GetBackBufferSize() const
{
    const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? CVector2(static_cast<float>(rasterizer->GetBackBufferWidth()),
                                 static_cast<float>(rasterizer->GetBackBufferHeight()))
                      : CVector2(0.0f, 0.0f);
}

// The server's commands

void CComponentPlayerGUI::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    IClientComponent::ProcessOnlineCommand(commandId, reader);
    // Every field is read first: a short payload leaves the reader's error
    // set and changes nothing.
    const std::uint16_t ownId = GetOwner() ? GetOwner()->GetId() : kNoEntity;
    switch (commandId) {
    case SERVER_INVENTORY_FULL: ShowInventoryNotice("TEXT_INVENTORY_FULL"); return;
    case SERVER_NOT_ENOUGH_GOLD: ShowInventoryNotice("TEXT_NOT_ENOUGH_GOLD"); return;
    case SERVER_SKILL_ADDED: HideSkillPopUps(); return;
    case SERVER_BUFF_ADDED: {
        const std::uint16_t entity = static_cast<std::uint16_t>(reader.ReadBits(16));
        const std::uint16_t key = static_cast<std::uint16_t>(reader.ReadBits(16));
        const std::uint16_t index = static_cast<std::uint16_t>(reader.ReadBits(16));
        reader.ReadBits(16);
        const std::int32_t tenths = static_cast<std::int32_t>(reader.ReadBits(32));
        if (reader.HasError() || entity != ownId)
            return;
        const SBuffInfo* def = FindBuffDef(index);
        if (!def)
            return;
        SBuffRecord record;
        record.key = key;
        record.index = index;
        record.name = def->name;
        record.texture = def->texture;
        record.total = record.remaining = FromTenths(tenths);
        buffRecords[key] = record;
        return;
    }
    case SERVER_BUFF_REFRESHED: {
        const std::uint16_t entity = static_cast<std::uint16_t>(reader.ReadBits(16));
        const std::uint16_t key = static_cast<std::uint16_t>(reader.ReadBits(16));
        reader.ReadBits(32);
        const std::int32_t tenths = static_cast<std::int32_t>(reader.ReadBits(32));
        if (reader.HasError() || entity != ownId)
            return;
        const auto found = buffRecords.find(key);
        if (found != buffRecords.end())
            found->second.total = found->second.remaining = FromTenths(tenths);
        return;
    }
    case SERVER_BUFF_REMOVED: {
        const std::uint16_t entity = static_cast<std::uint16_t>(reader.ReadBits(16));
        const std::uint16_t key = static_cast<std::uint16_t>(reader.ReadBits(16));
        if (!reader.HasError() && entity == ownId)
            QueueBuffRemoval(key);
        return;
    }
    case SERVER_ITEM_TAKEN:
    case SERVER_ITEM_USED:
    case SERVER_USABLE_USED: {
        const std::uint16_t entity = static_cast<std::uint16_t>(reader.ReadBits(16));
        if (reader.HasError())
            return;
        if (commandId == SERVER_ITEM_TAKEN)
            OnItemTaken(entity);
        else if (commandId == SERVER_ITEM_USED)
            OnItemUsed(entity);
        else
            OnUsableUsed(entity);
        return;
    }
    case SERVER_HIDE_MINIMAP: SetMinimapHidden(true); return;
    case SERVER_REVEAL_MINIMAP: {
        const std::uint32_t flag = reader.ReadBits(8);
        if (!reader.HasError())
            SetMinimapRevealAll(flag != 0);
        return;
    }
    case SERVER_RESURRECTED_BY_ITEM: ShowStatMessage(MESSAGE_RESURRECTED_BY_ITEM); return;
    case SERVER_RESURRECTED_WITHOUT: ShowStatMessage(MESSAGE_RESURRECTED_WITHOUT); return;
    case SERVER_HORDE: {
        const std::uint32_t horde = reader.ReadBits(32);
        if (reader.HasError())
            return;
        if (horde == 0) {
            ShowLevelTitle("Bonus!");
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "Horde %u", horde);
            ShowLevelTitle(text);
        }
        return;
    }
    default: return;
    }
}

void CComponentPlayerGUI::OnLevelLoaded()
{
    IClientComponent::OnLevelLoaded();
    QueueBuffRemoval(-1);
    takenWaiting.clear();
}

void CComponentPlayerGUI::ShowNotification(const std::string& name)
{
    if (name.empty())
        return;
    const int id = NotificationTypeFromName(name.c_str());
    if (id != 0)
        ShowStatMessage(id);
}

void CComponentPlayerGUI::OnItemTaken(std::uint16_t id)
{
    CClientEntity* entity = FindEntity(id);
    if (entity && entity->IsAlive()) {
        ShowItemTaken(*entity);
        return;
    }
    // Commands arrive at once, snapshots after the interpolation delay: the
    // item may still be on its way.
    const auto waiting = [id](const STakenWaiting& entry) { return entry.id == id; };
    if (takenWaiting.size() < kMaxTakenWaiting && std::none_of(takenWaiting.begin(), takenWaiting.end(), waiting))
        takenWaiting.push_back({id, 0.0f});
}

void CComponentPlayerGUI::UpdateTakenWaiting(float dt)
{
    // The list is settled before any banner shows, so a banner's callbacks see it whole.
    std::vector<std::uint16_t> arrived;
    std::erase_if(takenWaiting, [&](STakenWaiting& entry) {
        CClientEntity* entity = FindEntity(entry.id);
        if (entity && entity->IsAlive()) {
            arrived.push_back(entry.id);
            return true;
        }
        entry.waited += dt;
        return entry.waited > kTakenWaitTime;
    });
    for (std::uint16_t id : arrived) {
        if (CClientEntity* entity = FindEntity(id))
            ShowItemTaken(*entity);
    }
}

void CComponentPlayerGUI::ShowItemTaken(CClientEntity& entity)
{
    const SEntityInfo info = DescribeEntity(entity);
    if (info.hasPickupClient && info.forSale) {
        PlayPanelSound("BUY_ITEM");
        ShowStatMessage(MESSAGE_BUY_ITEM);
    } else {
        PlayEntitySound(entity, ENTITY_SOUND_PICKUP);
        if (info.pickup)
            ShowNotification(info.pickup->GetShowMessage());
    }
    // A new library card: unlocked but not yet seen; the save comes later.
    const SLibraryEntry* entry = info.archetypeName.empty() ? nullptr : FindLibraryEntry(info.archetypeName);
    SProfileData* profile = EditProfile();
    if (entry && profile && entry->index >= 0 && entry->index < SProfileData::kLibraryCardCount &&
        profile->libraryCards[entry->index] == 0) {
        profile->libraryCards[entry->index] = 1;
        ShowStatMessage(MESSAGE_NEW_JUVO);
    }
}

void CComponentPlayerGUI::OnItemUsed(std::uint16_t id)
{
    CClientEntity* entity = FindEntity(id);
    if (!entity || !entity->IsAlive())
        return;
    PlayEntitySound(*entity, ENTITY_SOUND_USE);
    const SEntityInfo info = DescribeEntity(*entity);
    if (info.pickup)
        ShowNotification(info.pickup->GetOnUseMessage());
}

void CComponentPlayerGUI::OnUsableUsed(std::uint16_t id)
{
    CClientEntity* entity = FindEntity(id);
    if (!entity || !entity->IsAlive())
        return;
    ShowNotification(DescribeEntity(*entity).usableMessage);
    PlayEntitySound(*entity, ENTITY_SOUND_USABLE_USE);
}

// The inventory notice

void CComponentPlayerGUI::ShowInventoryNotice(const char* key)
{
    if (!notice)
        return;
    noticeTimer = kNoticeTime;
    notice->FadeIn(0.0f);
    SetLabelKey(notice, "Label", key);
}

void CComponentPlayerGUI::UpdateNotice(float dt)
{
    if (!notice)
        return;
    if (noticeTimer > kTolerance) {
        noticeTimer -= dt;
        if (noticeTimer <= kTolerance) {
            noticeTimer = 0.0f;
            notice->FadeOut(kNoticeFadeOut);
        }
    }
    notice->Update(dt);
    notice->SetEnabled(!rogueLike);
    notice->SetVisible(!rogueLike);
}

// Buffs

void CComponentPlayerGUI::QueueBuffRemoval(std::int32_t key)
{
    if (key >= 0) {
        buffRemovals.push_back(static_cast<std::uint16_t>(key));
        return;
    }
    for (const auto& [queued, record] : buffRecords)
        buffRemovals.push_back(queued);
}

void CComponentPlayerGUI::UpdateBuffs(float dt)
{
    for (std::uint16_t key : buffRemovals)
        buffRecords.erase(key);
    buffRemovals.clear();

    // The list has a fixed number of slots: the buffs after the last one
    // show once an earlier one has gone.
    std::uint32_t n = 0;
    for (auto& [key, record] : buffRecords) {
        if (n < kBuffSlots) {
            if (const SBuffInfo* def = FindBuffDef(record.index))
                buffList->SetBuff(static_cast<std::int32_t>(n), record.index, def->textureHandle, record.remaining,
                                  record.total);
            ++n;
        }
        if (record.total >= 0.0f) {
            record.remaining = std::fmin(std::fmax(record.remaining - dt, 0.0f), record.total);
            if (record.remaining <= 0.0f)
                buffRemovals.push_back(key);
        }
    }
    buffList->HideBuffsFrom(static_cast<std::int32_t>(n));

    const SGodInfo* god = FindGodDef(godIndex);
    buffList->SetLoaPassive(god ? god->passiveTextureHandle : -1);
}

// Help pop-ups

void CComponentPlayerGUI::ShowHelpPopup(std::uint32_t topic)
{
    const SProfileData& profile = Profile();
    if ((profile.hiddenHelpTopics & topic) != 0 || (helpShown & topic) != 0)
        return;
    helpShown |= topic;
    if (!helpPopup)
        return;
    const SHelpTopic* entry = nullptr;
    for (const SHelpTopic& candidate : kHelpTopics)
        if (candidate.bit == topic)
            entry = &candidate;
    helpOnScreen = topic;
    SetLabelKey(helpPopup, "HelpTitle", entry ? entry->title : "");
    SetLabelKey(helpPopup, "HelpText", entry ? entry->text : "");
    const CVector2 screen = GetBackBufferSize();
    helpPopup->SetPositionImmediate(CVector2(screen.x - kHelpMarginX, screen.y - kHelpMarginY));
    helpPopup->SetVisible(true);
}

bool CComponentPlayerGUI::HandleHelpEvent(const GUI::SGUIEvent& event)
{
    const GUI::CControl* sender = event.GetSender();
    if (!helpPopup || !sender)
        return false;
    if (sender->GetName() == "HELP_HIDE") {
        helpPopup->SetVisible(false);
        return true;
    }
    if (sender->GetName() == "HELP_HIDEALWAYS") {
        if (SProfileData* profile = EditProfile()) {
            profile->hiddenHelpTopics |= helpOnScreen;
            RequestProfileSave();
        }
        helpOnScreen = 0;
        helpPopup->SetVisible(false);
        return true;
    }
    return false;
}

// Tooltips

void CComponentPlayerGUI::CreateTooltips(const CComponentPlayerGUIDef* def)
{
    DeleteTooltips();
    if (!def)
        return;
    for (CTooltipManager*& tooltip : tooltips) {
        tooltip = new CTooltipManager;
        tooltip->Create(def->Get(CComponentPlayerGUIDef::ITEM_TOOLTIP),
                        def->Get(CComponentPlayerGUIDef::ITEM_TOOLTIP_ROGUE_LIKE),
                        def->Get(CComponentPlayerGUIDef::BUFF_TOOLTIP));
    }
}

void CComponentPlayerGUI::DeleteTooltips()
{
    for (CTooltipManager*& tooltip : tooltips) {
        delete tooltip;
        tooltip = nullptr;
    }
}

void CComponentPlayerGUI::UpdateTooltipBookkeeping()
{
    if (CTooltipManager* cursor = Tooltip(TOOLTIP_CURSOR)) {
        if (!cursorTooltipShown)
            cursor->Hide();
        if (!extraTooltipShown)
            cursor->HideExtraWindow();
    }
    cursorTooltipShown = false;
    extraTooltipShown = false;
    if (CTooltipManager* anchored = Tooltip(TOOLTIP_ANCHORED))
        if (!(IsUsingGamepad() && (moveMode || inspect)))
            anchored->Hide();
}

void CComponentPlayerGUI::ShowSlotTooltip(std::int32_t slot, const CVector2& position, bool anchored)
{
    const SSlotRecord* record = nullptr;
    if (slot == kActiveWeaponSlot)
        record = &activeWeapon;
    else if (slot >= 0 && slot < kSlotCount)
        record = &slots[static_cast<std::size_t>(slot)];
    if (!record)
        return;
    if (record->archetypeId < 0) {
        if (CTooltipManager* tooltip = Tooltip(TOOLTIP_ANCHORED))
            tooltip->Hide();
        return;
    }
    const CArchetype* archetype = FindArchetype(record->archetypeId);
    if (!archetype)
        return;
    // A relic carried in an item slot is not worn: no equipped mark.
    const bool usableSlot = slot != kActiveWeaponSlot && record->kind == 0;
    const bool noEquippedMark = !(usableSlot && SlotItem(slot).relic);
    if (anchored) {
        if (CTooltipManager* tooltip = Tooltip(TOOLTIP_ANCHORED))
            tooltip->BuildItemText(*archetype, position, true, record->key, record->value, true, noEquippedMark);
    } else if (!IsGUIDragging()) {
        if (CTooltipManager* tooltip = Tooltip(TOOLTIP_CURSOR))
            tooltip->BuildItemText(*archetype, CVector2(0.0f, 0.0f), false, record->key, record->value, true,
                                   noEquippedMark);
        cursorTooltipShown = true;
    }
}

void CComponentPlayerGUI::ShowSkillTooltip(int slot, const CVector2& position, bool anchored)
{
    if (slot < 0 || slot >= kSkillSlots)
        return;
    const CSkillDef* def = FindSkillDef(skills[static_cast<std::size_t>(slot)].id);
    if (!def)
        return;
    if (anchored) {
        if (CTooltipManager* tooltip = Tooltip(TOOLTIP_ANCHORED))
            tooltip->BuildSkillText(*def, position, true);
    } else if (!IsGUIDragging()) {
        if (CTooltipManager* tooltip = Tooltip(TOOLTIP_CURSOR))
            tooltip->BuildSkillText(*def, CVector2(0.0f, 0.0f), false);
    }
    cursorTooltipShown = true;
}

void CComponentPlayerGUI::ShowBuffTooltip(std::uint16_t index, const CVector2& position)
{
    const SBuffInfo* def = FindBuffDef(index);
    if (!def)
        return;
    if (CTooltipManager* tooltip = Tooltip(TOOLTIP_CURSOR))
        tooltip->ShowExtraText(position.x, position.y, def->description);
    extraTooltipShown = true;
}

void CComponentPlayerGUI::ShowGodTooltip(const CVector2& position)
{
    const SGodInfo* god = FindGodDef(godIndex);
    if (!god)
        return;
    if (CTooltipManager* tooltip = Tooltip(TOOLTIP_CURSOR))
        tooltip->ShowExtraText(position.x, position.y, god->passiveTextDesc);
    extraTooltipShown = true;
}

void CComponentPlayerGUI::HandleTooltipEvent(const GUI::SGUIEvent& event)
{
    const CParamMap& params = event.GetParams();
    const CVector2 cursor = GetCursor();
    const CVector2 beside(cursor.x + 25.0f, cursor.y + 25.0f);
    std::uint32_t value = 0;
    const GUI::CControl* sender = event.GetSender();
    if (sender && sender->GetName() == kGodSlot) {
        ShowGodTooltip(beside);
    } else if (params.TryGetUInt("BUFFID", value)) {
        if (value <= 0xFFFF)
            ShowBuffTooltip(static_cast<std::uint16_t>(value), beside);
    } else if (params.TryGetUInt("SLOTID", value)) {
        ShowSlotTooltip(static_cast<std::int32_t>(value & 0x7FFFFFFF), cursor, false);
    }
}

void CComponentPlayerGUI::ShowAnchoredTooltip(bool isSkill, std::int32_t slot)
{
    GUI::CGUIControlWrapper* root = bars[0] ? bars[0]->GetWrapper() : nullptr;
    if (!root)
        return;
    char name[16];
    if (isSkill)
        std::snprintf(name, sizeof name, "Skill%d", static_cast<int>(slot));
    else if (slot == kActiveWeaponSlot)
        std::snprintf(name, sizeof name, "ActiveWeapon");
    else if (slot >= 0 && slot < kSlotCount)
        std::snprintf(name, sizeof name, "Slot%d", static_cast<int>(slot));
    else
        return;
    GUI::CGUIControlWrapper* anchor = root->FindChild(name);
    if (!anchor)
        return;
    const CVector2 at = anchor->GetControl()->GetAbsolutePosition();
    if (isSkill)
        ShowSkillTooltip(static_cast<int>(slot), at, true);
    else
        ShowSlotTooltip(slot, at, true);
}

void CComponentPlayerGUI::ShowEntityTooltip(const CHandle<CClientEntity>& handle)
{
    CClientEntity* entity = handle.Get();
    CTooltipManager* tooltip = Tooltip(TOOLTIP_CURSOR);
    if (!entity || IsLeftMouseDown() || IsGUIInputCaptured() || IsUsingGamepad())
        return;
    const SEntityInfo info = DescribeEntity(*entity);
    const CArchetype* archetype = FindArchetype(info.archetypeId);
    if (!archetype || !tooltip)
        return;
    tooltip->BuildItemText(*archetype, CVector2(0.0f, 0.0f), false, info.variant, info.itemValue, false, true);
    cursorTooltipShown = true;
}

void CComponentPlayerGUI::UpdateAimTooltip()
{
    CTooltipManager* aim = Tooltip(TOOLTIP_AIM);
    if (!inspect || !IsUsingGamepad()) {
        if (aim)
            aim->Hide();
        return;
    }
    const std::uint16_t id = GetNearestPickup();
    if (id != lastAimed) {
        if (aim)
            aim->Hide();
        lastAimed = id;
    }
    if (id == kNoEntity)
        return;
    CClientEntity* entity = FindEntity(id);
    if (!entity || !entity->IsAlive())
        return;
    const SEntityInfo info = DescribeEntity(*entity);
    const CArchetype* archetype = FindArchetype(info.archetypeId);
    Engine::CCamera* camera = Engine::GetActiveCamera();
    std::int32_t pixel[2] = {0, 0};
    const CVector3 above = entity->GetSmoothedPosition() + CVector3(0.0f, 1.0f, 0.0f);
    if (archetype && aim && camera && camera->WorldToScreen(above, pixel))
        aim->BuildItemText(*archetype, CVector2(static_cast<float>(pixel[0]), static_cast<float>(pixel[1])), true,
                           info.variant, info.itemValue, false, true);
}

// The pickup check

bool CComponentPlayerGUI::CanTakePickup(const CHandle<CClientEntity>& handle)
{
    const CClientEntity* entity = handle.Get();
    if (!entity)
        return false;
    const SEntityInfo info = DescribeEntity(*entity);
    if (!info.hasPickupClient || !info.pickup)
        return false;
    const std::uint32_t flags = info.pickup->GetFlags();
    if ((flags & PICKUP_FLAG_PICK_ALWAYS) != 0)
        return true;
    if ((flags & PICKUP_FLAG_EQUIPABLE) == 0)
        return false;
    const EPickupType type = info.pickup->GetPickupType();
    if (type == PICKUP_WEAPON || type == PICKUP_GOLD)
        return true;
    if ((flags & PICKUP_FLAG_UNIQUE) != 0 && info.archetypeId >= 0)
        for (const SSlotRecord& record : slots)
            if (record.archetypeId == info.archetypeId)
                return false;
    for (std::uint32_t i = 0; i < unlockedUsable; ++i) {
        const std::size_t slot = kRelicSlots + i;
        if (slot < slots.size() && slots[slot].archetypeId < 0)
            return true;
    }
    return false;
}
