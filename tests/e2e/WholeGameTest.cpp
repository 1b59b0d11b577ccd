// The whole game as a player meets it, the real executable on the built
// content under "+script", with the seeds fixed (RANDOM_SEED 0): the intro is
// skipped, the main menu starts a survival run, a pad step on the run map
// and A on the level window's MAP button enter the first level, the player
// walks with W, A, S and D, aims with the mouse and shoots, a game
// controller takes over, Escape and the pause menu's QUIT_TO_MENU with OK go
// back to the main menu, and EXIT ends the program with status 0, leaving a
// readable "savegame.dat". Every wait of the script has its time-out; the
// process has one more.

#include "core/StringUtils.h"
#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kGame = std::string(FJT_BIN_DIR) + "/full-juvo-tavorak";
// The menus' layouts are laid out for 1280 x 720; the cheapest settings keep
// llvmpipe's frames short.
const char* const kConfigPC = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n*SSAO 0\n*SHADOWS 0\n*LIGHTS 1\n"
                              "*DECALS 0\n*BLOOM 0\n*DOF 0\n*EDGE_AA 0\n*SUN_RAYS 0\n*HEAT_DIST 0\n*SOFT_ALPHA 0\n";
const char* const kConfig = "*NOTIFY_CONNECTION_EVENTS 1\n*DEFAULT_GAME_MODE \"INTRO\"\n*CREATE_SERVER 1\n"
                            "*CREATE_CLIENT 1\n*RANDOM_SEED 0\n";
constexpr std::chrono::seconds kProcessTimeout{500};

// The HUD's frame once the level has faded in, before the first key. Only
// its opaque parts are compared: the world behind differs from run to run
// (and shows through the translucent panels), and so do the counters (the
// health figure between the bar's two ends, gold, gems) and the minimap.
// Made by the test: FJT_UPDATE_GOLDENS=1 build/asan/bin/e2e_tests
// --gtest_filter='WholeGame.ASurvival*'
const std::string kHudGolden = FJT_SOURCE_DIR "/tests/e2e/golden/WholeGameHUD.png";
constexpr int kHudTolerance = 8;
struct SKeptRect {
    std::uint32_t x, y, width, height;
};
const SKeptRect kHudKept[] = {
    {20, 74, 84, 84},     // the portrait
    {112, 104, 70, 16},   // the health bar's ends, without its figure
    {266, 104, 70, 16},   //
    {112, 124, 224, 10},  // the Juvo bar
    {130, 636, 64, 64},   // the left slot
    {434, 636, 64, 64},   // the relics' slot
    {1110, 628, 64, 60},  // the skill buttons, above their bottom rows
    {1180, 628, 64, 60},  // (the floor shows through those)
};

// Everything but the kept rectangles, black.
TestSupport::SImage KeepHudParts(const TestSupport::SImage& frame)
{
    TestSupport::SImage kept = frame;
    std::fill(kept.pixels.begin(), kept.pixels.end(), 0xFF000000u);
    for (const SKeptRect& rect : kHudKept)
        for (std::uint32_t y = rect.y; y < rect.y + rect.height && y < frame.height; ++y)
            for (std::uint32_t x = rect.x; x < rect.x + rect.width && x < frame.width; ++x)
                kept.pixels[y * frame.width + x] = frame.pixels[y * frame.width + x];
    return kept;
}

// Frames of the script (its waits hold them). The intro's skip and the main
// menu's fade-in, as the scripted run of the menus has them.
const std::string kIntroToMenu = "# the intro, skipped\n"
                                 "40 key Escape down\n"
                                 "70 key Escape up\n"
                                 "71 wait mode MENU 900\n";

// From the main menu's Survival into the first level, and the level's state
// checked once its fade-in has run.
const std::string kSurvivalToLevel = "# Survival: a local run on its own server, to its run map\n"
                                     "160 mouse 166 337\n"
                                     "164 mouse 166 337 left down\n"
                                     "168 mouse 166 337 left up\n"
                                     "169 wait client_state 16 2400\n"
                                     "# one step right of the start, then A on the level window's MAP\n"
                                     "230 pad RIGHT down\n"
                                     "234 pad RIGHT up\n"
                                     "300 pad A down\n"
                                     "304 pad A up\n"
                                     "360 pad A down\n"
                                     "364 pad A up\n"
                                     "420 pad A down\n"
                                     "424 pad A up\n"
                                     "425 wait client_state 14 3600\n"
                                     "485 expect mode MAIN\n"
                                     "485 expect client_state 14\n";

// Keyboard and mouse, then the pad's sticks, with walks checked on the
// avatar.
std::string PlayScript()
{
    // A walk may end at a wall, which then holds the next walk the same way:
    // each checked walk goes back the way the one before it came (or away
    // from the wall that stopped it), so its way is open.
    return "# the HUD, once the level has faded in\n"
           "495 capture hud.png\n"
           "# W then S, A then D, each for half a second of play\n"
           "500 key W down\n"
           "530 key W up\n"
           "540 key S down\n"
           "570 key S up\n"
           "580 expect moved 540 0.3\n"
           "580 key A down\n"
           "610 key A up\n"
           "620 key D down\n"
           "650 key D up\n"
           "660 expect moved 620 0.3\n"
           "# aim with the mouse and shoot\n"
           "661 mouse 900 250\n"
           "665 mouse 900 250 left down\n"
           "685 mouse 900 250 left up\n"
           "686 mouse 400 500\n"
           "690 mouse 400 500 left down\n"
           "700 mouse 400 500 left up\n"
           "700 expect client_state 14\n"
           "# the pad takes over: the left stick walks back the way D came (D may\n"
           "# have ended at a wall), the right one aims and fires\n"
           "710 pad stick left 270 1\n"
           "750 pad stick left 0 0\n"
           "760 expect moved 710 0.3\n"
           "760 pad stick right 180 1\n"
           "790 pad stick right 0 0\n"
           "800 expect client_state 14\n";
}

// Back to the main menu through the pause menu, then EXIT.
const std::string kQuitToMenuAndExit = "# Escape: the pause menu; Quit to menu, and OK on its question\n"
                                       "810 key Escape down\n"
                                       "814 key Escape up\n"
                                       "850 mouse 640 395\n"
                                       "854 mouse 640 395 left down\n"
                                       "858 mouse 640 395 left up\n"
                                       "890 key Return down\n"
                                       "894 key Return up\n"
                                       "895 wait mode MENU 1800\n"
                                       "# the main menu fades in again; EXIT\n"
                                       "1020 mouse 166 529\n"
                                       "1024 mouse 166 529 left down\n"
                                       "1028 mouse 166 529 left up\n";

class WholeGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-whole-game");
        ASSERT_FALSE(root.empty());
        saveFolder = root / "home" / "Quarnel" / "Full Juvo Tavorak";
        fs::create_directories(saveFolder);
        TestSupport::WriteFile(saveFolder / "Config.cfg", kConfig);
        fs::create_directories(root / "data" / "DataPC");
        fs::create_directory_symlink(fs::path(FJT_BINARY_DIR) / "DataCommon", root / "data" / "DataCommon");
        TestSupport::WriteFile(root / "data" / "DataPC" / "ConfigPC.cfg", kConfigPC);
    }
    void TearDown() override { fs::remove_all(root); }

    // The exit status, -1 when the game did not end by itself in time.
    int Run(const std::string& script, std::uint32_t maxFrames)
    {
        TestSupport::WriteFile(root / "script.txt", script);
        const std::vector<std::string> arguments = {kGame,        "+data_root",  (root / "data").string(),
                                                    "+script",    "script.txt",  "+max_frames",
                                                    std::to_string(maxFrames)};
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
                environment.emplace_back(*entry);
        environment.push_back("XDG_DATA_HOME=" + (root / "home").string());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const fs::path output = root / "game.txt";
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        const auto start = std::chrono::steady_clock::now();
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() - start > kProcessTimeout) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output() { return TestSupport::ReadFile(root / "game.txt"); }

    // The profile's bytes, then their CRC-32 (little-endian, not inverted).
    bool SaveIsReadable()
    {
        const std::string bytes = TestSupport::ReadFile(saveFolder / "savegame.dat");
        if (bytes.size() <= 4)
            return false;
        const std::size_t length = bytes.size() - 4;
        std::uint32_t stored = 0;
        for (int i = 3; i >= 0; --i)
            stored = (stored << 8) | static_cast<std::uint8_t>(bytes[length + static_cast<std::size_t>(i)]);
        return Crc32(bytes.data(), length, 0xFFFFFFFFu) == stored;
    }

    fs::path root;
    fs::path saveFolder;
    double seconds = 0.0;
};

// The avatar must move under the keys and the left stick (the script's
// "expect moved" lines), or the run ends with status 2.
TEST_F(WholeGame, ASurvivalRunIsPlayedWithKeyboardMouseAndPadThenLeftForTheMainMenuAndExit)
{
    const int status = Run(kIntroToMenu + kSurvivalToLevel + PlayScript() + kQuitToMenuAndExit, 20000);
    const std::string output = Output();
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("client: on the run map"), std::string::npos) << output;
    EXPECT_NE(output.find("client: in the level"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(saveFolder / "savegame.dat")) << output;
    EXPECT_TRUE(SaveIsReadable()) << "savegame.dat is its bytes and their CRC-32";
    TestSupport::SImage frame;
    ASSERT_TRUE(TestSupport::ReadPng((root / "hud.png").string(), frame)) << output;
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 720u);
    const std::string actual = FJT_BINARY_DIR "/WholeGameHUD.actual.png";
    fs::copy_file(root / "hud.png", actual, fs::copy_options::overwrite_existing);
    std::string report;
    EXPECT_TRUE(TestSupport::MatchesGolden(KeepHudParts(frame), kHudGolden, kHudTolerance, &report))
        << report << " (the frame: " << actual << ")";
    RecordProperty("seconds", std::to_string(seconds));
    std::printf("the whole game took %.1f s\n", seconds);
}

TEST_F(WholeGame, TheStoryQuestWithoutARunMapStartsItsLevelFromTheNewGameScreen)
{
    // Story, the quest without a run map (quest 2), NEXT, PLAY: the main
    // mode fades in and the client reaches its level with no run map.
    // Positions from NewGame.gui at 1280 x 720 (the quest slider's right
    // arrow, NEXT, PLAY).
    const std::string story = "# Story: the new-game screen, quest 2, NEXT, PLAY\n"
                              "160 mouse 166 305\n"
                              "164 mouse 166 305 left down\n"
                              "168 mouse 166 305 left up\n"
                              "230 mouse 787 187\n"
                              "234 mouse 787 187 left down\n"
                              "238 mouse 787 187 left up\n"
                              "250 mouse 787 187 left down\n"
                              "254 mouse 787 187 left up\n"
                              "270 mouse 827 580\n"
                              "274 mouse 827 580 left down\n"
                              "278 mouse 827 580 left up\n"
                              "330 mouse 1020 690\n"
                              "334 mouse 1020 690 left down\n"
                              "338 mouse 1020 690 left up\n"
                              "339 wait client_state 14 3600\n"
                              "400 expect mode MAIN\n";
    const int status = Run(kIntroToMenu + story + kQuitToMenuAndExit, 20000);
    ASSERT_EQ(status, 0) << Output();
    EXPECT_EQ(Output().find("client: on the run map"), std::string::npos) << Output();
    EXPECT_TRUE(SaveIsReadable());
}

} // namespace
