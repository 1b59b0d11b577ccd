#pragma once
// A message box as the GUI manager keeps it: a control tree drawn above every
// wrapped tree, offered input before them, ordered among the open boxes by
// priority, and the opener that is told the answer. The manager owns open
// boxes and deletes them when they are closed.

#include "core/input/InputEvent.h"
#include "gui/GUIEvent.h"

#include <cstdint>

namespace GUI {

class CControl;
class CGUIManager;
class CMsgBox;

class IMsgBoxOpener {
public:
    virtual ~IMsgBoxOpener() = default;
    // 1 OK; 0 Cancel, Escape with Cancel, or the countdown ran out.
    virtual void OnMsgBoxResult(CMsgBox* box, std::int32_t result) = 0;
};

class CMsgBox : public IGUIEventListener {
public:
    CMsgBox(CGUIManager* manager, IMsgBoxOpener* opener, std::int32_t priority);
    ~CMsgBox() override;
    CMsgBox(const CMsgBox&) = delete;
    CMsgBox& operator=(const CMsgBox&) = delete;

    std::int32_t GetPriority() const { return priority; }
    IMsgBoxOpener* GetOpener() const { return opener; }
    CControl* GetRoot() const { return root; }
    bool IsShown() const { return shown; }

    void Update(float dt);
    void Render();
    // False while the tree is hidden or disabled.
    bool HandleInput(const SInputEvent& event, bool handled);
    void ResetInputState();
    void OnResolutionChanged();
    void OnGUIEvent(const SGUIEvent& event) override;

protected:
    CGUIManager* manager;
    IMsgBoxOpener* opener;
    // One reference, released with the box.
    CControl* root = nullptr;
    float elapsed = 0.0f;
    std::int32_t priority;
    bool shown = false;
};

} // namespace GUI
