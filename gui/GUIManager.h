#pragma once
// The GUI service: one instance for the program, created at start-up after
// the input manager. It is the resource manager of .gui layouts (kind 24),
// the factory of control trees built from them, the keeper of the top-level
// wrappers handed to game code (not owned), the input receiver that offers
// input to the open message boxes and then to the wrapped trees, the registry
// of GUI event listeners, the owner of message boxes and of the help tooltip,
// and the holder of the screen size layouts are laid out against.
// Main thread, apart from opening and closing boxes, which only queue.

#include "core/input/InputEvent.h"
#include "engine/resources/ResourceManager.h"
#include "gui/GUIDef.h"
#include "gui/GUIEvent.h"
#include "gui/MsgBox.h"

#include <cstdint>
#include <string>
#include <vector>

class CCriticalSection;

namespace GUI {

class CControl;
class CControlDef;
class CEdit;
class CGUIControlWrapper;

class CGUIManager : public CResourceManager<CGUIDef, kResourceGui>, public IInputReceiver, public IMsgBoxOpener {
public:
    static constexpr const char* kDefaultFontPath = "Fonts/Arial16.fnt";
    static constexpr const char* kHelpTooltipPath = "GUI/HelpTooltip.gui";
    static constexpr int kMsgBoxLayoutCount = 5;
    static constexpr const char* kMsgBoxLayouts[kMsgBoxLayoutCount] = {
        "GUI/MessageBoxes/DefaultMsgBox.gui", "GUI/MessageBoxes/DoorMsgBox.gui", "GUI/MessageBoxes/MapTutorial.gui",
        "GUI/MessageBoxes/EndOfDemo.gui", "GUI/MessageBoxes/EndOfQuest.gui"};

    CGUIManager() = default;
    ~CGUIManager() override;
    CGUIManager(const CGUIManager&) = delete;
    CGUIManager& operator=(const CGUIManager&) = delete;

    // Replaces the program's instance with a new one and runs its Init; false
    // (and no instance) when Init fails.
    static bool Create();
    static void Destroy();

    // Shuts down first, so a second Init starts clean. Fails without the
    // default font or one of the message-box layouts.
    bool Init() override;
    void Shutdown() override;
    CGUIDef* CreateResource(int param) override;

    // Bare control trees with one reference, the caller's; null when nothing
    // could be built.
    CControl* CreateControlTree(CControlDef* definition);
    // The root holds the layout handle, so the layout stays loaded while it lives.
    CControl* InstantiateGUI(std::int32_t handle);
    CControl* InstantiateGUIFile(const char* path);

    // New top-level wrappers, entered in the list; the caller owns and
    // deletes them. Null when no tree could be built.
    CGUIControlWrapper* LoadGUI(const char* path);
    CGUIControlWrapper* LoadGUIResource(std::int32_t handle);
    CGUIControlWrapper* CreateWrappedControl(std::int32_t type);
    CGUIControlWrapper* CreateFromDef(CControlDef* definition);
    // Used by the wrappers themselves; removal takes the first occurrence.
    void AddWrapper(CGUIControlWrapper* wrapper);
    bool RemoveWrapper(CGUIControlWrapper* wrapper);
    std::size_t GetWrapperCount() const { return wrappers.size(); }

    // "DEFAULT_CONTROL_%u" from a counter that runs for the whole program.
    std::string GenerateDefaultName();

    // Per frame.
    void Update(float dt);
    // After the game's own GUI: the boxes, the drag icon, the tooltip.
    void Render();
    void SnapInterpolation();
    // Boxes first, then the wrapped trees by descending root priority.
    bool HandleInput(const SInputEvent& event);
    bool OnInputEvent(const SInputEvent& event) override { return HandleInput(event); }
    // Re-lays out the root, the open boxes and every wrapped tree; true.
    bool SetResolution(std::uint32_t width, std::uint32_t height);
    std::uint32_t GetScreenWidth() const { return screenWidth; }
    std::uint32_t GetScreenHeight() const { return screenHeight; }

    // Listeners, called in registration order; null and duplicates are ignored.
    void AddEventListener(IGUIEventListener* listener);
    void RemoveEventListener(IGUIEventListener* listener);
    // A listener added during the broadcast is called in the same pass.
    void SendGUIEvent(const SGUIEvent& event);

    // Message boxes. A queued box joins the open ones at the next update; a
    // closed one is deleted then.
    // A hidden box on one of the layouts (0 to 4), queued for opening; the
    // caller shows it. Null when the layout is not loaded or builds no tree.
    CMsgBox* OpenMsgBox(std::int32_t layout, IMsgBoxOpener* opener, const std::string& text, bool localise,
                        std::uint32_t flags, std::int32_t priority, float time);
    CMsgBox* OpenDefaultMsgBox(IMsgBoxOpener* opener, const std::string& text, bool localise, std::uint32_t flags,
                               std::int32_t priority, float time);
    // A shown box on the default layout that closes itself when answered.
    bool ShowMsgBox(const std::string& text, bool localise, std::uint32_t flags, std::int32_t priority, float time);
    void QueueMsgBoxOpen(CMsgBox* box);
    // A box already queued for closing is left as it is: it is deleted once.
    void CloseMsgBox(CMsgBox* box);
    void OnMsgBoxResult(CMsgBox* box, std::int32_t result) override;
    // Boxes of ShowMsgBox not answered yet.
    std::int32_t GetOwnMsgBoxCount() const { return static_cast<std::int32_t>(ownBoxes.size()); }
    std::size_t GetOpenMsgBoxCount() const { return openBoxes.size(); }
    std::int32_t GetMsgBoxLayout(int index) const
    {
        return index >= 0 && index < kMsgBoxLayoutCount ? layouts[index] : -1;
    }

    // Help tooltip, for the controls.
    void ShowHelpTooltip(const std::string& textKey, CControl* owner);
    // Hides it only when it shows the control's text.
    void HideHelpTooltip(CControl* control);
    CControl* GetHelpTooltip() const { return tooltip; }

    void SetDragging(bool value) { dragging = value; }
    bool IsDragging() const { return dragging; }
    // Among the visible drag targets of start's tree, or of every wrapped
    // tree without start, the one nearest to the dragged control below
    // *bestDistance; the caller initialises both.
    void FindDropTarget(CControl* dragged, CControl* start, float value, CControl** best, float* bestDistance);

    // Some wrapped control is under the cursor (as of the last update).
    bool IsInputCaptured() const { return cursorOverGUI; }
    std::int32_t GetInputDevice() const { return activePadSeen; }
    // Kept for game code; nothing in the GUI reads it.
    void SetPadFlag(std::int32_t pad, std::int32_t value);
    std::int32_t GetPadFlag(std::int32_t pad) const { return pad >= 0 && pad < 4 ? padFlags[pad] : 0; }
    void SetTextFocus(CEdit* edit) { textFocus = edit; }
    void ClearTextFocus() { textFocus = nullptr; }
    CEdit* GetTextFocus() const { return textFocus; }

    // The font of labels without their own; -1 when it could not be loaded.
    std::int32_t GetDefaultFont() const { return defaultFont; }
    // The screen-sized container centred on the screen; null before Init.
    CControl* GetRoot() const { return root; }
    // Hidden, for the HUD's dragged items; may be null.
    CControl* GetDragIcon() const { return dragIcon; }

private:
    CGUIControlWrapper* Wrap(CControl* tree);
    void LayOutRoot();
    void ProcessFinishedOwnBoxes();
    void ProcessBoxQueues();
    void SortWrappers();
    void SortBoxes();

    CControl* root = nullptr;
    std::vector<CGUIControlWrapper*> wrappers;
    bool wrappersSorted = false;
    std::int32_t defaultFont = -1;
    bool registered = false;
    std::uint32_t controlCounter = 0;
    char nameBuffer[64] = {};
    std::int32_t activePadSeen = 0;
    std::int32_t padFlags[4] = {};
    bool dragging = false;
    CControl* tooltip = nullptr;
    CControl* tooltipOwner = nullptr;
    std::uint32_t screenWidth = 1;
    std::uint32_t screenHeight = 1;
    CCriticalSection* wrapperLock = nullptr;
    CCriticalSection* boxLock = nullptr;
    std::vector<IGUIEventListener*> listeners;
    CEdit* textFocus = nullptr;
    CControl* dragIcon = nullptr;
    bool cursorOverGUI = false;
    std::vector<CMsgBox*> openBoxes;
    std::vector<CMsgBox*> ownBoxes;
    std::vector<CMsgBox*> finishedOwnBoxes;
    std::vector<CMsgBox*> boxesToOpen;
    std::vector<CMsgBox*> boxesToClose;
    bool boxesSorted = false;
    std::int32_t layouts[kMsgBoxLayoutCount] = {-1, -1, -1, -1, -1};
};

} // namespace GUI

// The program's GUI manager (GUI::CGUIManager::Create and Destroy).
bool CreateGUIManager();
void DestroyGUIManager();
GUI::CGUIManager* GetGUIManager();
inline GUI::CGUIManager* GetGUIManagerInstance() { return GetGUIManager(); }
