// A god unlocked in the server's world goes to the host thread as one event.

#include "game/session/GameSettings.h"
#include "net/Server.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class CUnlockSink final : public IServerEventSink {
public:
    void PostServerEvent(EServerEvent event, const void* payload, std::uint32_t size) override
    {
        events.push_back(event);
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        last.assign(bytes, bytes + size);
    }
    std::vector<EServerEvent> events;
    std::vector<std::uint8_t> last;
};

TEST(ServerGodUnlock, TheUnlockIsOneEventWithTheGodAndItsFlags)
{
    CServer server(CServer::kSlots, SGameSettings());
    // Without a host to tell, the unlock is refused rather than lost silently.
    EXPECT_FALSE(server.PostGodUnlock(3, true, true));
    CUnlockSink sink;
    SServerStartOptions options;
    options.openSockets = false;
    server.Start(options, &sink);
    EXPECT_TRUE(server.PostGodUnlock(3, true, false));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], SERVER_EVENT_GOD_UNLOCKED);
    EXPECT_EQ(sink.last, (std::vector<std::uint8_t>{3, 1, 0}));
}

} // namespace
