#pragma once
// The game client as the application object drives it. Its world, console
// and game modes come with the client's own work; until then it keeps its
// pause flags and game mode, and runs its link to the server once the
// handshake has opened it.

#include "game/session/PlayerInput.h"
#include "net/InputCodec.h"
#include "net/NetAddress.h"
#include "net/NetConnection.h"
#include "net/SnapshotCodec.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CLogicSocket;
class CMainApp;

class CClient {
public:
    // Pause flags: 2 while the Steam overlay is open, 4 the debug pause.
    static constexpr std::uint32_t kPauseOverlay = 2;
    static constexpr std::uint32_t kPauseDebug = 4;

    explicit CClient(CMainApp* application) : application(application) {}
    virtual ~CClient() = default;

    virtual bool Init(std::int32_t defaultGameMode);
    virtual bool StartConnecting();
    virtual void Update(float deltaSeconds);
    virtual void Render();

    bool IsPaused() const { return pauseFlags != 0; }
    bool WantsQuit() const { return quitRequested; }
    void RequestQuit() { quitRequested = true; }

    void SetFlag2() { pauseFlags |= kPauseOverlay; }
    void ClearFlag2() { pauseFlags &= ~kPauseOverlay; }
    void SetFlag4() { pauseFlags |= kPauseDebug; }
    void ClearFlag4() { pauseFlags &= ~kPauseDebug; }
    std::uint32_t GetPauseFlags() const { return pauseFlags; }

    void ExecuteChatCommand(const char* line);
    void ShowConsole() { consoleShown = true; }
    void HideConsole() { consoleShown = false; }
    void PrintToConsole(const char* line);
    const std::vector<std::string>& GetConsoleLines() const { return consoleLines; }

    std::int32_t GetGameMode() const { return gameMode; }
    bool IsConnecting() const { return connecting; }
    CMainApp* GetApplication() const { return application; }

    // The link to the server as the handshake opens it: the socket (not
    // owned), the server's address, the session id, this end's first
    // sequence, and whether the link is in-process.
    bool OpenLink(CLogicSocket& socket, const SNetAddress& server, std::uint16_t sessionId,
                  std::uint32_t firstSequence, bool local);
    bool HasLink() const { return linkSocket != nullptr; }
    const CNetConnection& GetConnection() const { return connection; }
    // One client step of the link: drains the socket, handles what arrived
    // (snapshots are decoded into the ring), sends CLIENT_INPUT with the step's
    // input record and every one the server has not acknowledged, writes what
    // is queued. Update runs it on the monotonic clock. SERVER_LEAVE or 10 s
    // of silence end the link with TEXT_KICKED (kicked, overflow) or
    // TEXT_SERVER_LOST.
    void PumpLink(std::int64_t nowNs);

    // The record the next step sends; the game modes fill it from the controls.
    void SetInput(const SPlayerInput& input) { currentInput = input; }
    // The decoded snapshots by tick.
    const CSnapshotRing& GetSnapshotRing() const { return snapshots; }
    // The newest complete snapshot of the ring (what the client acknowledges); null while there is none.
    const CSnapshot* GetNewestCompleteSnapshot() const;
    // Records sent and not yet acknowledged by a snapshot, and the sequence of the oldest.
    int GetUnackedInputCount() const { return unackedCount; }
    std::uint16_t GetFirstUnackedSequence() const { return firstUnacked; }
    // LOGIC_COMMAND with the id and payload, reliable; false without a link
    // or for a payload past the bounds.
    bool SendLogicCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    // The smoothed round trip to the server in whole milliseconds.
    std::uint32_t GetRoundTripTime() const { return HasLink() ? connection.GetRoundTripTime() : 0; }
    // Ends the link and shows the text of a TEXT_ key in a message box. The
    // menu's reaction comes with the game modes.
    void ShowErrorAndDisconnect(const char* textKey);
    // The key last shown that way; empty before.
    const std::string& GetLastErrorKey() const { return lastErrorKey; }

    static const char* GetLeaveTextKey(ELeaveReason reason);

private:
    void ProcessMessage(const SConnectionMessage& message);
    void TakeSnapshot(const std::vector<std::uint8_t>& body);
    // The input records that the snapshot's acknowledged sequence covers leave.
    void TakeInputAck(const CSnapshot& snapshot);
    void SendInput();

    CMainApp* application;
    std::int32_t gameMode = 0;
    std::uint32_t pauseFlags = 0;
    bool quitRequested = false;
    bool connecting = false;
    bool consoleShown = false;
    std::vector<std::string> consoleLines;

    CNetConnection connection;
    CLogicSocket* linkSocket = nullptr;
    SNetAddress serverAddress;
    std::string lastErrorKey;

    CSnapshotRing snapshots;
    bool hasNewestComplete = false;
    std::uint16_t newestCompleteTick = 0;
    SPlayerInput currentInput;
    // The unacknowledged records from firstUnacked on, by sequence modulo 16.
    std::array<SPlayerInput, SClientInputMessage::kMaxRecords> unacked{};
    std::uint16_t firstUnacked = 1;
    int unackedCount = 0;
    std::uint16_t inputEpoch = 0;
};
