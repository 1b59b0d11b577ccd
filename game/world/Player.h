#pragma once
// One of the server world's eight player slots: the avatar entity, the
// latest input record of the slot's client, the profile, the room the avatar
// stands in and the small life cycle of inactive, active and dead with the
// arena respawn. The slot exists whether or not a person plays it.

#include "core/math/Frustum.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

class CEntity;
class CPlayerList;
class CWorld;
struct SNetOwnerEntry;

enum EPlayerState : std::int32_t {
    PLAYER_STATE_INACTIVE = 0,
    PLAYER_STATE_ACTIVE = 1,
    PLAYER_STATE_DEAD = 2,
};

class CPlayer : public IWorldEventListener {
public:
    static constexpr std::int32_t kNoRoom = INT_MIN;
    static constexpr std::uint8_t kNoMapNode = 255;
    static constexpr float kFootprintHalfSize = 0.375f;
    static constexpr float kFollowKillerTime = 2.0f;
    static constexpr float kRespawnTime = 8.0f;
    static constexpr float kDoorTime = 0.5f;
    static constexpr float kContactImmunity = 1.0f;
    static constexpr float kVisibilitySize = 47.0f;
    static constexpr float kViewSize = 30.0f;
    static constexpr float kFocusViewSize = 45.0f;
    static constexpr float kFarViewSize = 60.0f;
    static constexpr float kAspect = 4.0f / 3.0f;
    static constexpr std::uint32_t kMaxGold = 999999;
    static constexpr std::uint32_t kMaxMedals = 999;

    CPlayer(CPlayerList* list, std::uint32_t slot);
    virtual ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // Shutdown, then a new avatar; false when it cannot be spawned.
    bool Init(bool active);
    // Unregisters and destroys the avatar.
    void Shutdown();
    bool CreateAvatar();
    void Update(float dt);
    // PLAYER_DEAD and PLAYER_RESURRECT for the avatar; others are ignored.
    void OnWorldEvent(const SWorldEvent& event) override;

    void SetState(EPlayerState state);
    EPlayerState GetState() const { return state; }
    float GetTimeInState() const { return timeInState; }
    // Angles that are not finite become 0 in the kept record.
    void SetInput(const SPlayerInput& record);
    const SPlayerInput& GetInput() const { return input; }
    const SPlayerInput& GetPreviousInput() const { return previousInput; }

    // The client's player information: name, profile and a rebuilt avatar.
    void ApplyPlayerInfo(const SProfileData& info, bool rebuild);
    void Place(const CVector3& position, bool reset);
    // At a spawn point when one is registered, else at the position.
    void Respawn(const CVector3& position);
    void Revive(const CVector3& position);
    // A resent level: the slot is assigned again and a dead player is alive.
    void Resync();

    const CHandle<CEntity>& GetEntityHandle() const { return avatar; }
    bool IsInGame() const { return state != PLAYER_STATE_INACTIVE; }
    const std::u16string& GetName() const { return name; }
    std::int32_t GetZone() const { return room; }
    std::int32_t GetPreviousZone() const { return previousRoom; }
    std::uint32_t GetSlot() const { return slot; }
    std::uint8_t GetSelectedMask() const { return static_cast<std::uint8_t>(profile.selectedMask); }
    const SProfileData& GetProfile() const { return profile; }
    void SetMapNode(std::uint8_t node) { mapNode = node; }
    std::uint8_t GetMapNode() const { return mapNode; }
    float GetDoorTimer() const { return doorTimer; }
    const CHandle<CEntity>& GetViewEntity() const { return viewEntity; }
    const CHandle<CEntity>& GetKiller() const { return killer; }

    // Built on the first request of a step around the avatar.
    const CFrustum& GetVisibilityFrustum();
    // The relevance volumes of sizes 30, 45 and 60, all built together on the
    // first request of a step around the view entity or else the avatar.
    const CFrustum& GetViewFrustum();
    const CFrustum& GetFocusViewFrustum();
    const CFrustum& GetFarViewFrustum();

    // True while alive and firing beyond the stick's dead zone.
    bool GetFiringDirection(CVector2& out) const;
    void StartDoorTimer() { doorTimer = kDoorTime; }
    void SetViewEntity(const CHandle<CEntity>& handle);
    void ResetView();

    void WriteState(SNetOwnerEntry& record) const;
    void WriteViewEntityId(std::uint16_t& id) const;
    // Five zero counters without the avatar's level statistics.
    void GetLevelStats(SScoreCounters& out) const;

private:
    void UpdateInactive();
    void UpdateActive();
    void UpdateDead();
    void AssignSlot();
    void ApplyGodAndSkills();
    void ResetClientChannels();
    void BuildRelevanceFrustums();
    CWorld* GetWorld() const;
    CEntity* Avatar() const;

    bool initialised = false;
    SPlayerInput input;
    SPlayerInput previousInput;
    std::uint32_t slot;
    CPlayerList* list;
    EPlayerState state = PLAYER_STATE_ACTIVE;
    float timeInState = 0.0f;
    CHandle<CEntity> avatar;
    CFrustum visibilityFrustum{};
    bool visibilityBuilt = false;
    CFrustum viewFrustum{};
    CFrustum focusViewFrustum{};
    CFrustum farViewFrustum{};
    bool relevanceBuilt = false;
    std::u16string name;
    std::int32_t room = kNoRoom;
    std::int32_t previousRoom = kNoRoom;
    std::uint8_t mapNode = kNoMapNode;
    SProfileData profile;
    CHandle<CEntity> viewEntity;
    CHandle<CEntity> killer;
    float doorTimer = 0.0f;
};
