#pragma once
// The client's in-game text console: a layout with a scrolling output, an
// input line and the line's background. Printed lines show it; it hides
// itself after 20 idle seconds unless something is still typed. Enter opens
// the input line and, pressed again, hands the line to the client
// (CClient::ExecuteChatCommand); Tab completes the three command words. It
// reacts only while the client has it enabled, and never consumes a key.

#include "core/input/InputEvent.h"
#include "net/ClientServices.h"

#include <cstdint>
#include <memory>
#include <string>

class CClient;
namespace GUI {
class CConsole;
class CControl;
class CEdit;
class CGUIControlWrapper;
} // namespace GUI

class CClientConsole : public IInputReceiver, public IClientConsole {
public:
    static constexpr const char* kLayoutPath = "GUI/ClientConsole.gui";
    static constexpr const char* kInputName = "ConsoleCommand";
    static constexpr const char* kInputBackgroundName = "ConsoleCommandBackGround";
    static constexpr float kIdleSeconds = 20.0f;
    static constexpr std::int32_t kTabKey = 9;
    static constexpr std::int32_t kEnterKey = 13;

    // Lines typed go to the client (may be null: they go nowhere).
    explicit CClientConsole(CClient* client);
    CClientConsole(const CClientConsole&) = delete;
    CClientConsole& operator=(const CClientConsole&) = delete;
    ~CClientConsole() override;

    // Loads the layout, hidden and disabled, and starts hearing keys. False,
    // with nothing kept, without the layout or one of its two controls.
    bool Open();
    void Close();
    void Enable() override;
    void Disable() override;
    bool IsEnabled() const { return enabled; }
    void Update(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    // The output; the input line with its background only while typing.
    void Show();
    void Hide();
    void PrintLine(std::int32_t style, const char* text) override;
    void PrintMessage(std::int32_t style, const char16_t* name, std::uint32_t colour,
                      const char16_t* text) override;
    void Clear();
    // Always false: other receivers see the same keys.
    bool OnInputEvent(const SInputEvent& event) override;
    bool IsTyping() const override { return typing; }

    bool IsOpen() const { return layout != nullptr; }
    // The layout is visible.
    bool IsShown() const;
    float GetIdleTime() const { return idleTime; }
    std::u16string GetInputText() const;
    void SetInputText(const std::u16string& text);
    GUI::CGUIControlWrapper* GetLayout() const { return layout.get(); }

private:
    // Typing off; the input line loses the focus, hides and empties, and its
    // background hides.
    void CloseInputLine();
    void CompleteCommandWord();

    CClient* client;
    std::unique_ptr<GUI::CGUIControlWrapper> layout;
    GUI::CConsole* output = nullptr;
    GUI::CEdit* inputLine = nullptr;
    GUI::CControl* inputBackground = nullptr;
    bool receivingInput = false;
    bool typing = false;
    float idleTime = 0.0f;
    bool enabled = false;
};
