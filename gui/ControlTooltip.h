#pragma once
// A control's help text. The manager has one tooltip: it shows the text of
// the control the cursor rests on (never during a drag) and hides it when
// that control loses the cursor or its input state. An empty text is off.

#include <string>

namespace GUI {

class CControl;
class CGUIManager;

class CHelpTooltip {
public:
    const std::string& GetText() const { return text; }
    void SetText(const std::string& value) { text = value; }

    // The owner's hover changed: shown on hover, hidden otherwise.
    void OnHoverChanged(CGUIManager* manager, CControl* owner, bool hovered) const;
    // The owner lost its input state: hidden if it shows this text.
    void Hide(CGUIManager* manager, CControl* owner) const;

private:
    std::string text;
};

} // namespace GUI
