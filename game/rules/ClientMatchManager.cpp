/*
 * Keeps the client's copy of the match and turns it into HUD output. ApplySnapshot rebuilds the
 * player rows and takes over phase, game mode and scores; UpdateTimer and ReadMatchState bring in
 * the countdown, full score tables and the end-of-level experience. Layout then feeds minimap
 * markers and arrows from those rows, and the arrows call back into GetArrowTarget for their
 * positions. The three Hide methods draw from the same state, so what they show is as fresh as the
 * last snapshot, timer update and Layout.
 */
#include "game/rules/ClientMatchManager.h"

#include "core/DbgDraw.h"
#include "core/math/Vector2.h"
#include "engine/resources/RecordIo.h"
#include "game/rules/MatchManager.h"
#include "game/rules/RuleNames.h"
#include "game/session/Client.h"
#include "game/session/GameSettings.h"
#include "game/session/TeamColours.h"
#include "game/session/VectorPacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::int32_t kTeamSame = 1;
constexpr std::uint32_t kStatisticsRecordSize = 20;
// The score is the last word of a record: 16 bytes skipped plus 4 read make the 20 of one slot.
constexpr std::uint32_t kStatisticsScoreOffset = 16;

constexpr CColor kSlotColours[CClientMatchManager::kSlots] = {
    {0.25f, 0.55f, 1.0f, 1.0f}, {1.0f, 0.3f, 0.25f, 1.0f}, {0.3f, 0.9f, 0.3f, 1.0f},  {1.0f, 0.85f, 0.2f, 1.0f},
    {0.75f, 0.4f, 1.0f, 1.0f},  {1.0f, 0.6f, 0.15f, 1.0f}, {0.25f, 0.9f, 0.9f, 1.0f}, {1.0f, 0.45f, 0.75f, 1.0f},
};

bool IsSlot(int slot) { return slot >= 0 && slot < CClientMatchManager::kSlots; }

// The zero start gives a defined value if the read fails; the caller still has to check Ok()
// before trusting it.
std::uint8_t ReadU8(Engine::CRecordReader& reader)
{
    std::uint8_t value = 0;
    reader.Bytes(&value, 1);
    return value;
}

// The HUD's font is narrow: anything past ASCII shows as '?'.
std::string NarrowName(const char16_t* name, std::size_t units)
{
    std::string out;
    for (std::size_t i = 0; i < units && name[i] != 0; ++i)
        out.push_back(name[i] >= 0x20 && name[i] < 0x7F ? static_cast<char>(name[i]) : '?');
    return out;
}

} // namespace

CClientMatchManager::CClientMatchManager(IClientMatchLinks* links) : links(links) {}

CClientMatchManager::~CClientMatchManager() = default;

CColor CClientMatchManager::GetSlotColour(int slot) { return IsSlot(slot) ? kSlotColours[slot] : GetNeutralColour(); }

std::uint8_t CClientMatchManager::LocalPlayerIndex() const
{
    const IClient* client = links ? links->GetClient() : nullptr;
    // 0xFF fails IsSlot and equals no slot index, so without a client no row counts as the local
    // player's.
    return client ? client->GetLocalPlayerIndex() : 0xFF;
}

bool CClientMatchManager::IsColourBlind() const
{
    const IClient* client = links ? links->GetClient() : nullptr;
    return client && client->IsColorBlindMode();
}

bool CClientMatchManager::IsArenaMode() const
{
    // A range test: it relies on the arena modes being numbered without gaps from
    // GAME_MODE_DEATHMATCH up to GAME_MODE_COUNT.
    return gameMode >= GAME_MODE_DEATHMATCH && gameMode < GAME_MODE_COUNT;
}

void CClientMatchManager::Update(float dt)
{
    // Stops at 0 but leaves timerRunning set, so the HUD shows 0 until a header clears the flag or
    // Clear runs.
    if (timerRunning && dt > 0.0f)
        timerLeft = std::max(0.0f, timerLeft - dt);
}

bool CClientMatchManager::IsShownOther(int slot) const
{
    if (!IsSlot(slot) || slot == LocalPlayerIndex())
        return false;
    const SPlayerRow& row = players[slot];
    return row.present && row.avatarId != kNoAvatar &&
           (row.flags & (SNetOwnerEntry::kFlagDead | SNetOwnerEntry::kFlagHidden)) == 0;
}

bool CClientMatchManager::GetArrowTarget(CVector3& out, int ownerData)
{
    // ownerData is the slot Layout gave when it made the arrow. On false, out is left untouched.
    if (!IsArenaMode() || !IsShownOther(ownerData))
        return false;
    out = players[ownerData].position;
    return true;
}

void CClientMatchManager::Layout(float dt, float alpha)
{
    if (!links || !IsArenaMode())
        return;
    // Made once, on the first arena frame with links. The flag is set whatever comes back, so a
    // slot that got null stays without an arrow until Clear resets it.
    if (!arrowsMade) {
        arrowsMade = true;
        for (int slot = 0; slot < kSlots; ++slot)
            arrows[slot] = links->CreateOffScreenArrow(*this, slot);
    }
    IMatchMinimap* minimap = links->GetMinimapManager();
    for (int slot = 0; slot < kSlots; ++slot) {
        const CColor colour = GetPlayerColour(slot, players[slot].team);
        if (minimap && IsShownOther(slot))
            minimap->AddMarker(players[slot].position, colour, kMarkerScale, -1, false);
        // Driven for empty and hidden slots too; whether there is something to point at is decided
        // by GetArrowTarget, not here.
        if (IMatchArrow* arrow = arrows[slot].get()) {
            arrow->SetArrowColour(colour);
            arrow->ComputeEdgePosition(dt);
            arrow->Interpolate(dt, alpha);
        }
    }
}

void CClientMatchManager::ApplySnapshot(const CSnapshot& snapshot)
{
    const SSnapshotHeader& header = snapshot.GetWorldHeader();
    phase = header.matchPhase;
    gameMode = header.gameMode;
    const CSnapshot::SPlayerEntry* entries = snapshot.GetPlayerData();
    for (int slot = 0; slot < kSlots; ++slot) {
        const CSnapshot::SPlayerEntry& entry = entries[slot];
        SPlayerRow& row = players[slot];
        // Reset before the presence test, so a player who left keeps no name, avatar or team. The
        // scores sit outside the row and keep their last values for an absent slot.
        row = SPlayerRow{};
        if (!entry.present)
            continue;
        row.present = true;
        std::memcpy(row.name, entry.name, sizeof row.name);
        // The copied name may fill the whole array; this forces a terminator at the cost of the
        // last unit.
        row.name[CSnapshot::kPlayerNameUnits - 1] = 0;
        row.avatarId = entry.owner.entityId;
        row.team = entry.owner.team;
        row.flags = entry.owner.flags;
        row.position = UnpackVector3Short(entry.owner.position);
        // The MATCH_SCORE values count from 1 and the table rows from 0, hence the minus one here
        // and in GetScore.
        scores[MATCH_SCORE_KILLS - 1][slot] = entry.owner.score1;
        scores[MATCH_SCORE_DEATHS - 1][slot] = entry.owner.score2;
        scores[MATCH_SCORE_POINTS - 1][slot] = entry.owner.score3;
        scores[MATCH_SCORE_CAPTURES - 1][slot] = entry.owner.score4;
    }
}

void CClientMatchManager::UpdateTimer(const SSnapshotHeader& header)
{
    timerRunning = (header.flags & SSnapshotHeader::kFlagCountdown) != 0;
    // Each header overwrites the local count, which corrects any drift from Update. 2500 ms gives
    // 2.5 s, shown as 3.
    timerLeft = timerRunning ? static_cast<float>(header.countdownMs) / 1000.0f : 0.0f;
}

std::uint32_t CClientMatchManager::GetTimerSecondsLeft() const
{
    // Rounding up keeps 0 for the moment the time is really up: 0.2 s left still reads 1.
    return timerRunning ? static_cast<std::uint32_t>(std::ceil(timerLeft)) : 0;
}

bool CClientMatchManager::ReadMatchState(Engine::CRecordReader& reader)
{
    const std::uint8_t kind = ReadU8(reader);
    // The minus one is the kind byte already consumed. Requiring the exact length rejects both
    // short and overlong messages before any value is read.
    if (reader.Ok() && kind == MATCH_STATE_SCORES && reader.Remaining() == CMatchManager::kScoresMessageSize - 1) {
        // Read into a local table first, so a failed read leaves the current scores whole.
        std::int16_t read[kScoreValues][kSlots];
        for (auto& row : read)
            for (std::int16_t& value : row)
                value = static_cast<std::int16_t>(reader.U16());
        if (reader.Ok()) {
            std::memcpy(scores, read, sizeof scores);
            return true;
        }
    } else if (reader.Ok() && kind == MATCH_STATE_LEVEL_STATISTICS &&
               reader.Remaining() == CMatchManager::kStatisticsMessageSize - 1) {
        const std::uint8_t local = LocalPlayerIndex();
        std::uint32_t score = 0;
        for (int slot = 0; slot < kSlots; ++slot) {
            // All records are read even after the local one is found, so the Ok() check below
            // covers the entire message before the profile is touched.
            reader.Skip(kStatisticsScoreOffset);
            const std::uint32_t word = reader.U32();
            if (slot == local)
                score = word;
        }
        static_assert(kStatisticsScoreOffset + 4 == kStatisticsRecordSize);
        if (!reader.Ok()) {
            ++protocolErrors;
            return false;
        }
        if (IProfileHook* hook = links ? links->GetProfileHook() : nullptr) {
            std::uint32_t& experience = hook->GetProfile().experience;
            // Caps the sum instead of letting it wrap: with experience at 4294967290 the room is
            // 5, so a score of 20 adds 5.
            const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - experience;
            experience += std::min(score, room);
            hook->RequestProfileSave();
        }
        return true;
    }
    // Also reached when the kind byte itself could not be read.
    ++protocolErrors;
    return false;
}

void CClientMatchManager::Clear()
{
    for (SPlayerRow& row : players)
        row = SPlayerRow{};
    std::memset(scores, 0, sizeof scores);
    phase = 0;
    gameMode = 0;
    timerRunning = false;
    timerLeft = 0.0f;
    // Dropping the arrows and the flag together lets the next arena Layout make a new set. The
    // protocol error count is kept.
    for (auto& arrow : arrows)
        arrow.reset();
    arrowsMade = false;
}

int CClientMatchManager::GetPlayerCount() const
{
    // Counts avatars, not presence: a present player without an avatar is left out.
    return static_cast<int>(
        std::count_if(std::begin(players), std::end(players), [](const SPlayerRow& row) { return row.avatarId != kNoAvatar; }));
}

std::int16_t CClientMatchManager::GetScore(int value, int slot) const
{
    if (value < MATCH_SCORE_KILLS || value > MATCH_SCORE_CAPTURES || !IsSlot(slot))
        return 0;
    return scores[value - 1][slot];
}

CColor CClientMatchManager::GetPlayerColour(int playerIndex, std::uint8_t team, bool* friendly) const
{
    bool isFriend = false;
    CColor colour = GetNeutralColour();
    if (IsSlot(playerIndex)) {
        const std::uint8_t local = LocalPlayerIndex();
        // In the cooperative mode everyone is a friend in their own slot colour; elsewhere only
        // the local player gets one, and the others are coloured by team relation.
        if (gameMode == GAME_MODE_COOP || playerIndex == local) {
            colour = kSlotColours[playerIndex];
            isFriend = true;
        } else {
            // The other side is compared through the team argument, not the stored row, so the
            // caller decides which team counts. Without a local slot, team 0 stands in.
            const std::uint8_t localTeam = IsSlot(local) ? players[local].team : 0;
            isFriend = TestTeamRelation(team, localTeam, kTeamSame);
            colour = isFriend ? GetAllyColour(IsColourBlind()) : GetEnemyColour(IsColourBlind());
        }
    }
    if (friendly)
        *friendly = isFriend;
    return colour;
}

// Draws the arrows as Layout last left them, so Layout has to run earlier in the frame.
void CClientMatchManager::HideRows(bool rogueLike)
{
    // The arrows draw in the screen-space pass of their own, not on the HUD.
    if (rogueLike || !IsArenaMode())
        return;
    for (auto& arrow : arrows)
        if (arrow)
            arrow->Draw();
}

void CClientMatchManager::HideTimer(bool rogueLike)
{
    IDbgDraw* drawer = links ? links->GetHudDrawer() : nullptr;
    if (rogueLike || !IsArenaMode() || !drawer || !timerRunning)
        return;
    const CVector2 at(static_cast<float>(drawer->GetWidth()) * 0.5f, 24.0f);
    drawer->DrawText(at, 2.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), 0, "%u", GetTimerSecondsLeft());
}

void CClientMatchManager::HideHUD(bool rogueLike)
{
    IDbgDraw* drawer = links ? links->GetHudDrawer() : nullptr;
    if (rogueLike || !IsArenaMode() || !drawer)
        return;
    constexpr float kLeft = 16.0f;
    constexpr float kLine = 18.0f;
    float y = 120.0f;
    for (int slot = 0; slot < kSlots; ++slot) {
        const SPlayerRow& row = players[slot];
        if (!row.present)
            continue;
        const std::string name = NarrowName(row.name, CSnapshot::kPlayerNameUnits);
        drawer->DrawText(CVector2(kLeft, y), 1.0f, GetPlayerColour(slot, row.team), 0, "%s  %d / %d  %d", name.c_str(),
                         GetScore(MATCH_SCORE_KILLS, slot), GetScore(MATCH_SCORE_DEATHS, slot),
                         GetScore(MATCH_SCORE_POINTS, slot));
        // Advances only for drawn rows, so empty slots leave no gap.
        y += kLine;
    }
    if (GetTeamCount(gameMode) <= 0)
        return;
    // One row per team that has a player, in team order, coloured by its
    // relation to the local player's team.
    bool seen[256] = {};
    // Indexed directly by team, which is a single byte, so 256 entries cover every value.
    int points[256] = {};
    for (int slot = 0; slot < kSlots; ++slot) {
        if (players[slot].present) {
            seen[players[slot].team] = true;
            points[players[slot].team] += GetScore(MATCH_SCORE_POINTS, slot);
        }
    }
    const std::uint8_t local = LocalPlayerIndex();
    const std::uint8_t localTeam = IsSlot(local) ? players[local].team : 0;
    // Leaves one blank line between players and teams: three player rows end with y at 174, so the
    // first team row is at 192.
    y += kLine;
    for (int team = 0; team < 256; ++team) {
        if (!seen[team])
            continue;
        // Two players of team 1 with 3 and 4 points give one row, "TEAM 1  7", in the ally colour
        // if that team relates to the local one as the same.
        const bool ally = TestTeamRelation(static_cast<std::uint8_t>(team), localTeam, kTeamSame);
        const CColor colour = ally ? GetAllyColour(IsColourBlind()) : GetEnemyColour(IsColourBlind());
        drawer->DrawText(CVector2(kLeft, y), 1.0f, colour, 0, "TEAM %d  %d", team, points[team]);
        y += kLine;
    }
}
