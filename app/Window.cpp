/*
 * Runs the game's window on top of the platform's native one. Create opens it and resets its
 * state; PumpMessages drains the native events through HandleEvent, which passes buttons, wheel,
 * characters and focus changes to the input manager. Two flags track closing: closeRequested lasts
 * for one pump, quitSeen until the next successful Create. The cursor's grab follows full screen
 * and focus, its visibility whether a gamepad is in use.
 */
#include "app/Window.h"

#include "core/input/InputManager.h"
#include "platform/MessageBox.h"

namespace {

std::uint32_t BitsPerPixel(std::uint32_t format)
{
    // 16-bit desktop formats are the only ones below 32 bits a display offers.
    constexpr std::uint32_t kR5G6B5 = 12;
    constexpr std::uint32_t kX1R5G5B5 = 13;
    // Any other value, unknown ones included, counts as 32 bits.
    return format == kR5G6B5 || format == kX1R5G5B5 ? 16 : 32;
}

} // namespace

bool CWindow::Create(const char* newTitle, bool wantFullScreen, const SDisplayMode& mode,
                     const SDisplayMode& fallback, bool& fellBack)
{
    // The old window goes first, so Create may be called again on a living object; if the native
    // creation then fails, no window is left.
    Destroy();
    fellBack = false;
    bool refused = false;
    // A false return means that no window opened. A refused full screen mode still returns true
    // and is reported through the last argument.
    if (!native.Create(newTitle, mode.width, mode.height, BitsPerPixel(mode.format), wantFullScreen, fallback.width,
                       fallback.height, refused))
        return false;
    if (refused) {
        Platform::ShowMessageBox("Error", "Fullscreen display mode not supported.");
        fellBack = true;
    }
    title = newTitle ? newTitle : "";
    width = refused ? fallback.width : mode.width;
    height = refused ? fallback.height : mode.height;
    fullScreen = native.IsFullScreen();
    created = true;
    closeRequested = false;
    quitSeen = false;
    UpdateCursorClip();
    return true;
}

void CWindow::Destroy()
{
    if (!created)
        return;
    ReleaseCursor();
    // The cursor is shown again before the native window goes, so that the flag and the real state
    // agree when the next window opens.
    if (!cursorVisible) {
        native.SetCursorVisible(true);
        cursorVisible = true;
    }
    native.Destroy();
    created = false;
}

bool CWindow::SetMode(std::uint32_t newWidth, std::uint32_t newHeight, bool newFullScreen)
{
    if (newFullScreen == fullScreen && newWidth == width && newHeight == height)
        return true;
    width = newWidth;
    height = newHeight;
    const bool done = native.SetMode(newWidth, newHeight, newFullScreen);
    // Read back because the request may not have been met; UpdateCursorClip below grabs according
    // to this value, so it has to be set first.
    fullScreen = native.IsFullScreen();
    UpdateCursorClip();
    return done;
}

void CWindow::UpdateCursorClip()
{
    if (CInputManager* input = GetInputManager())
        input->LatchUsingGamepad();
    native.SetGrab(fullScreen);
}

void CWindow::ReleaseCursor()
{
    native.SetGrab(false);
}

void CWindow::HandleEvent(const Platform::SWindowEvent& event)
{
    using EKind = Platform::SWindowEvent::EKind;
    CInputManager* input = GetInputManager(); // none before the application starts
    switch (event.kind) {
    case EKind::Quit:
        quitSeen = true;
        break;
    case EKind::CloseRequested:
        RequestClose();
        break;
    case EKind::FocusGained:
        if (input)
            input->Activate();
        UpdateCursorClip();
        break;
    case EKind::FocusLost:
        if (input) {
            // The up messages of buttons let go elsewhere never come.
            input->OnLeftButtonUp();
            input->OnRightButtonUp();
            input->OnMiddleButtonUp();
            input->Deactivate();
        }
        // Lets the cursor reach other windows while the game is in the background; FocusGained
        // takes the grab back.
        ReleaseCursor();
        break;
    case EKind::Resized:
        break;
    case EKind::Input:
        if (!input)
            break;
        // One event can carry several messages, handled in order. A button that is neither left
        // nor right is passed on as the middle one.
        for (int i = 0; i < event.messageCount; ++i) {
            const Platform::SInputMessage& message = event.messages[i];
            using EMessage = Platform::SInputMessage::EKind;
            using EButton = Platform::EMouseButton;
            switch (message.kind) {
            case EMessage::MouseButtonDown:
                if (message.button == EButton::Left)
                    input->OnLeftButtonDown();
                else if (message.button == EButton::Right)
                    input->OnRightButtonDown();
                else
                    input->OnMiddleButtonDown();
                break;
            case EMessage::MouseButtonUp:
                if (message.button == EButton::Left)
                    input->OnLeftButtonUp();
                else if (message.button == EButton::Right)
                    input->OnRightButtonUp();
                else
                    input->OnMiddleButtonUp();
                break;
            case EMessage::MouseWheel:
                input->OnMouseWheel(message.wheelDelta);
                break;
            case EMessage::Char:
                input->OnChar(message.character);
                break;
            }
        }
        break;
    }
}

bool CWindow::PumpMessages()
{
    bool keep = true;
    Platform::SWindowEvent event;
    while (native.PollEvent(event)) {
        HandleEvent(event);
        // A quit ends the loop at once and leaves later events unread, whereas a close request
        // lets the queue run empty.
        if (quitSeen) {
            keep = false;
            break;
        }
        keep = !closeRequested;
    }
    // Catches a RequestClose made between pumps when no event arrived and the loop never ran.
    if (quitSeen || closeRequested)
        keep = false;
    UpdateCursorVisibility();
    // A close request makes one pump return false. A caller that carries on regardless gets true
    // from the next pump, unless quitSeen is set, which is not cleared here.
    closeRequested = false;
    return keep;
}

void CWindow::UpdateCursorVisibility()
{
    CInputManager* input = GetInputManager();
    const bool hide = input && input->IsUsingGamepad();
    // The native call is made just when the wanted state differs from the last one set.
    if (hide && cursorVisible) {
        native.SetCursorVisible(false);
        cursorVisible = false;
    } else if (!hide && !cursorVisible) {
        native.SetCursorVisible(true);
        cursorVisible = true;
    }
}
