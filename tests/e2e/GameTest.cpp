// Starts the real game executable headless and checks how it starts, runs
// and ends.

#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBinDir = FJT_BIN_DIR;
const std::string kGame = kBinDir + "/full-juvo-tavorak";

using TestSupport::ReadFile;
using TestSupport::WriteFile;

// Runs a program with its stdout and stderr into one file; returns the pid.
pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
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

// Waits up to the timeout; kills the process when it is still running then.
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

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-e2e");
        ASSERT_FALSE(root.empty());
        saveHome = root / "home";
        fs::create_directories(saveHome);
        setenv("XDG_DATA_HOME", saveHome.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }

    // A data root with the preload lists in a pack and a small windowed mode.
    void MakeData()
    {
        const fs::path source = root / "source";
        fs::create_directories(source);
        // The content as the build staged it for the pack, without the menu
        // scene and with empty preload lists, so the start stays quick: the
        // client world loads the archetypes, their textures and layouts.
        for (const auto& entry : fs::directory_iterator(fs::path(FJT_BINARY_DIR) / "content")) {
            if (entry.path().filename() != "Scenes")
                fs::copy(entry.path(), source / entry.path().filename(), fs::copy_options::recursive);
        }
        WriteFile(source / "PreloadPhase1.def", "*TEXTURES\n{\n}\n");
        WriteFile(source / "PreloadPhase2.def", "*FONTS\n{\n}\n");
        const fs::path data = root / "data";
        fs::create_directories(data / "DataCommon");
        int status = 0;
        const pid_t pid = Spawn({kBinDir + "/pakbuild", "build", (data / "DataCommon" / "Base.pak").string(),
                                 source.string()},
                                root / "pakbuild.txt");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitExit(pid, std::chrono::seconds(60), status));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(root / "pakbuild.txt");
        WriteFile(data / "DataPC" / "ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    }

    pid_t StartGame(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments = {kGame, "+data_root", (root / "data").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        fs::create_directories(root / "data");
        return Spawn(arguments, root / "game.txt");
    }

    std::string Output() { return ReadFile(root / "game.txt"); }

    fs::path root;
    fs::path saveHome;
};

TEST_F(GameTest, RunsFramesUntilTerminatedThenExitsCleanly)
{
    MakeData();
    const pid_t pid = StartGame({});
    ASSERT_GT(pid, 0);
    int status = 0;
    // Still running after a while: the frame loop is going.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the game ended early:\n" << Output();
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitExit(pid, std::chrono::seconds(60), status)) << Output();
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
}

TEST_F(GameTest, HeadlessRunEndsAfterItsFrameCount)
{
    MakeData();
    const pid_t pid = StartGame({"+max_frames", "20"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(pid, std::chrono::seconds(120), status)) << Output();
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
}

TEST_F(GameTest, StartWithoutDataFailsWithAMessage)
{
    const pid_t pid = StartGame({"+max_frames", "5"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitExit(pid, std::chrono::seconds(60), status)) << Output();
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string output = Output();
    EXPECT_NE(output.find("could not start"), std::string::npos) << output;
    // The start names the folder without data, not the first file it would have read.
    EXPECT_NE(output.find("no data pack in "), std::string::npos) << output;
    EXPECT_EQ(output.find("Shaders/Deferred.vs"), std::string::npos) << output;
}

} // namespace
