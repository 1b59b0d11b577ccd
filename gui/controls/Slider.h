#pragma once
// Carousels of child items with a previous and a next arrow. The plain
// slider shows one item at a time in place and steps with wrap-around; its
// arrows reach it through a logic event posted to the input manager, which
// the first registered slider alive takes. The cool slider (CoolSlider.h)
// shares the items, the arrows and both registrations.

#include "core/input/InputEvent.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <vector>

namespace GUI {

// The data0 of the logic event a plain slider's arrow posts.
constexpr std::int32_t kSliderLogicCode = 2;

class CSliderDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CSliderDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_SLIDER; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    CControlDef* GetArrowPrevDef() const { return arrowPrev; }
    CControlDef* GetArrowNextDef() const { return arrowNext; }
    const std::vector<CControlDef*>& GetContentDefs() const { return content; }

private:
    void ReleaseParts();

    CControlDef* arrowPrev = nullptr;
    CControlDef* arrowNext = nullptr;
    std::vector<CControlDef*> content;
};

// What both sliders share: the arrows, the items (each held once more beside
// the child reference) and the two registrations.
class CSliderBase : public CControl, public IInputReceiver, public IGUIEventListener {
public:
    using CControl::CControl;
    ~CSliderBase() override;

    void InitFromDef(CControlDef* definition) override;

    // Adds the item as a hidden child and appends it; false (nothing kept)
    // for null or a name the slider already has.
    bool AddItem(CControl* item);

    CControl* GetArrowPrev() const { return arrowPrev; }
    CControl* GetArrowNext() const { return arrowNext; }
    std::uint32_t GetCurrentItem() const { return currentItem; }
    std::uint32_t GetItemCount() const { return static_cast<std::uint32_t>(items.size()); }
    // Null past the end.
    CControl* GetItem(std::uint32_t index) const { return index < items.size() ? items[index] : nullptr; }
    bool IsListening() const { return listening; }
    bool IsReceiving() const { return receiving; }

protected:
    void ReleaseParts();
    void Unregister();

    CControl* arrowPrev = nullptr;
    CControl* arrowNext = nullptr;
    std::vector<CControl*> items;
    std::uint32_t currentItem = 0;
    bool listening = false;
    bool receiving = false;
};

class CSlider : public CSliderBase {
public:
    using CSliderBase::CSliderBase;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_SLIDER; }
    void Reset() override;
    void Update(float dt) override;
    void OnGUIEvent(const SGUIEvent& event) override;
    bool OnInputEvent(const SInputEvent& event) override;

private:
    // Item currentItem shown, the others hidden, the arrows hidden at the ends;
    // with no items only the arrows go.
    void ShowCurrent();
};

} // namespace GUI
