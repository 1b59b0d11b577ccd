#pragma once
// A message box as the GUI manager keeps it: a control tree drawn above every
// wrapped tree, offered input before them, ordered among the open boxes by
// priority, and the opener that is told the answer. The manager owns open
// boxes and deletes them when they are closed.

#include "core/input/InputEvent.h"
#include "gui/GUIEvent.h"

#include <cstdint>
#include <string>

namespace GUI {

class CControl;
class CGUIManager;
class CMsgBox;

enum EMsgBoxFlags : std::uint32_t {
    MSGBOX_ICON_ERROR = 0x1,
    MSGBOX_SPINNING = 0x2,
    MSGBOX_OK = 0x4,
    MSGBOX_CANCEL = 0x8,
    MSGBOX_NO_BACKGROUND = 0x10,
    MSGBOX_TIME = 0x20,
    MSGBOX_COUNT_DOWN = 0x40,
};

class IMsgBoxOpener {
public:
    virtual ~IMsgBoxOpener() = default;
    // 1 OK; 0 Cancel, Escape with Cancel, or the countdown ran out.
    virtual void OnMsgBoxResult(CMsgBox* box, std::int32_t result) = 0;
};

class CMsgBox : public IGUIEventListener {
public:
    static constexpr std::int32_t kEscapeKey = 27;
    static constexpr float kSpinnerDegreesPerSecond = 180.0f;

    CMsgBox(CGUIManager* manager, IMsgBoxOpener* opener, std::int32_t priority);
    ~CMsgBox() override;
    CMsgBox(const CMsgBox&) = delete;
    CMsgBox& operator=(const CMsgBox&) = delete;

    // Builds the box on a loaded layout, hidden; false for the handle -1 or a
    // layout that builds no tree.
    bool Init(std::int32_t layout, const std::string& text, bool localise, std::uint32_t boxFlags, float seconds);
    void SetText(const std::string& text, bool localise);
    void SetTextW(const std::u16string& text);
    void Show();
    void Hide();
    // A direct child of the root; null without a root.
    CControl* FindControl(const std::string& name) const;

    std::int32_t GetPriority() const { return priority; }
    IMsgBoxOpener* GetOpener() const { return opener; }
    CControl* GetRoot() const { return root; }
    std::uint32_t GetFlags() const { return flags; }
    bool IsShown() const { return shown; }
    float GetRemaining() const { return remaining; }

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

private:
    void ReleaseParts();
    // Hides the box, then tells the opener.
    void Answer(std::int32_t result);

    // The named parts: no references, the root's children hold them.
    CControl* background = nullptr;
    CControl* label = nullptr;
    CControl* okButton = nullptr;
    CControl* cancelButton = nullptr;
    CControl* spinner = nullptr;
    CControl* timeLabel = nullptr;
    CControl* countdownLabel = nullptr;
    CControl* errorIcon = nullptr;
    std::uint32_t flags = 0;
    bool listening = false;
    float elapsed = 0.0f;
    float time = 0.0f;
    float remaining = 0.0f;
    std::int32_t priority;
    bool shown = false;
};

} // namespace GUI
