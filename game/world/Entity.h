#pragma once
// One server-side game object: what every entity has (id, team, placement,
// activity) and the component set that gives it behaviour, with its ring of
// the last ten ticks for the lag compensation and the correction of a
// lag-compensated player's projectiles.

#include "core/math/Vector3.h"
#include "game/components/ComponentType.h"
#include "game/world/Handle.h"
#include "game/world/physics/PhysicContact.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CArchetype;
class CArchetypeManager;
class CBitReader;
class CBuff;
class CComponentPhysic;
class CWorld;
class CPhysicBody;
class CPlayerList;
class CSnapshot;
class IDbgDraw;
struct SEntityEvent;
struct SNetEntityState;
struct SNetOwnerEntry;
struct SNetPlayerBlock;
class CComponentParamsMap;
class CComponentSet;
class CEntityManager;
class IComponent;

struct SEntityHistoryEntry {
    bool moved = false;
    CVector3 position;
    CVector3 velocity;
    float yaw = 0.0f;
    float displayedYaw = 0.0f;
};

class CEntity : public CHandled<CEntity, 17> {
public:
    static constexpr std::int32_t kHistoryLength = 10;
    static constexpr std::int32_t kNoPendingDirection = 5;
    static constexpr std::uint8_t kNoOwnerPlayer = 255;
    static constexpr std::int32_t kNoCollisionGroup = 9;
    static constexpr float kDirectionDelay = 0.5f;
    static constexpr float kAimingTime = 0.5f;
    static constexpr float kTurnRate = 4.0f * 3.14159265358979f;
    static constexpr float kEvadeStartDistance = 40.0f;
    static constexpr float kEvadeEndDistance = 2.0f;
    static constexpr float kEvadeGiveUpTime = 5.0f;
    static constexpr float kOutOfLevelTolerance = 1.0f;
    static constexpr std::uint32_t kMaxRewindTicks = 8;
    static constexpr std::uint32_t kMaxLagCorrectionMs = 75;
    static constexpr std::uint32_t kMaxLatencyExtrapolationMs = 150;
    static constexpr float kLagCorrectionSideTolerance = 0.1f;

    // A bare entity without a manager, for components tested on their own.
    CEntity();
    CEntity(CEntityManager* manager, CArchetypeManager* archetypes, std::uint16_t id, std::uint16_t serial,
            std::uint32_t linkValue, std::uint16_t spawnGroup, std::int32_t stageIndex, std::int32_t zone,
            std::uint8_t team, std::int32_t directionIndex, const CVector3& position,
            const CHandle<CEntity>& parent, std::uint8_t teleportCount, std::uint32_t physicsTag);
    CEntity(const CEntity&) = delete;
    CEntity& operator=(const CEntity&) = delete;
    ~CEntity() override;

    // False when the archetype is missing, cannot be acquired, or its
    // components cannot all be made; the caller deletes the entity then.
    bool Init(CArchetype* archetype, const CVector3& startVelocity, const CComponentParamsMap& params);
    // True without a component set.
    bool PostInit();
    void ReleaseAll();

    // The manager that owns the entity; components reach the world through it.
    CEntityManager* GetEntityManager() const { return entityManager; }

    IComponent* GetComponent(EComponentType type);
    const IComponent* GetComponentConst(EComponentType type) const;
    IComponent* FindComponent(EComponentType containerType, EComponentType wantedType);
    // True re-applies the definitions' initial states; false enables all.
    void EnableAllComponents(bool honourInitialState);
    void DisableAllComponents();
    void SetComponentEnabled(EComponentType type, bool on);
    CComponentSet* GetComponentSet() const { return components.get(); }

    // Only while active.
    void NotifyCollision(const SPhysicContactEx& contact);
    void NotifyDestroyed(bool withEffects);
    void NotifyEntityEntered(const CHandle<CEntity>& other);
    void NotifyEntityLeft(const CHandle<CEntity>& other);
    void SendEntityEvent(const SEntityEvent& event);
    // Always, active or not.
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader);

    // The per-tick passes the manager runs.
    void BeginTick();
    void Update(float dt);
    // A character-class enemy off the floor or outside its zone for more
    // than a second is destroyed.
    void CheckOutOfLevel(float dt);
    void EndTick();
    void RecordTick();
    // An evading enemy that nobody sees goes home and stops evading.
    void OnNotUpdated();

    // Only for character-class enemies that do not IGNORE_EVADE.
    void UpdateEvade(float dt);
    void SetEvading(bool on);
    void SetBrainsEnabled(bool on);

    // From the physics contact pass; ignored while inactive.
    void AddContact(CEntity* other, CPhysicBody* otherBody, CPhysicBody* ownBody, std::int32_t otherGroup,
                    bool otherNonSolid, const CVector3& point, const CVector3& normal);
    // Once per pair of bodies, in key order.
    void DispatchContacts();
    const std::vector<SPhysicContactEx>& GetContacts() const { return contacts; }
    // False when a player's inventory meets a pickup it takes now or that is
    // for sale: the two pass through each other.
    bool ShouldCollideWith(CEntity* other);

    // Archetype hot reload: gives up a changed archetype, then builds the
    // entity again from the reloaded one; false when that fails. While the
    // archetype does not load, the entity waits without components for a
    // later reload to repair it.
    void ReleaseArchetypeIfChanged();
    bool ReacquireArchetype();
    bool IsAwaitingArchetype() const { return reloadArchetype != nullptr; }

    // What a client's snapshot carries of the entity: its state record, then
    // its components' part of it.
    void WriteSnapshot(SNetEntityState& state);
    // The owner's own entity: its id and state, and its components' part of
    // the local player block.
    void WriteSpawnData(SNetPlayerBlock& block, SNetEntityState& state);
    // An avatar's part of its player's entry; the latency less half a tick.
    void WriteOwnerData(SNetOwnerEntry& entry);
    // A fresh local player block and state, with the owner player's view.
    void WriteLocalPlayerBlock(CSnapshot& snapshot);
    // While the aiming timer runs.
    bool IsAiming() const { return aimingTime > 0.0f; }
    float GetAimingTime() const { return aimingTime; }

    // The live CHARACTERS or SNAKE hitter nearest to the entity; empty for none.
    CHandle<CEntity> FindNearestHitter() const;
    void DebugDraw(IDbgDraw& drawer);

    // Placement. A following entity is put at its parent-relative place.
    void SetPosition(const CVector3& newPosition);
    void MoveTo(const CVector3& target);
    void Teleport(const CVector3& target);
    void SetYawImmediate(float angle);
    // Without lock, ignored while a lock runs; with lock, restarts it.
    void SetYaw(float angle, bool lock);
    void SetDirectionIndex(std::int32_t index);
    void SetDirectionDelayed(std::int32_t index);
    // Faces the direction at once and keeps aiming for kAimingTime; the
    // snapshot says so meanwhile.
    void FaceDirectionFor(std::int32_t index);
    // Runs the pending direction down; a pending 5 means none.
    void UpdateDirectionDelay(float dt);
    // The physics component's velocity; nothing without one.
    void SetVelocity(const CVector3& velocity);
    CVector3 GetVelocity() const;
    // Every history entry rewritten from now, marked as moved.
    void MarkAllHistoryDirty();
    void StoreHistory(std::uint32_t tick, bool moved);
    // Position, yaws and velocity back from the entry of the tick.
    void RestoreHistory(std::uint32_t tick);
    const SEntityHistoryEntry& GetHistoryEntry(std::uint32_t tick) const { return history[tick % kHistoryLength]; }
    // Back to the state recorded up to 8 ticks before the last recorded one.
    void RewindTo(std::uint32_t ticks);
    // One tick forward again after a rewind of that many: re-simulated when
    // lag-compensated and the entry before did not move, else restored.
    void ReplayTick(std::uint32_t ticks, float dt);
    // Where a lag-compensated player is by now on its owner's screen: ahead
    // along its velocity by the owner's latency, at most 150 ms.
    CVector3 GetLagCompensatedPosition() const;

    void SetAttachment(bool follow, bool rotate, const CVector3& offset, float yawOffset);
    void SetParentHandle(const CHandle<CEntity>& handle);
    void ClearParentHandle();
    // A following entity does not outlive its attachment: it asks the
    // manager to destroy it.
    void Detach();
    std::uint16_t GetRootId() const;
    // Live handles only.
    void AddChild(const CHandle<CEntity>& child);
    void RemoveChild(const CHandle<CEntity>& child);
    bool HasChild(std::uint16_t childId) const { return children.contains(childId); }
    // Live handles only; filed by whether the descendant orbits.
    void AddDescendant(const CHandle<CEntity>& descendant);
    const std::vector<CHandle<CEntity>>& GetDescendants() const { return descendants; }
    const std::vector<CHandle<CEntity>>& GetOrbitingDescendants() const { return orbitingDescendants; }
    const std::vector<CHandle<CEntity>>& GetOtherDescendants() const { return otherDescendants; }
    bool RegistersOnlyChildren() const;
    // With the flag, only live ones whose take-damage component does not
    // ignore damage.
    std::size_t CountDescendants(bool onlyDamageable) const;
    bool IsPersistent() const;

    bool IsActive() const { return active; }
    // A delay keeps physics and brains off until it runs out.
    void SetActive(bool on, float delay);
    void SetDelayedComponentsEnabled(bool on);
    // Counts the activation delay down; re-enables at its end.
    void UpdateActivationDelay(float dt);

    // ALLWAYS_UPDATE, seen by a player (or, with rooms, a player in its
    // zone), else the parent's answer. Without a player list nobody sees it.
    bool ShouldUpdate(const CPlayerList* players, bool rooms) const;
    bool ShouldUpdate() const { return ShouldUpdate(nullptr, false); }

    const CVector3& GetPosition() const { return position; }
    const CVector3& GetPreviousPosition() const { return previousPosition; }
    const CVector3& GetHomePosition() const { return homePosition; }
    float GetYaw() const { return yaw; }
    float GetDisplayedYaw() const { return displayedYaw; }
    float GetYawLock() const { return yawLock; }
    std::int32_t GetDirectionIndex() const { return directionIndex; }
    std::int32_t GetPendingDirection() const { return pendingDirection; }
    const CHandle<CEntity>& GetParentHandle() const { return parent; }
    bool IsInitialised() const { return initialised; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool on) { visible = on; }
    // Hidden also switches the physics component off.
    void SetHidden(bool hidden);
    // The physics component off (or on again); the visible flag is kept.
    void SetPhysicsDisabled(bool disabled);
    // The physics component's write of where its body took the entity: the
    // components are not told.
    void PlaceFromPhysics(const CVector3& newPosition) { position = newPosition; }
    void SetTeam(std::uint8_t newTeam);
    bool IsInActiveZone() const;
    bool IsBoss() const;
    bool IsEnemyTeam() const { return (team & 0x0F) == 2; }
    // CHARACTERS or SNAKE of the enemy team.
    bool IsCharacterEnemy() const;
    bool IsPlayer() const { return isPlayer; }
    std::uint8_t GetTeam() const { return team; }
    std::uint32_t GetTeamMask() const { return teamMask; }
    std::int32_t GetZoneId() const { return zone; }
    std::int32_t GetCollisionGroup() const { return collisionGroup; }
    std::uint8_t GetOwnerPlayerIndex() const { return ownerPlayerIndex; }
    void SetOwnerPlayerIndex(std::uint8_t index) { ownerPlayerIndex = index; }
    std::uint16_t GetCreationLevel() const { return creationLevel; }
    const std::string& GetName() const { return name; }
    std::uint16_t GetId() const { return id; }
    std::uint16_t GetSerial() const { return serial; }
    std::uint16_t GetSpawnGroup() const { return spawnGroup; }
    std::uint16_t GetArchetypeId() const { return archetypeId; }
    std::uint32_t GetLinkValue() const { return linkValue; }
    std::uint8_t GetTeleportCount() const { return teleportCount; }
    std::uint32_t GetPhysicsTag() const { return physicsTag; }
    // The ticks by which the entity's actions lag (its physics tag, given
    // when a lagged shooter spawned it).
    std::uint32_t GetDelayTicks() const { return physicsTag; }
    bool HasFocusPoint() const { return hasFocusPoint; }
    float GetOnlineRadius() const { return onlineRadius; }
    std::int32_t GetOnlineRefreshRate() const { return onlineRefreshRate; }
    std::int32_t GetPriority() const { return priority; }
    bool IsAlwaysUpdate() const { return alwaysUpdate; }
    bool IsNetworked() const { return networked; }
    bool HasLagCompensation() const { return lagCompensation; }
    bool RotatesWithParent() const { return rotateWithParent; }
    bool FollowsParent() const { return followParent; }
    const CVector3& GetAttachOffset() const { return attachOffset; }
    float GetYawOffset() const { return yawOffset; }
    float GetActivationDelay() const { return activationDelay; }
    float GetAppearingTime() const { return appearingTime; }
    bool IgnoresEvade() const { return ignoreEvade; }
    // Champions keep chasing however far they are drawn from home.
    void SetIgnoreEvade(bool on) { ignoreEvade = on; }
    // The entity's physics flag, set from its start; SetPhysicsDisabled keeps it.
    void SetPhysicsFlag(bool on) { physicsFlag = on; }
    bool GetPhysicsFlag() const { return physicsFlag; }
    const CArchetype* GetArchetype() const { return archetype; }
    std::int32_t GetStageIndex() const { return stageIndex; }
    void SetStageIndex(std::int32_t index) { stageIndex = index; }
    bool IsEvading() const { return evading; }
    const CHandle<CBuff>& GetEvadeBuff() const { return evadeBuff; }
    float GetEvadeTime() const { return evadeTime; }
    float GetOutOfLevelTime() const { return outOfLevelTime; }
    std::uint32_t GetTickCounter() const { return tickCounter; }
    std::uint32_t GetLagCorrectionTime() const { return lagCorrectionTime; }
    std::int32_t GetLagCorrectionSide() const { return lagCorrectionSide; }
    const CVector3& GetLastCorrectedPosition() const { return lastCorrectedPosition; }
    static constexpr float GetSenseDiameter() { return 40.0f; }

private:
    // The parent when following a live one, else null.
    CEntity* FollowedParent() const;
    // The target moved to the parent-relative place when following.
    CVector3 PlaceFor(const CVector3& target) const;
    void ResetLagCorrection();
    // A projectile of a lag-compensated player: leaves from where the
    // shooter is now, for as long as the shooter's latency (at most 75 ms).
    void SetUpLagCorrection(const CVector3& velocity);
    void UpdateLagCorrection();
    // The parent when it is live and lag-compensated, else null.
    CEntity* LagCompensatedParent() const;
    // The round trip of a player slot in milliseconds; 0 without a server.
    std::uint32_t LatencyOf(std::uint8_t playerIndex) const;
    CComponentPhysic* GetPhysic() const;
    CWorld* GetWorld() const;

    bool initialised = false;
    CEntityManager* entityManager = nullptr;     // not owned
    CArchetypeManager* archetypeManager = nullptr; // not owned
    std::uint16_t id = 0;
    std::uint16_t serial = 1;
    std::uint32_t linkValue = 0;
    std::uint16_t spawnGroup = 0;
    std::uint16_t archetypeId = 0;
    std::int32_t stageIndex = -1;
    std::int32_t zone = -1;
    std::string name;
    std::int32_t collisionGroup = kNoCollisionGroup;
    std::uint8_t team = 0;
    std::uint32_t teamMask = 0;
    std::int32_t priority = 0;
    std::int32_t onlineRefreshRate = 1;
    bool alwaysUpdate = false;
    bool alwaysPersist = false;
    bool persistWithParent = false;
    bool lagCompensation = false;
    bool networked = false;
    std::unique_ptr<CComponentSet> components;
    CVector3 position;
    CVector3 previousPosition;
    CVector3 positionTwoBack;
    CVector3 homePosition;
    bool evading = false;
    float previousYaw = 0.0f;
    float yaw = 0.0f;
    float displayedYaw = 0.0f;
    float yawLock = 0.0f;
    bool active = true;
    bool visible = true;
    bool movedThisTick = false;
    std::int32_t directionIndex = 0;
    std::int32_t pendingDirection = kNoPendingDirection;
    float directionDelay = 0.0f;
    float aimingTime = 0.0f;
    CHandle<CEntity> parent;
    bool isPlayer = false;
    std::uint8_t ownerPlayerIndex = kNoOwnerPlayer;
    std::vector<SPhysicContactEx> contacts;
    SEntityHistoryEntry history[kHistoryLength];
    std::uint32_t tickCounter = 0;
    std::map<std::uint16_t, CHandle<CEntity>> children;
    bool followParent = false;
    bool rotateWithParent = false;
    CVector3 attachOffset;
    float yawOffset = 0.0f;
    CArchetype* archetype = nullptr; // acquired, not owned
    std::uint64_t archetypeTime = 0;
    float activationDelay = 0.0f;
    float appearingTime = 0.0f;
    std::uint32_t lagCorrectionTime = 0;
    std::int32_t lagCorrectionSide = 0;
    float lagCorrectionOffset[3] = {};
    CVector3 shooterSpawnPosition;
    CVector3 lastCorrectedPosition;
    float lagCorrectionYawOffset = 0.0f;
    float onlineRadius = 1.0f;
    CHandle<CBuff> evadeBuff;
    float evadeTime = 0.0f;
    std::uint8_t teleportCount = 0;
    CArchetype* reloadArchetype = nullptr; // not held while kept
    CVector3 reloadVelocity;
    std::vector<CHandle<CEntity>> descendants;
    std::vector<CHandle<CEntity>> orbitingDescendants;
    std::vector<CHandle<CEntity>> otherDescendants;
    std::uint32_t physicsTag = 0;
    std::uint16_t creationLevel = 1;
    bool parentPersistenceLink = false;
    bool hasFocusPoint = false;
    float outOfLevelTime = 0.0f;
    bool ignoreEvade = false;
    bool physicsFlag = true;
};
