/*
 * Builds a row of effect slots from one template and then addresses them by child name alone.
 * CreateSlots has to run first: SetBuff, SetLoaPassive and HideBuffsFrom look their slots up by
 * name. Each slot keeps its buff id and puts it into the tooltip events that it raises on hover
 * changes and from Update.
 */
#include "gui/hud/HUDBuffs.h"

#include "core/defs/ParamMap.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/ControlParts.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace GUI {

namespace {

// Sixteen bytes hold the name for every 32-bit number: "Buff-2147483648" is 15 characters plus the
// terminator.
std::string BuffName(std::int64_t i)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "Buff%lld", static_cast<long long>(i));
    return buffer;
}

} // namespace

CHUDBuffsDef::~CHUDBuffsDef() { ReleasePart(slot); }

void CHUDBuffsDef::Clear()
{
    ReleasePart(slot);
    CControlDef::Clear();
}

void CHUDBuffsDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // Reading again overwrites the pointer, so the earlier template is released first.
    ReleasePart(slot);
    slot = ReadPartDef(GetManager(), block, "SLOT");
}

// The passive takes x 0 and the numbered slots follow at 48, 96 and so on. After a failure the
// slots already placed stay as children, and count covers just the numbered ones.
bool CHUDBuffs::CreateSlots(std::uint32_t n)
{
    const auto* buffsDef = dynamic_cast<const CHUDBuffsDef*>(GetDef());
    CControlDef* slotDef = buffsDef ? buffsDef->GetSlotDef() : nullptr;
    CGUIManager* manager = GetManager();
    CVector2 p(0.0f, 0.0f);
    // One instance of the template, or null when it is not a buff slot.
    auto instance = [&]() -> CControl* {
        CControl* control = slotDef && manager ? manager->CreateControlTree(slotDef) : nullptr;
        if (control && control->GetControlType() != CONTROL_TYPE_BUFFS_SLOT) {
            control->Release();
            control = nullptr;
        }
        return control;
    };
    auto place = [&](CControl* control, const std::string& slotName) {
        control->SetName(slotName);
        control->SetPosition(p);
        control->SetVisible(false);
        p.x += kSlotStep;
        AddChild(control);
        // The parent holds the slot from here on, so the creation reference is given back.
        control->Release();
    };
    CControl* passive = instance();
    if (!passive)
        return false;
    place(passive, "LoaPassive");
    for (std::uint32_t i = 0; i < n; ++i) {
        CControl* slot = instance();
        if (!slot)
            return false;
        static_cast<CBuffsSlot*>(slot)->SetBuffId(0);
        ++count;
        place(slot, BuffName(i));
    }
    return true;
}

void CHUDBuffs::SetBuff(std::int32_t i, std::uint16_t buffId, std::int32_t textureId, float current, float maximum)
{
    // A negative or too large i gives a name that no slot has, and the call is ignored.
    auto* slot = dynamic_cast<CBuffsSlot*>(FindChild(BuffName(i)));
    if (!slot)
        return;
    slot->SetBuffId(buffId);
    slot->SetVisible(true);
    slot->SetIcon(textureId);
    slot->SetCooldown(current, maximum);
}

void CHUDBuffs::SetLoaPassive(std::int32_t textureId)
{
    auto* slot = dynamic_cast<CBuffsSlot*>(FindChild("LoaPassive"));
    if (!slot)
        return;
    slot->SetVisible(textureId != -1);
    slot->SetIcon(textureId);
    slot->SetCooldown(0.0f, 0.0f);
}

// The 64-bit counter takes both the signed first and the unsigned count without a mixed
// comparison. With 8 slots, first 3 hides Buff3 to Buff7.
void CHUDBuffs::HideBuffsFrom(std::int32_t first)
{
    // No slot has a negative number: starting at 0 hides the same ones.
    for (std::int64_t i = std::max<std::int32_t>(first, 0); i < static_cast<std::int64_t>(count); ++i)
        ShowPart(FindChild(BuffName(i)), false);
}

void CBuffsSlot::SetIcon(std::int32_t textureId)
{
    if (auto* bitmap = dynamic_cast<CBitmap*>(FindChild("ItemBitmap")))
        bitmap->SetTextureId(textureId);
}

void CBuffsSlot::SetCooldown(float current, float maximum)
{
    CControl* overlay = FindChild("Cooldown");
    if (!overlay)
        return;
    const float w = overlay->GetSize().x;
    // No maximum (the passive's slot) would divide 0 by 0.
    const float height = maximum > 0.0f ? (1.0f - current / maximum) * w : 0.0f;
    // With width 40, current 3 and maximum 12 the height is (1 - 0.25) * 40 = 30; it reaches 0
    // when current equals maximum.
    overlay->SetSize(CVector2(w, height));
}

void CBuffsSlot::Send(std::int32_t type)
{
    CGUIManager* manager = GetManager();
    if (!manager)
        return;
    CParamMap params;
    params.SetUInt("BUFFID", buffId);
    manager->SendGUIEvent(SGUIEvent(this, type, 0, &params));
}

void CBuffsSlot::Update(float dt)
{
    CControl::Update(dt);
    // Repeated on each update, so when SetBuff changes the slot under a resting cursor, the next
    // event carries the new id.
    if (IsUnderCursor())
        Send(GUI_EVENT_SHOW_TOOLTIP);
}

void CBuffsSlot::OnHoverBegin(bool propagate)
{
    CControl::OnHoverBegin(propagate);
    Send(GUI_EVENT_SHOW_TOOLTIP);
}

void CBuffsSlot::OnHoverEnd(bool propagate)
{
    CControl::OnHoverEnd(propagate);
    Send(GUI_EVENT_HIDE_BUFF_TOOLTIP);
}

} // namespace GUI
