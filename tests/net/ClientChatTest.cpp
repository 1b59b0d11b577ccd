// The client's console lines and the CHAT record on their own.

#include "net/ClientChat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes a chat line into its record and reads it back, then fills a client chat without a console
// past its limit to see which lines stay.
TEST(ClientChat, ALongLineTravelsAsItsFirst255CharactersAndReadsBackTheSame)
{
    const std::string line(300, 'x');
    const std::vector<std::uint8_t> payload = WriteChatLine(3, line);
    // Three bytes come before the text, then two per character: 3 + 2 x 255 = 513.
    ASSERT_EQ(payload.size(), 3u + 2u * 255u);
    SChatMessage message;
    ASSERT_TRUE(message.Read(payload.data(), payload.size()));
    EXPECT_EQ(message.slot, 3);
    EXPECT_EQ(message.kind, 0);
    EXPECT_EQ(message.text, std::u16string(255, u'x'));
    // One unit short of its count does not read.
    EXPECT_FALSE(message.Read(payload.data(), payload.size() - 2));
}

TEST(ClientChat, TheLinesKeptAreTheLast256PrintedOrChattedWithoutAConsole)
{
    CClientChat chat;
    EXPECT_FALSE(chat.IsTyping());
    for (int i = 0; i < 300; ++i)
        chat.Print(std::to_string(i).c_str());
    chat.Print(nullptr);
    chat.ShowChatLine(u"Ann", 0, u"hi");
    chat.ShowChatLine(u"", 0, nullptr);
    const std::vector<std::string>& lines = chat.GetLines();
    ASSERT_EQ(lines.size(), CClientChat::kMaxLines);
    // The null print adds nothing, so 300 + 2 = 302 lines were offered; 302 - 256 = 46 were
    // dropped, 0 to 45.
    EXPECT_EQ(lines.front(), "46");
    EXPECT_EQ(lines[lines.size() - 2], "Ann: hi");
    EXPECT_EQ(lines.back(), "");
}

} // namespace
