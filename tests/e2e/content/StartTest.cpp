// The game executable started headless on the content the build packed.

#include "tests/e2e/content/ContentTestUtil.h"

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

// Runs the game with the arguments and a save scratch of its own; stdout and
// stderr go to output. The exit status, or -1 when it had to be killed.
int RunGame(const std::vector<std::string>& arguments, const fs::path& home, const fs::path& output)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
            environment.emplace_back(*entry);
    environment.push_back("XDG_DATA_HOME=" + home.string());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> all = {FJT_BIN_DIR "/full-juvo-tavorak"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
