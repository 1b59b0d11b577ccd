// The game executable started headless in the main mode with its own local
// server, as Config.cfg asks with DEFAULT_GAME_MODE "MAIN" and CREATE_SERVER 1.

#include "tests/support/Files.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The pad's steps that leave the run map: right to the node next to the
// start, then A on the level window, again every few seconds until taken.
std::string LeaveTheMapScript()
{
    std::string text;
    for (int frame = 200; frame <= 1200; frame += 200) {
        text += std::to_string(frame) + " pad RIGHT down\n" + std::to_string(frame + 4) + " pad RIGHT up\n";
        text += std::to_string(frame + 100) + " pad A down\n" + std::to_string(frame + 104) + " pad A up\n";
    }
    return text;
}

int RunGame(const std::vector<std::string>& arguments, const fs::path& home, const fs::path& output)
{
    return TestSupport::RunGame(arguments, home, output, std::chrono::seconds(500));
}

TEST(MainMode, TheExecutableStartsItsLocalServerPlaysItsFramesAndExitsCleanly)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("fjt-main-mode");
    ASSERT_FALSE(scratch.empty());
    const fs::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    TestSupport::WriteFile(save / "Config.cfg", "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    TestSupport::WriteFile(save / "ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    const fs::path output = scratch / "output.txt";
    const fs::path script = scratch / "script.txt";
    TestSupport::WriteFile(script, LeaveTheMapScript());
    EXPECT_EQ(RunGame({"+script", script.string(), "+max_frames", "1600"}, scratch / "home", output), 0)
        << TestSupport::ReadFile(output);
    const std::string text = TestSupport::ReadFile(output);
    EXPECT_EQ(text.find("could not start"), std::string::npos) << text;
    EXPECT_EQ(text.find("server: the server could not start"), std::string::npos) << text;
    // The client joins its own server over the ring, the run map shows, and
    // the level chosen on it loads and plays before the frames run out.
    const std::size_t joined = text.find("client: joined its server, waiting for a level");
    EXPECT_NE(joined, std::string::npos) << text;
    const std::size_t onMap = text.find("client: on the run map");
    EXPECT_GT(onMap, joined) << text;
    const std::size_t inLevel = text.find("client: in the level");
    ASSERT_NE(inLevel, std::string::npos) << text;
    EXPECT_GT(inLevel, onMap) << text;
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
