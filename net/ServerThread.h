#pragma once
// The local server thread as the main thread sees it. The server itself is not
// part of this build yet: starting it reports that no server runs, and every
// call that talks to a running server does nothing.

#include "game/session/GameSettings.h"
#include "game/world/ArchetypeManager.h"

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

// Stops a running server first; true when the server thread started.
bool StartServerThread(const SServerStartValues& values);
void StopServerThread();
bool IsServerRunning();
// The start values of the last StartServerThread call (name already cut).
const SServerStartValues& GetLastServerStartValues();

void PostServerSuspend();
void PostServerResume();
void PostServerThreadEvent(std::uint32_t value);
void PostServerDebugRequest();
bool IsServerRequestPending();
void PollServerThreadEvents();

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
