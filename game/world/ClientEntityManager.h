#pragma once
// Owns every client entity of the client world: the mirrors of the server's
// entities by their 16-bit ids and the short-lived ones the client spawns by
// itself. Applies the snapshots' states and removal lists, runs the entities'
// per-step, per-frame and prediction passes and picks the entity under the
// mouse cursor.

#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CArchetype;
class CBitReader;
class CClientEntity;
class CClientWorld;
class CSnapshot;
class IDbgDraw;
struct SNetEntityState;

// The squared distance in whole pixels from a projected point to the cursor
// when it is close enough for the hover pick (below 70 pixels), else -1.
std::int64_t HoverDistanceSquared(const std::int32_t screen[2], float cursorX, float cursorY);

class CClientEntityManager {
public:
    static constexpr std::uint16_t kNoEntity = 0xFFFF;
    // The hover pick: squared whole pixels below 70 * 70.
    static constexpr std::int64_t kHoverDistanceSquared = 70 * 70;

    explicit CClientEntityManager(CClientWorld* world) : world(world) {}
    CClientEntityManager(const CClientEntityManager&) = delete;
    CClientEntityManager& operator=(const CClientEntityManager&) = delete;
    virtual ~CClientEntityManager();

    bool Init();
    void Clear();
    // keepId -1 keeps no mapped entity.
    void DestroyEntities(std::int32_t keepId, bool keepClientOnly);

    // Alive only.
    CHandle<CClientEntity> GetEntityById(std::uint16_t id) const;
    CHandle<CClientEntity> GetEntityAnyState(std::uint16_t id) const;

    // The entries changed since the last snapshot applied, and those of
    // entities not held yet; then its player entries.
    void ApplySnapshot(const CSnapshot& snapshot, std::uint32_t latencyMs);
    void ApplyEntityState(std::uint16_t id, const SNetEntityState& state, std::int32_t counter,
                          std::uint32_t latencyMs);
    void ApplyLocalPlayerState(const CSnapshot& snapshot);
    // Silent: no component is told. Ids that are not mapped are ignored.
    void RemoveEntities(const std::vector<std::uint16_t>& ids, bool destroyFlag, bool silent);

    void Update(float dt);
    void UpdateVisuals(float dt, float alpha);
    void RenderAll(bool rogueLike);
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader);
    void NotifyLevelLoaded();

    // 0xFFFF excepts none.
    void SaveStates(std::uint16_t exceptId);
    void RestoreStates(std::uint16_t exceptId);
    void UpdateExtrapolateAll(float dt);
    void UpdateLocalEntity(float dt, std::uint16_t id);
    void ExtrapolateAll(float dt, std::uint32_t latencyMs, std::uint16_t localId);
    void SnapAll();

    // Client-only archetypes with a LIFE_TIME definition only.
    bool SpawnLocalEntity(CArchetype* archetype, const CVector3& position, std::uint8_t ownerPlayerIndex);
    bool SpawnLocalEntityByName(const std::string& name, const CVector3& position, std::uint8_t ownerPlayerIndex);
    // Any archetype of the name; empty on failure.
    CHandle<CClientEntity> SpawnLocalEntityHandle(const std::string& name, const CVector3& position,
                                                  std::uint8_t ownerPlayerIndex);
    // Deleted at the end of the next update; a repeated call for an entity
    // already scheduled is ignored.
    void DestroyLocalEntity(CClientEntity* entity, bool kill);
    // A client-only entity ends itself: while alive its components hear
    // OnDeath (unless dead already) and OnDestroyed (withImpact) at once, and
    // it is deleted at the end of the next update.
    void RemoveLocalEntity(CClientEntity* entity, bool withImpact);

    void BeginArchetypeReload();
    // False when an entity could not be made again (it is deleted).
    bool FinishArchetypeReload();

    void ProposeNearest(std::int16_t id, const CVector3& position);

    // Null switches the debug markers off.
    void SetDebugDrawer(IDbgDraw* drawer) { debugDrawer = drawer; }
    bool IsDebugDrawing() const { return debugDrawer != nullptr; }

    CClientWorld* GetWorld() const { return world; }
    // The boss bars of one update stack in the order their entities ask.
    std::int32_t NextBossBarIndex() { return bossBarCount++; }
    bool IsInitialised() const { return initialised; }
    std::int32_t GetApplyCounter() const { return static_cast<std::int32_t>(applyCounter); }
    // For the wrap's tests: the counter as the next application sees it.
    void SetApplyCounter(std::uint32_t value) { applyCounter = value; }
    const std::map<std::uint16_t, CClientEntity*>& GetEntities() const { return entities; }
    const std::vector<CClientEntity*>& GetLocalEntities() const { return localEntities; }
    std::size_t GetPendingDeletionCount() const { return pendingDeletions.size(); }
    const CHandle<CClientEntity>& GetHoveredEntity() const { return hoveredEntity; }
    std::int16_t GetNearestProposal() const { return nearestProposal; }
    std::int16_t GetNearestCandidate() const { return nearestCandidate; }

private:
    std::int32_t bossBarCount = 0;
    // A new initialised mirror, or null (the half-made entity is deleted).
    CClientEntity* CreateMirror(std::uint16_t id, const SNetEntityState& state, std::uint32_t initValue,
                                bool ownedLocally, CArchetype*& archetype);
    void PickHovered(CClientEntity*& best, std::int64_t& bestDistance, CClientEntity& entity);
    // Deletes the scheduled client-only entities and takes them off the list.
    void DeletePending();

    CClientWorld* world; // not owned
    bool initialised = false;
    IDbgDraw* debugDrawer = nullptr; // not owned
    std::map<std::uint16_t, CClientEntity*> entities;  // owned
    std::vector<CClientEntity*> localEntities;         // owned
    std::vector<CClientEntity*> pendingDeletions;      // also in localEntities
    // Unsigned so that the wrap after 2^32 applications is defined.
    std::uint32_t applyCounter = 0;
    // The sequence of the last snapshot applied: a snapshot skipped (one
    // that came while the level loaded, or beside a newer one) keeps its
    // changes for the next.
    std::optional<std::uint32_t> lastAppliedSequence;
    CHandle<CClientEntity> hoveredEntity;
    std::int16_t nearestProposal = -1;
    std::int16_t nearestCandidate = -1;
    float candidateDistance = 0.0f;
};
