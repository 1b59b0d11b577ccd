// The game executable started headless on the content the build packed.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int RunGame(const std::vector<std::string>& arguments, const fs::path& home, const fs::path& output)
{
    return TestSupport::RunGame(arguments, home, output, std::chrono::seconds(120));
}

using GameOnContent = ContentTest::CScratchTest;

} // namespace

// Found beside bin/ with no data-root option, as the README's command runs it;
// a windowed mode keeps the headless display out of it.
TEST_F(GameOnContent, StartsPreloadsAndRunsItsFrames)
{
    ContentTest::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/ConfigPC.cfg",
                           "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n");
    const fs::path output = scratch / "output.txt";
    EXPECT_EQ(RunGame({"+max_frames", "20"}, scratch / "home", output), 0) << ContentTest::ReadFile(output);
    EXPECT_EQ(ContentTest::ReadFile(output).find("could not start"), std::string::npos)
        << ContentTest::ReadFile(output);
}

// A windowed size no display or device takes is brought into range with one
// line naming the file and the key, and the game starts.
TEST_F(GameOnContent, StartsWithAnOutOfRangeWindowedSize)
{
    struct SCase {
        const char* config;
        const char* key;
    };
    const SCase cases[] = {
        {"*FULLSCREEN 0\n*WIDTH 100000\n*HEIGHT 360\n*VSYNC 0\n", "WIDTH"},
        {"*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT -5\n*VSYNC 0\n", "HEIGHT"},
    };
    for (const SCase& c : cases) {
        ContentTest::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/ConfigPC.cfg", c.config);
        const fs::path output = scratch / "output.txt";
        EXPECT_EQ(RunGame({"+max_frames", "3"}, scratch / "home", output), 0) << ContentTest::ReadFile(output);
        const std::string text = ContentTest::ReadFile(output);
        EXPECT_NE(text.find(std::string("ConfigPC.cfg: windowed ") + c.key), std::string::npos) << text;
        EXPECT_EQ(text.find("could not start"), std::string::npos) << text;
    }
}

// The shipped configuration as it is: full screen on the desktop's mode.
TEST_F(GameOnContent, StartsOnTheShippedConfiguration)
{
    const fs::path output = scratch / "output.txt";
    EXPECT_EQ(RunGame({"+max_frames", "5"}, scratch / "home", output), 0) << ContentTest::ReadFile(output);
}
