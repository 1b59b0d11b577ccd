#pragma once
// The client's half of the match: mirrors the match phase, the game mode,
// the players' scores, teams and avatars from the snapshots and MATCH_STATE,
// counts the level-change countdown down, colours entities by their owner,
// and draws the match HUD (player rows, team scores, the countdown, one
// off-screen arrow and one minimap marker per other player) in the arena
// modes. The cooperative mode shows none of it: its HUD is the run's.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/rules/ClientMatchLinks.h"
#include "game/session/Snapshot.h"

#include <cstdint>
#include <memory>

namespace Engine {
class CRecordReader;
}

class CClientMatchManager final : public IOffScreenArrowOwner {
public:
    static constexpr int kSlots = 8;
    static constexpr int kScoreValues = 4;
    static constexpr std::uint16_t kNoAvatar = 0xFFFF;
    static constexpr float kMarkerScale = 1.0f;

    // Not owned; may be null (nothing is drawn, saved or shown then).
    explicit CClientMatchManager(IClientMatchLinks* links);
    CClientMatchManager(const CClientMatchManager&) = delete;
    CClientMatchManager& operator=(const CClientMatchManager&) = delete;
    ~CClientMatchManager();

    bool Init() { return true; }
    // Counts the countdown down between headers.
    void Update(float dt);
    // Per frame: the minimap markers and the arrows.
    void Layout(float dt, float alpha);
    // The player entries and the header's phase and game mode.
    void ApplySnapshot(const CSnapshot& snapshot);
    // The countdown while the header's countdown flag is set.
    void UpdateTimer(const SSnapshotHeader& header);
    // A MATCH_STATE message: scores, or the end-of-level statistics that add
    // the local player's score to the profile's experience. A short record,
    // an unknown kind or trailing bytes change nothing, count a protocol
    // error and give false.
    bool ReadMatchState(Engine::CRecordReader& reader);
    // No command is this manager's: nothing is read.
    void OnLogicCommand(std::uint16_t, Engine::CRecordReader&) {}
    void Clear();

    // Each draws nothing while rogueLike is set, and nothing outside the
    // arena modes.
    void HideRows(bool rogueLike);
    void HideTimer(bool rogueLike);
    void HideHUD(bool rogueLike);

    // The entries that hold an avatar.
    int GetPlayerCount() const;
    // The header's game mode (1 cooperative; 0 before any snapshot).
    std::uint8_t GetMatchMode() const { return gameMode; }
    std::uint8_t GetMatchPhase() const { return phase; }
    bool IsArenaMode() const;
    // A player index outside 0..7 (255 is none) gives the neutral colour and
    // not friendly; friendly may be null.
    CColor GetPlayerColour(int playerIndex, std::uint8_t team, bool* friendly = nullptr) const;
    // 0 for a value outside 1..4 (kills, deaths, points, captures) or a slot outside 0..7.
    std::int16_t GetScore(int value, int slot) const;
    bool IsTimerRunning() const { return timerRunning; }
    // Whole seconds, rounded up.
    std::uint32_t GetTimerSecondsLeft() const;
    std::uint32_t GetProtocolErrorCount() const { return protocolErrors; }

    static CColor GetNeutralColour() { return {0.8f, 0.8f, 0.8f, 1.0f}; }
    // The per-player colour of a slot (0..7).
    static CColor GetSlotColour(int slot);

    bool GetArrowTarget(CVector3& out, int ownerData) override;

private:
    struct SPlayerRow {
        bool present = false;
        char16_t name[CSnapshot::kPlayerNameUnits] = {};
        std::uint16_t avatarId = kNoAvatar;
        std::uint8_t team = 0;
        std::uint8_t flags = 0;
        CVector3 position;
    };

    std::uint8_t LocalPlayerIndex() const;
    bool IsColourBlind() const;
    // A slot whose player another player's HUD points at.
    bool IsShownOther(int slot) const;

    IClientMatchLinks* links; // not owned
    SPlayerRow players[kSlots];
    std::int16_t scores[kScoreValues][kSlots] = {};
    std::uint8_t phase = 0;
    std::uint8_t gameMode = 0;
    bool timerRunning = false;
    float timerLeft = 0.0f; // seconds
    std::unique_ptr<IMatchArrow> arrows[kSlots];
    bool arrowsMade = false;
    std::uint32_t protocolErrors = 0;
};
