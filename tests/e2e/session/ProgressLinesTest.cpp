// The game's progress lines reach a redirected stdout as they happen, not
// when the process ends: a script watching the run sees each step.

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

// Spawns the game with stdout and stderr sent to files in a scratch folder, then polls the stdout
// file while the process is alive. A pad script written beforehand takes the run from the map into
// a level, which produces the second of the two lines waited for. The poll stops when both lines
// are there, the process ends or 180 seconds pass, and the test passes only if the lines came
// without the process being seen to end.
extern char** environ;

namespace {

// The pad's steps that leave the run map: right to the node next to the
// start, then A on the level window, again every few seconds until taken.
std::string LeaveTheMapScript()
{
    std::string text;
    // Six rounds, 200 frames apart: the first holds RIGHT from frame 200 to 204 and A from 300 to
    // 304, the last begins at 1200.
    for (int frame = 200; frame <= 1200; frame += 200) {
        text += std::to_string(frame) + " pad RIGHT down\n" + std::to_string(frame + 4) + " pad RIGHT up\n";
        text += std::to_string(frame + 100) + " pad A down\n" + std::to_string(frame + 104) + " pad A up\n";
    }
    return text;
}


namespace fs = std::filesystem;

TEST(ProgressLines, EachLineIsInTheRedirectedOutputWhileTheGameRuns)
{
    const fs::path scratch = TestSupport::MakeScratchFolder("fjt-progress");
    ASSERT_FALSE(scratch.empty());
    const fs::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    TestSupport::WriteFile(save / "Config.cfg", "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    TestSupport::WriteFile(save / "ConfigPC.cfg", "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    const fs::path stdoutFile = scratch / "stdout.txt";

    std::vector<std::string> environment;
    // An inherited XDG_DATA_HOME is left out, so that the scratch one added below is the only
    // entry of that name.
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
            environment.emplace_back(*entry);
    environment.push_back("XDG_DATA_HOME=" + (scratch / "home").string());
    std::vector<char*> envp;
    // The pointers lead into the strings of environment, which must not grow or change from here
    // until the spawn.
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // Frames enough to stay in the level until the test ends the run.
    const fs::path script = scratch / "script.txt";
    TestSupport::WriteFile(script, LeaveTheMapScript());
    std::vector<std::string> all = {FJT_BIN_DIR "/full-juvo-tavorak", "+script", script.string(), "+max_frames", "1000000"};
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (scratch / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    bool seen = false;
    bool ended = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (!seen && !ended && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it is reaped;
        // after that the pid must not be signalled or waited for again.
        ended = waitpid(pid, &status, WNOHANG) == pid;
        const std::string text = TestSupport::ReadFile(stdoutFile);
        // The closing newline makes a half-written line not count.
        seen = text.find("client: joined its server, waiting for a level\n") != std::string::npos &&
               text.find("client: in the level\n") != std::string::npos;
    }
    if (!ended) {
        kill(pid, SIGTERM);
        // Blocks until the child is gone, so it no longer writes into the folder removed below.
        waitpid(pid, &status, 0);
    }
    EXPECT_FALSE(ended) << "the game ended early:\n" << TestSupport::ReadFile(scratch / "stderr.txt");
    EXPECT_TRUE(seen) << "stdout while running:\n"
                      << TestSupport::ReadFile(stdoutFile) << "\nstderr:\n"
                      << TestSupport::ReadFile(scratch / "stderr.txt");
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
