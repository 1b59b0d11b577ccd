// The game executable started headless in the main mode with its own local
// server, as Config.cfg asks with DEFAULT_GAME_MODE "MAIN" and CREATE_SERVER 1.

#include "tests/support/Files.h"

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

// The exit status, or -1 when it had to be killed after the time-out.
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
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

TEST(MainMode, TheExecutableStartsItsLocalServerPlaysItsFramesAndExitsCleanly)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("fjt-main-mode");
    ASSERT_FALSE(scratch.empty());
    const fs::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    TestSupport::WriteFile(save / "Config.cfg", "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    TestSupport::WriteFile(save / "ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    const fs::path output = scratch / "output.txt";
    EXPECT_EQ(RunGame({"+max_frames", "120"}, scratch / "home", output), 0) << TestSupport::ReadFile(output);
    const std::string text = TestSupport::ReadFile(output);
    EXPECT_EQ(text.find("could not start"), std::string::npos) << text;
    EXPECT_EQ(text.find("server: the server could not start"), std::string::npos) << text;
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
