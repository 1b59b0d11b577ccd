// The HUD's mirror of the player's inventory in both bars, the weapon-power
// gauge, the slot uses and the bars' slot events.

#include "client/components/ComponentPlayerGUI.h"

#include "core/StringUtils.h"
#include "core/input/InputManager.h"
#include "core/math/Plane.h"
#include "core/math/Quaternion.h"
#include "engine/scene/nodes/Camera.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/session/PlayerProfile.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/ProgressBar.h"
#include "gui/hud/HUDSlot.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kDefaultRogueLikeTexture = "Textures/RogueLike/Default.tex";
constexpr std::uint16_t kEmpty = 0xFFFF;
constexpr int kFirstItemRow = 8; // slot 5 is row 13

bool IsSlotIndex(std::int32_t slot)
{
    return slot >= 0 && slot < CComponentPlayerGUI::kSlotCount;
}

} // namespace

CComponentPlayerGUI::SItemInfo CComponentPlayerGUI::DescribeItem(std::uint16_t archetypeId, std::uint16_t key) const
{
    SItemInfo info;
    CClientWorld* world = World();
    const CArchetype* archetype = world ? world->GetArchetypeManager().GetArchetype(archetypeId) : nullptr;
    if (!archetype)
        return info;
    info.known = true;
    info.rogueLikeTexture = archetype->GetRogueLikeTexture();
    info.rogueLikeColour = archetype->GetRogueLikeColor();
    if (const auto* pickup = dynamic_cast<const CComponentPickupDef*>(archetype->GetComponentDef(COMPONENT_PICKUP))) {
        info.hasPickup = true;
        info.usable = pickup->HasFlag(PICKUP_FLAG_USABLE);
        info.weapon = pickup->GetPickupType() == PICKUP_WEAPON;
        info.relic = pickup->GetPickupType() == PICKUP_RELIC;
        info.texture = pickup->GetInventoryTexture(key);
    }
    if (const auto* shoot = dynamic_cast<const CComponentShootInfoDef*>(archetype->GetComponentDef(COMPONENT_SHOOTINFO))) {
        const CVector3& rgb = shoot->GetWeaponPowerColor();
        info.hasPowerColour = true;
        info.powerColour = CColor(rgb.x, rgb.y, rgb.z, 1.0f);
    }
    return info;
}

void CComponentPlayerGUI::SlotTextures(const SItemInfo& item, std::string& texture, CColor& colour) const
{
    if (rogueLike) {
        texture = item.rogueLikeTexture.empty() ? kDefaultRogueLikeTexture : item.rogueLikeTexture;
        colour = item.rogueLikeColour;
        return;
    }
    // An item without a pickup definition shows an empty picture.
    texture = item.texture;
    colour = CColor(1.0f, 1.0f, 1.0f, 1.0f);
}

void CComponentPlayerGUI::MirrorInventory(const SNetPlayerBlock& player)
{
    const SProfileData& profile = Profile();
    const std::uint8_t usableCount = player.byte86;
    const std::uint8_t relicCount = player.byte87;
    for (CPlayerGUIBar* bar : bars)
        if (bar)
            bar->SetMode(usableCount, relicCount);

    std::uint32_t usableSeen = 0;
    std::uint32_t relicSeen = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        SSlotRecord& record = slots[static_cast<std::size_t>(i)];
        const bool relic = record.kind == 1;
        std::uint32_t& seen = relic ? relicSeen : usableSeen;
        const std::uint32_t unlocked = relic ? relicCount : usableCount;
        const std::uint16_t id = player.itemIds[i];
        if (seen >= unlocked) {
            for (CPlayerGUIBar* bar : bars)
                if (bar) {
                    bar->RefreshSlot(i, 0);
                    bar->HideSlot(i);
                }
            record.Reset();
        } else if (id == kEmpty) {
            for (CPlayerGUIBar* bar : bars)
                if (bar)
                    bar->RefreshSlot(i, relic ? 1 : 0);
            record.Reset();
        } else if (const SItemInfo item = DescribeItem(id, player.itemKeys[i]); item.known) {
            record.key = player.itemKeys[i];
            record.value = player.itemLevels[i];
            std::string texture;
            CColor colour;
            SlotTextures(item, texture, colour);
            if (!relic) {
                const int row = i + kFirstItemRow;
                const std::string keyText =
                    profile.keyBindings.kind[row] == SKeyBindings::kKindKey ? GetBoundKeyName(profile, row) : "";
                for (CPlayerGUIBar* bar : bars)
                    if (bar)
                        bar->SetSlot(i, texture, colour, item.usable || item.weapon, 1.0f, false, keyText,
                                     false);
            } else {
                for (CPlayerGUIBar* bar : bars)
                    if (bar)
                        bar->SetSlot(i, texture, colour, false, 0.0f, false, std::string(), true);
            }
            record.archetypeId = id;
            if (firstItemPending) {
                firstItemPending = false;
                ShowHelpPopup(HELP_JUVO_PICKED);
            }
        }
        // An id the manager lacks leaves the slot as it was.
        ++seen;
    }
    unlockedUsable = usableCount;
    unlockedRelic = relicCount;

    const std::uint16_t weaponId = player.heldItemId;
    if (weaponId == kEmpty) {
        for (std::size_t i = 0; i < bars.size(); ++i)
            if (bars[i])
                bars[i]->SetDefaultActiveWeapon(i == 1);
        activeWeapon.Reset();
        return;
    }
    activeWeapon.archetypeId = weaponId;
    activeWeapon.key = player.heldItemKey;
    activeWeapon.value = player.heldItemLevel;
    if (const SItemInfo item = DescribeItem(weaponId, 0); item.known) {
        std::string texture;
        CColor colour;
        SlotTextures(item, texture, colour);
        for (CPlayerGUIBar* bar : bars)
            if (bar)
                bar->SetActiveWeapon(texture, colour);
    }
}

void CComponentPlayerGUI::UpdateWeaponPower()
{
    CPlayerGUIBar* bar = bars[0];
    GUI::CGUIControlWrapper* root = bar ? bar->GetWrapper() : nullptr;
    if (!root)
        return;
    const bool armed = activeWeapon.archetypeId != -1;
    GUI::CGUIControlWrapper* gauge = root->FindChild("WeaponPower");
    if (GUI::CGUIControlWrapper* back = root->FindChild("WeaponPowerBck"))
        back->SetVisible(armed);
    if (!gauge)
        return;
    gauge->SetVisible(armed);
    const float percent = Clamp(weaponPower, 0.0f, 100.0f);
    GUI::CControl* control = gauge->GetControl();
    if (control->GetControlType() == GUI::CONTROL_TYPE_PROGRESS_BAR)
        static_cast<GUI::CProgressBar*>(control)->SetPercent(percent);
    else
        gauge->SetScale(CVector2(percent / 100.0f, 1.0f));
    const SItemInfo item = SlotItem(kActiveWeaponSlot);
    if (!item.hasPowerColour)
        return;
    const CColor& c = item.powerColour;
    gauge->SetColor(c);
    if (GUI::CGUIControlWrapper* inner = gauge->FindChild("Bck"))
        inner->SetColor(CColor(c.r * 0.5f, c.g * 0.5f, c.b * 0.5f, c.a * 0.5f));
}

bool CComponentPlayerGUI::CursorOnGround(CVector3& out) const
{
    Engine::CCamera* camera = Engine::GetActiveCamera();
    const CInputManager* input = GetInputManager();
    if (!camera || !input)
        return false;
    const CVector2 cursor = input->GetCursorPosition();
    if (!(std::fabs(cursor.x) < 1.0e6f && std::fabs(cursor.y) < 1.0e6f))
        return false;
    return camera->PixelToPlane(static_cast<std::int32_t>(cursor.x), static_cast<std::int32_t>(cursor.y),
                                CPlane(CVector3(0.0f, 1.0f, 0.0f), 0.5f), out);
}

void CComponentPlayerGUI::UpdateDecal()
{
    // The transform set last frame goes to the decal first.
    if (decal)
        decal->Flush();
    CVector3 hit;
    if (!GetOwner() || !CursorOnGround(hit))
        return; // it keeps its last transform
    const CVector3& from = GetOwner()->GetSmoothedPosition();
    CVector3 direction(hit.x - from.x, 0.0f, hit.z - from.z);
    const float length = direction.Length();
    if (!(length > 1.0e-4f))
        return;
    direction = direction * (1.0f / length);
    decalPosition = from + direction * 1.5f;
    decalHeading = std::atan2(direction.x, direction.z);
    if (decal) {
        CQuaternion rotation;
        rotation.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), decalHeading);
        decal->SetPosition(decalPosition);
        decal->SetRotation(rotation);
        decal->SetScale(CVector3(3.0f, 6.0f, 3.0f));
    }
}

// Uses

CComponentPlayerGUI::SItemInfo CComponentPlayerGUI::SlotItem(std::int32_t slot) const
{
    const SSlotRecord* record = nullptr;
    if (slot == kActiveWeaponSlot)
        record = &activeWeapon;
    else if (IsSlotIndex(slot))
        record = &slots[static_cast<std::size_t>(slot)];
    if (!record || record->archetypeId < 0)
        return {};
    return DescribeItem(static_cast<std::uint16_t>(record->archetypeId), record->key);
}

bool CComponentPlayerGUI::SlotHasItem(std::int32_t slot) const
{
    if (slot == kActiveWeaponSlot)
        return activeWeapon.archetypeId != -1;
    return IsSlotIndex(slot) && slots[static_cast<std::size_t>(slot)].archetypeId != -1;
}

void CComponentPlayerGUI::UseSlot(std::int32_t slot)
{
    if (IsSlotIndex(slot)) {
        if (IsGUIDragging() || !SlotHasItem(slot))
            return;
        const SItemInfo item = SlotItem(slot);
        if (item.usable) {
            const std::uint8_t payload = static_cast<std::uint8_t>(slot);
            SendCommand(COMMAND_USE_SLOT, &payload, 1);
        } else if (item.weapon) {
            const std::uint8_t payload[2] = {static_cast<std::uint8_t>(slot), kActiveWeaponSlot};
            SendCommand(COMMAND_MOVE_SLOT, payload, 2);
        }
    } else if (slot == kActiveWeaponSlot && activeWeapon.archetypeId != -1) {
        SendCommand(COMMAND_UNEQUIP_WEAPON, nullptr, 0);
    }
}

void CComponentPlayerGUI::UseQuickSlot(int n)
{
    if (n < 1 || n > 6)
        return;
    if (SlotHasItem(n + 4))
        UseSlot(n + 4);
}

bool CComponentPlayerGUI::SendDrop(std::int32_t slot)
{
    CVector3 direction;
    std::uint8_t useFacing = 0;
    CVector3 hit;
    if (IsUsingGamepad() && GetOwner()) {
        // The server then throws it the way the entity faces.
        direction = RotatedAroundY(CVector3(0.0f, 0.0f, -1.0f), GetOwner()->GetRotation());
        useFacing = 1;
    } else if (GetOwner() && CursorOnGround(hit)) {
        direction = hit - GetOwner()->GetPosition();
        direction.y = 0.0f;
        const float length = direction.Length();
        if (length > 0.0f)
            direction = direction * (1.0f / length);
    }
    std::uint8_t payload[8] = {};
    WriteLittleEndian32(payload, PackVector3Packed32(direction));
    payload[4] = static_cast<std::uint8_t>(slot);
    payload[5] = useFacing;
    return SendCommand(COMMAND_DROP_SLOT, payload, sizeof payload);
}

std::uint32_t CComponentPlayerGUI::GetSlotHelpFlags(bool isSkill, std::int32_t slot) const
{
    if (isSkill)
        return 8;
    const SItemInfo source = moveMode ? SlotItem(moveSource) : SItemInfo();
    if (slot == kActiveWeaponSlot) {
        if (activeWeapon.archetypeId == -1)
            return 0;
        if (moveMode)
            return source.weapon ? 26u : 18u;
        return 22;
    }
    const SItemInfo own = IsSlotIndex(slot) ? SlotItem(slot) : SItemInfo();
    if (!own.hasPickup) {
        if (!IsSlotIndex(slot) || !moveMode || !source.known)
            return 0;
        const bool fits = slot >= static_cast<std::int32_t>(unlockedRelic) || source.relic;
        return fits ? 8u : 0u;
    }
    const std::uint32_t d = own.usable || own.weapon ? 3u : 2u;
    if (!moveMode)
        return d + 4;
    bool fits = false;
    if (slot < static_cast<std::int32_t>(unlockedRelic))
        fits = source.relic;
    else if (moveSource == kActiveWeaponSlot)
        fits = own.weapon;
    else
        fits = moveSource >= static_cast<std::int32_t>(unlockedRelic) || own.relic;
    return fits ? d + 8 : d;
}

void CComponentPlayerGUI::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (event.GetType() == GUI::GUI_EVENT_ACTIVATE && HandleHelpEvent(event))
        return;
    const bool someBarShown = !bars[0] || !bars[1] || bars[0]->IsVisible() || bars[1]->IsVisible();
    if (!someBarShown)
        return;
    const CParamMap& params = event.GetParams();
    auto slotParam = [&params](const char* name) {
        std::uint32_t value = 0;
        return params.TryGetUInt(name, value) ? static_cast<std::int32_t>(value & 0x7FFFFFFF) : -1;
    };
    switch (event.GetType()) {
    case GUI::GUI_EVENT_SLOT_MOVE: {
        const std::int32_t origin = slotParam("ORIGIN");
        const std::int32_t dest = slotParam("DEST");
        auto valid = [](std::int32_t s) { return IsSlotIndex(s) || s == kActiveWeaponSlot; };
        if (!valid(origin) || !valid(dest))
            return;
        const std::uint8_t payload[2] = {static_cast<std::uint8_t>(origin), static_cast<std::uint8_t>(dest)};
        SendCommand(COMMAND_MOVE_SLOT, payload, 2);
        return;
    }
    case GUI::GUI_EVENT_SLOT_DROP: {
        const std::int32_t slot = slotParam("SLOT");
        if (!IsBusy() && (IsSlotIndex(slot) || slot == kActiveWeaponSlot))
            SendDrop(slot);
        return;
    }
    case GUI::GUI_EVENT_SLOT_USE: UseSlot(slotParam("SLOT")); return;
    case GUI::GUI_EVENT_WEAPON_ACCEPT: SendCommand(COMMAND_UNEQUIP_WEAPON, nullptr, 0); return;
    case GUI::GUI_EVENT_SECONDARY_PRESS: {
        GUI::CControl* sender = event.GetSender();
        if (!sender || sender->GetControlType() != GUI::CONTROL_TYPE_HUDSLOTITEM)
            return;
        GUI::CControl* holder = sender->GetParent();
        if (holder && holder->GetControlType() == GUI::CONTROL_TYPE_HUDSLOT)
            UseSlot(static_cast<GUI::CHUDSlot*>(holder)->GetSlotId());
        return;
    }
    case GUI::GUI_EVENT_PAD_SELECTION_MOVED: {
        const std::int32_t slot = slotParam("SLOTID");
        std::uint32_t skill = 0;
        params.TryGetUInt("SKILL", skill);
        const std::uint32_t flags = GetSlotHelpFlags(skill != 0, slot);
        for (CPlayerGUIBar* bar : bars)
            if (bar)
                bar->ShowHelpText(flags);
        if (moveMode || inspect)
            ShowAnchoredTooltip(skill != 0, slot);
        return;
    }
    case GUI::GUI_EVENT_SHOW_TOOLTIP: HandleTooltipEvent(event); return;
    case GUI::GUI_EVENT_SLOT_PICKED: {
        const std::int32_t slot = slotParam("SLOTID");
        if (SlotHasItem(slot)) {
            moveMode = true;
            moveSource = slot;
        } else {
            moveMode = false;
            moveSource = 0;
            for (CPlayerGUIBar* bar : bars)
                if (bar)
                    bar->ResetSelection();
        }
        return;
    }
    case GUI::GUI_EVENT_PAD_SELECTION_RESET: moveMode = false; return;
    default: return;
    }
}
