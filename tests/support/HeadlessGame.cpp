/*
 * Runs the real server thread and real clients in one process, with a recording graphics device in
 * place of a GPU. Start prepares folders, environment and services; then a test starts a server,
 * adds clients and drives them with Frame or RunUntil, while the server steps on its own thread.
 * Server state is reached under the server lock through WithServer. An optional capture copies the
 * traffic from the in-process rings and the packet tap, and WriteSeeds turns it into inputs for
 * the fuzz targets. Stop undoes it all.
 */
#include "tests/support/HeadlessGame.h"

#include "app/AppServices.h"
#include "app/CoreServices.h"
#include "client/components/ClientComponentRegistry.h"
#include "core/ByteRingBuffer.h"
#include "core/StringUtils.h"
#include "core/Threads.h"
#include "engine/device/Rasterizer.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/NetMessage.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "game/world/Entity.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "gui/GUIManager.h"
#include "net/Crypto.h"
#include "net/NetAddress.h"
#include "net/Packet.h"
#include "net/Server.h"
#include "net/Sockets.h"
#include "platform/MessageBox.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/net/UdpSocket.h"
#include "tests/support/Files.h"
#include "tests/support/HeadlessWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace TestSupport {

namespace {

// A plain function, so that its address can be given to SetSystemFactory.
Platform::Gfx::ISystem* MakeRecordingSystem()
{
    return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::Recording);
}

// At namespace scope because the rasterizer settings take its address, and it has to outlast each
// start and stop.
CHeadlessWindow g_window;

} // namespace

// ---------------------------------------------------------------- the client

void CHeadlessClient::SetClientState(std::int32_t state)
{
    // The state is read back after the base call instead of trusting the argument, so states
    // records real changes only, and setting the same state twice adds nothing.
    const std::int32_t before = GetClientState();
    CClient::SetClientState(state);
    if (GetClientState() != before)
        states.push_back(GetClientState());
}

// Runs one fixed step and then works out from the step report what was applied. appliedSteps
// counts steps that applied something, incompleteApplied those whose snapshots were not whole, and
// appliedSnapshots the distinct whole snapshots passed.
void CHeadlessClient::Frame()
{
    // The script sees the number of the step about to run and must change the controls before
    // Update for them to count in that step.
    if (script)
        script(step, services->controls);
    Update(kStepSeconds);
    ++step;
    // Only what the step applied: a reset or the first snapshot stored after
    // one moves the last applied tick without applying anything.
    const SClientPredictionRings& rings = GetPredictionRings();
    const SClientStepReport& report = GetLastStepReport();
    // A ring slot is shared by all ticks with the same remainder, so the stored tick is compared
    // as well: the slot may already hold another one.
    const auto whole = [&rings](std::uint16_t tick) {
        const CSnapshot& held = rings.snapshots[tick % SClientPredictionRings::kSlots];
        return held.GetTick() == tick && held.IsComplete();
    };
    // A pair is checked at both ends; for singles only the last one applied is checked, however
    // many the step took.
    if (report.pairApplied) {
        ++appliedSteps;
        if (!whole(report.pairFrom) || !whole(report.pairTo))
            ++incompleteApplied;
    } else if (report.singlesApplied > 0) {
        ++appliedSteps;
        if (!whole(rings.lastAppliedTick))
            ++incompleteApplied;
    }
    // A pair is applied again while its end is the newest, and one step may
    // pass over several that arrived together: every whole snapshot up to
    // the newest applied counts once.
    if (report.singlesApplied > 0 || report.pairApplied) {
        const std::uint16_t newest = report.pairApplied ? report.pairTo : rings.lastAppliedTick;
        // The signed 16-bit difference survives the tick wrapping: from 65534 to 2 it is 4, not
        // -65532. Zero or less means nothing newer was applied.
        const auto ahead = static_cast<std::int16_t>(newest - newestApplied);
        // Before the first application newestApplied means nothing, so there is no distance to
        // measure and the count starts at 1.
        if (!anyApplied) {
            appliedSnapshots = 1;
        } else if (ahead > 0) {
            // The ring cannot hold more than kSlots ticks, so looking further back would be
            // pointless. With 9 applied before and 12 now, the span is 3 and ticks 10, 11 and 12
            // are looked up.
            const int span = std::min<int>(ahead, SClientPredictionRings::kSlots);
            for (int i = span - 1; i >= 0; --i)
                appliedSnapshots += whole(static_cast<std::uint16_t>(newest - i)) ? 1 : 0;
        }
        // Moves forward only, so that an older tick applied later does not cause snapshots to be
        // counted twice.
        if (!anyApplied || ahead > 0)
            newestApplied = newest;
        anyApplied = true;
    }
}

std::vector<std::uint16_t> CHeadlessClient::GetEntityIds() const
{
    std::vector<std::uint16_t> ids;
    if (CClientWorld* world = GetClientWorld()) {
        // Entries without an entity are skipped, so the result lists only ids that are in use.
        for (const auto& [id, entity] : world->GetEntityManager().GetEntities())
            if (entity)
                ids.push_back(id);
    }
    return ids;
}

bool CHeadlessClient::SeesOtherPlayer() const
{
    // Judged from the newest complete snapshot, so this is what the server reported, not what the
    // client has drawn.
    const CSnapshot* snapshot = GetNewestCompleteSnapshot();
    if (!snapshot)
        return false;
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot)
        if (slot != GetLocalPlayerIndex() && snapshot->GetPlayerData()[slot].present)
            return true;
    return false;
}

bool CHeadlessClient::HasChatLine(const std::string& text) const
{
    for (const std::string& line : GetConsoleLines()) {
        // Also accepts a line that ends in the text, as when a name stands before it: "Ann: hello"
        // matches "hello". The size test keeps the start position from going below zero.
        if (line == text || (line.size() > text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- the game

CHeadlessGame::~CHeadlessGame()
{
    Stop();
}

// Gives an empty string on success, else the step that failed. The order matters: the save folder
// and data root come before the services, and the recording factory before the rasterizer asks for
// a graphics system.
std::string CHeadlessGame::Start()
{
    Stop();
    Platform::SetMessageBoxHeadless(true);
    scratch = MakeScratchFolder("fjt-headless");
    if (scratch.empty())
        return "no scratch folder";
    if (const char* home = std::getenv("XDG_DATA_HOME")) {
        hadHome = true;
        previousHome = home;
    }
    std::filesystem::create_directories(scratch / "home/Quarnel/Full Juvo Tavorak");
    setenv("XDG_DATA_HOME", (scratch / "home").c_str(), 1);
    std::error_code error;
    // Left empty when the current folder cannot be read, in which case Stop does not try to go
    // back.
    previousFolder = std::filesystem::current_path(error);
    // The game runs inside its data root, as the entry point enters it.
    std::filesystem::current_path(FJT_BINARY_DIR, error);
    if (error)
        return "cannot enter " FJT_BINARY_DIR;
    // From here on Stop has something to undo, so a start that fails further down is taken apart
    // by it too.
    started = true;
    // The client's resource managers are the rasterizer's: a recording device, no GPU.
    Platform::Gfx::SetSystemFactory(MakeRecordingSystem);
    const char* failed = nullptr;
    if (!StartCoreServices(&failed))
        return std::string("the core services: ") + (failed ? failed : "?");
    Engine::SRasterizerSettings settings;
    settings.window = &g_window;
    settings.displayMode = SDisplayMode(1280, 720, 11);
    // The rasterizer must be up before the GUI manager and the client components that follow.
    if (!Engine::GetRasterizer() || !Engine::GetRasterizer()->Init(settings))
        return "the rasterizer on the recording device";
    // The health bars' layouts of the preloaded archetypes come from the GUI manager.
    if (!CreateGUIManager())
        return "the GUI manager";
    RegisterClientComponents();
    // The frame clock starts here, so the time spent on loading is not owed as frames.
    nextFrame = std::chrono::steady_clock::now();
    return "";
}

void CHeadlessGame::Stop()
{
    if (!started)
        return;
    // Clients go first, while the server thread, GUI manager and rasterizer they were built on
    // still exist; then those go in roughly the reverse order of Start.
    clients.clear();
    StopServerThread();
    DestroyGUIManager();
    ShutdownRasterizer();
    StopCoreServices();
    Platform::Gfx::SetSystemFactory(nullptr);
    std::error_code error;
    if (!previousFolder.empty())
        std::filesystem::current_path(previousFolder, error);
    // A variable that was unset before is removed again, because an empty value is not the same as
    // none.
    if (hadHome)
        setenv("XDG_DATA_HOME", previousHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    // Last, after the working folder and the save folder setting no longer depend on the test's
    // folders.
    std::filesystem::remove_all(scratch, error);
    started = false;
}

SServerStartValues CHeadlessGame::SinglePlayerValues()
{
    // As the application starts it in the main mode.
    SServerStartValues values;
    values.name = "Single Player Server";
    values.singlePlayer = true;
    values.maxPlayers = 1;
    values.lobbyMode = true;
    values.randomSeed = false;
    values.createComponentDef = &CreateClientComponentDef;
    return values;
}

SServerStartValues CHeadlessGame::DirectIpValues(std::uint16_t port)
{
    SServerStartValues values;
    values.name = "Direct Server";
    values.directAddress = true;
    values.directPort = port;
    values.maxPlayers = 4;
    values.randomSeed = false;
    values.createComponentDef = &CreateClientComponentDef;
    return values;
}

SNetAddress CHeadlessGame::LoopbackAddress(std::uint16_t port)
{
    SIPv4SockAddr raw;
    MakeSockAddr(raw, "127.0.0.1", port);
    return SNetAddress::FromSockAddr(raw);
}

std::uint16_t CHeadlessGame::FindFreeUdpPort(std::uint16_t first, int count)
{
    // The sum is an int, so it does not wrap at 65535: with first 65534 and count 5 only two ports
    // are tried. 0 means none could be opened.
    for (int i = 0; i < count && first + i <= 0xFFFF; ++i) {
        const auto port = static_cast<std::uint16_t>(first + i);
        Platform::Net::CUdpSocket probe;
        if (probe.Open(Platform::Net::CUdpSocket::kAnyAddress, port))
            return port;
    }
    return 0;
}

::testing::AssertionResult CHeadlessGame::StartServer(const SServerStartValues& values)
{
    if (!StartServerThread(values))
        return ::testing::AssertionFailure() << "the server thread did not start";
    // A started thread is not yet a ready server, so this polls for up to 30 seconds until it
    // reports an address or a failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        PollServerThreadEvents();
        if (HasServerFailed())
            return ::testing::AssertionFailure() << "the server reported its failure";
        const SNetAddress address = GetServerAddress();
        // With a direct address, readiness is not enough: the address must also be an IPv4 one,
        // which clients can connect to.
        if (IsServerAddressReady() && (!values.directAddress || address.kind == SNetAddress::IPv4))
            return ::testing::AssertionSuccess();
        SleepMs(5);
    }
    return ::testing::AssertionFailure() << "waited 30 s for the server's address";
}

CHeadlessClient& CHeadlessGame::AddClient(std::int32_t mode)
{
    auto holder = std::make_unique<SClientHolder>();
    // The client keeps a pointer to the services beside it. The holder lives on the heap, so that
    // pointer and the returned reference stay valid when the clients vector grows.
    holder->client = std::make_unique<CHeadlessClient>(&holder->services);
    CHeadlessClient& client = *holder->client;
    // Stored before Init, so a client that fails to initialise is still in the list and still
    // returned; the test is marked failed but goes on.
    clients.push_back(std::move(holder));
    if (client.Init(mode))
        client.Update(CClient::kStepSeconds); // the first frame runs no step
    else
        ADD_FAILURE() << "the client's Init failed (its world, console, loading screen or windows)";
    return client;
}

// Adds a client that reaches the server over a socket instead of as its host. The key and the
// hostsServer switch must be in place before Connect.
CHeadlessClient& CHeadlessGame::AddUdpClient(const SNetAddress& server)
{
    CHeadlessClient& client = AddClient(MODE_MAIN);
    auto key = std::make_unique<CRsaKeyPair>();
    if (!key->Generate())
        ADD_FAILURE() << "no handshake key for the client";
    client.UseHandshakeKey(std::move(key));
    client.Services().hostsServer = false;
    if (!client.Connect(server, true, false, true))
        ADD_FAILURE() << "the client did not start connecting";
    return client;
}

void CHeadlessGame::RemoveClient(std::size_t index)
{
    // An index past the end is ignored. Clients after the removed one move down by one place.
    if (index < clients.size())
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(index));
}

// One round for the whole game: server events, then a step of each client in the order added, then
// a wait until the next frame is due.
void CHeadlessGame::Frame()
{
    PollServerThreadEvents();
    // While capturing, the server waits out the clients' frames, so that the
    // taps see what the server sent before the clients read it and what the
    // clients sent before the server reads it.
    if (capture) {
        LockServer();
        capture->TapRings();
    }
    for (const auto& holder : clients)
        holder->client->Frame();
    if (capture) {
        // The second tap must come before the unlock, or the server could take the clients'
        // packets out of the ring unseen.
        capture->TapRings();
        UnlockServer();
    }
    // Real time: the server thread steps by its own clock.
    nextFrame += kStep;
    const auto now = std::chrono::steady_clock::now();
    // A frame that is 50 ms late does not sleep, and the next ones run without pause until the
    // schedule is met; at 300 ms late the schedule starts over from now.
    if (nextFrame > now)
        std::this_thread::sleep_until(nextFrame);
    else if (now - nextFrame > std::chrono::milliseconds(200))
        nextFrame = now; // a slow machine: no burst of frames to catch up
}

::testing::AssertionResult CHeadlessGame::RunUntil(const std::string& what, std::chrono::milliseconds timeout,
                                                   const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds passes without a
    // frame, and one met by the last frame passes even if that frame ran late.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "timed out after " << timeout.count() << " ms waiting for " << what;
        Frame();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CHeadlessGame::RunUntilEveryClientIn(std::int32_t state, const std::string& what,
                                                                std::chrono::milliseconds timeout)
{
    const auto all = [&] {
        // With no clients this is true at once, so clients have to be added before waiting for
        // them.
        return std::all_of(clients.begin(), clients.end(),
                           [&](const auto& holder) { return holder->client->GetClientState() == state; });
    };
    ::testing::AssertionResult result = RunUntil(what, timeout, all);
    if (!result) {
        // On failure each client's state is added to the message, showing which one lagged behind.
        result << " (states";
        for (const auto& holder : clients)
            result << " " << holder->client->GetClientState();
        result << ")";
    }
    return result;
}

// Calls the function with the server thread held off. The pointer may be null, and neither it nor
// anything reached through it should be kept once the function returns.
void CHeadlessGame::WithServer(const std::function<void(CServer* server)>& function)
{
    LockServer();
    function(GetLocalServerForTest());
    UnlockServer();
}

bool CHeadlessGame::GetServerAvatarPosition(std::uint8_t slot, CVector3& out)
{
    bool found = false;
    WithServer([&](CServer* server) {
        // Each link may be missing, from the server down to the avatar, and a null is passed along
        // to the end. Then out keeps its old value and the result is false.
        const CWorld* world = server ? server->GetWorld() : nullptr;
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        const CPlayer* player = players ? players->GetPlayerInSlot(slot) : nullptr;
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        if (avatar) {
            out = avatar->GetPosition();
            found = true;
        }
    });
    return found;
}

bool CHeadlessGame::PlacePlayersAtStageEntry()
{
    bool placed = false;
    WithServer([&](CServer* server) {
        CWorld* world = server ? server->GetWorld() : nullptr;
        // Without a random dungeon there is no stage entry to use, and the result stays false.
        if (!world || !world->GetRandomDungeon())
            return;
        world->PlacePlayersAtStageEntry();
        const CPlayerList* players = world->GetPlayerManager();
        for (std::uint32_t slot = 0; players && slot < CPlayerList::kSlotCount; ++slot) {
            const CPlayer* player = players->GetPlayerInSlot(slot);
            // The result tells whether at least one player has an entity after the move, not
            // whether all of them do.
            if (player && player->GetEntityHandle().Get())
                placed = true;
        }
    });
    return placed;
}

bool CHeadlessGame::LoadServerLevel(const std::string& templateName, std::uint32_t levelIndex)
{
    bool loading = false;
    WithServer([&](CServer* server) {
        CWorld* world = server ? server->GetWorld() : nullptr;
        // True means that ChangeLevel accepted the request; a missing server or world gives false.
        loading = world && world->ChangeLevel(templateName, levelIndex);
    });
    return loading;
}

// ---------------------------------------------------------------- capture

namespace {

// Bounds the memory of a long session. Keep drops whatever comes after the limit, so the start of
// the session is what survives.
constexpr std::size_t kMaxCapturedPerDirection = 4096;

// Copies the packets out of a ring by emptying it and writing everything back in the same order.
// Reader and writer must be held off meanwhile, which Frame does with the server lock.
std::vector<std::vector<std::uint8_t>> TapRing(CByteRingBuffer* ring)
{
    std::vector<std::vector<std::uint8_t>> packets;
    if (!ring)
        return packets;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> records;
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    // The ring is emptied before anything is written back; writing inside this loop would feed it
    // its own records without end.
    while (ring->ReadHeader(tag, length)) {
        std::vector<std::uint8_t> data(length);
        if (!ring->ReadData(data.data(), length))
            break;
        records.emplace_back(tag, std::move(data));
    }
    for (const auto& [recordTag, data] : records) {
        // Records with other tags go back as well, since their reader still needs them; only
        // packets are returned to the caller.
        ring->Write(recordTag, data.data(), static_cast<std::uint32_t>(data.size()));
        if (recordTag == kRingPacketTag)
            packets.push_back(data);
    }
    return packets;
}

bool WriteSeed(const std::filesystem::path& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::error_code error;
    // The error is not looked at here: if the folder is absent, the file does not open and the
    // stream test below gives false.
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool IsGamePacket(const std::uint8_t* data, std::size_t size)
{
    // The size is tested first, so the comparison does not read past a short packet.
    return size >= kGameHeaderBytes && std::memcmp(data, kGamePacketTag, 4) == 0;
}

// The handshake's kinds: the control packets other than the in-process greeting.
bool IsHandshakePacket(const std::vector<std::uint8_t>& packet)
{
    // Byte 5 holds the kind, accepted from 1 up to but not including kControlLocalHello.
    return packet.size() >= kControlHeaderBytes && std::memcmp(packet.data(), kControlPacketTag, 4) == 0 &&
           packet[5] >= 1 && packet[5] < kControlLocalHello;
}

// The unfragmented messages of plain game packets, as the receiver at towards reads them.
template <typename FPackets>
std::vector<SPacketMessage> ReadMessages(const FPackets& packets, ENetDirection towards,
                                         std::vector<std::vector<std::uint8_t>>& storage)
{
    // Runs the packets through a real receiver and walks each body message by message. Packets
    // that are refused or are not game packets are skipped. The caller's storage holds the bodies
    // the messages were read from and must live as long as they are used.
    std::vector<SPacketMessage> messages;
    CPacketReceiver receiver;
    if (!receiver.Init())
        return messages;
    SReceiveRules rules;
    rules.towards = towards;
    rules.fromRing = true;
    for (const auto& packet : packets) {
        // New counters for each packet, since the totals are of no interest here.
        SNetCounters counters;
        SReceivedPacket received;
        if (!receiver.Receive(packet.bytes.data(), packet.bytes.size(), rules, counters, received) ||
            received.kind != EPacketKind::Game)
            continue;
        // The body lives in the receiver until its next packet: keep a copy.
        storage.emplace_back(received.body, received.body + received.bodySize);
        const std::vector<std::uint8_t>& body = storage.back();
        CPacketReader reader(body.data(), body.size(), towards);
        SPacketMessage message;
        while (reader.Next(message) == EPacketWalk::Message) {
            // A fragment holds only part of a message and would make no sense as a seed by itself.
            if (message.fragmentCount <= 1)
                messages.push_back(message);
        }
    }
    return messages;
}

} // namespace

void CTrafficCapture::TapRings()
{
    for (const auto& packet : TapRing(GetLocalPacketRing(kRingToServer)))
        Keep(true, packet.data(), packet.size(), true);
    for (const auto& packet : TapRing(GetLocalPacketRing(kRingToClient)))
        Keep(false, packet.data(), packet.size(), true);
}

void CTrafficCapture::StartTap()
{
    // The tap structure is a member and its address is handed out, so this object must stay where
    // it is until StopTap.
    tap.function = &CTrafficCapture::OnTap;
    tap.context = this;
    SetPacketTap(&tap);
    tapping = true;
}

void CTrafficCapture::StopTap()
{
    // Clears the tap only if this capture set it, so stopping one that was not started leaves
    // another's tap alone.
    if (tapping)
        SetPacketTap(nullptr);
    tapping = false;
}

void CTrafficCapture::OnTap(void* context, EPacketTapPoint point, ENetDirection towards, const std::uint8_t* packet,
                            std::size_t size)
{
    auto* capture = static_cast<CTrafficCapture*>(context);
    const bool towardsServer = towards == ENetDirection::ToServer;
    // Game packets as their sender framed them (the receiving end would see
    // them again, opened); control packets as the receive order took them.
    const bool game = IsGamePacket(packet, size);
    // Drops two cases: game packets at any point but Framed, and other packets at Framed. Each
    // packet is thus taken at one kind of point only.
    if (game != (point == EPacketTapPoint::Framed))
        return;
    if (!game) {
        capture->Keep(towardsServer, packet, size, false);
        return;
    }
    // The fuzz targets' ends have no session: the packet goes in as session 0.
    std::vector<std::uint8_t> plain(packet, packet + size);
    // Bytes 6 and 7 hold the session. The checksum is rewritten after the change, because the old
    // one would no longer match. Work is done on a copy, so the packet being sent is untouched.
    WriteLittleEndian16(plain.data() + 6, 0);
    RewriteGamePacketCrc(plain.data(), plain.size());
    capture->Keep(towardsServer, plain.data(), plain.size(), false);
}

void CTrafficCapture::Add(bool towardsServer, const std::uint8_t* data, std::size_t size)
{
    Keep(towardsServer, data, size, false);
}

void CTrafficCapture::Keep(bool towardsServer, const std::uint8_t* data, std::size_t size, bool ring)
{
    // The mutex is not recursive, so callers must not hold it already; TapRings, OnTap and Add
    // therefore leave the locking to this function.
    const std::lock_guard<std::mutex> lock(mutex);
    FPackets& into = towardsServer ? toServer : toClient;
    if (into.size() < kMaxCapturedPerDirection)
        into.push_back(SCaptured{std::vector<std::uint8_t>(data, data + size), ring});
}

std::size_t CTrafficCapture::GetPacketCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return toServer.size() + toClient.size();
}

std::size_t CTrafficCapture::GetControlPacketCount() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    std::size_t count = 0;
    // Both directions are counted; despite the name, the in-process greeting is left out, as
    // IsHandshakePacket refuses it.
    for (const FPackets* packets : {&toServer, &toClient})
        for (const SCaptured& packet : *packets)
            count += IsHandshakePacket(packet.bytes) ? 1 : 0;
    return count;
}

// Writes one folder of seeds per fuzz target, holding the lock throughout so that the packets stay
// the same. The result is joined with &=, which still evaluates the right side, so one failed file
// makes it false without stopping the rest.
bool CTrafficCapture::WriteSeeds(const std::filesystem::path& root) const
{
    const std::lock_guard<std::mutex> lock(mutex);
    bool ok = true;
    const std::string prefix = "captured-" + name + "-";
    // Every 40th packet of each direction (the start of a session is in the first).
    const auto sample = [](const FPackets& packets) {
        std::vector<std::size_t> picked;
        // Takes packets 0 to 8 one by one, then 48, 88 and so on in steps of 40, and ends at 24
        // picks, the last being 608.
        for (std::size_t i = 0; i < packets.size() && picked.size() < 24; i += (i < 8 ? 1 : 40))
            picked.push_back(i);
        return picked;
    };

    // NetPacket: bit 0 a server receiver, bit 1 the ring.
    for (int towardsServer = 0; towardsServer < 2; ++towardsServer) {
        const FPackets& packets = towardsServer ? toServer : toClient;
        for (std::size_t i : sample(packets)) {
            // A packet to the server from the ring gets 3, one to the client from the ring 2, one
            // to the server from elsewhere 1.
            std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(towardsServer | (packets[i].ring ? 2 : 0))};
            seed.insert(seed.end(), packets[i].bytes.begin(), packets[i].bytes.end());
            ok &= WriteSeed(root / "NetPacket",
                            prefix + (towardsServer ? "to-server-" : "to-client-") + std::to_string(i), seed);
        }
    }
    // NetConnection: bit 0 a server end, then runs of eight datagrams as the peer sent them.
    for (int towardsServer = 0; towardsServer < 2; ++towardsServer) {
        const FPackets& packets = towardsServer ? toServer : toClient;
        // Runs start at packets 0, 64, 128 and so on up to 320, at most six of them; the last may
        // be shorter than eight packets.
        for (std::size_t first = 0, run = 0; first < packets.size() && run < 6; first += 64, ++run) {
            std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(towardsServer)};
            for (std::size_t i = first; i < first + 8 && i < packets.size(); ++i)
                seed.insert(seed.end(), packets[i].bytes.begin(), packets[i].bytes.end());
            ok &= WriteSeed(root / "NetConnection",
                            prefix + (towardsServer ? "from-client-" : "from-server-") + std::to_string(first), seed);
        }
    }

    // Handshake steps: a datagram is "1 address n" (to the server) or "2 n"
    // (to the client) and n times 4 bytes, cut at the input's end. The
    // client's packets are whole words, so they run from address 0 with time
    // passing between; each of the server's goes last in a seed of its own.
    {
        std::vector<std::uint8_t> run{0, 10};
        int fromClient = 0;
        for (const SCaptured& packet : toServer) {
            if (!IsHandshakePacket(packet.bytes) || packet.bytes.size() % 4 != 0 || fromClient >= 8)
                continue;
            // A 32-byte packet becomes 1, 0, 8 and its bytes, followed by the 0, 10 time step.
            run.insert(run.end(), {1, 0, static_cast<std::uint8_t>(packet.bytes.size() / 4)});
            run.insert(run.end(), packet.bytes.begin(), packet.bytes.end());
            run.insert(run.end(), {0, 10});
            ++fromClient;
        }
        // Without a packet the run holds only its opening time step and is not worth a file.
        if (fromClient > 0)
            ok &= WriteSeed(root / "Handshake", prefix + "from-client", run);
        int fromServer = 0;
        for (const SCaptured& packet : toClient) {
            if (!IsHandshakePacket(packet.bytes) || fromServer >= 8)
                continue;
            // The word count is rounded up: 30 bytes give 8, which announces 32. The missing two
            // are cut off by the end of the input, so nothing may follow the packet in this seed.
            std::vector<std::uint8_t> seed{0, 10, 2, static_cast<std::uint8_t>((packet.bytes.size() + 3) / 4)};
            seed.insert(seed.end(), packet.bytes.begin(), packet.bytes.end());
            ok &= WriteSeed(root / "Handshake", prefix + "from-server-" + std::to_string(fromServer), seed);
            ++fromServer;
        }
    }

    std::vector<std::vector<std::uint8_t>> storage;
    // Each packet adds at most one body, so this is enough room for both calls and the stored
    // bodies are not moved.
    storage.reserve(toServer.size() + toClient.size());
    const std::vector<SPacketMessage> fromServer = ReadMessages(toClient, ENetDirection::ToClient, storage);
    const std::vector<SPacketMessage> fromClient = ReadMessages(toServer, ENetDirection::ToServer, storage);

    // SnapshotDecode: bodies as they stand; ClientMessages: runs of records
    // (u8 wire id, u16 length, bytes), a step (255) after each.
    int snapshots = 0;
    std::vector<std::uint8_t> run;
    int runs = 0;
    int inRun = 0;
    const std::uint8_t snapshotId = GetWireId(ENetMessage::SERVER_SNAPSHOT);
    for (const SPacketMessage& message : fromServer) {
        // The first four snapshots are taken even when empty; after that only those with a body,
        // up to 24.
        if (message.wireId == snapshotId && snapshots < 24 && (snapshots < 4 || message.length > 0)) {
            ok &= WriteSeed(root / "SnapshotDecode", prefix + std::to_string(snapshots),
                            std::vector<std::uint8_t>(message.payload, message.payload + message.length));
            ++snapshots;
        }
        if (runs < 12) {
            run.push_back(message.wireId);
            // The length goes low byte first: 300 is written as 44, 1.
            run.push_back(static_cast<std::uint8_t>(message.length & 0xFF));
            run.push_back(static_cast<std::uint8_t>(message.length >> 8));
            run.insert(run.end(), message.payload, message.payload + message.length);
            run.push_back(255);
            // Sixteen messages make one seed, and at most twelve seeds are written.
            if (++inRun == 16) {
                ok &= WriteSeed(root / "ClientMessages", prefix + std::to_string(runs), run);
                run.clear();
                inRun = 0;
                ++runs;
            }
        }
    }
    // The messages left over after the last full sixteen still make a shorter seed, if the limit
    // allows.
    if (!run.empty() && runs < 12)
        ok &= WriteSeed(root / "ClientMessages", prefix + std::to_string(runs), run);

    // InputDecode: switches 0 (on arrival), then messages of a u8 length and bytes.
    const std::uint8_t inputId = GetWireId(ENetMessage::CLIENT_INPUT);
    std::vector<std::uint8_t> inputs{0};
    int inputSeeds = 0;
    int inputCount = 0;
    for (const SPacketMessage& message : fromClient) {
        // The length is stored in one byte, so longer messages cannot be expressed and are passed
        // over.
        if (message.wireId != inputId || message.length > 255 || inputSeeds >= 8)
            continue;
        inputs.push_back(static_cast<std::uint8_t>(message.length));
        inputs.insert(inputs.end(), message.payload, message.payload + message.length);
        if (++inputCount == 12) {
            ok &= WriteSeed(root / "InputDecode", prefix + std::to_string(inputSeeds), inputs);
            // Starts the next group with its switch byte, which cycles through 0, 2, 4 and 6 by
            // the number of the seed just written: after seed 1 it is 2, after seed 3 it is 6.
            // Only full groups of twelve are written.
            inputs.assign(1, static_cast<std::uint8_t>((inputSeeds & 3) << 1));
            inputCount = 0;
            ++inputSeeds;
        }
    }
    return ok;
}

} // namespace TestSupport
