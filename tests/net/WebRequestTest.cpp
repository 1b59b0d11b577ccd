/*
 * Drives CWebRequest through whole downloads, cut downloads, failures, redirects, timeouts and
 * early closing. The WebRequest fixture reads the ports of the loopback server from a text file
 * and skips its tests when there is none; Serve writes a file into the served folder and returns
 * its URL. A test then calls Start, polls until the request is done, and only after that looks at
 * the failure flag, the size and the buffer. The WebRequestStart fixture needs no server, as it
 * only looks at what Start accepts or refuses.
 */
#include "net/WebRequest.h"
#include "net/WebRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

// Runs against the loopback HTTP server CTest starts around these tests
// (tests/net/loopback_http_server.py); it serves test-net/www of the build.
namespace {

const std::string kRoot = std::string(FJT_BINARY_DIR) + "/test-net";

struct SLoopback {
    bool running = false;
    int httpPort = 0;
    int silentPort = 0;
    int refusedPort = 0;
};

// If the file is absent or holds fewer than four numbers, an extraction fails and running stays
// false. The pid is read only to prove that the line is complete.
SLoopback ReadLoopback()
{
    SLoopback loopback;
    std::ifstream info(kRoot + "/loopback.txt");
    int pid = 0;
    loopback.running = static_cast<bool>(info >> loopback.httpPort >> loopback.silentPort >> loopback.refusedPort >> pid);
    return loopback;
}

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    // Steps of 7 visit all 26 letters before repeating, and i / 26 shifts each following run by
    // one: byte 0 is 'A', byte 26 is 'B'. The text repeats only after 676 bytes, so lost or
    // shifted blocks are likely to show.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
    return bytes;
}

class WebRequest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitWebRequests()); }
    static void TearDownTestSuite() { ShutdownWebRequests(); }

    void SetUp() override
    {
        loopback = ReadLoopback();
        // A skip raised in SetUp also keeps the test body from running, so the bodies can rely on
        // the ports.
        if (!loopback.running)
            GTEST_SKIP() << "no loopback HTTP server (run through ctest)";
    }

    // A file of the test's own under the served folder; its URL.
    std::string Serve(const std::string& bytes)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(info->name()) + ".txt";
        // Named after the running test, so tests do not overwrite each other, but a second call
        // within one test replaces the first file. The stream closes on return, so the bytes are
        // on disk before the caller has the URL.
        std::ofstream file(kRoot + "/www/" + name, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(file.good());
        return Url(loopback.httpPort, "/" + name);
    }

    static std::string Url(int port, const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Polls as a frame loop would; the bound only keeps a broken run from hanging.
    static bool PollUntilDone(CWebRequest& request)
    {
        // 6000 steps of 5 ms give at least 30 seconds. True means finished, not succeeded: a
        // failed request ends here as well, so callers check HasFailed themselves.
        for (int step = 0; step < 6000; ++step) {
            if (request.Poll())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static bool FetchWhole(const std::string& url, const std::string& expected)
    {
        CWebRequest request;
        // The order matters: the buffer is read only once the request has started, finished and
        // not failed. Passing the size compares every received byte, even past a zero byte.
        return request.Start(url.c_str(), kNewsBufferSize) && PollUntilDone(request) && !request.HasFailed() &&
               std::string(request.GetBuffer(), request.GetReceivedSize()) == expected;
    }

    SLoopback loopback;
};

} // namespace

TEST_F(WebRequest, FetchesASmallFile)
{
    const std::string text = "News of the day\r\nsecond line\n";
    CWebRequest request;
    // The URL is a temporary that is gone after this statement, while the transfer goes on through
    // the polls below.
    ASSERT_TRUE(request.Start(Serve(text).c_str(), kNewsBufferSize));
    EXPECT_FALSE(request.IsDone());
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_TRUE(request.IsDone());
    EXPECT_FALSE(request.HasFailed());
    EXPECT_FALSE(request.WasCut());
    ASSERT_EQ(request.GetReceivedSize(), text.size());
    EXPECT_EQ(std::string(request.GetBuffer(), request.GetReceivedSize()), text);
    // One zero byte follows the received data, so the reply can also be read as a C string.
    EXPECT_EQ(request.GetBuffer()[request.GetReceivedSize()], '\0');
    EXPECT_TRUE(request.Poll()) << "stays finished";
}

TEST_F(WebRequest, KeepsOnlyWhatFitsTheBuffer)
{
    struct SCase {
        std::size_t fileSize;
        std::size_t bufferSize;
        bool cut;
    };
    const SCase cases[] = {
        {20000, 8192, true},       // the news buffer, a long reply
        {8192, 8192, false},       // exactly full is whole
        {300000, 1, true},         // a single byte
        {2u << 20, CWebRequest::kMaxBufferSize, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileSize << " bytes into " << c.bufferSize);
        const std::string bytes = Pattern(c.fileSize);
        CWebRequest request;
        ASSERT_TRUE(request.Start(Serve(bytes).c_str(), c.bufferSize));
        ASSERT_TRUE(PollUntilDone(request));
        EXPECT_FALSE(request.HasFailed());
        // Size alone cannot tell the first two cases apart, as both receive 8192 bytes; only this
        // flag says whether more was coming.
        EXPECT_EQ(request.WasCut(), c.cut);
        ASSERT_EQ(request.GetReceivedSize(), std::min(c.fileSize, c.bufferSize));
        EXPECT_EQ(std::string(request.GetBuffer(), request.GetReceivedSize()), bytes.substr(0, c.bufferSize));
    }
}

TEST_F(WebRequest, FailuresFinishWithNothingReceived)
{
    struct SCase {
        const char* what;
        std::string url;
    };
    // The redirects lead to a file that is there: only their kind fails them.
    const std::string served = Serve("there");
    const std::string name = served.substr(served.rfind('/') + 1);
    ASSERT_TRUE(FetchWhole(served, "there"));
    const SCase cases[] = {
        {"missing file", Url(loopback.httpPort, "/no-such-file.txt")},
        {"refused connection", Url(loopback.refusedPort, "/update.txt")},
        {"four redirects", Url(loopback.httpPort, "/hop/3/" + name)},
        {"redirect to file://", Url(loopback.httpPort, "/to-file")},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CWebRequest request;
        ASSERT_TRUE(request.Start(c.url.c_str(), kNewsBufferSize));
        // Failing still counts as finishing: Poll has to return true here, or a caller waiting on
        // it would never learn of the failure.
        ASSERT_TRUE(PollUntilDone(request));
        EXPECT_TRUE(request.HasFailed());
        EXPECT_EQ(request.GetReceivedSize(), 0u);
    }
}

TEST_F(WebRequest, FollowsUpToThreeRedirects)
{
    const std::string url = Serve("moved");
    const std::string name = url.substr(url.rfind('/') + 1);
    // The number in the path is one less than the redirects made: /hop/0/ redirects once and
    // /hop/2/ three times, the most that is followed. /hop/3/ is the failing case above.
    EXPECT_TRUE(FetchWhole(Url(loopback.httpPort, "/hop/0/" + name), "moved"));
    EXPECT_TRUE(FetchWhole(Url(loopback.httpPort, "/hop/2/" + name), "moved"));
}

TEST_F(WebRequest, ASilentServerTimesOut)
{
    CWebRequest request;
    // Set before Start, and short enough for the request to give up long before PollUntilDone
    // does.
    request.SetTimeouts(200, 300);
    ASSERT_TRUE(request.Start(Url(loopback.silentPort, "/update.txt").c_str(), kNewsBufferSize));
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_TRUE(request.HasFailed());
    EXPECT_EQ(request.GetReceivedSize(), 0u);
}

TEST_F(WebRequest, CloseMidTransferReleasesEverything)
{
    CWebRequest request;
    ASSERT_TRUE(request.Start(Url(loopback.silentPort, "/update.txt").c_str(), kNewsBufferSize));
    EXPECT_FALSE(request.Poll());
    request.Close();
    EXPECT_EQ(request.GetBuffer(), nullptr);
    EXPECT_FALSE(request.IsDone());
    // A closed request never reports being done, so waiting on it with PollUntilDone would use up
    // all its steps.
    EXPECT_FALSE(request.Poll());
    // The object is reusable, and a request left running goes with it.
    ASSERT_TRUE(request.Start(Serve("again").c_str(), 16));
    ASSERT_TRUE(PollUntilDone(request));
    EXPECT_EQ(std::string(request.GetBuffer(), request.GetReceivedSize()), "again");
    // Destroyed at the end of the test while still waiting for the server, which happens before
    // TearDownTestSuite shuts the web requests down.
    CWebRequest abandoned;
    EXPECT_TRUE(abandoned.Start(Url(loopback.silentPort, "/update.txt").c_str(), kNewsBufferSize));
}

// Has no SetUp, so these tests also run without the loopback server. When both suites run in one
// process, InitWebRequests has to work again after the first suite's ShutdownWebRequests.
class WebRequestStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitWebRequests()); }
    static void TearDownTestSuite() { ShutdownWebRequests(); }
};

TEST_F(WebRequestStart, RefusesWhatItCannotFetch)
{
    struct SCase {
        const char* what;
        const char* url;
        std::size_t bufferSize;
    };
    const SCase cases[] = {
        {"null URL", nullptr, 8192},
        {"empty URL", "", 8192},
        {"no news host configured", GetNewsUrl(), kNewsBufferSize},
        {"file scheme", "file:///etc/hostname", 8192},
        {"ftp scheme", "ftp://127.0.0.1/update.txt", 8192},
        {"no scheme", "127.0.0.1/update.txt", 8192},
        {"scheme-like prefix", "httpx://127.0.0.1/", 8192},
        {"no buffer", "http://127.0.0.1:1/update.txt", 0},
        {"buffer over 1 MiB", "http://127.0.0.1:1/update.txt", CWebRequest::kMaxBufferSize + 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CWebRequest request;
        // A refusal differs from a failed transfer: the object stays as if never started, so Poll
        // returns false and a caller must test Start's result instead of waiting.
        EXPECT_FALSE(request.Start(c.url, c.bufferSize));
        EXPECT_FALSE(request.Poll());
        EXPECT_FALSE(request.IsDone());
        EXPECT_EQ(request.GetBuffer(), nullptr);
        EXPECT_EQ(request.GetReceivedSize(), 0u);
    }
    EXPECT_STREQ(GetNewsUrl(), "");
    CWebRequest upperCase;
    EXPECT_TRUE(upperCase.Start("HTTPS://127.0.0.1:1/update.txt", 16)) << "schemes are case-blind";
}
