// What a server sends to a joined client, over any bytes: a client with
// recording services and a world of physics and entities starts in the state
// the first byte picks (the level, waiting, the level's end or the run map)
// and takes a run of records through its routing, each a u8 wire id, a u16
// length (cut to what is left) and that many bytes; wire id 255 runs one
// client step instead. Every kind, size and order is possible: acceptances,
// leaves, level announcements and their ends, snapshots, commands, chat,
// match states, the run map, challenges, quests, rewards, the end of a game
// and restarts. Nothing crashes or reads outside the bytes.

#include "core/StringUtils.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "net/LogicSocket.h"
#include "net/Sockets.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint8_t kStepRecord = 255;
constexpr std::int32_t kStartStates[] = {CLIENT_STATE_LEVEL, CLIENT_STATE_WAITING, CLIENT_STATE_LEVEL_ENDING,
                                         CLIENT_STATE_RUN_MAP};
std::int64_t gNowNs = 0;
std::int64_t FuzzClock() { return gNowNs; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Platform::SetMessageBoxHeadless(true);
    if (!InitSockets())
        std::abort();
    SetNetworkSimulation(0.0f, 0.0f, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TestSupport::CFakeMetaManager meta;
    CStandinClientServices services;
    services.worldFactory = [&meta](IClientWorldClient&) -> std::unique_ptr<CClientWorld> {
        auto world = std::make_unique<CClientWorld>(&meta);
        return world->Init() ? std::move(world) : nullptr;
    };
    CClient client(nullptr, &services);
    client.SetClock(FuzzClock);
    if (!client.Init(MODE_MAIN))
        std::abort();
    client.Update(CClient::kStepSeconds);
    CLogicSocket ring;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::Local;
    if (!ring.Open(setup) || !client.OpenLink(ring, SNetAddress::FromSide(1), 0, 1, true))
        std::abort();
    std::size_t at = 0;
    client.SetClientState(size > 0 ? kStartStates[data[at++] % 4] : CLIENT_STATE_LEVEL);
    while (at < size) {
        const std::uint8_t wireId = data[at++];
        if (wireId == kStepRecord) {
            gNowNs += 33'333'333;
            client.Update(CClient::kStepSeconds);
            continue;
        }
        std::size_t length = 0;
        if (at + 2 <= size) {
            length = ReadLittleEndian16(data + at);
            at += 2;
        } else {
            at = size;
        }
        if (length > size - at)
            length = size - at;
        client.RouteMessage(wireId, length > 0 ? data + at : nullptr, length);
        at += length;
    }
    client.Shutdown();
    ring.Close();
    return 0;
}
