#pragma once
// The client's mirror of one server entity, or an entity the client made by
// itself: the logical state that snapshots and prediction give it, the
// smoothed position and yaw its visuals are drawn at, and its client
// components, which it drives in a fixed order.

#include "core/math/Vector3.h"
#include "game/components/ComponentType.h"
#include "game/world/Handle.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/PhysicContact.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchetype;
class CBitReader;
class CClientComponentSet;
class CClientEntityManager;
class CClientWorld;
class CPhysicBody;
class IClientComponent;
class IComponentDef;
class IDbgDraw;
class IPhysicClientAccess;
struct SPlayerInput;

class CClientEntity : public CHandled<CClientEntity, MEMCAT_CONTAINERS> {
public:
    static constexpr std::uint16_t kNoEntity = 0xFFFF;
    static constexpr std::uint32_t kFlagDead = 0x40;
    // The offset from the parent's shot point turns with the parent.
    static constexpr std::uint32_t kFlagTurnWithParent = 0x20000000;
    // Masks of the ray that keeps an extrapolated body out of walls; the
    // second also stops at the ground.
    static constexpr std::uint16_t kProjectileRayMask = 0x1115;
    static constexpr std::uint16_t kRayMask = 0x1117;
    static constexpr float kLerpRate = 10.0f;
    static constexpr float kSmoothingTime = 0.1f;
    static constexpr float kCorrectionTime = 0.066f;
    static constexpr float kShotOffsetFadeRate = 4.0f;

    CClientEntity(CClientEntityManager* manager, std::uint16_t id, std::uint16_t parentId,
                  std::uint8_t ownerPlayerIndex, const CVector3& position, float yaw, std::uint8_t team,
                  std::int32_t directionIndex, bool clientOnly);
    CClientEntity(const CClientEntity&) = delete;
    CClientEntity& operator=(const CClientEntity&) = delete;
    ~CClientEntity() override;

    // Clears first; false without an archetype, when it cannot be acquired
    // or when the components fail.
    bool InitFromArchetype(CArchetype* archetype, std::uint32_t initValue, bool ownedLocally);
    // True without components.
    bool PostInit(std::uint32_t initValue);
    // Deletes the components and releases the archetype.
    void Clear();

    // Reset: the first state, so nothing blends from the previous one.
    void ApplyState(const SNetEntityState& state, std::int32_t counter, bool reset);
    void ApplyLocalPlayerState(const SNetPlayerBlock& player, const SNetEntityState& state, std::int32_t counter,
                               bool reset);
    void ApplyPlayerEntry(const char16_t* name, bool isLocalPlayer);

    void Update(float dt);
    void Extrapolate(float dt, std::uint32_t latencyMs, bool reset);
    void SnapToServer();
    // The local player's smoothing after a prediction replay.
    void CorrectPrediction(float dt);
    void SaveState();
    void RestoreState();

    // Forwards to the components.
    void ApplyInput(float dt, const SPlayerInput& input);
    void UpdateExtrapolate(float dt);
    void UpdateVisuals(float dt, float alpha);
    void Render(bool rogueLike);
    void RenderAlways(bool rogueLike);
    void RenderLocalPlayer(bool rogueLike);
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader);
    void NotifyLevelLoaded();
    void QueryHovered();
    // Markers at the smoothed and the last applied position (null draws
    // none), then the components' own.
    void DebugDraw(IDbgDraw* drawer);

    // Nothing when not alive; OnDeath unless already dead, then OnDestroyed.
    void Kill(bool withEffects);

    void AddContact(CClientEntity* other, CPhysicBody* otherBody, CPhysicBody* ownBody, std::int32_t otherGroup,
                    bool otherNonSolid, const CVector3& point, const CVector3& normal);
    // Each pair of bodies reaches the components once.
    void ProcessContacts();
    void ClearContacts() { contacts.clear(); }
    const std::vector<SPhysicContact>& GetContacts() const { return contacts; }

    // The local player's pickup filter.
    bool ShouldCollide(CClientEntity* other);
    bool IsVisibleFor(bool fogTest) const;

    // Unblended sets are ignored while a blended one is recent.
    void SetYaw(float newYaw, bool blend);
    void SetDirectionIndex(std::int32_t index);

    bool BeginArchetypeReload();
    bool FinishArchetypeReload();

    IClientComponent* GetComponent(EComponentType type) const;
    const IComponentDef* GetDef(EComponentType type) const;
    float GetAppearingTime() const;

    std::uint16_t GetId() const { return id; }
    std::uint16_t GetParentId() const { return parentId; }
    const std::string& GetName() const { return name; }
    std::int32_t GetArchetypeId() const { return archetypeId; }
    bool IsInitialised() const { return initialised; }
    bool IsAlive() const { return alive; }
    bool IsVisible() const { return visible; }
    bool IsAiming() const { return aiming; }
    bool IsDead() const { return dead; }
    const CVector3& GetPosition() const { return position; }
    // The client components that move the entity by themselves (the local
    // player's input during prediction); the body is theirs to move.
    void SetPosition(const CVector3& value) { position = value; }
    const CVector3& GetPreviousPosition() const { return previousPosition; }
    const CVector3& GetServerPosition() const { return serverPosition; }
    const CVector3& GetSmoothedPosition() const { return smoothedPosition; }
    float GetSmoothedYaw() const { return smoothedYaw; }
    const CVector3& GetExtrapolationOffset() const { return extrapolationOffset; }
    float GetExtrapolationYawOffset() const { return extrapolationYawOffset; }
    const CVector3& GetShotOffset() const { return shotOffset; }
    float GetRotation() const { return yaw; }
    float GetYaw() const { return displayYaw; }
    float GetYawBlendTime() const { return yawBlendTime; }
    std::int32_t GetDirectionIndex() const { return directionIndex; }
    std::int32_t GetCollisionGroup() const { return collisionGroup; }
    std::uint8_t GetTeam() const { return team; }
    std::uint8_t GetOwnerPlayerIndex() const { return ownerPlayerIndex; }
    bool IsPlayer() const { return isPlayer; }
    bool IsOwnedLocally() const { return ownedLocally; }
    bool IsClientOnly() const { return clientOnly; }
    std::uint16_t GetCreationLevel() const { return creationLevel; }
    CArchetype* GetArchetype() const { return archetype; }
    bool FollowsParentPosition() const { return followParentPosition; }
    bool FollowsParentYaw() const { return followParentYaw; }
    bool HandlesUnderCursor() const { return handlesUnderCursor; }
    bool IsHiddenByFog() const { return hiddenByFog; }
    bool IsStateSaved() const { return stateSaved; }
    std::int32_t GetLastApplyCounter() const { return lastApplyCounter; }
    void SetLastApplyCounter(std::int32_t counter) { lastApplyCounter = counter; }
    const SNetEntityState& GetLastState() const { return lastState; }
    std::uint8_t GetTeleportBits() const { return teleportBits; }
    CClientEntityManager* GetManager() const { return manager; }
    CClientWorld* GetWorld() const;

    // Scheduled by the manager for deletion (client-only entities).
    bool IsPendingDeletion() const { return pendingDeletion; }
    void SetPendingDeletion() { pendingDeletion = true; }

private:
    // The parent when it is mapped and alive.
    CClientEntity* GetLiveParent() const;
    IPhysicClientAccess* GetPhysic() const;

    bool initialised = false;
    CClientEntityManager* manager; // not owned
    std::uint16_t id;
    std::uint16_t parentId;
    std::string name;
    std::int32_t archetypeId = -1;
    std::unique_ptr<CClientComponentSet> components;
    CVector3 position;
    CVector3 previousPosition;
    CVector3 serverPosition;
    std::int32_t directionIndex;
    std::uint8_t team;
    std::int32_t collisionGroup = 9; // DYNAMIC_BIG until the archetype's profile
    float previousYaw;
    float yaw;
    float displayYaw;
    float yawBlendTime = 0.0f;
    bool alive = true;
    bool visible = true;
    bool aiming = false;
    bool dead = false;
    bool isPlayer = false;
    std::uint8_t ownerPlayerIndex;
    SNetEntityState lastState{};
    bool clientOnly;
    bool ownedLocally = false;
    std::int32_t lastApplyCounter = -1;
    bool stateSaved = false;
    CVector3 savedPosition;
    float savedYaw = 0.0f;
    CVector3 savedVelocity;
    CVector3 smoothedPosition;
    float smoothedYaw;
    CVector3 extrapolationOffset;
    float extrapolationYawOffset = 0.0f;
    CVector3 shotOffset;
    float angleToParent = 0.0f;
    bool hiddenByFog = false;
    bool handlesUnderCursor = false;
    bool lerpPosOnClient = false;
    CArchetype* archetype = nullptr; // acquired while set
    std::uint64_t archetypeReloadCount = 0;
    std::uint8_t teleportBits = 0;
    std::uint16_t creationLevel = 1;
    CArchetype* archetypePendingReload = nullptr;
    std::vector<SPhysicContact> contacts;
    bool followParentPosition = false;
    bool followParentYaw = false;
    bool pendingDeletion = false;
};
