#pragma once
// The local server thread as the main thread sees it: start and stop, the
// command ring towards the server, the event ring back, and the state the
// events leave behind. The thread's pass takes the server lock, drains the
// commands, steps the server in 1/30 s ticks from an accumulator, posts its
// events, applies the debug word, releases the lock and sleeps 2 ms.

#include "game/session/GameSettings.h"
#include "game/world/ArchetypeManager.h"
#include "net/NetAddress.h"

#include <cstdint>
#include <string>

struct SServerStartValues {
    std::string name; // at most 64 characters are kept
    bool singlePlayer = false;
    bool directAddress = false;
    std::uint16_t directPort = 0;
    std::uint16_t serverPort = 0;
    std::uint16_t masterServerUpdaterPort = 0;
    int maxPlayers = 1;
    int serverOption = 0;
    bool lobbyMode = false;
    bool randomSeed = true;
    SGameSettings gameSettings;
    // The fallback definition factory of the server's archetype manager.
    FComponentDefFallback createComponentDef = nullptr;
};

constexpr std::size_t kMaxServerNameChars = 64;
// Both rings between the threads.
constexpr std::uint32_t kServerRingBytes = 4096;
constexpr std::uint32_t kServerThreadStackBytes = 0x40000;

// The commands of the ring towards the server.
enum EServerCommand : std::uint32_t {
    SERVER_COMMAND_SUSPEND = 1,
    SERVER_COMMAND_RESUME = 2,
    SERVER_COMMAND_DEBUG = 3,       // u32 debug command (17, 18, 21)
    SERVER_COMMAND_PAUSE_FLAGS = 4, // u32 pause flags of the client in this process
    SERVER_COMMAND_SEND_LIMIT = 5,  // u32 kilobytes per second and client, 0 unlimited
    SERVER_COMMAND_RELOAD = 7,
};

// Stops a running server first; true when the server thread started.
bool StartServerThread(const SServerStartValues& values);
// Does nothing harmful when no server runs.
void StopServerThread();
// The thread's pass runs (it has not ended on its own).
bool IsServerRunning();
// This process started a server thread that has not been stopped.
bool IsServerThreadRunning();
bool IsSinglePlayerServer();
// Events 10 and 9 (ready), 11 (lost), 12 (failed), as PollServerThreadEvents read them.
bool IsServerAddressReady();
bool HasServerFailed();
// The address clients connect to: the in-process ring once the server is
// ready, its IPv4 address once UDP is bound.
SNetAddress GetServerAddress();
// The start values of the last StartServerThread call (name already cut).
const SServerStartValues& GetLastServerStartValues();

// Each posts into the command ring while the thread runs; a full ring drops
// the command and prints one line.
void PostServerSuspend();
void PostServerResume();
void PostServerThreadEvent(std::uint32_t value);
void PostServerPauseFlags(std::uint32_t flags);
void PostServerSendLimit(std::uint32_t kilobytesPerClient);
void PostServerDebugRequest();
bool IsServerRequestPending();
// Commands that a full ring dropped since the start.
std::uint32_t GetDroppedServerCommandCount();
void PollServerThreadEvents();

// A god the server's world unlocked for the local player, for the profile
// owner to apply on the main thread.
struct SServerGodUnlock {
    std::uint8_t godIndex = 0;
    bool firstFlag = false;
    bool secondFlag = false;
};
// The oldest unlock the events brought; false when none waits.
bool TakeServerGodUnlock(SServerGodUnlock& out);

// Server debug flags, one word of bits applied to the local server's world.
enum EServerDebugFlag : std::uint32_t {
    kServerDebugEntity = 1,
    kServerDebugOnlineFrustum = 2,
    kServerDebugDungeon = 4,
    kServerDebugPhysics = 8,
    kServerDebugDrop = 16
};
void SetDrawEntityDebug(bool on);
void SetServerDebugFlag2(bool on);
void SetDrawServerDungeonDebug(bool on);
void SetDrawServerPhysicsDebug(bool on);
void SetDrawDropDebug(bool on);
std::uint32_t GetServerDebugFlags();

// For tests: the server of the running thread, to be read only while the
// lock is held (LockServer / UnlockServer); null when none runs.
class CServer;
CServer* GetLocalServerForTest();
void LockServer();
void UnlockServer();
