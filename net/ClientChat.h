#pragma once
// The console as the client keeps it: the console itself (its layout may not
// load: the client goes on without), every line printed (the last 256, for
// the debug page and headless runs), chat lines shown after their sender's
// name, and the CHAT record both ways.

#include "net/ClientServices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// CHAT: u8 sender slot (255 none), u8 kind (0 chat), u8 count, count 16-bit units.
struct SChatMessage {
    static constexpr std::uint8_t kNoSlot = 255;

    std::uint8_t slot = kNoSlot;
    std::uint8_t kind = 0;
    std::u16string text;

    // False unless the count matches the size.
    bool Read(const std::uint8_t* payload, std::size_t size);
};

// A typed line as CHAT from a slot: the first 255 characters, one unit each.
std::vector<std::uint8_t> WriteChatLine(std::uint8_t slot, const std::string& line);

class CClientChat {
public:
    static constexpr std::size_t kMaxLines = 256;
    static constexpr std::uint32_t kChatColour = 0xFFFFFFFFu;

    void SetConsole(std::unique_ptr<IClientConsole> made) { console = std::move(made); }
    IClientConsole* GetConsole() const { return console.get(); }
    void Show();
    void Hide();
    bool IsTyping() const { return console && console->IsTyping(); }

    void Print(const char* line);
    // The sender's name (empty: none) before the text.
    void ShowChatLine(const std::u16string& name, std::uint8_t kind, const char16_t* text);
    const std::vector<std::string>& GetLines() const { return lines; }

private:
    void Keep(std::string line);

    std::unique_ptr<IClientConsole> console;
    std::vector<std::string> lines;
};
