/*
 * Drives a loaded console layout from printed lines, key presses and elapsed time. The layout is
 * owned here, while the output, input line and background are plain pointers into it, set together
 * by a successful Open and cleared by Close. Showing the console restarts the idle clock that
 * Update advances towards hiding it. Being enabled governs keys, updates and drawing, but not
 * printing: lines still reach the output of a disabled console.
 */
#include "net/ClientConsole.h"

#include "core/TextTable.h"
#include "core/input/InputManager.h"
#include "core/math/Color.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Console.h"
#include "gui/controls/Edit.h"
#include "net/Client.h"

namespace {

std::u16string Terminated(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// 0xAARRGGBB.
CColor ColourOf(std::uint32_t argb)
{
    // Shifts 16, 8, 0 and 24 pick red, green, blue and alpha, so alpha goes last. 0x80FF0000 gives
    // 1, 0, 0 and about 0.5.
    auto channel = [argb](int shift) { return static_cast<float>((argb >> shift) & 0xFFu) / 255.0f; };
    return CColor(channel(16), channel(8), channel(0), channel(24));
}

} // namespace

CClientConsole::CClientConsole(CClient* client) : client(client) {}

CClientConsole::~CClientConsole()
{
    // The input manager holds a plain pointer to this object, so it must be taken back before the
    // object goes.
    Close();
}

bool CClientConsole::Open()
{
    // Closing first means a failed reopening leaves the console closed rather than on its previous
    // layout.
    Close();
    GUI::CGUIManager* manager = GetGUIManager();
    std::unique_ptr<GUI::CGUIControlWrapper> loaded(manager ? manager->LoadGUI(kLayoutPath) : nullptr);
    // The type tests here and below must come before the static casts, which check nothing
    // themselves.
    if (!loaded || loaded->GetControl()->GetControlType() != GUI::CONTROL_TYPE_CONSOLE)
        return false;
    GUI::CControl* edit = loaded->GetControl()->FindChild(kInputName);
    GUI::CControl* background = loaded->GetControl()->FindChild(kInputBackgroundName);
    if (!edit || edit->GetControlType() != GUI::CONTROL_TYPE_EDIT || !background)
        return false;
    // Members are set only once all tests have passed. Moving the pointer does not move the
    // layout, so the controls found above stay valid.
    layout = std::move(loaded);
    output = static_cast<GUI::CConsole*>(layout->GetControl());
    inputLine = static_cast<GUI::CEdit*>(edit);
    inputBackground = background;
    inputLine->SetFocus(false);
    // Hide works through inputLine and inputBackground, so it has to follow their assignment.
    Hide();
    // The flag records a registration that Close must undo. Without an input manager Open still
    // succeeds, but no keys are heard.
    if (!receivingInput) {
        if (CInputManager* input = GetInputManager()) {
            input->AddReceiver(this);
            receivingInput = true;
        }
    }
    return true;
}

void CClientConsole::Close()
{
    if (receivingInput) {
        if (CInputManager* input = GetInputManager())
            input->RemoveReceiver(this);
        receivingInput = false;
    }
    // The focus is given up while the edit control still exists; after the reset these pointers
    // would dangle.
    if (inputLine && inputLine->HasFocus())
        inputLine->SetFocus(false);
    layout.reset();
    output = nullptr;
    inputLine = nullptr;
    inputBackground = nullptr;
    typing = false;
}

void CClientConsole::Enable()
{
    enabled = true;
}

void CClientConsole::Disable()
{
    if (!enabled)
        return;
    Hide();
    idleTime = 0.0f;
    enabled = false;
}

void CClientConsole::Update(float dt)
{
    if (!enabled)
        return;
    idleTime += dt;
    // With text in the input line the clock is held at the limit, so the console hides on the
    // first Update after the text is gone. An open but empty input line closes too, and typing
    // letters does not restart the clock.
    if (idleTime >= kIdleSeconds) {
        if (GetInputText().empty())
            Hide();
        idleTime = kIdleSeconds;
    }
    if (layout)
        layout->Update(dt);
}

void CClientConsole::Interpolate(float dt, float alpha)
{
    if (enabled && layout)
        layout->Interpolate(dt, alpha);
}

void CClientConsole::Render()
{
    if (enabled && layout)
        layout->Render();
}

void CClientConsole::Show()
{
    if (layout) {
        layout->SetVisible(true);
        // A line printed while the player types must leave the input line visible.
        inputLine->SetVisible(typing);
        inputBackground->SetVisible(typing);
    }
    idleTime = 0.0f;
}

void CClientConsole::CloseInputLine()
{
    // Cleared before the layout test, so typing ends even without a layout.
    typing = false;
    if (!layout)
        return;
    inputLine->SetFocus(false);
    inputLine->SetVisible(false);
    inputLine->SetTextW(u"");
    inputBackground->SetVisible(false);
}

void CClientConsole::Hide()
{
    CloseInputLine();
    if (layout)
        layout->SetVisible(false);
}

void CClientConsole::PrintLine(std::int32_t style, const char* text)
{
    Show();
    if (output)
        output->AddLine(style, NarrowToWide(text ? text : ""));
}

void CClientConsole::PrintMessage(std::int32_t style, const char16_t* name, std::uint32_t colour,
                                  const char16_t* text)
{
    Show();
    if (output)
        output->AddColoredLine(style, Terminated(name), ColourOf(colour), Terminated(text));
}

void CClientConsole::Clear()
{
    if (output)
        output->Clear();
}

bool CClientConsole::IsShown() const
{
    return layout && layout->GetControl()->IsVisible();
}

std::u16string CClientConsole::GetInputText() const
{
    return inputLine ? inputLine->GetText() : std::u16string();
}

void CClientConsole::SetInputText(const std::u16string& text)
{
    if (inputLine)
        inputLine->SetTextW(text);
}

void CClientConsole::CompleteCommandWord()
{
    // Only the exact beginnings complete; "/BUFF" takes no blank after it.
    struct SWord {
        const char16_t* prefixes[3];
        const char16_t* word;
    };
    static const SWord kWords[] = {
        {{u"/S", u"/SP", u"/SPA"}, u"/SPAWN "},
        {{u"/E", u"/EV", u"/EVE"}, u"/EVENT "},
        {{u"/B", u"/BU", u"/BUF"}, u"/BUFF"},
    };
    const std::u16string text = GetInputText();
    for (const SWord& entry : kWords) {
        for (const char16_t* prefix : entry.prefixes) {
            // The whole text must match: "/BU" becomes "/BUFF", while "/SPAW" and "/sp" stay as
            // they are.
            if (text == prefix) {
                SetInputText(entry.word);
                return;
            }
        }
    }
}

bool CClientConsole::OnInputEvent(const SInputEvent& event)
{
    if (!enabled || !layout || event.kind != EV_KEY_PRESSED)
        return false;
    if (event.data0 == kTabKey) {
        CompleteCommandWord();
    } else if (event.data0 == kEnterKey && typing) {
        std::string line;
        // The text is copied before CloseInputLine empties it. The line closes before the command
        // runs, so anything the command prints shows the console without the input line.
        const std::u16string text = GetInputText();
        WideToNarrow(text.data(), text.size(), line);
        CloseInputLine();
        if (client)
            client->ExecuteChatCommand(line.c_str());
    } else if (event.data0 == kEnterKey) {
        Show();
        typing = true;
        inputLine->SetFocus(true);
        inputLine->SetVisible(true);
        inputBackground->SetVisible(true);
    }
    return false;
}
