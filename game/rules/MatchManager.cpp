/*
 * Runs a match on the server: world events and kills change counters, and Update moves the phase
 * on and sends the score table to the clients. AddScore is the one place that writes scores, and
 * it marks the table as changed so that the next permitted Update sends it. Ending starts with
 * StartEndCountdown, after which Update counts down and tells the world that the game is over.
 * Derived managers hook in through the virtual methods, and the world must outlive the manager,
 * whose destructor unregisters from it.
 */
#include "game/rules/MatchManager.h"

#include "game/rules/ArenaMatchManager.h"
#include "game/rules/RuleNames.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/rules/VoidMatchManager.h"
#include "game/session/GameSettings.h"
#include "game/session/NetMessage.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <algorithm>
#include <limits>

// Ties the 20 written in the header to the real record size: 1 + 8 * 20 = 161 bytes. A mismatch
// would make SendLevelStatistics write past its buffer or leave part of it unset.
static_assert(CMatchManager::kStatisticsMessageSize == 1 + CMatchManager::kSlots * SScoreCounters::kSize);

namespace {

constexpr std::int32_t kTeamOpposite = 2;

// Gives the event's position in flagEvents, or -1 for events that are not counted.
int FlagEventIndex(std::int32_t eventType)
{
    switch (eventType) {
    case WORLD_EVENT_FLAG_PICKED_UP: return 0;
    case WORLD_EVENT_FLAG_DROPPED_DOWN: return 1;
    case WORLD_EVENT_CTF_CAPTURED: return 2;
    case WORLD_EVENT_CTF_RETURNED: return 3;
    default: return -1;
    }
}

bool IsSlot(int slot) { return slot >= 0 && slot < CMatchManager::kSlots; }

} // namespace

CMatchManager::CMatchManager(CWorld* world, std::int32_t gameMode) : world(world), gameMode(gameMode)
{
    if (world)
        world->AddWorldEventListener(this);
}

CMatchManager::~CMatchManager()
{
    // Without this the world would go on calling a destroyed listener.
    if (world)
        world->RemoveWorldEventListener(this);
}

// The :: selects the free function; the bare name would find this member instead.
int CMatchManager::GetTeamCount() const { return ::GetTeamCount(gameMode); }

std::int16_t CMatchManager::GetScore(std::int32_t value, int slot) const
{
    if (value < MATCH_SCORE_KILLS || value > MATCH_SCORE_CAPTURES || !IsSlot(slot))
        return 0;
    // Score values start at 1 and table rows at 0.
    return scores[value - 1][slot];
}

std::uint32_t CMatchManager::GetFlagEventCount(std::int32_t eventType) const
{
    const int index = FlagEventIndex(eventType);
    return index < 0 ? 0 : flagEvents[index];
}

void CMatchManager::AddScore(std::int32_t value, int slot, int amount)
{
    if (value < MATCH_SCORE_KILLS || value > MATCH_SCORE_CAPTURES || !IsSlot(slot))
        return;
    std::int16_t& cell = scores[value - 1][slot];
    // The sum is made in int and then limited, so 32760 + 10 stores 32767 instead of wrapping. A
    // score already at its limit does not change and so triggers no message.
    const int sum = std::clamp(cell + amount, int{std::numeric_limits<std::int16_t>::min()},
                               int{std::numeric_limits<std::int16_t>::max()});
    if (sum != cell) {
        cell = static_cast<std::int16_t>(sum);
        scoresChanged = true;
    }
}

void CMatchManager::FillPlayerScore(int slot, SNetOwnerEntry& entry) const
{
    if (!IsSlot(slot))
        return;
    entry.score1 = scores[MATCH_SCORE_KILLS - 1][slot];
    entry.score2 = scores[MATCH_SCORE_DEATHS - 1][slot];
    entry.score3 = scores[MATCH_SCORE_POINTS - 1][slot];
    entry.score4 = scores[MATCH_SCORE_CAPTURES - 1][slot];
}

void CMatchManager::WriteState(SSnapshotHeader& header) const
{
    header.matchPhase = phase;
    header.gameMode = static_cast<std::uint8_t>(gameMode);
}

void CMatchManager::StartEndCountdown(bool flag)
{
    if (countdownStarted)
        return;
    countdownStarted = true;
    endFlag = flag;
    phase = MATCH_PHASE_ENDING;
    countdownLeft = kEndCountdown;
}

void CMatchManager::Update(float dt)
{
    // A countdown begun before the first update has already replaced STARTING, so such a match
    // skips RUNNING.
    if (phase == MATCH_PHASE_STARTING)
        phase = MATCH_PHASE_RUNNING;
    if (phase == MATCH_PHASE_ENDING) {
        countdownLeft -= dt;
        if (countdownLeft <= 0.0f) {
            countdownLeft = 0.0f;
            // Leaving ENDING here ensures that the world is told just once.
            phase = MATCH_PHASE_OVER;
            if (world)
                world->SetGameOver(true);
        }
    }
    // The wait starts at 0, so the first change goes out at once. After a send, a change 0.2
    // seconds later waits for the remaining 0.3 and travels with any others made meanwhile. If
    // sending fails, the changed mark stays and the next update tries again.
    sendWait = std::max(0.0f, sendWait - dt);
    // A change waits while the last message is younger than the interval.
    if (scoresChanged && sendWait <= 0.0f && SendScores()) {
        scoresChanged = false;
        sendWait = kScoreSendInterval;
    }
}

bool CMatchManager::ResolvePlayer(std::uint16_t entityId, int& slot, std::uint8_t& team) const
{
    CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    if (!entities)
        return false;
    const CHandle<CEntity> handle = entities->GetEntityById(entityId);
    const CEntity* entity = handle.Get();
    // On failure slot and team keep the caller's values, so they mean something only after a true
    // result.
    if (!entity || !entity->IsPlayer() || !IsSlot(entity->GetOwnerPlayerIndex()))
        return false;
    slot = entity->GetOwnerPlayerIndex();
    team = entity->GetTeam();
    return true;
}

void CMatchManager::OnKill(std::uint16_t killerId, std::uint16_t victimId)
{
    int victimSlot = 0;
    std::uint8_t victimTeam = 0;
    if (!ResolvePlayer(victimId, victimSlot, victimTeam))
        return;
    // The death counts whoever the killer was, even when the id names no player.
    AddScore(MATCH_SCORE_DEATHS, victimSlot, 1);
    int killerSlot = 0;
    std::uint8_t killerTeam = 0;
    // Killing oneself costs a death and earns nothing.
    if (!ResolvePlayer(killerId, killerSlot, killerTeam) || killerSlot == victimSlot)
        return;
    // In team modes a kill scores only if the two teams pass the kTeamOpposite test; modes without
    // teams skip it.
    if (GetTeamCount() > 0 && !TestTeamRelation(killerTeam, victimTeam, kTeamOpposite))
        return;
    AddScore(MATCH_SCORE_KILLS, killerSlot, 1);
    AddScore(MATCH_SCORE_POINTS, killerSlot, 1);
}

void CMatchManager::OnWorldEvent(const SWorldEvent& event)
{
    const int index = FlagEventIndex(event.type);
    if (index < 0)
        return;
    // Counted before the hook runs, so an override reading GetFlagEventCount sees this event
    // included.
    ++flagEvents[index];
    OnFlagEvent(event);
}

bool CMatchManager::SendScores()
{
    IServer* server = world ? world->GetServer() : nullptr;
    if (!server)
        return false;
    std::uint8_t bytes[kScoresMessageSize];
    std::uint8_t* out = bytes;
    *out++ = MATCH_STATE_SCORES;
    // Row by row: the kills of all eight slots, then deaths, points and captures, making 1 + 4 * 8
    // * 2 = 65 bytes.
    for (const auto& row : scores) {
        for (const std::int16_t value : row) {
            // Unsigned bits make the split well defined for negative scores. The low byte goes
            // first: 258 is sent as 2, 1 and -1 as 255, 255.
            const auto bits = static_cast<std::uint16_t>(value);
            *out++ = static_cast<std::uint8_t>(bits & 0xFF);
            *out++ = static_cast<std::uint8_t>(bits >> 8);
        }
    }
    return server->SendMessageToClients(kAllClients, GetWireId(ENetMessage::MATCH_STATE), bytes, sizeof bytes);
}

bool CMatchManager::SendLevelStatistics()
{
    IServer* server = world ? world->GetServer() : nullptr;
    if (!server)
        return false;
    std::uint8_t bytes[kStatisticsMessageSize];
    bytes[0] = MATCH_STATE_LEVEL_STATISTICS;
    for (int slot = 0; slot < kSlots; ++slot) {
        SScoreCounters counters;
        // A slot without statistics is still sent, as zeros, because a record is found by its
        // position: slot 2 starts at byte 1 + 2 * 20 = 41. The reset also drops anything a failed
        // call left behind.
        if (!worldLinks || !worldLinks->GetLevelStats(static_cast<std::uint8_t>(slot), counters))
            counters = SScoreCounters{};
        counters.Write(bytes + 1 + slot * SScoreCounters::kSize);
    }
    return server->SendMessageToClients(kAllClients, GetWireId(ENetMessage::MATCH_STATE), bytes, sizeof bytes);
}

std::unique_ptr<CMatchManager> CreateMatchManager(CWorld* world, const SGameSettings& settings)
{
    // The four arena modes share one class and are told apart by the mode passed to it. Callers
    // must allow for a null result.
    switch (settings.gameMode) {
    case GAME_MODE_COOP: return std::make_unique<CVoidMatchManager>(world);
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_TEAM_DEATHMATCH:
    case GAME_MODE_KING_OF_JUVO:
    case GAME_MODE_CTF: return std::make_unique<CArenaMatchManager>(world, settings.gameMode);
    default: return nullptr;
    }
}
