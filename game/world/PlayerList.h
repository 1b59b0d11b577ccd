#pragma once
// The server world's eight player slots: their per-step update with the room
// they share, the spawn points that player-spawn components register, and
// the queries that components and the network layer ask about players.

#include "core/math/Sphere.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/world/Player.h"

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CSnapshot;
class CWorld;
class IDbgDraw;

// A player's shot line: where the avatar stands and where it fires, on the
// ground plane (x, z).
struct SPlayerShotLine {
    CVector2 origin;
    CVector2 direction;
};

class CPlayerList {
public:
    static constexpr std::uint32_t kSlotCount = 8;
    static constexpr std::int32_t kNoRoom = INT_MIN;

    explicit CPlayerList(CWorld* world);
    ~CPlayerList();
    CPlayerList(const CPlayerList&) = delete;
    CPlayerList& operator=(const CPlayerList&) = delete;

    // Eight players, slot i active when bit i of the mask is set; stops at
    // the first player whose avatar cannot be made.
    bool Init(std::uint8_t activeMask);
    void Clear();
    bool IsInitialised() const { return initialised; }
    CWorld* GetWorld() const { return world; }

    void Update(float dt);

    // Null for a slot of 8 or more or one not made.
    CPlayer* GetPlayerInSlot(std::uint32_t slot) const;
    // Per-slot forwards; nothing (or inactive, or null) for a slot without a player.
    void SetPlayerState(std::uint32_t slot, EPlayerState state);
    EPlayerState GetPlayerState(std::uint32_t slot) const;
    void SetPlayerInput(std::uint32_t slot, const SPlayerInput& record);
    const SPlayerInput* GetPlayerInput(std::uint32_t slot) const;
    void ApplyPlayerInfo(std::uint32_t slot, const SProfileData& info, bool rebuild);
    void PlacePlayer(std::uint32_t slot, const CVector3& position, bool reset);
    void RespawnPlayer(std::uint32_t slot, const CVector3& position);
    void StartDoorTimer(std::uint32_t slot);

    void ResyncPlayers();
    // Every slot around the position; the offsets repeat from slot 4 on.
    void PlacePlayersAt(const CVector3& position);
    bool AnyPlayerActive() const;
    bool AnyPlayerDead() const;
    std::uint32_t GetPlayerCount(bool recount);
    void CountPlayers();
    // The room every living player stands in, negative for none.
    std::int32_t GetCommonRoom() const { return commonRoom; }

    // A negative team uses the general map, any other the map of its parity.
    void AddSpawnPoint(std::int32_t team, std::uint16_t entityId, const CVector3& position);
    void RemoveSpawnPoint(std::int32_t team, std::uint16_t entityId);
    // Round the points in id order, one counter for every player and team.
    bool PickSpawnPoint(std::uint8_t team, CVector3& out);

    // The nearest living player within the squared distance (-1: any);
    // smallest, when given, is lowered to the nearest squared distance seen.
    CPlayer* FindNearestPlayer(const CHandle<CEntity>& entity, float maxDistanceSquared,
                               float* smallest = nullptr) const;
    // The living players whose shot line passes within maxDistance of the
    // point ahead of them; the vector is emptied first.
    std::size_t FindPlayersFiringAt(const CVector3& point, float maxDistance,
                                    std::vector<SPlayerShotLine>& out) const;
    bool IsVisibleToAnyPlayer(const CSphere& sphere, std::int32_t room, bool useRoom) const;
    void WritePlayerEntries(CSnapshot& snapshot) const;

    void SetDebugDraw(bool on) { debugDraw = on; }
    void DebugDraw(IDbgDraw& drawer) const;

private:
    using SpawnMap = std::map<std::uint16_t, CVector3>;
    SpawnMap& SpawnMapFor(std::int32_t team);

    bool initialised = false;
    CWorld* world;
    std::array<std::unique_ptr<CPlayer>, kSlotCount> players;
    bool debugDraw = false;
    std::array<SpawnMap, 2> teamSpawnPoints;
    SpawnMap generalSpawnPoints;
    std::uint32_t spawnPicks = 0;
    std::int32_t previousCommonRoom = kNoRoom;
    std::int32_t commonRoom = kNoRoom;
    std::uint32_t playerCount = 0;
};
