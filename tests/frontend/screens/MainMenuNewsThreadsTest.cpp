// The main menu's news line from a loopback server: a reply longer than the
// buffer shows its first 8192 bytes, placed even while another screen is
// current; a news address that cannot be fetched leaves the line empty and
// the menu loaded.

#include "tests/frontend/screens/MainMenuFixture.h"

#include "gui/GUIControlWrapper.h"
#include "gui/controls/Label.h"
#include "net/WebRequests.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// Answers one GET with the body, then closes.
class COneReplyServer {
public:
    // Leaving sin_port at zero lets the system pick a free port, which getsockname then reads
    // back. If a socket call fails, port stays 0 and no thread starts, so callers test GetPort
    // first. The thread starts last, once the members Serve reads are set.
    explicit COneReplyServer(std::string body) : body(std::move(body))
    {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~COneReplyServer()
    {
        // Shutting the listener down wakes an accept that no client ever reached; without it the
        // join could wait forever. The descriptor is closed only after the thread has finished
        // with it.
        shutdown(listener, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        close(listener);
    }
    int GetPort() const { return port; }

private:
    void Serve()
    {
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0)
            return;
        char request[2048];
        std::string seen;
        // Text piles up in seen because the blank line ending the request may be split between two
        // reads.
        while (seen.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(peer, request, sizeof(request), 0);
            if (got <= 0)
                break;
            seen.append(request, static_cast<std::size_t>(got));
        }
        const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        // One send may take only part of the reply, so the loop resumes at the first unsent byte.
        // MSG_NOSIGNAL turns a client that hangs up early into an error return instead of a
        // SIGPIPE that would end the test process.
        for (std::size_t sent = 0; sent < reply.size();) {
            const ssize_t put = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                break;
            sent += static_cast<std::size_t>(put);
        }
        close(peer);
    }

    std::string body;
    int listener = -1;
    int port = 0;
    std::thread thread;
};

class MainMenuNews : public MainMenuTest::CMainMenuFixture {
protected:
    // Runs once for the suite, ahead of the first test's SetUp.
    static void SetUpTestSuite() { ASSERT_TRUE(InitWebRequests()); }
    static void TearDownTestSuite() { ShutdownWebRequests(); }

    // The "<missing>" text keeps an absent control from passing for an empty line. The cast is
    // unchecked and relies on UpdateText being a label.
    std::u16string NewsLine(CMainMenuState& menu) const
    {
        GUI::CGUIControlWrapper* found = menu.GetLayout()->FindChild("UpdateText");
        return found ? static_cast<GUI::CLabel*>(found->GetControl())->GetText() : u"<missing>";
    }
};

TEST_F(MainMenuNews, ALongReplyShowsItsFirst8192BytesWhileAnotherScreenIsCurrent)
{
    std::string body(kNewsBufferSize + 808, 'n');
    // Byte 0 is 'a', byte 27 is 'b' and byte 63 a newline. The changing pattern exposes shifted or
    // reordered text that a uniform fill would hide.
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = i % 64 == 63 ? '\n' : static_cast<char>('a' + i % 26);
    COneReplyServer server(body);
    ASSERT_NE(server.GetPort(), 0);
    CMainMenuState::SetNewsUrl(("http://127.0.0.1:" + std::to_string(server.GetPort()) + "/update.txt").c_str());
    CMainMenuState* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsNewsPending());
    // Leaves the menu while the request is pending, so the updates below must finish it for a
    // state that is not current.
    mode->ChangeState(STATE_OPTIONS);
    // The time limit turns a reply that never arrives into a failed assertion instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (menu->IsNewsPending() && std::chrono::steady_clock::now() < deadline) {
        mode->UpdateStates(1.0f / 30.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(menu->IsNewsPending());
    const std::u16string line = NewsLine(*menu);
    ASSERT_EQ(line.size(), kNewsBufferSize);
    // Narrowing each UTF-16 unit to a char loses nothing because the body is plain ASCII.
    EXPECT_EQ(std::string(line.begin(), line.end()), body.substr(0, kNewsBufferSize));
    // Placed once: later steps leave it alone.
    mode->UpdateStates(1.0f / 30.0f);
    EXPECT_EQ(NewsLine(*menu).size(), kNewsBufferSize);
}

TEST_F(MainMenuNews, AnAddressThatCannotBeFetchedLeavesTheLineEmptyAndTheMenuLoaded)
{
    CMainMenuState::SetNewsUrl("ftp://127.0.0.1/update.txt");
    CMainMenuState* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsLoaded());
    // Checked before any update: the failure must already be settled when Open returns.
    EXPECT_FALSE(menu->IsNewsPending());
    mode->UpdateStates(1.0f / 30.0f);
    EXPECT_EQ(NewsLine(*menu), u"");
}

} // namespace
