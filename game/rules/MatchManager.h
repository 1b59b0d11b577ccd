#pragma once
// The server's match manager: the rules of one game mode. Keeps the match's
// phase and the players' score table, scores kills and the flag events of
// the arena tokens, counts the end of a match down and tells the clients the
// scores (MATCH_STATE). The base is the rules of a single-player run; the
// void (cooperative) and the arena managers refine it.

#include "game/world/WorldEvent.h"

#include <cstdint>
#include <memory>

class CWorld;
class IRulesWorldLinks;
struct SGameSettings;
struct SNetOwnerEntry;
struct SSnapshotHeader;

enum EMatchPhase : std::uint8_t {
    MATCH_PHASE_STARTING = 0,
    MATCH_PHASE_RUNNING = 1,
    MATCH_PHASE_ENDING = 2,
    MATCH_PHASE_OVER = 3,
};

// The values of a slot's row in the score table.
enum EMatchScore : std::int32_t {
    MATCH_SCORE_KILLS = 1,
    MATCH_SCORE_DEATHS = 2,
    MATCH_SCORE_POINTS = 3,
    MATCH_SCORE_CAPTURES = 4,
};

// The kinds of MATCH_STATE message.
enum EMatchStateKind : std::uint8_t {
    MATCH_STATE_SCORES = 0,
    MATCH_STATE_LEVEL_STATISTICS = 1,
};

class CMatchManager : public IWorldEventListener {
public:
    static constexpr int kSlots = 8;
    static constexpr int kScoreValues = 4;
    static constexpr float kEndCountdown = 5.0f;
    // Score messages go out at most this often.
    static constexpr float kScoreSendInterval = 0.5f;
    static constexpr std::uint32_t kScoresMessageSize = 1 + kScoreValues * kSlots * 2;
    static constexpr std::uint32_t kStatisticsMessageSize = 1 + kSlots * 20;

    // Registers with the world (not owned; may be null: nothing resolves
    // then, and the match end reaches no world).
    CMatchManager(CWorld* world, std::int32_t gameMode);
    CMatchManager(const CMatchManager&) = delete;
    CMatchManager& operator=(const CMatchManager&) = delete;
    virtual ~CMatchManager();

    // The players' level statistics; not owned, may be null (zeros then).
    void SetWorldLinks(IRulesWorldLinks* links) { worldLinks = links; }

    std::int32_t GetGameMode() const { return gameMode; }
    // The number of teams of the game mode, 0 when there are none.
    int GetTeamCount() const;
    virtual const char* GetActName() const { return "SINGLEPLAYER"; }
    // Dead players come back.
    virtual bool RespawnsPlayers() const { return false; }
    // Players then get a team index from their slot.
    bool HasPlayerTeams() const { return RespawnsPlayers(); }
    virtual bool IsArenaMatch() const { return false; }
    virtual bool KeepsPlayerCorpses() const { return false; }
    virtual bool UsesRunMap() const { return false; }

    EMatchPhase GetPhase() const { return phase; }
    // 0 for a value outside 1..4 or a slot outside 0..7.
    std::int16_t GetScore(std::int32_t value, int slot) const;
    // How often a flag event (FLAG_PICKED_UP, FLAG_DROPPED_DOWN, CTF_CAPTURED,
    // CTF_RETURNED) was heard; 0 for any other event.
    std::uint32_t GetFlagEventCount(std::int32_t eventType) const;

    // Kills 28, deaths 26, score 30, captures 36; nothing for a slot outside 0..7.
    void FillPlayerScore(int slot, SNetOwnerEntry& entry) const;
    // Bytes 18 and 19: the phase and the game mode.
    void WriteState(SSnapshotHeader& header) const;
    // Only the first call counts: kEndCountdown seconds later the match is
    // over and so is the world's game.
    void StartEndCountdown(bool flag);
    bool HasEndCountdownStarted() const { return countdownStarted; }
    bool GetEndCountdownFlag() const { return endFlag; }
    // The match runs from the first update; sends changed scores.
    virtual void Update(float dt);

    // Both ids are entity ids (the root killer, the victim).
    virtual void OnKill(std::uint16_t killerId, std::uint16_t victimId);
    // The end-of-level statistics of the eight slots to every client; false
    // when nothing could be queued.
    bool SendLevelStatistics();

    void OnWorldEvent(const SWorldEvent& event) override;

protected:
    // Saturating; nothing for a bad value or slot.
    void AddScore(std::int32_t value, int slot, int amount);
    // A flag event the base has counted.
    virtual void OnFlagEvent(const SWorldEvent&) {}
    CWorld* GetWorld() const { return world; }

private:
    // The owning slot and team of a player entity; false when the id names
    // no player or the slot is outside the table.
    bool ResolvePlayer(std::uint16_t entityId, int& slot, std::uint8_t& team) const;
    bool SendScores();

    CWorld* world; // not owned
    IRulesWorldLinks* worldLinks = nullptr;
    std::int32_t gameMode;
    EMatchPhase phase = MATCH_PHASE_STARTING;
    std::int16_t scores[kScoreValues][kSlots] = {};
    std::uint32_t flagEvents[4] = {};
    bool countdownStarted = false;
    bool endFlag = false;
    float countdownLeft = 0.0f;
    bool scoresChanged = false;
    float sendWait = 0.0f; // until the next score message may go
};

// Game mode 1 gives the void manager, 2 to 5 an arena manager; null for any
// other mode.
std::unique_ptr<CMatchManager> CreateMatchManager(CWorld* world, const SGameSettings& settings);
