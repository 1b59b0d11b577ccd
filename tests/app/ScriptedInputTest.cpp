// The input script's reader: every command it knows, the bounds it holds,
// and unknown or malformed lines refused with their number.

#include "app/ScriptedInput.h"
#include "tests/support/Png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using EKind = SScriptLine::EKind;

// The quit line stands first in the text but has the highest frame, so it must come out last. Its
// \r\n ending must not become part of the command.
TEST(InputScript, ReadsEveryCommandInFrameOrder)
{
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("# a comment\n"
                             "\n"
                             "20 quit\r\n"
                             "5 key ESCAPE down\n"
                             "5 pad A up\n"
                             "6 pad stick left 90 1\n"
                             "7 mouse 640 360 left down\n"
                             "7 mouse 10 20\n"
                             "8 capture menu.png\n"
                             "9 expect mode MENU\n",
                             error))
        << error;
    const std::vector<SScriptLine>& lines = script.GetLines();
    // Ten lines of text less the comment and the blank one leave eight commands.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].kind, EKind::Key);
    EXPECT_EQ(lines[0].code, SDL_SCANCODE_ESCAPE);
    EXPECT_TRUE(lines[0].down);
    // Comment and blank lines still count towards the line number, so an error message matches
    // what an editor shows: the key command is the fourth line of the text.
    EXPECT_EQ(lines[0].lineNumber, 4u);
    // Key and pad share frame 5 and keep the order they were written in. The two mouse lines of
    // frame 7 do the same, so the press at 640, 360 comes before the move.
    EXPECT_EQ(lines[1].kind, EKind::PadButton);
    EXPECT_EQ(lines[1].code, SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(lines[1].down);
    EXPECT_EQ(lines[2].kind, EKind::PadStick);
    EXPECT_EQ(lines[2].code, 0);
    // For a stick, x and y hold the two numbers of the line in order, here 90 and 1, not a screen
    // position.
    EXPECT_FLOAT_EQ(lines[2].x, 90.0f);
    EXPECT_FLOAT_EQ(lines[2].y, 1.0f);
    EXPECT_EQ(lines[3].kind, EKind::Mouse);
    EXPECT_EQ(lines[3].code, SDL_BUTTON_LEFT);
    EXPECT_FLOAT_EQ(lines[3].x, 640.0f);
    EXPECT_EQ(lines[4].code, 0); // a move only
    EXPECT_EQ(lines[5].kind, EKind::Capture);
    EXPECT_EQ(lines[5].text, "menu.png");
    EXPECT_EQ(lines[6].kind, EKind::ExpectMode);
    EXPECT_EQ(lines[6].text, "MENU");
    EXPECT_EQ(lines[7].kind, EKind::Quit);
    EXPECT_EQ(lines[7].frame, 20u);
    EXPECT_TRUE(script.UsesPad());
}

// Waits sort by frame together with the expectations: written as 10, 12, 3, 4, the lines come out
// as 3, 4, 10, 12.
TEST(InputScript, ReadsTheExpectationsAndWaitsOfPlay)
{
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("10 expect client_state 14\n"
                             "12 expect moved 10 1.5\n"
                             "3 wait mode MAIN 600\n"
                             "4 wait client_state 16 90\n",
                             error))
        << error;
    const std::vector<SScriptLine>& lines = script.GetLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].kind, EKind::WaitMode);
    EXPECT_EQ(lines[0].text, "MAIN");
    // The last number of a wait line is its timeout, kept apart from the frame at which the line
    // starts.
    EXPECT_EQ(lines[0].timeout, 600u);
    EXPECT_EQ(lines[1].kind, EKind::WaitClientState);
    EXPECT_EQ(lines[1].code, 16);
    EXPECT_EQ(lines[1].timeout, 90u);
    EXPECT_EQ(lines[2].kind, EKind::ExpectClientState);
    EXPECT_EQ(lines[2].code, 14);
    EXPECT_EQ(lines[3].kind, EKind::ExpectMoved);
    // The first number is the earlier frame to measure from, and it must lie before the line's
    // own: 10 is before 12. The second is the distance, stored in x.
    EXPECT_EQ(lines[3].since, 10u);
    EXPECT_FLOAT_EQ(lines[3].x, 1.5f);
    EXPECT_FALSE(script.UsesPad());
}

// Bad arguments get the same "unknown command" text as an unknown word; only a bad frame number
// has its own message. The first case has a good line before the bad one, which shows that the
// reported number is that of the failing line.
TEST(InputScript, RefusesBadLinesWithTheirNumber)
{
    struct SCase {
        const char* text;
        const char* error;
    };
    const SCase cases[] = {
        {"1 quit\n2 jump\n", "line 2: unknown command"},
        {"quit\n", "line 1: no frame number"},
        {"-1 quit\n", "line 1: no frame number"},
        {"10000001 quit\n", "line 1: no frame number"},
        {"1 key NOT_A_KEY down\n", "line 1: unknown command"},
        {"1 key ESCAPE sideways\n", "line 1: unknown command"},
        {"1 pad Z down\n", "line 1: unknown command"},
        {"1 pad stick left 90 2\n", "line 1: unknown command"},
        {"1 pad stick up 90 1\n", "line 1: unknown command"},
        {"1 pad stick left nan 1\n", "line 1: unknown command"},
        {"1 mouse 20000 10\n", "line 1: unknown command"},
        {"1 mouse 10 10 left\n", "line 1: unknown command"},
        {"1 capture menu.bmp\n", "line 1: unknown command"},
        {"1 expect mode NONE\n", "line 1: unknown command"},
        {"1 quit now\n", "line 1: unknown command"},
        {"1 expect client_state 17\n", "line 1: unknown command"},
        {"1 expect client_state -1\n", "line 1: unknown command"},
        {"1 expect client_state\n", "line 1: unknown command"},
        {"5 expect moved 5 1\n", "line 1: unknown command"}, // measured from itself
        {"5 expect moved 9 1\n", "line 1: unknown command"}, // from a later frame
        {"5 expect moved 1 -1\n", "line 1: unknown command"},
        {"5 expect moved 1 inf\n", "line 1: unknown command"},
        {"1 wait mode MAIN 0\n", "line 1: unknown command"},
        {"1 wait mode NONE 10\n", "line 1: unknown command"},
        {"1 wait client_state 14\n", "line 1: unknown command"},
        {"1 wait client_state 99 10\n", "line 1: unknown command"},
    };
    for (const SCase& c : cases) {
        // A fresh script and error text for each case keep a result from leaking into the next
        // one.
        CInputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, error)) << c.text;
        // rfind from position 0 tests for a prefix, so the message may go on after the part listed
        // in the table.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST(InputScript, HoldsItsBounds)
{
    CInputScript script;
    std::string error;
    // The line is 10 + 300 + 4 = 314 characters long. It is refused for its length, before the
    // capture name matters.
    EXPECT_FALSE(script.Parse("1 capture " + std::string(300, 'a') + ".png\n", error));
    EXPECT_EQ(error.rfind("line 1: longer than", 0), 0u) << error;

    std::string many;
    // The <= gives one line more than kMaxLines, the smallest count that must be refused.
    for (std::size_t i = 0; i <= CInputScript::kMaxLines; ++i)
        many += "1 quit\n";
    EXPECT_FALSE(script.Parse(many, error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;

    // One byte more than the size limit. A refused text must leave no lines behind, so a caller
    // cannot play half a script.
    EXPECT_FALSE(script.Parse(std::string(CInputScript::kMaxBytes + 1, '#'), error));
    EXPECT_TRUE(script.GetLines().empty());
    EXPECT_FALSE(script.Load("/nonexistent/script.txt", error));
}

TEST(InputScript, CapturesAreWrittenAsPngFiles)
{
    const std::string path = ::testing::TempDir() + "/capture-test.png";
    // The first two pixels have four different bytes each, so a writer that swapped channels or
    // dropped the top byte would fail the comparison after reading back.
    const std::vector<std::uint32_t> pixels = {0xFF102030u, 0x80405060u, 0xFF000000u, 0xFFFFFFFFu};
    ASSERT_TRUE(WriteCapturePng(path, 2, 2, pixels));
    TestSupport::SImage image;
    std::string error;
    ASSERT_TRUE(TestSupport::ReadPng(path, image, &error)) << error;
    std::remove(path.c_str());
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixels, pixels);
    // Two by three needs six pixels and four are given, so the writer must check the size before
    // reading them. An empty image is refused too, although its pixel count matches.
    EXPECT_FALSE(WriteCapturePng(path, 2, 3, pixels));
    EXPECT_FALSE(WriteCapturePng(path, 0, 0, {}));
}

} // namespace
