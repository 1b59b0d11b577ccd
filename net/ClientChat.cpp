/*
 * Converts chat text to and from the CHAT payload and keeps a bounded history in narrow
 * characters. Both ways of showing a line store it first and then pass it on if a console is set,
 * so the history fills the same with or without one.
 */
#include "net/ClientChat.h"

#include "core/StringUtils.h"
#include "core/TextTable.h"

#include <algorithm>

bool SChatMessage::Read(const std::uint8_t* payload, std::size_t size)
{
    // The minimum is tested first, so payload[2] is read only when it exists. A count of 2 needs
    // exactly 7 bytes; on a mismatch the fields keep their old values.
    if (size < 3 || size != 3 + 2 * static_cast<std::size_t>(payload[2]))
        return false;
    slot = payload[0];
    kind = payload[1];
    text.clear();
    for (std::size_t i = 0; i < payload[2]; ++i)
        text.push_back(static_cast<char16_t>(ReadLittleEndian16(payload + 3 + 2 * i)));
    return true;
}

std::vector<std::uint8_t> WriteChatLine(std::uint8_t slot, const std::string& line)
{
    // The count travels in one byte: without the cap, 300 characters would announce 44.
    const std::size_t units = std::min<std::size_t>(line.size(), 255);
    std::vector<std::uint8_t> payload{slot, 0, static_cast<std::uint8_t>(units)};
    for (std::size_t i = 0; i < units; ++i) {
        payload.push_back(static_cast<std::uint8_t>(line[i]));
        payload.push_back(0);
    }
    return payload;
}

void CClientChat::Show()
{
    if (console)
        console->Enable();
}

void CClientChat::Hide()
{
    if (console)
        console->Disable();
}

void CClientChat::Keep(std::string line)
{
    // Dropping the oldest line before adding keeps the history within kMaxLines.
    if (lines.size() >= kMaxLines)
        lines.erase(lines.begin());
    lines.push_back(std::move(line));
}

void CClientChat::Print(const char* line)
{
    if (!line)
        return;
    Keep(line);
    if (console)
        console->PrintLine(0, line);
}

void CClientChat::ShowChatLine(const std::u16string& name, std::uint8_t kind, const char16_t* text)
{
    // A null text counts as empty, since a string cannot be built from null.
    const std::u16string body = text ? text : u"";
    std::string narrowName;
    std::string narrowText;
    WideToNarrow(name.data(), name.size(), narrowName);
    WideToNarrow(body.data(), body.size(), narrowText);
    Keep(narrowName.empty() ? narrowText : narrowName + ": " + narrowText);
    if (console)
        console->PrintMessage(kind, name.c_str(), kChatColour, body.c_str());
}
