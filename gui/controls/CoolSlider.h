#pragma once
// The slider that game code fills and steers by index: the selected item in
// the middle and, with more than two visible items, its neighbours one
// separation to either side. Its arrows reach it through GUI events.

#include "gui/controls/Slider.h"

#include <cstdint>

namespace GUI {

class CCoolSliderDef : public CSliderDef {
public:
    using CSliderDef::CSliderDef;

    EGUIControlType GetType() const override { return CONTROL_TYPE_COOLSLIDER; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    std::uint32_t GetSeparationX() const { return separationX; }
    std::uint32_t GetVisibleItems() const { return visibleItems; }

private:
    std::uint32_t separationX = 0;
    std::uint32_t visibleItems = 0;
};

class CCoolSlider : public CSliderBase {
public:
    using CSliderBase::CSliderBase;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_COOLSLIDER; }
    void InitFromDef(CControlDef* definition) override;
    // Every item goes; the arrows stay shown for the next filling.
    void Reset() override;
    void OnGUIEvent(const SGUIEvent& event) override;
    // Registered like the plain slider, but takes no input events.
    bool OnInputEvent(const SInputEvent&) override { return false; }

    // Any index is accepted: the neighbours are found by wrapping.
    void SelectItem(std::uint32_t index);
    std::uint32_t GetSeparationX() const { return separationX; }

private:
    std::uint32_t separationX = 0;
    std::uint32_t visibleItems = 0;
};

} // namespace GUI
