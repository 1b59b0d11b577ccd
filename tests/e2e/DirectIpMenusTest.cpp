// Two real executables on one machine play a direct-IP game over loopback
// UDP: the first, started with "+ip_server", hosts through the multiplayer
// menus under a script (MULTIPLAYER, the character page's PLAY, host a
// game, confirm); the second, started with "+connect 127.0.0.1:<port>",
// opens the multiplayer screen through the pending join and connects. Both
// reach their server within a bounded time, and both end with status 0
// when their windows are closed.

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
using namespace std::chrono_literals;

const std::string kGame = std::string(FJT_BIN_DIR) + "/full-juvo-tavorak";
// Away from the shipped 27015, which other tests bind.
constexpr int kPort = 27315;
constexpr const char* kJoined = "client: joined its server";

// Clicks of the host's script on a 1280x720 window, each a move, a press
// and a release.
std::string Click(int frame, int x, int y)
{
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return std::to_string(frame) + " mouse " + at + "\n" + std::to_string(frame + 4) + " mouse " + at +
           " left down\n" + std::to_string(frame + 8) + " mouse " + at + " left up\n";
}

class CGameProcess {
public:
    ~CGameProcess() { Stop(); }

    bool Start(const fs::path& folder, const std::vector<std::string>& arguments)
    {
        output = folder / "game.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).rfind("XDG_DATA_HOME=", 0) != 0)
                environment.emplace_back(*entry);
        environment.push_back("XDG_DATA_HOME=" + (folder / "home").string());
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {kGame};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid > 0;
    }
    bool Running()
    {
        if (pid <= 0)
            return false;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            exited = true;
        }
        return pid > 0;
    }
    bool Says(const std::string& text) const { return Output().find(text) != std::string::npos; }
    std::string Output() const { return TestSupport::ReadFile(output); }
    // Closes the window as the desktop does and waits for the end; the exit
    // status, or -1 when it had to be killed.
    int Close(std::chrono::seconds timeout)
    {
        if (Running())
            kill(pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (Running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        if (Running()) {
            Stop();
            return -1;
        }
        return exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Stop()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
    int status = 0;
    bool exited = false;
    fs::path output;
};

class DirectIpMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-direct-ip");
        ASSERT_FALSE(root.empty());
        for (const char* side : {"host", "guest"}) {
            const fs::path folder = root / side;
            fs::create_directories(folder / "data" / "DataPC");
            fs::create_directory_symlink(fs::path(FJT_BINARY_DIR) / "DataCommon", folder / "data" / "DataCommon");
            TestSupport::WriteFile(folder / "data" / "DataPC" / "ConfigPC.cfg",
                                   "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n");
            // Straight to the menus, both ends on the test's port.
            TestSupport::WriteFile(folder / "home" / "Quarnel" / "Full Juvo Tavorak" / "Config.cfg",
                                   "*DEFAULT_GAME_MODE \"MENU\"\n*DIRECT_SERVER_IP \"127.0.0.1\"\n"
                                   "*DIRECT_SERVER_PORT " +
                                       std::to_string(kPort) + "\n");
        }
    }
    void TearDown() override { fs::remove_all(root); }

    bool WaitFor(CGameProcess& game, const char* text, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            if (game.Says(text))
                return true;
            if (!game.Running())
                return game.Says(text);
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    fs::path root;
};

TEST_F(DirectIpMenus, OneExecutableHostsFromTheMenusAndAnotherJoinsFromTheCommandLine)
{
    // The host's menus: the main menu can be pressed once it fades in (by
    // frame 90); each later screen takes its clicks as soon as it shows.
    const std::string script = "# MULTIPLAYER on the main menu\n" + Click(90, 166, 371) +
                               "# PLAY on the character page\n" + Click(130, 977, 688) +
                               "# host a game\n" + Click(170, 640, 332) + "# confirm\n" + Click(210, 510, 570);
    TestSupport::WriteFile(root / "host" / "script.txt", script);
    CGameProcess host;
    ASSERT_TRUE(host.Start(root / "host", {"+data_root", (root / "host" / "data").string(), "+ip_server", "+script",
                                           "script.txt"}));
    ASSERT_TRUE(WaitFor(host, kJoined, 400s)) << "the host never reached its own server:\n" << host.Output();

    CGameProcess guest;
    ASSERT_TRUE(guest.Start(root / "guest", {"+data_root", (root / "guest" / "data").string(), "+connect",
                                             "127.0.0.1:" + std::to_string(kPort)}));
    EXPECT_TRUE(WaitFor(guest, kJoined, 120s)) << "the guest never joined:\n" << guest.Output();
    EXPECT_TRUE(host.Running());

    EXPECT_EQ(guest.Close(15s), 0) << guest.Output();
    EXPECT_EQ(host.Close(15s), 0) << host.Output();
}

TEST_F(DirectIpMenus, ACommandLineJoinToNoServerEndsInTheConnectionBox)
{
    CGameProcess guest;
    ASSERT_TRUE(guest.Start(root / "guest", {"+data_root", (root / "guest" / "data").string(), "+connect",
                                             "127.0.0.1:" + std::to_string(kPort + 1)}));
    // Headless, the client's box prints its title and text: refused at once
    // (nobody on the port) or after the handshake's time-out.
    EXPECT_TRUE(WaitFor(guest, "Full Juvo Tavorak: The server", 120s)) << guest.Output();
    EXPECT_FALSE(guest.Says(kJoined));
    EXPECT_EQ(guest.Close(15s), 0) << guest.Output();
}

} // namespace
