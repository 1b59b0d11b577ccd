#pragma once
// A modal panel over the whole screen: a full-screen container above every
// other GUI tree, an optional dimmed backdrop and the dialog's own layout.
// While open it swallows every input event offered to it, turns its MENU
// buttons into logic events, reports OK or Cancel with a parameter to the
// object that showed it, and closes itself. The client world's end-of-level
// and death pop-up is one.

#include "core/input/InputEvent.h"
#include "game/components/ClientComponentInterfaces.h"

#include <cstdint>

namespace GUI {
class CGUIControlWrapper;
struct SGUIEvent;
} // namespace GUI

class CDialogBox;

// What keeps a stack of open dialogs (a game mode): a closing box leaves it.
class IDialogBoxOwner {
public:
    virtual void CloseDialog(CDialogBox* box) = 0;

protected:
    ~IDialogBoxOwner() = default;
};

class CDialogBox {
public:
    static constexpr std::int32_t kContainerPriority = 20001;
    static constexpr std::int32_t kBackdropPriority = 1;
    static constexpr std::int32_t kContentPriority = 2;
    static constexpr float kBackdropAlpha = 0.6f;
    static constexpr float kFadeInSeconds = 0.3f;
    static constexpr float kReferenceHeight = 1080.0f;
    static constexpr const char* kBackdropName = "BackImage";
    static constexpr const char* kEndLevelPopupPath = "GUI/EndLevelPopup.gui";
    // Results given to the opener.
    static constexpr std::int32_t kResultOk = 0;
    static constexpr std::int32_t kResultCancel = 1;
    // SetupDeathDialog's flags.
    static constexpr std::int32_t kDeathHost = 1;
    static constexpr std::int32_t kDeathMultiplayer = 2;

    // The owner (may be null, not owned) loses the box from its stack when it closes.
    explicit CDialogBox(IDialogBoxOwner* owner = nullptr) : owner(owner) {}
    CDialogBox(const CDialogBox&) = delete;
    CDialogBox& operator=(const CDialogBox&) = delete;
    virtual ~CDialogBox();

    // Builds the container (and the backdrop) around the content, which it
    // takes on success; starts hidden. False for a null content or without
    // the GUI manager's controls.
    virtual bool Init(GUI::CGUIControlWrapper* content, bool withBackdrop);
    // Init on the layout of the file; nothing is kept on failure.
    virtual bool Load(const char* path, bool withBackdrop);
    // Deletes the container with the backdrop and the content.
    virtual void ReleaseGUI();
    virtual void Update(float dt);
    virtual void Interpolate(float dt, float alpha);
    virtual void Render();
    // While open every event is consumed; a MENU logic event answers the
    // opener (DIALOG_OK 0, DIALOG_CANCEL 1, anything else nothing) and closes.
    virtual bool OnInputEvent(const SInputEvent& event);
    // While open a MENU button's activation is posted as a logic event.
    virtual void OnGUIEvent(const GUI::SGUIEvent& event);

    // False, changing nothing, while already open.
    bool Show(IDialogBoxOpener* opener);
    // Harmless when closed.
    void Close();
    // The container and the backdrop take the GUI manager's screen size.
    void Layout();

    GUI::CGUIControlWrapper* GetContent() const { return content; }
    GUI::CGUIControlWrapper* GetContainer() const { return container; }
    IDialogBoxOpener* GetOpener() const { return opener; }
    bool IsOpen() const { return open; }

    bool OpenEndLevelPopup();
    // Shows the death pop-up's parts for the flags (bit 0: this client hosts;
    // bit 1: two or more players). The result of Show.
    bool SetupDeathDialog(IDialogBoxOpener* newOpener, std::int32_t flags);

private:
    GUI::CGUIControlWrapper* content = nullptr;
    GUI::CGUIControlWrapper* container = nullptr;
    IDialogBoxOwner* owner;
    IDialogBoxOpener* opener = nullptr;
    bool open = false;
};

// The client world's end-of-level and death pop-up.
class CEndGameDialog final : public CDialogBox {
public:
    CEndGameDialog() = default;
    ~CEndGameDialog() override;
};
