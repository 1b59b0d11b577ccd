#include "game/world/PlayerList.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/OrientedBox.h"
#include "game/rules/MatchManager.h"
#include "game/session/Snapshot.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr CVector3 kPlacementOffsets[4] = {
    {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}};
constexpr float kDirectionTolerance = 1e-5f;

} // namespace

CPlayerList::CPlayerList(CWorld* owner) : world(owner) {}

CPlayerList::~CPlayerList() { Clear(); }

bool CPlayerList::Init(std::uint8_t activeMask)
{
    Clear();
    bool ok = true;
    for (std::uint32_t slot = 0; slot < kSlotCount && ok; ++slot) {
        players[slot].reset(new (std::nothrow) CPlayer(this, slot));
        ok = players[slot] && players[slot]->Init(((activeMask >> slot) & 1u) != 0);
    }
    initialised = ok;
    return initialised;
}

void CPlayerList::Clear()
{
    for (std::unique_ptr<CPlayer>& player : players)
        player.reset();
    initialised = false;
}

void CPlayerList::Update(float dt)
{
    CountPlayers();
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (player)
            player->Update(dt);
    }
    previousCommonRoom = commonRoom;
    commonRoom = -1;
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (!player || player->GetState() != PLAYER_STATE_ACTIVE)
            continue;
        const std::int32_t room = player->GetZone();
        if (room < 0 || (commonRoom >= 0 && commonRoom != room)) {
            commonRoom = -1;
            break;
        }
        commonRoom = room;
    }
    if (commonRoom >= 0 && commonRoom != previousCommonRoom && world)
        world->RaiseZoneEntered(commonRoom);
}

CPlayer* CPlayerList::GetPlayerInSlot(std::uint32_t slot) const
{
    return slot < kSlotCount ? players[slot].get() : nullptr;
}

void CPlayerList::SetPlayerState(std::uint32_t slot, EPlayerState state)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->SetState(state);
}

EPlayerState CPlayerList::GetPlayerState(std::uint32_t slot) const
{
    const CPlayer* player = GetPlayerInSlot(slot);
    return player ? player->GetState() : PLAYER_STATE_INACTIVE;
}

void CPlayerList::SetPlayerInput(std::uint32_t slot, const SPlayerInput& record)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->SetInput(record);
}

const SPlayerInput* CPlayerList::GetPlayerInput(std::uint32_t slot) const
{
    const CPlayer* player = GetPlayerInSlot(slot);
    return player ? &player->GetInput() : nullptr;
}

void CPlayerList::ApplyPlayerInfo(std::uint32_t slot, const SProfileData& info, bool rebuild)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->ApplyPlayerInfo(info, rebuild);
}

void CPlayerList::PlacePlayer(std::uint32_t slot, const CVector3& position, bool reset)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->Place(position, reset);
}

void CPlayerList::RespawnPlayer(std::uint32_t slot, const CVector3& position)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->Respawn(position);
}

void CPlayerList::StartDoorTimer(std::uint32_t slot)
{
    if (CPlayer* player = GetPlayerInSlot(slot))
        player->StartDoorTimer();
}

void CPlayerList::ResyncPlayers()
{
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (player)
            player->Resync();
    }
}

void CPlayerList::PlacePlayersAt(const CVector3& position)
{
    // Four offsets, one per slot a cooperative run fills; the others repeat them.
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        if (players[slot])
            players[slot]->Place(position + kPlacementOffsets[slot % 4], false);
    }
    previousCommonRoom = commonRoom = kNoRoom;
}

bool CPlayerList::AnyPlayerActive() const
{
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (player && player->GetState() == PLAYER_STATE_ACTIVE)
            return true;
    }
    return false;
}

bool CPlayerList::AnyPlayerDead() const
{
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (player && player->GetState() == PLAYER_STATE_DEAD)
            return true;
    }
    return false;
}

void CPlayerList::CountPlayers()
{
    playerCount = 0;
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (player && player->GetState() != PLAYER_STATE_INACTIVE)
            ++playerCount;
    }
}

std::uint32_t CPlayerList::GetPlayerCount(bool recount)
{
    if (recount)
        CountPlayers();
    return playerCount;
}

CPlayerList::SpawnMap& CPlayerList::SpawnMapFor(std::int32_t team)
{
    return team < 0 ? generalSpawnPoints : teamSpawnPoints[static_cast<std::uint32_t>(team) % 2u];
}

void CPlayerList::AddSpawnPoint(std::int32_t team, std::uint16_t entityId, const CVector3& position)
{
    SpawnMapFor(team)[entityId] = position;
}

void CPlayerList::RemoveSpawnPoint(std::int32_t team, std::uint16_t entityId) { SpawnMapFor(team).erase(entityId); }

bool CPlayerList::PickSpawnPoint(std::uint8_t team, CVector3& out)
{
    const SpawnMap* candidates = &generalSpawnPoints;
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    const SpawnMap& teamMap = teamSpawnPoints[(team >> 4) % 2];
    if (match && match->GetTeamCount() > 0 && !teamMap.empty())
        candidates = &teamMap;
    if (candidates->empty())
        return false;
    auto entry = candidates->begin();
    std::advance(entry, spawnPicks % candidates->size());
    out = entry->second;
    ++spawnPicks;
    return true;
}

CPlayer* CPlayerList::FindNearestPlayer(const CHandle<CEntity>& entity, float maxDistanceSquared,
                                        float* smallest) const
{
    const CEntity* from = entity.Get();
    if (from == nullptr)
        return nullptr;
    float best = std::numeric_limits<float>::max();
    CPlayer* result = nullptr;
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (!player || player->GetState() != PLAYER_STATE_ACTIVE)
            continue;
        const CEntity* avatar = player->GetEntityHandle().Get();
        if (avatar == nullptr)
            continue;
        const float d = (avatar->GetPosition() - from->GetPosition()).LengthSquared();
        if (smallest && *smallest > d)
            *smallest = d;
        const bool inRange = maxDistanceSquared == -1.0f || (maxDistanceSquared >= 0.0f && d <= maxDistanceSquared);
        if (d < best && inRange) {
            best = d;
            result = player.get();
        }
    }
    return result;
}

std::size_t CPlayerList::FindPlayersFiringAt(const CVector3& point, float maxDistance,
                                             std::vector<SPlayerShotLine>& out) const
{
    out.clear();
    for (const std::unique_ptr<CPlayer>& player : players) {
        CVector2 direction;
        if (!player || !player->GetFiringDirection(direction))
            continue;
        const CEntity* avatar = player->GetEntityHandle().Get();
        if (avatar == nullptr)
            continue;
        const CVector3& at = avatar->GetPosition();
        CVector2 d(point.x - at.x, point.z - at.z);
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len > kDirectionTolerance)
            d = CVector2(d.x / len, d.y / len);
        const float c = direction.x * d.x + direction.y * d.y;
        if (CompareFloats(c, 0.0f, kDirectionTolerance) < 0)
            continue;
        // The point's distance from the shot line; rounding may put c above 1.
        const float aside = len * std::sqrt(std::max(0.0f, 1.0f - c * c));
        if (maxDistance >= aside)
            out.push_back({CVector2(at.x, at.z), direction});
    }
    return out.size();
}

bool CPlayerList::IsVisibleToAnyPlayer(const CSphere& sphere, std::int32_t room, bool useRoom) const
{
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (!player || !player->IsInGame())
            continue;
        if (useRoom && room >= 0 && room == player->GetZone())
            return true;
        if (player->GetVisibilityFrustum().ClassifySphere(sphere) != CFrustum::OUTSIDE)
            return true;
    }
    return false;
}

void CPlayerList::WritePlayerEntries(CSnapshot& snapshot) const
{
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    for (std::uint32_t slot = 0; slot < kSlotCount; ++slot) {
        const CPlayer* player = players[slot].get();
        if (!player || !player->IsInGame())
            continue;
        SNetOwnerEntry record;
        player->WriteState(record);
        if (match)
            match->FillPlayerScore(static_cast<int>(slot), record);
        snapshot.SetPlayerEntry(static_cast<int>(slot), player->GetName().c_str(), record);
    }
}

void CPlayerList::DebugDraw(IDbgDraw& drawer) const
{
    if (!debugDraw)
        return;
    const CEntityManager* entities = world ? world->GetEntityManager() : nullptr;
    const bool focus = entities && entities->HasFocusPoint();
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    for (const std::unique_ptr<CPlayer>& player : players) {
        if (!player || !player->IsInGame())
            continue;
        COrientedBox box;
        (focus ? player->GetFocusViewFrustum() : player->GetViewFrustum()).GetOrientedBox(box);
        drawer.DrawOrientedBox(box, red);
        player->GetFarViewFrustum().GetOrientedBox(box);
        drawer.DrawOrientedBox(box, red);
    }
}
