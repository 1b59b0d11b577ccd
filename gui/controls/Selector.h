#pragma once
// Option controls with a left and a right arrow, mostly rows of option
// tables: the selector steps through display texts with integer values and
// draws the current text centred in its own font (GUI event 21 on every
// step); the volume selector holds a level in [0, 1] shown on a progress bar
// (GUI event 22 on every change, VolumeSelector.h). Both follow their arrows'
// activations and, while highlighted, the pad's left and right.

#include "core/math/Color.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GUI {

struct SSelectorValue {
    std::u16string text;
    std::int32_t value = 0;
};

class CSelectorDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CSelectorDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_SELECTOR; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    bool HasShadow() const { return shadow; }
    bool Wraps() const { return wrap; }
    // -1 without "FONT" or when it could not be loaded.
    std::int32_t GetFont() const { return font; }
    CControlDef* GetArrowLeftDef() const { return arrowLeft; }
    CControlDef* GetArrowRightDef() const { return arrowRight; }

private:
    void ReleaseParts();

    bool shadow = false;
    bool wrap = false;
    std::int32_t font = -1;
    CControlDef* arrowLeft = nullptr;
    CControlDef* arrowRight = nullptr;
};

class CSelector : public CControl, public IGUIEventListener {
public:
    using CControl::CControl;
    ~CSelector() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_SELECTOR; }
    void InitFromDef(CControlDef* definition) override;
    void SetVisible(bool visible) override;
    void Render() override;
    bool InterceptInput(const SInputEvent& event, bool handled) override;
    void OnGUIEvent(const SGUIEvent& event) override;

    void ClearItems();
    // With localise the name is a text key (a missing key shows as itself).
    void AddValue(const std::string& name, bool localise, std::int32_t value);
    void AddValueW(const std::u16string& text, std::int32_t value);
    // Clamped to the last value; no event. With no values the index is kept
    // as given and nothing shows until there are enough.
    void SetValue(std::uint32_t index);
    void SetWrap(bool value);
    void StepPrev();
    void StepNext();

    std::uint32_t GetCurrentIndex() const { return currentValue; }
    std::uint32_t GetValueCount() const { return static_cast<std::uint32_t>(values.size()); }
    // Null past the end.
    const SSelectorValue* GetCurrent() const { return currentValue < values.size() ? &values[currentValue] : nullptr; }
    bool Wraps() const { return wrap; }
    CControl* GetArrowLeft() const { return arrowLeft; }
    CControl* GetArrowRight() const { return arrowRight; }

private:
    void UpdateArrows();
    void SendChanged();
    void ReleaseArrows();

    std::vector<SSelectorValue> values;
    CControl* arrowLeft = nullptr;
    CControl* arrowRight = nullptr;
    bool listening = false;
    std::uint32_t currentValue = 0;
    bool wrap = false;
};

} // namespace GUI
