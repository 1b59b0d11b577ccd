// A long session over a poor link: a direct-IP server and two UDP clients in
// a level for a minute (FJT_SOAK_MINUTES sets another length; beyond five
// minutes run this program directly, as CTest stops a test after 300 s),
// with 150 ms ping, ±30 ms jitter and 10 % loss. Nothing may grow.

#include "tests/support/HeadlessGame.h"

#include "core/memory/MemoryManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/Entity.h"
#include "game/world/Archetype.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "net/Crypto.h"
#include "net/NetConnection.h"
#include "net/NetSimulation.h"
#include "net/NetTransport.h"
#include "net/Server.h"
#include "net/ServerClient.h"
#include "net/ServerThread.h"
#include "platform/net/UdpSocket.h"

#include <gtest/gtest.h>

// Under a sanitizer, malloc is the sanitizer's: only it knows the live bytes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FJT_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FJT_SANITIZER_HEAP 1
#endif
#endif
#if defined(FJT_SANITIZER_HEAP)
#include <sanitizer/allocator_interface.h>
#endif
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::CHeadlessClient;
using TestSupport::CHeadlessGame;

constexpr std::uint16_t kDirectPort = 27015;
constexpr const char* kLevelTemplate = "Crypt";
// How much the heap and the resident set may still grow once settled.
constexpr std::uint64_t kHeapGrowthBound = 8ull << 20;
constexpr std::uint64_t kResidentGrowthBound = 64ull << 20;

std::chrono::seconds SoakLength()
{
    if (const char* minutes = std::getenv("FJT_SOAK_MINUTES")) {
        const long value = std::strtol(minutes, nullptr, 10);
        if (value > 0 && value <= 24 * 60)
            return std::chrono::seconds(value * 60);
    }
    return 60s;
}

std::uint64_t MemoryInUse()
{
    std::uint64_t total = 0;
    for (std::int32_t category = 0; category < MEMCAT_COUNT; ++category)
        total += GetMemoryManager()->GetUsage(category).current;
    return total;
}

// The allocator's live bytes: the memory manager's pool items handed out,
// and the heap's (the sanitizer's allocator when one replaces malloc, else
// glibc's), which holds the pools themselves as a constant.
std::uint64_t HeapBytesInUse()
{
#if defined(FJT_SANITIZER_HEAP)
    const std::uint64_t heap = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    const std::uint64_t heap = info.uordblks + info.hblkhd;
#endif
    return heap + GetMemoryManager()->GetPooledBytesInUse();
}

// The process's resident set, from /proc/self/statm; 0 when unreadable.
std::uint64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Every bounded queue of one end of a link, against its bound; empty when all hold.
std::string QueuesOverBound(const CNetConnection& connection, const CNetSimulator* simulator)
{
    std::ostringstream over;
    const auto check = [&over](const char* what, std::size_t value, std::size_t bound) {
        if (value > bound)
            over << what << ' ' << value << " > " << bound << "; ";
    };
    check("reliable messages", connection.GetReliableQueued(), kMaxReliableQueued);
    check("reliable bytes", connection.GetReliableQueuedBytes(), kMaxReliableQueuedBytes);
    check("second-channel messages", connection.GetChannel2Queued(), kMaxChannel2Queued);
    check("unreliable pieces", connection.GetUnreliableQueued(), kMaxUnreliableQueued);
    check("fragment groups", connection.GetFragmentGroupsHeld(), kMaxFragmentGroups);
    if (simulator) {
        check("delayed packets", simulator->GetQueuedPackets(), CNetSimulator::kMaxQueuedPackets);
        check("delayed bytes", simulator->GetQueuedBytes(), CNetSimulator::kMaxQueuedBytes);
    }
    return over.str();
}

std::vector<std::uint16_t> SortedIds(std::vector<std::uint16_t> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(game.Start(), "");
        {
            Platform::Net::CUdpSocket probe;
            if (!probe.Open(Platform::Net::CUdpSocket::kAnyAddress, kDirectPort))
                GTEST_SKIP() << "the direct port " << kDirectPort << " is taken on this machine";
        }
        // Every socket takes the conditions when it opens.
        SetNetworkSimulation(0.15f, 0.10f, 0);
        SetNetworkJitterForTest(0.03f);
    }

    void TearDown() override
    {
        SetNetworkSimulation(0.0f, 0.0f, 0);
        SetNetworkJitterForTest(0.0f);
        game.Stop();
    }

    CHeadlessGame game;
};

TEST_F(Soak, TwoClientsOverALossyLinkStayFlatAndInStep)
{
    ASSERT_TRUE(game.StartServer(CHeadlessGame::DirectIpValues(kDirectPort)));
    SIPv4SockAddr raw;
    ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", kDirectPort));
    const SNetAddress server = SNetAddress::FromSockAddr(raw);
    CHeadlessClient* players[2] = {&game.AddClient(MODE_MAIN), &game.AddClient(MODE_MAIN)};
    for (CHeadlessClient* player : players) {
        auto key = std::make_unique<CRsaKeyPair>();
        ASSERT_TRUE(key->Generate());
        player->UseHandshakeKey(std::move(key));
        player->Services().hostsServer = false;
        ASSERT_TRUE(player->Connect(server, true, false, true));
    }
    ASSERT_TRUE(game.RunUntil("both clients on the server's run map (state 16)", 90s, [&] {
        return players[0]->GetClientState() == CLIENT_STATE_RUN_MAP &&
               players[1]->GetClientState() == CLIENT_STATE_RUN_MAP;
    })) << "states " << players[0]->GetClientState() << " and " << players[1]->GetClientState();
    ASSERT_TRUE(game.LoadServerLevel(kLevelTemplate));
    ASSERT_TRUE(game.RunUntil("both clients in the level (state 14)", 90s, [&] {
        return players[0]->GetClientState() == CLIENT_STATE_LEVEL &&
               players[1]->GetClientState() == CLIENT_STATE_LEVEL;
    })) << "states " << players[0]->GetClientState() << " and " << players[1]->GetClientState();

    // Leaving the run map for the level under loss applies a few snapshots
    // that are not whole; in the level every applied one is.
    const int incompleteInLevel[2] = {players[0]->GetIncompleteApplied(), players[1]->GetIncompleteApplied()};

    // Both walk in small circles so that the avatars' states keep changing.
    for (CHeadlessClient* player : players)
        player->script = [](int step, SControlsState& controls) {
            static constexpr int kKeys[4] = {'W', 'D', 'S', 'A'};
            controls.keys.reset();
            controls.keys.set(kKeys[(step / 15) % 4]);
        };

    const auto length = SoakLength();
    const auto start = std::chrono::steady_clock::now();
    std::uint64_t settledMemory = 0;
    std::uint64_t settledHeap = 0;
    std::uint64_t settledResident = 0;
    int appliedAtSettle[2] = {0, 0};
    auto settledAt = start;
    std::string overBound;
    while (std::chrono::steady_clock::now() - start < length) {
        game.Frame();
        const auto now = std::chrono::steady_clock::now();
        if (settledMemory == 0 && now - start >= 10s) {
            settledMemory = MemoryInUse();
            settledHeap = HeapBytesInUse();
            settledResident = ResidentBytes();
            settledAt = now;
            for (int i = 0; i < 2; ++i)
                appliedAtSettle[i] = players[i]->GetAppliedSnapshots();
        }
        for (CHeadlessClient* player : players) {
            const std::string over = QueuesOverBound(player->GetConnection(), &player->GetSocket().GetSimulator());
            if (!over.empty() && overBound.empty())
                overBound = "client: " + over;
        }
        game.WithServer([&](CServer* host) {
            for (int slot = 0; host && slot < host->GetMaxClients(); ++slot) {
                const CServerClient* client = host->GetSlot(slot);
                if (!client || !client->HasLink())
                    continue;
                // The server's socket is its own; its delay queue refuses past its bound.
                const std::string over = QueuesOverBound(client->GetConnection(), nullptr);
                if (!over.empty() && overBound.empty())
                    overBound = "server slot " + std::to_string(slot) + ": " + over;
            }
        });
        ASSERT_TRUE(players[0]->IsConnected() && players[1]->IsConnected())
            << "a client lost its link: \"" << players[0]->GetLastErrorKey() << "\" / \""
            << players[1]->GetLastErrorKey() << "\"";
    }
    const double measuredSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - settledAt).count();

    EXPECT_EQ(overBound, "") << "the first queue seen over its bound";
    EXPECT_EQ(GetDroppedServerCommandCount(), 0u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const double rate = (players[i]->GetAppliedSnapshots() - appliedAtSettle[i]) / measuredSeconds;
        EXPECT_GE(rate, 25.0) << "snapshots applied per second";
        EXPECT_EQ(players[i]->GetIncompleteApplied(), incompleteInLevel[i]);
        EXPECT_LE(players[i]->GetUnackedInputCount(), 30);
    }
    const std::uint64_t memory = MemoryInUse();
    EXPECT_LE(memory, settledMemory + settledMemory / 20)
        << "memory in use " << memory << " bytes against " << settledMemory << " after the first 10 s";
    EXPECT_GE(memory + settledMemory / 20, settledMemory) << "memory in use fell by more than 5 %";
    // The heap and the process as a whole: a leak of two kilobytes per
    // received packet outgrows these bounds within the minute.
    const std::uint64_t heap = HeapBytesInUse();
    const std::uint64_t resident = ResidentBytes();
    EXPECT_LE(heap, settledHeap + kHeapGrowthBound)
        << "heap bytes in use " << heap << " against " << settledHeap << " after the first 10 s";
    ASSERT_NE(settledResident, 0u) << "/proc/self/statm could not be read";
    EXPECT_LE(resident, settledResident + kResidentGrowthBound)
        << "resident bytes " << resident << " against " << settledResident << " after the first 10 s";

    // Standing still, each client's world comes to hold the entities of the
    // newest snapshot the server built for it.
    for (CHeadlessClient* player : players)
        player->script = [](int, SControlsState& controls) { controls.keys.reset(); };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CHeadlessClient* player = players[i];
        std::vector<std::uint16_t> sent;
        const auto same = game.RunUntil("the client's entities equal to the server's last snapshot for it", 10s, [&] {
            sent.clear();
            game.WithServer([&](CServer* host) {
                const CServerClient* client = host ? host->GetSlot(player->GetLocalPlayerIndex()) : nullptr;
                const CSnapshot* snapshot = client ? client->GetSnapshot(client->GetNewestTick()) : nullptr;
                if (!snapshot)
                    return;
                // The avatars travel in the player entries, not always in the map.
                for (int entry = 0; entry < CSnapshot::kPlayerSlots; ++entry) {
                    const CSnapshot::SPlayerEntry& player = snapshot->GetPlayerData()[entry];
                    if (player.present)
                        sent.push_back(player.owner.entityId);
                }
                for (const CSnapshot::SEntityEntry& entry : snapshot->GetEntityStateMap())
                    sent.push_back(entry.id);
                sent = SortedIds(sent);
                sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
            });
            return !sent.empty() && SortedIds(player->GetEntityIds()) == SortedIds(sent);
        });
        std::ostringstream ids;
        for (std::uint16_t id : SortedIds(player->GetEntityIds()))
            ids << ' ' << id;
        ids << " against";
        game.WithServer([&](CServer* host) {
            CWorld* world = host ? host->GetWorld() : nullptr;
            for (std::uint16_t id : sent) {
                ids << ' ' << id;
                const CEntity* entity =
                    world && world->GetEntityManager() ? world->GetEntityManager()->GetEntityById(id).Get() : nullptr;
                if (entity && entity->GetArchetype())
                    ids << " (" << entity->GetArchetype()->GetName() << ")";
            }
        });
        EXPECT_TRUE(same) << "the client's entities and the server's last snapshot:" << ids.str();
    }
}

} // namespace
