#pragma once
// A headless game inside the test process: the game's own start chain of
// process services on the build tree's content, the local server thread as
// the application starts it, and real clients over the recording front-end
// services, whose controls a script sets before each step. Clients need no
// rasterizer: their loader runs without a context. Every wait has a time-out
// and its failure names what it waited for.

#include "game/session/PlayerInput.h"
#include "net/Client.h"
#include "net/Packet.h"
#include "net/ClientStandins.h"
#include "net/ServerThread.h"
#include "tests/support/RecordingClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CServer;

namespace TestSupport {

class CTrafficCapture;

// The recording services; only a client that hosts the server stops it
// when it leaves.
class CHeadlessServices : public CStandinClientServices {
public:
    CHeadlessServices() { recording.Install(*this); }
    void StopServer() override
    {
        if (hostsServer)
            CStandinClientServices::StopServer();
        else
            log.push_back("StopServer (not the host)");
    }

    bool hostsServer = true;
    SRecordingFrontEnd recording;
};

// A client that keeps every state it entered and checks, after each step,
// that what the prediction applied was a complete snapshot.
class CHeadlessClient : public CClient {
public:
    using FScript = std::function<void(int step, SControlsState& controls)>;

    explicit CHeadlessClient(CHeadlessServices* services) : CClient(nullptr, services), services(services) {}

    void SetClientState(std::int32_t state) override;
    // One frame of one step: the script's controls, then the update.
    void Frame();

    CHeadlessServices& Services() { return *services; }
    const std::vector<std::int32_t>& GetStates() const { return states; }
    // Steps in which a snapshot that was not complete was applied.
    int GetIncompleteApplied() const { return incompleteApplied; }
    int GetAppliedSteps() const { return appliedSteps; }
    // Distinct snapshots the steps applied, each counted once.
    int GetAppliedSnapshots() const { return appliedSnapshots; }
    int GetStep() const { return step; }
    // Entity ids of the client world's mirrors.
    std::vector<std::uint16_t> GetEntityIds() const;
    // A present entry other than the local player's slot.
    bool SeesOtherPlayer() const;
    // Whether the line arrived as a chat line (with or without a sender name).
    bool HasChatLine(const std::string& text) const;

    FScript script;

private:
    CHeadlessServices* services;
    std::vector<std::int32_t> states;
    int incompleteApplied = 0;
    int appliedSteps = 0;
    int appliedSnapshots = 0;
    std::uint16_t newestApplied = 0;
    bool anyApplied = false;
    int step = 0;
};

class CHeadlessGame {
public:
    static constexpr std::chrono::milliseconds kStep{33};

    CHeadlessGame() = default;
    ~CHeadlessGame();
    CHeadlessGame(const CHeadlessGame&) = delete;
    CHeadlessGame& operator=(const CHeadlessGame&) = delete;

    // The data root of the build tree, a fresh save folder, the process
    // services and the client component factories. Empty on success, else
    // what failed.
    std::string Start();
    // Clients, server thread and services, in that order; idempotent.
    void Stop();

    static SServerStartValues SinglePlayerValues();
    // A direct-IP server on 127.0.0.1:port for up to four players.
    static SServerStartValues DirectIpValues(std::uint16_t port);
    // 127.0.0.1:port.
    static SNetAddress LoopbackAddress(std::uint16_t port);
    // The first port of [first, first + count) a UDP socket can bind now; 0 when none.
    static std::uint16_t FindFreeUdpPort(std::uint16_t first, int count);
    // Starts the server thread and waits for its address.
    ::testing::AssertionResult StartServer(const SServerStartValues& values);

    // A new client, initialised in the mode (its first frame taken); a failed
    // Init is a test failure, as the application would not go on without one.
    CHeadlessClient& AddClient(std::int32_t mode = MODE_MAIN);
    // A client of a direct-IP server at server with a handshake key of its
    // own and the local flag, not hosting the server, already connecting.
    CHeadlessClient& AddUdpClient(const SNetAddress& server);
    CHeadlessClient& GetClient(std::size_t index) { return *clients[index]->client; }
    // Deletes a client and its services.
    void RemoveClient(std::size_t index);

    // One frame of every client, paced so that a step takes the server's time.
    void Frame();
    // Frames until done holds or the time-out passes; the failure names what.
    ::testing::AssertionResult RunUntil(const std::string& what, std::chrono::milliseconds timeout,
                                        const std::function<bool()>& done);
    // Frames until every client is in the state; the failure names the states.
    ::testing::AssertionResult RunUntilEveryClientIn(std::int32_t state, const std::string& what,
                                                     std::chrono::milliseconds timeout);
    // Runs the function with the server locked (null when none runs).
    void WithServer(const std::function<void(CServer* server)>& function);
    // The position of the slot's avatar on the server; false without one.
    bool GetServerAvatarPosition(std::uint8_t slot, CVector3& out);

    // The server's world loads the dungeon template's level, as a run-map
    // choice or a door would ask, and announces it to the clients; false when
    // it does not start loading.
    bool LoadServerLevel(const std::string& templateName, std::uint32_t levelIndex = 1);
    // The server's world puts every avatar at a stage entry of its dungeon,
    // as entering a stage does; false without a dungeon or an avatar there.
    bool PlacePlayersAtStageEntry();

    // Frames copy the in-process rings' packets into the capture while set;
    // no client may stop the server thread in a frame meanwhile.
    void SetCapture(CTrafficCapture* newCapture) { capture = newCapture; }

private:
    struct SClientHolder {
        CHeadlessServices services;
        std::unique_ptr<CHeadlessClient> client;
    };

    std::vector<std::unique_ptr<SClientHolder>> clients;
    CTrafficCapture* capture = nullptr;
    std::filesystem::path scratch;
    std::filesystem::path previousFolder;
    std::string previousHome;
    bool hadHome = false;
    bool started = false;
    std::chrono::steady_clock::time_point nextFrame;
};

// Datagrams of real traffic, copied off the in-process rings or taken from
// the framing's tap over UDP, turned into the seed shapes of the network fuzz
// targets. Its seed files are named after the capture, so that several
// captures share the seed folders.
class CTrafficCapture {
public:
    explicit CTrafficCapture(std::string name) : name(std::move(name)) {}
    ~CTrafficCapture() { StopTap(); }
    CTrafficCapture(const CTrafficCapture&) = delete;
    CTrafficCapture& operator=(const CTrafficCapture&) = delete;

    // Copies every packet queued in both rings and puts them back as they were.
    // Only while the server is locked and no client runs.
    void TapRings();
    // Takes, from every thread, the game packets connections frame (before
    // sealing) and the control packets the receive order takes. For UDP
    // runs: over the rings TapRings sees the same packets. Stop it only once
    // no server thread runs (or the capture outlives it).
    void StartTap();
    void StopTap();
    // Datagrams seen over UDP or elsewhere, by direction.
    void Add(bool towardsServer, const std::uint8_t* data, std::size_t size);

    // Writes the seeds into root/<target>/; false when a file could not be written.
    bool WriteSeeds(const std::filesystem::path& root) const;
    std::size_t GetPacketCount() const;
    std::size_t GetControlPacketCount() const;

private:
    struct SCaptured {
        std::vector<std::uint8_t> bytes;
        bool ring = false;
    };
    using FPackets = std::vector<SCaptured>;

    static void OnTap(void* context, EPacketTapPoint point, ENetDirection towards, const std::uint8_t* packet,
                      std::size_t size);
    void Keep(bool towardsServer, const std::uint8_t* data, std::size_t size, bool ring);

    std::string name;
    SPacketTap tap;
    bool tapping = false;
    mutable std::mutex mutex;
    FPackets toServer;
    FPackets toClient;
};

} // namespace TestSupport
