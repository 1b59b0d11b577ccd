// The real executable under "+script": the intro plays and Escape skips it,
// the main menu's frame matches its golden image, and its EXIT button ends
// the program with status 0; STORY, NEXT and PLAY bring the single-player
// run's main mode; an unmet expectation ends it with status 2.
//
// The golden image is made by the test itself:
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/e2e_tests --gtest_filter='ScriptedRun.*'

#include "tests/support/Files.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBinDir = FJT_BIN_DIR;
const std::string kGame = kBinDir + "/full-juvo-tavorak";
const std::string kGolden = FJT_SOURCE_DIR "/tests/e2e/golden/MainMenu.png";
// The drivers' rounding; the frames themselves follow fixed steps and seeds.
constexpr int kTolerance = 8;

pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& output, const fs::path& folder)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

bool WaitExit(pid_t pid, std::chrono::seconds timeout, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-script");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root / "home");
        setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
        // The built packs, in a window of the golden's size.
        fs::create_directories(root / "data" / "DataPC");
        fs::create_directory_symlink(fs::path(FJT_BINARY_DIR) / "DataCommon", root / "data" / "DataCommon");
        TestSupport::WriteFile(root / "data" / "DataPC" / "ConfigPC.cfg",
                               "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n");
    }
    void TearDown() override
    {
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }

    // The exit status, -1 when the game did not end by itself.
    int Run(const std::string& script, const std::vector<std::string>& extra = {})
    {
        TestSupport::WriteFile(root / "script.txt", script);
        std::vector<std::string> arguments = {kGame, "+data_root", (root / "data").string(), "+script", "script.txt"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const pid_t pid = Spawn(arguments, root / "game.txt", root);
        int status = 0;
        if (pid <= 0 || !WaitExit(pid, std::chrono::seconds(560), status) || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    std::string Output() { return TestSupport::ReadFile(root / "game.txt"); }

    fs::path root;
};

TEST_F(ScriptedRun, TheIntroIsSkippedTheMainMenuMatchesItsGoldenAndExitEndsTheGame)
{
    // Steps of 1/30 s over frames of 1/60 s: the film plays from frame 62
    // with Escape held since the fade-in, which did not skip; the skip fades
    // for 60 frames (the film's own end, on the wall clock, would bring the
    // menus before frame 100 on a slow machine, after 140 on a fast one);
    // the main menu has faded in by 300. The cursor comes to EXIT before
    // the button is pressed, as a hand brings it.
    const std::string script = "# the first screens\n"
                               "40 key Escape down\n"
                               "60 expect mode INTRO\n"
                               "70 key Escape up\n"
                               "100 expect mode INTRO\n"
                               "140 expect mode MENU\n"
                               "300 capture menu.png\n"
                               "302 mouse 166 529\n"
                               "306 mouse 166 529 left down\n"
                               "310 mouse 166 529 left up\n"
                               "330 expect mode INTRO\n";
    ASSERT_EQ(Run(script, {"+max_frames", "340"}), 0) << Output();
    EXPECT_FALSE(fs::exists(root / "data" / "menu.png"));
    TestSupport::SImage image;
    ASSERT_TRUE(TestSupport::ReadPng((root / "menu.png").string(), image)) << Output();
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    const std::string actual = FJT_BINARY_DIR "/MainMenu.actual.png";
    fs::copy_file(root / "menu.png", actual, fs::copy_options::overwrite_existing);
    std::string report;
    EXPECT_TRUE(TestSupport::MatchesGolden(image, kGolden, kTolerance, &report))
        << report << " (the frame: " << actual << ")";
}

TEST_F(ScriptedRun, StoryNextAndPlayStartTheSinglePlayerRunInTheMainMode)
{
    // A small window keeps the frames cheap. A fresh profile has no pin slot
    // to fill, so PLAY starts at once: the local server starts, the client
    // joins it and the main mode comes within 160 frames of the press. The
    // server and the mode's loader run on the wall clock; they have needed
    // under 40 frames, so the bound leaves room for a slow machine.
    TestSupport::WriteFile(root / "data" / "DataPC" / "ConfigPC.cfg",
                           "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n");
    const std::string script = "40 key Escape down\n"
                               "70 key Escape up\n"
                               "300 expect mode MENU\n"
                               "# the main menu's STORY\n"
                               "302 mouse 123 183\n"
                               "306 mouse 123 183 left down\n"
                               "310 mouse 123 183 left up\n"
                               "# the quest page's NEXT\n"
                               "372 mouse 414 290\n"
                               "376 mouse 414 290 left down\n"
                               "380 mouse 414 290 left up\n"
                               "430 expect mode MENU\n"
                               "# the character page's PLAY\n"
                               "432 mouse 489 344\n"
                               "436 mouse 489 344 left down\n"
                               "440 mouse 489 344 left up\n"
                               "600 expect mode MAIN\n"
                               "601 quit\n";
    ASSERT_EQ(Run(script, {"+max_frames", "640"}), 0) << Output();
    EXPECT_NE(Output().find("client: joined its server"), std::string::npos) << Output();
}

TEST_F(ScriptedRun, AnUnmetExpectationEndsWithStatusTwoAndNamesItsLine)
{
    ASSERT_EQ(Run("# the intro is still on\n3 expect mode MENU\n", {"+max_frames", "10"}), 2) << Output();
    EXPECT_NE(Output().find("script line 2: frame 3 expected mode MENU, the mode is INTRO"), std::string::npos)
        << Output();
}

TEST_F(ScriptedRun, AnUnknownLineIsRefusedWithItsNumberBeforeTheGameStarts)
{
    EXPECT_EQ(Run("1 key Escape down\n2 jump\n"), 1);
    EXPECT_NE(Output().find("line 2: unknown command"), std::string::npos) << Output();
}

} // namespace
