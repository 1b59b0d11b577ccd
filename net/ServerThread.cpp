/*
 * Runs the local server on its own thread and gives the main thread a narrow way to steer it.
 * Commands go through one ring as a tag with an optional 32-bit value and are drained at the head
 * of a pass. Events come back through the other and become plain state when PollServerThreadEvents
 * is called, so that call has to be repeated for the address, failure and unlock queries to move.
 * StartServerThread builds the shared objects before the thread exists, and StopServerThread frees
 * them after it has ended. Debug flags bypass the rings in one atomic word.
 */
#include "net/ServerThread.h"

#include "core/ByteRingBuffer.h"
#include "core/Threads.h"
#include "net/Server.h"
#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

namespace {

constexpr float kStep = 1.0f / 30.0f;
// Caps the time one pass may add after a stall. With almost a full step left over, 0.25 s comes to
// at most 8 steps of 1/30 s; the rest of the stall is dropped, so catching up does not put the
// server further behind.
constexpr float kMaxFrameSeconds = 0.25f;
constexpr std::uint32_t kPassSleepMs = 2;
constexpr std::uint32_t kStopPollMs = 16;
// The ring's server end, as the in-process client addresses it.
constexpr std::uint8_t kServerRingSide = 1;

// Everything the two threads share; the rings are thread-safe by themselves,
// the server only under the lock.
struct SServerThreadShared {
    CCriticalSection* lock = nullptr;
    CByteRingBuffer* commands = nullptr;
    CByteRingBuffer* events = nullptr;
    CThread* thread = nullptr;
    SServerStartValues values;
    std::atomic<bool> stop{false};
    std::atomic<bool> running{false};
    // Set last by the thread; StopServerThread waits for it before it joins and frees.
    std::atomic<bool> ended{true};
    CServer* server = nullptr; // the thread's, while it runs
};

SServerThreadShared shared;
// Kept after a stop. The thread reads the copy in shared.values without the lock, which works
// because that copy does not change while it runs.
SServerStartValues lastStartValues;
std::atomic<std::uint32_t> debugFlags{0};
// Set by PostServerDebugRequest and cleared once the reload has run, so it spans the wait in the
// ring as well as the work.
std::atomic<bool> requestPending{false};
std::atomic<std::uint32_t> droppedCommands{0};
bool started = false;
// What the events told the main thread.
bool addressReady = false;
bool failed = false;
SNetAddress serverAddress;
// Waits for TakeServerGodUnlock; neither a stop nor a new start empties it.
std::deque<SServerGodUnlock> godUnlocks;

void SetDebugBit(std::uint32_t bit, bool on)
{
    if (on)
        debugFlags.fetch_or(bit);
    else
        debugFlags.fetch_and(~bit);
}

std::uint32_t ReadU32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Sends the value low byte first, so 0x0102 arrives as 02 01 00 00, and sends no payload at all
// for a command without one. RunCommand tells the two apart by the length.
void PostCommand(EServerCommand command, const std::uint32_t* value)
{
    if (!started || !shared.commands)
        return;
    std::uint8_t bytes[4] = {};
    if (value) {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<std::uint8_t>(*value >> (8 * i));
    }
    if (!shared.commands->Write(command, value ? bytes : nullptr, value ? 4u : 0u)) {
        droppedCommands.fetch_add(1);
        std::fprintf(stderr, "server thread: command ring full, command %u dropped\n", static_cast<unsigned>(command));
    }
}

class CRingEventSink final : public IServerEventSink {
public:
    void PostServerEvent(EServerEvent event, const void* payload, std::uint32_t size) override
    {
        if (!shared.events->Write(event, payload, size))
            std::fprintf(stderr, "server thread: event ring full, event %u dropped\n", static_cast<unsigned>(event));
    }
};

// A command that needs a value is ignored unless exactly 4 bytes came with it; unknown tags are
// ignored too.
void RunCommand(CServer& server, std::uint32_t command, const std::uint8_t* payload, std::uint32_t length)
{
    const bool hasValue = length == 4;
    switch (command) {
    case SERVER_COMMAND_SUSPEND: server.SetSuspended(true); break;
    case SERVER_COMMAND_RESUME: server.SetSuspended(false); break;
    case SERVER_COMMAND_DEBUG:
        if (hasValue)
            server.RunDebugCommand(ReadU32(payload));
        break;
    case SERVER_COMMAND_PAUSE_FLAGS:
        if (hasValue)
            server.SetHostPauseFlags(ReadU32(payload));
        break;
    case SERVER_COMMAND_SEND_LIMIT:
        if (hasValue)
            server.SetKilobytesPerClient(ReadU32(payload));
        break;
    case SERVER_COMMAND_RELOAD:
        server.ReloadArchetypes();
        // Cleared after the call returns, so the main thread does not see the request as done
        // while the reload still runs.
        requestPending.store(false);
        break;
    default: break;
    }
}

void DrainCommands(CServer& server)
{
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint8_t payload[16];
    while (shared.commands->ReadHeader(tag, length)) {
        // Every command is small; a larger record is consumed in parts and ignored.
        if (length > sizeof payload) {
            // The payload must leave the ring, or its bytes would be read as the next header. 40
            // bytes go in parts of 16, 16 and 8.
            std::uint32_t left = length;
            while (left > 0) {
                const std::uint32_t part = std::min<std::uint32_t>(left, sizeof payload);
                shared.commands->ReadData(payload, part);
                left -= part;
            }
            continue;
        }
        if (!shared.commands->ReadData(payload, length))
            break;
        RunCommand(server, tag, payload, length);
    }
}

void ServerThreadMain(void*)
{
    const SServerStartValues& values = shared.values;
    auto server = std::make_unique<CServer>(values.maxPlayers, values.gameSettings);
    CRingEventSink sink;
    SServerStartOptions options;
    options.singlePlayer = values.singlePlayer;
    options.directAddress = values.directAddress;
    options.directPort = values.directPort;
    options.serverPort = values.serverPort;
    options.randomSeed = values.randomSeed;
    options.createComponentDef = values.createComponentDef;
    // Start runs before the server is published in shared.server, so a LockServer user does not
    // meet a half-started one.
    server->Start(options, &sink);
    {
        CScopedLock guard(shared.lock);
        shared.server = server.get();
    }
    // A negative option becomes 0, unlimited, where the bare cast would give a huge limit.
    server->SetKilobytesPerClient(static_cast<std::uint32_t>(std::max(0, values.serverOption)));

    std::int64_t last = Platform::MonotonicNanoseconds();
    float accumulator = kStep; // the first pass starts the server
    while (!shared.stop.load()) {
        {
            // The lock is held for the whole pass: commands first, then received data, then the
            // steps, and what they produced is sent. Both link calls get the same time.
            CScopedLock guard(shared.lock);
            DrainCommands(*server);
            const std::int64_t now = Platform::MonotonicNanoseconds();
            const float frame = std::min(kMaxFrameSeconds, static_cast<float>(now - last) * 1e-9f);
            last = now;
            accumulator += frame;
            server->ReceiveLinks(now);
            while (accumulator >= kStep) {
                accumulator -= kStep;
                server->Update(kStep);
            }
            server->SendLinks(now);
            server->ApplyDebugFlags(debugFlags.load());
        }
        // Slept outside the lock, so that a LockServer caller gets a turn.
        SleepMs(kPassSleepMs);
    }
    {
        // Withdrawn under the lock before the server is destroyed, so a test holding the lock
        // keeps a live pointer.
        CScopedLock guard(shared.lock);
        shared.server = nullptr;
    }
    server.reset();
    shared.running.store(false);
    shared.ended.store(true);
}

// The join comes first because the thread uses the rings and the lock to its end. Also undoes a
// start that failed halfway.
void FreeShared()
{
    if (shared.thread) {
        shared.thread->Join();
        CThread::Destroy(shared.thread);
        shared.thread = nullptr;
    }
    delete shared.commands;
    shared.commands = nullptr;
    delete shared.events;
    shared.events = nullptr;
    CCriticalSection::Destroy(shared.lock);
    shared.lock = nullptr;
}

} // namespace

bool StartServerThread(const SServerStartValues& values)
{
    StopServerThread();
    lastStartValues = values;
    if (lastStartValues.name.size() > kMaxServerNameChars)
        lastStartValues.name.resize(kMaxServerNameChars);
    lastStartValues.maxPlayers = std::min(values.maxPlayers, GetMaxPlayers(values.gameSettings.gameMode));

    addressReady = false;
    failed = false;
    serverAddress = SNetAddress();
    requestPending.store(false);
    shared.lock = CCriticalSection::Create();
    shared.commands = new CByteRingBuffer();
    shared.events = new CByteRingBuffer();
    shared.thread = new CThread();
    if (!shared.lock || !shared.commands->Init(kServerRingBytes) || !shared.events->Init(kServerRingBytes)) {
        FreeShared();
        return false;
    }
    shared.values = lastStartValues;
    // The three flags are set before the thread starts; set afterwards, they could overwrite what
    // a thread that ended at once had written.
    shared.stop.store(false);
    shared.ended.store(false);
    shared.running.store(true);
    if (!shared.thread->Start(&ServerThreadMain, nullptr, kServerThreadStackBytes, CThread::kPriorityNormal)) {
        shared.running.store(false);
        shared.ended.store(true);
        FreeShared();
        return false;
    }
    started = true;
    return true;
}

// Blocks until the current pass ends. The caller must not hold the server lock, which the thread
// needs once more to leave.
void StopServerThread()
{
    if (!started)
        return;
    shared.stop.store(true);
    while (!shared.ended.load())
        SleepMs(kStopPollMs);
    FreeShared();
    started = false;
    addressReady = false;
    requestPending.store(false);
}

bool IsServerRunning() { return started && shared.running.load(); }

bool IsServerThreadRunning() { return started; }

bool IsSinglePlayerServer() { return started && lastStartValues.singlePlayer; }

bool IsServerAddressReady() { return addressReady; }

bool HasServerFailed() { return failed; }

SNetAddress GetServerAddress() { return serverAddress; }

const SServerStartValues& GetLastServerStartValues() { return lastStartValues; }

void PostServerSuspend() { PostCommand(SERVER_COMMAND_SUSPEND, nullptr); }

void PostServerResume() { PostCommand(SERVER_COMMAND_RESUME, nullptr); }

void PostServerThreadEvent(std::uint32_t value) { PostCommand(SERVER_COMMAND_DEBUG, &value); }

void PostServerPauseFlags(std::uint32_t flags) { PostCommand(SERVER_COMMAND_PAUSE_FLAGS, &flags); }

void PostServerSendLimit(std::uint32_t kilobytesPerClient)
{
    PostCommand(SERVER_COMMAND_SEND_LIMIT, &kilobytesPerClient);
}

void PostServerDebugRequest()
{
    if (!started)
        return;
    // Set before the post: the thread could otherwise finish the reload first, and the late store
    // would leave the request pending.
    requestPending.store(true);
    PostCommand(SERVER_COMMAND_RELOAD, nullptr);
}

bool IsServerRequestPending() { return requestPending.load(); }

std::uint32_t GetDroppedServerCommandCount() { return droppedCommands.load(); }

void PollServerThreadEvents()
{
    if (!started || !shared.events)
        return;
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    std::uint8_t payload[16];
    while (shared.events->ReadHeader(tag, length)) {
        if (length > sizeof payload) {
            // No event is this large: consumed and ignored.
            std::uint32_t left = length;
            while (left > 0) {
                const std::uint32_t part = std::min<std::uint32_t>(left, sizeof payload);
                shared.events->ReadData(payload, part);
                left -= part;
            }
            continue;
        }
        if (!shared.events->ReadData(payload, length))
            break;
        switch (tag) {
        case SERVER_EVENT_LOCAL_READY:
            addressReady = true;
            // An address of another kind is kept, so the ring does not replace an IPv4 address
            // that came first.
            if (serverAddress.kind == SNetAddress::Local)
                serverAddress = SNetAddress::FromSide(kServerRingSide);
            break;
        case SERVER_EVENT_IPV4_ADDRESS:
            if (length == 16) {
                // The family is built low byte first, while port and address are copied as they
                // lie, which keeps their byte order. Readiness is a separate event.
                SIPv4SockAddr address;
                address.family = static_cast<std::uint16_t>(payload[0] | (payload[1] << 8));
                std::memcpy(&address.port, payload + 2, 2);
                std::memcpy(&address.address, payload + 4, 4);
                serverAddress = SNetAddress::FromSockAddr(address);
            }
            break;
        case SERVER_EVENT_ADDRESS_LOST: addressReady = false; break;
        case SERVER_EVENT_FAILED: failed = true; break;
        case SERVER_EVENT_GOD_UNLOCKED:
            if (length == 3)
                godUnlocks.push_back({payload[0], payload[1] != 0, payload[2] != 0});
            break;
        default: break; // the Steam id needs a running Steam client
        }
    }
}

bool TakeServerGodUnlock(SServerGodUnlock& out)
{
    if (godUnlocks.empty())
        return false;
    out = godUnlocks.front();
    godUnlocks.pop_front();
    return true;
}

void SetDrawEntityDebug(bool on) { SetDebugBit(kServerDebugEntity, on); }
void SetServerDebugFlag2(bool on) { SetDebugBit(kServerDebugOnlineFrustum, on); }
void SetDrawServerDungeonDebug(bool on) { SetDebugBit(kServerDebugDungeon, on); }
void SetDrawServerPhysicsDebug(bool on) { SetDebugBit(kServerDebugPhysics, on); }
void SetDrawDropDebug(bool on) { SetDebugBit(kServerDebugDrop, on); }

std::uint32_t GetServerDebugFlags() { return debugFlags.load(); }

CServer* GetLocalServerForTest() { return shared.server; }

// Without a server there is no lock and both calls do nothing; a start or stop must not fall
// between a pair.
void LockServer()
{
    if (shared.lock)
        shared.lock->Enter();
}

void UnlockServer()
{
    if (shared.lock)
        shared.lock->Leave();
}
