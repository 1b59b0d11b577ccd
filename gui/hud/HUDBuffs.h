#pragma once
// The HUD row of active effects: the passive's slot "LoaPassive" and the
// numbered slots "Buff%d", all instances of one SLOT template of buff slots.
// A buff slot shows an icon and a cooldown overlay, and asks for its effect's
// tooltip while the cursor rests on it (event 15) and hides it after (16).
// Listeners tell the slots apart by these names.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>

namespace GUI {

class CHUDBuffsDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CHUDBuffsDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_HUDBUFFS; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetSlotDef() const { return slot; }

private:
    CControlDef* slot = nullptr;
};

class CBuffsSlotDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_BUFFS_SLOT; }
};

class CHUDBuffs : public CControl {
public:
    // The slots' distance along x.
    static constexpr float kSlotStep = 48.0f;

    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_HUDBUFFS; }

    // False when an instance is missing or not a buff slot; creation stops there.
    bool CreateSlots(std::uint32_t n);
    void SetBuff(std::int32_t i, std::uint16_t buffId, std::int32_t textureId, float current, float maximum);
    // -1 hides the passive's slot.
    void SetLoaPassive(std::int32_t textureId);
    void HideBuffsFrom(std::int32_t first);
    std::uint32_t GetCount() const { return count; }

private:
    std::uint32_t count = 0;
};

class CBuffsSlot : public CControl {
public:
    using CControl::CControl;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_BUFFS_SLOT; }
    void Update(float dt) override;
    void OnHoverBegin(bool propagate) override;
    void OnHoverEnd(bool propagate) override;

    void SetBuffId(std::uint32_t id) { buffId = id; }
    std::uint32_t GetBuffId() const { return buffId; }
    // -1 shows no texture.
    void SetIcon(std::int32_t textureId);
    // The overlay's target height is (1 - current / maximum) of its width; a
    // maximum of 0 or below shows none.
    void SetCooldown(float current, float maximum);

private:
    void Send(std::int32_t type);

    std::uint32_t buffId = 0;
};

} // namespace GUI
