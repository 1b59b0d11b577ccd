/*
 * Pins down how lobbies and the two browsers behave when Steam is not running, and when no
 * platform object exists at all. The networking objects report to one recorder, and a request is
 * expected to stay unanswered until the platform's Update runs. So the tests make requests, see
 * that nothing was recorded yet, call Update and compare the recorded names. Further tests cover
 * the platform's call queue by itself, the static helpers that build lobby names, chat text and
 * the presence string, and accepted invitations, which land in the process-wide start requests and
 * therefore have to be reset around each test that touches them.
 */
#include "net/Lobby.h"
#include "net/LobbyBrowser.h"
#include "net/ServerBrowser.h"
#include "net/StartRequests.h"
#include "net/SteamPlatform.h"
#include "platform/steam/SteamApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Has to pass IsValid, which the join case asserts first, so that a failed join there cannot be
// put down to a bad id.
const CSteamID kLobbyId(0x01860000000ABCDEull);

// Every answer the networking objects give, in order, with the thread it came on.
class CRecorder : public ILobbyUser, public ILobbyBrowserUser, public IServerBrowserUser {
public:
    struct SEvent {
        std::string name;
        // Used for its address only, to tell which object answered. It is not dereferenced, so an
        // event may outlive the object it names.
        const void* source;
        std::thread::id thread;
    };

    void OnLobbyCreated(CLobby* lobby) override { Add("created", lobby); }
    void OnLobbyEntered(CLobby* lobby) override { Add("entered", lobby); }
    void OnLobbyCreateFailed(CLobby* lobby) override { Add("create failed", lobby); }
    void OnLobbyJoinFailed(CLobby* lobby) override { Add("join failed", lobby); }
    void OnLobbyUpdated(CLobby* lobby) override { Add("updated", lobby); }
    void OnLobbyChatMessage(CLobby* lobby, const std::u16string&) override { Add("chat", lobby); }
    void OnLobbyServerAddress(CLobby* lobby, const SNetAddress&) override { Add("server address", lobby); }
    void OnLobbyListReceived(CLobbyBrowser* browser, bool failed) override
    {
        Add(failed ? "lobby list failed" : "lobby list", browser);
        // Calling an empty std::function throws, and most tests set no hook. The event is recorded
        // before the hook runs, so a hook that makes a new request finds its own answer already in
        // the list.
        if (onLobbyList)
            onLobbyList(browser);
    }
    void OnLobbyListChanged(CLobbyBrowser* browser) override { Add("lobby list changed", browser); }
    void OnServerListFinished(CServerBrowser* browser, bool failed) override
    {
        Add(failed ? "server list failed" : "server list", browser);
    }
    void OnServerResponded(CServerBrowser* browser, const SServerEntry&) override { Add("server", browser); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SEvent& event : events)
            names.push_back(event.name);
        return names;
    }

    std::vector<SEvent> events;
    std::function<void(CLobbyBrowser*)> onLobbyList;

private:
    // The thread id is taken inside the callback, so it is the thread that delivered the answer
    // and not the one that made the request.
    void Add(const char* name, const void* source) { events.push_back({name, source, std::this_thread::get_id()}); }
};

// Gives each test a platform without a running Steam, plus one lobby and two browsers that share a
// recorder. The members are constructed before SetUp creates the platform, so their constructors
// run without one.
class LobbyStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateSteamPlatform());
        // The expected answers are the failures given without Steam. With a client running the
        // requests could succeed, so the test stops here instead of comparing the wrong outcome.
        ASSERT_FALSE(IsSteamRunning());
        ResetStartRequests();
    }
    // googletest destroys the fixture object after TearDown, so the lobby and the browsers are
    // destructed when the platform is already gone. Their destructors must cope with that.
    void TearDown() override
    {
        DestroySteamPlatform();
        ResetStartRequests();
    }
    static void Update() { GetSteamPlatform()->Update(1.0f / 30.0f); }

    // Declared first so that it is constructed before, and destroyed after, the three objects that
    // are handed its address.
    CRecorder recorder;
    CLobby lobby{&recorder};
    CLobbyBrowser lobbyBrowser{&recorder};
    CServerBrowser serverBrowser{&recorder};
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(LobbyStandin, EveryRequestFailsThroughItsCallbackOnceAtTheNextUpdate)
{
    SLobbyConnectInfo entry;
    entry.lobby = kLobbyId;
    ASSERT_TRUE(entry.lobby.IsValid());
    struct SCase {
        const char* what;
        std::function<bool()> request;
        const void* source;
        const char* answer;
    };
    // Each row pairs a request with the object that must be named as the source and the one answer
    // expected from it. The rows run in turn against the same fixture objects, so a request that
    // left its object busy would also disturb what follows.
    const SCase cases[] = {
        {"create", [this] { return lobby.Create(4, "match", true, 1); }, &lobby, "create failed"},
        {"join", [this, &entry] { return lobby.Join(entry); }, &lobby, "join failed"},
        {"lobby list", [this] { return lobbyBrowser.Refresh(0); }, &lobbyBrowser, "lobby list failed"},
        {"server list", [this] { return serverBrowser.RequestServers(); }, &serverBrowser,
         "server list failed"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.events.clear();
        // True means that an answer will come later, even if that answer is a failure. Without a
        // platform the same calls return false and no callback follows, so a caller must handle
        // both ways of failing.
        EXPECT_TRUE(c.request());
        EXPECT_TRUE(recorder.events.empty()) << "answered inside the request";
        Update();
        // An ASSERT and not an EXPECT, because the next lines index events[0], which must not
        // happen on an empty list.
        ASSERT_EQ(recorder.Names(), Names{c.answer});
        EXPECT_EQ(recorder.events[0].source, c.source);
        EXPECT_EQ(recorder.events[0].thread, std::this_thread::get_id());
        // A second update with nothing new requested shows that the answer was taken off the queue
        // when it was delivered.
        Update();
        EXPECT_EQ(recorder.events.size(), 1u) << "answered twice";
    }
    // A failed request must leave the objects idle and empty, or a later refresh would be refused
    // as still running.
    EXPECT_FALSE(lobby.IsInLobby());
    EXPECT_FALSE(lobbyBrowser.IsBusy());
    EXPECT_TRUE(lobbyBrowser.GetEntries().empty());
    EXPECT_FALSE(serverBrowser.IsRequesting());
    EXPECT_TRUE(serverBrowser.GetServers().empty());
}

// An owner may call these at any time, so outside a lobby they must be harmless and silent, and
// the getters must give neutral values: false, zero or empty.
TEST_F(LobbyStandin, WithoutALobbyTheOwnersSignalsDoNothing)
{
    SNetAddress address;
    address.kind = SNetAddress::IPv4;
    ASSERT_TRUE(MakeSockAddr(address.ipv4, "127.0.0.1", 5000));
    lobby.SetGameStarting();
    lobby.SetServerAddress(address);
    // Tried with a Steam address as well as an IPv4 one, so that both kinds are covered without a
    // lobby.
    lobby.SetServerAddress(SNetAddress::FromSteamID(kLobbyId));
    lobby.SendChatMessage(u"hello");
    lobby.ShowInviteOverlay();
    lobby.Leave();
    Update();
    EXPECT_TRUE(recorder.events.empty());

    EXPECT_FALSE(lobby.IsInLobby());
    EXPECT_FALSE(lobby.IsFull());
    EXPECT_FALSE(lobby.IsOwner());
    EXPECT_FALSE(lobby.IsLocked());
    EXPECT_TRUE(lobby.GetName().empty());
    EXPECT_EQ(lobby.GetGameMode(), 0);
    EXPECT_EQ(lobby.GetMemberLimit(), 0u);
    EXPECT_TRUE(lobby.GetMemberNames().empty());
}

TEST_F(LobbyStandin, AbandonedRequestsAreNotAnswered)
{
    // Leaving drops what is still due; so does cancelling the server list.
    lobby.Create(8, "match", false, 2);
    lobby.Leave();
    serverBrowser.RequestServers();
    serverBrowser.CancelRequest();
    EXPECT_FALSE(serverBrowser.IsRequesting());
    // Gone before the update: the answer must not reach a dead object.
    {
        CLobby shortLived(&recorder);
        CLobbyBrowser shortBrowser(&recorder);
        CServerBrowser shortServers(&recorder);
        // The results are ignored because only the silence afterwards matters. The closing brace
        // destroys the three objects with their answers still due, and their destructors have to
        // withdraw them. The recorder is a fixture member and still lives, so a stray answer could
        // be recorded.
        shortLived.Join(SLobbyConnectInfo{});
        shortBrowser.Refresh(3);
        shortServers.RequestServers();
    }
    Update();
    EXPECT_TRUE(recorder.events.empty()) << recorder.events.size() << " answers";
}

TEST_F(LobbyStandin, RepeatedRequestsGiveOneAnswer)
{
    // A second create replaces the first; a refresh while one runs is refused;
    // a new server request cancels the running one.
    lobby.Create(4, "first", false, 1);
    lobby.Create(4, "second", false, 1);
    EXPECT_TRUE(lobbyBrowser.Refresh(2));
    EXPECT_TRUE(lobbyBrowser.IsBusy());
    EXPECT_EQ(lobbyBrowser.GetGameModeFilter(), 2);
    EXPECT_FALSE(lobbyBrowser.Refresh(0));
    // The refused refresh asked for mode 0. The filter must stay at 2, or it would no longer match
    // the list that is being fetched.
    EXPECT_EQ(lobbyBrowser.GetGameModeFilter(), 2);
    serverBrowser.RequestServers();
    serverBrowser.RequestServers();
    Update();
    // The comparison is ordered. Five accepted requests and one refused leave three answers, in
    // the order in which the surviving requests were made.
    EXPECT_EQ(recorder.Names(), (Names{"create failed", "lobby list failed", "server list failed"}));
}

TEST_F(LobbyStandin, ARequestMadeInsideAnAnswerIsAnsweredAtTheFollowingUpdate)
{
    int refreshes = 0;
    recorder.onLobbyList = [&refreshes](CLobbyBrowser* browser) {
        // Counts this answer first, then asks again after the first and the second one. The third
        // answer makes no new request, which ends the chain. Refresh must return true here, so the
        // browser may no longer count as busy while its callback runs.
        if (++refreshes < 3) {
            EXPECT_TRUE(browser->Refresh(0)); // the menu's "refresh" after a failure
        }
    };
    lobbyBrowser.Refresh(0);
    for (int update = 1; update <= 4; ++update) {
        Update();
        // One answer per update: the counts after updates 1 to 4 are 1, 2, 3, 3. If a request made
        // inside an answer ran in the same update, the count would already be 3 after the first.
        EXPECT_EQ(refreshes, update < 3 ? update : 3) << "update " << update;
    }
    EXPECT_FALSE(lobbyBrowser.IsBusy());
}

TEST(LobbyWithoutPlatform, RequestsThatCannotBeAnsweredReportIt)
{
    // This test does not use the fixture, so it makes sure itself that no platform is left,
    // whatever ran before it in the process.
    DestroySteamPlatform();
    CRecorder recorder;
    CLobby lobby(&recorder);
    CLobbyBrowser lobbyBrowser(&recorder);
    CServerBrowser serverBrowser(&recorder);
    EXPECT_FALSE(lobby.Create(4, "match", false, 1));
    EXPECT_FALSE(lobby.Join(SLobbyConnectInfo{}));
    EXPECT_FALSE(lobbyBrowser.Refresh(0));
    EXPECT_FALSE(lobbyBrowser.IsBusy()) << "busy for good without an answer to come";
    EXPECT_FALSE(serverBrowser.RequestServers());
    EXPECT_FALSE(serverBrowser.IsRequesting());
    EXPECT_TRUE(recorder.events.empty());
}

TEST(SteamPlatformCalls, ACallCancelledByAnEarlierOneOfTheSameUpdateIsNotRun)
{
    CSteamPlatform platform;
    // Only the addresses of the two elements matter: they serve as the owner keys by which calls
    // are counted and cancelled.
    int owners[2] = {};
    std::vector<int> ran;
    // Changes the queue while Update is working through it: it cancels a call that is due in the
    // same update and adds one for its own owner. Both must be possible from inside a running
    // call.
    platform.QueueCall(&owners[0], [&] {
        ran.push_back(0);
        platform.CancelCalls(&owners[1]);
        platform.QueueCall(&owners[0], [&] { ran.push_back(2); });
    });
    platform.QueueCall(&owners[1], [&] { ran.push_back(1); });
    EXPECT_EQ(platform.GetQueuedCallCount(&owners[1]), 1);
    platform.Update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{0}));
    // The call added during the update is still queued. It waits for the next one, so a call that
    // keeps queueing itself cannot hold Update forever.
    EXPECT_EQ(platform.GetQueuedCallCount(&owners[0]), 1);
    EXPECT_EQ(platform.GetQueuedCallCount(&owners[1]), 0);
    platform.Update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{0, 2}));
}

TEST(LobbyNames, DefaultNameIsThePersonaNameWidenedFromUtf8AndBounded)
{
    struct SCase {
        const char* what;
        std::string persona;
        std::u16string expected;
    };
    const std::string longName(200, 'x');
    // 56 units of persona then an emoji across the cut: the pair is not split.
    const std::string atCut = std::string(56, 'y') + "\xF0\x9F\x8E\xB2";
    // The suffix takes 7 units, so a long persona is cut to 57 for a total of 64. In the cut case
    // 56 units plus a surrogate pair make 58; cutting at 57 would leave half a pair, so the whole
    // pair goes and 56 remain. A malformed sequence becomes one U+FFFD as a whole, not one per
    // byte: two bytes in the overlong case, three in the encoded surrogate.
    const SCase cases[] = {
        {"ascii", "alice", u"alice's game"},
        {"latin", "J\xC3\xBCrgen", u"J\u00FCrgen's game"},
        {"cjk", "\xE6\x9D\x8E\xE5\x9B\x9B", u"\u674E\u56DB's game"},
        {"astral", "\xF0\x9F\x8E\xB2", u"\U0001F3B2's game"},
        {"long", longName, std::u16string(57, u'x') + u"'s game"},
        {"pair at the cut", atCut, std::u16string(56, u'y') + u"'s game"},
        {"broken utf-8", "a\xC3", u"a\uFFFD's game"},
        {"overlong", "\xC0\xAF", u"\uFFFD's game"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD's game"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string name = CLobby::MakeDefaultName(c.persona);
        EXPECT_EQ(name, c.expected);
        EXPECT_LE(name.size(), kMaxLobbyNameChars);
    }
    // Without an argument the helper must use the current Steam persona name, whatever that is on
    // the machine running the test.
    EXPECT_EQ(CLobby::MakeDefaultName(), CLobby::MakeDefaultName(Platform::Steam::GetPersonaName()));
}

TEST(LobbyNames, ChatMessagesAreCutAt256Characters)
{
    struct SCase {
        const char* what;
        std::u16string text;
        std::string expected;
    };
    // The limit counts UTF-16 units. 255 letters and a surrogate pair make 257, and a cut at 256
    // would split the pair, so 255 remain. A lone surrogate becomes U+FFFD, which is EF BF BD in
    // UTF-8. The literals are split before "b" because b is a hex digit and would be read as part
    // of the escape.
    const SCase cases[] = {
        {"short", u"gg", "gg"},
        {"exactly 256", std::u16string(256, u'a'), std::string(256, 'a')},
        {"longer", std::u16string(300, u'a'), std::string(256, 'a')},
        // Characters, not bytes: 256 two-byte characters all stay.
        {"non-ascii", std::u16string(300, u'\u00E9'), [] {
             // The fill constructor of std::string repeats a single char, so the two-byte sequence
             // is appended in a loop: 256 characters, 512 bytes.
             std::string s;
             for (int i = 0; i < 256; ++i)
                 s += "\xC3\xA9";
             return s;
         }()},
        {"pair at the cut", std::u16string(255, u'a') + u"\U0001F3B2", std::string(255, 'a')},
        {"lone surrogate", u"a\xD800" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CLobby::MakeChatMessage(c.text), c.expected);
    }
}

TEST(LobbyNames, ConnectPresenceNamesTheLobby)
{
    // The id follows the command as a decimal number holding the full 64-bit value.
    EXPECT_EQ(CLobby::MakeConnectPresence(kLobbyId), "+connect_lobby " + std::to_string(kLobbyId.ConvertToUint64()));
}

TEST(LobbyInvitation, AcceptedInvitationIsPendingAndDisconnects)
{
    // The start requests are process-wide and this test has no fixture to reset them, so it does
    // so before and after.
    ResetStartRequests();
    int disconnects = 0;
    const auto disconnect = [&disconnects] { ++disconnects; };

    // A zero lobby id must neither set a pending join nor call the disconnect function, or an
    // empty invitation would end a running game.
    OnLobbyInvitationAccepted(SGameLobbyJoinRequested{0, 0}, disconnect);
    EXPECT_FALSE(GetStartRequests().lobbyJoin.pending);
    EXPECT_EQ(disconnects, 0) << "no lobby named: the game goes on";

    OnLobbyInvitationAccepted(SGameLobbyJoinRequested{kLobbyId.ConvertToUint64(), 0}, disconnect);
    EXPECT_TRUE(GetStartRequests().lobbyJoin.pending);
    EXPECT_EQ(GetStartRequests().lobbyJoin.lobby, kLobbyId);
    EXPECT_EQ(disconnects, 1);

    // The listener waits on Steam's callback, which never comes here.
    const int registered = Platform::Steam::GetRegisteredCallbackCount();
    {
        CLobbyInvitationListener listener([&disconnects] { ++disconnects; });
        EXPECT_EQ(Platform::Steam::GetRegisteredCallbackCount(), registered + 1);
        Platform::Steam::RunCallbacks();
    }
    EXPECT_EQ(Platform::Steam::GetRegisteredCallbackCount(), registered);
    EXPECT_EQ(disconnects, 1);
    ResetStartRequests();
}
