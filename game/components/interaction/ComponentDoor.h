#pragma once
// DOOR: a door to the next dungeon or stage (or out). It keeps a box for
// its body and two spheres: the radius that must be free of enemies and the
// one the players must stand in, and the particles of its open and closed
// states in both looks.

#include "core/math/Color.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/WorldEvent.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CPhysicShape;

class CComponentDoorDef : public IComponentDef {
public:
    static constexpr const char* kModel = "Models/DefaultDoor.mdl";
    static constexpr const char* kNoEnemyFreeLayout = "GUI/NoEnemyFree.gui";

    // The handles AcquireResources fills, in this order.
    enum EHandle : std::uint32_t {
        HANDLE_MODEL,
        HANDLE_OPEN_PARTICLES,
        HANDLE_CLOSED_PARTICLES,
        HANDLE_RADIUS_PARTICLES,
        HANDLE_ROGUE_LIKE_OPEN_PARTICLES,
        HANDLE_ROGUE_LIKE_CLOSED_PARTICLES,
        HANDLE_ROGUE_LIKE_RADIUS_PARTICLES,
        HANDLE_NO_ENEMY_FREE_GUI,
        HANDLE_COUNT,
    };

    explicit CComponentDoorDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentDoorDef() override { CComponentDoorDef::Clear(); }

    // The keys, then the box and the two spheres; a shape that cannot be made
    // fails the load.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_DOOR; }
    bool HasClientPart() const override { return true; }
    // The model, the six particle systems in key order and the layout; the
    // first that cannot be loaded fails it.
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t GetDoorType() const { return doorType; }
    const std::string& GetDungeonTemplate() const { return dungeonTemplate; }
    const std::string& GetGuiMessage() const { return guiMessage; }
    const std::string& GetOpenParticles() const { return openParticles; }
    const std::string& GetClosedParticles() const { return closedParticles; }
    const std::string& GetRadiusParticles() const { return radiusParticles; }
    const std::string& GetRogueLikeOpenParticles() const { return rogueLikeOpenParticles; }
    const std::string& GetRogueLikeClosedParticles() const { return rogueLikeClosedParticles; }
    const std::string& GetRogueLikeRadiusParticles() const { return rogueLikeRadiusParticles; }
    bool IsAutoExitDoor() const { return autoExitDoor; }
    float GetEnemyFreeRadius() const { return enemyFreeRadius; }
    float GetPlayerRadius() const { return playerRadius; }
    bool IsClosedByQuest() const { return closedByQuest; }
    bool GetShowLevelStats() const { return showLevelStats; }
    const CColor& GetOpenParticlesColor() const { return openParticlesColor; }
    const CColor& GetClosedParticlesColor() const { return closedParticlesColor; }
    std::int32_t GetWorldEvent() const { return worldEvent; }
    const CPhysicShape* GetBox() const { return box; }
    const CPhysicShape* GetEnemyFreeSphere() const { return enemyFreeSphere; }
    const CPhysicShape* GetPlayerSphere() const { return playerSphere; }
    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetHandle(EHandle which) const { return handles[which]; }

private:
    std::int32_t doorType = 0;
    std::string dungeonTemplate;
    std::string guiMessage;
    std::string openParticles;
    std::string closedParticles;
    std::string radiusParticles;
    std::string rogueLikeOpenParticles;
    std::string rogueLikeClosedParticles;
    std::string rogueLikeRadiusParticles;
    bool autoExitDoor = false;
    float enemyFreeRadius = 15.0f;
    float playerRadius = 5.0f;
    bool closedByQuest = false;
    bool showLevelStats = false;
    CColor openParticlesColor{0.0f, 1.0f, 0.0f, 1.0f};
    CColor closedParticlesColor{1.0f, 0.0f, 0.0f, 1.0f};
    std::int32_t worldEvent = 1;
    CPhysicShape* box = nullptr;             // owned
    CPhysicShape* enemyFreeSphere = nullptr; // owned
    CPhysicShape* playerSphere = nullptr;    // owned
    std::array<std::int32_t, HANDLE_COUNT> handles{-1, -1, -1, -1, -1, -1, -1, -1};

    static std::span<const ComponentKeys::SKey<CComponentDoorDef>> Keys();
};

class CPhysicBody;
class CWorld;

// Opens when no enemy is near, its room is not fighting, no blocking quest
// runs and every connected player stands around it; a player walking into
// its open trigger or confirming its prompt asks for the level change.
class CComponentDoor : public IComponent, public IWorldEventListener {
public:
    static constexpr std::int32_t kConfirmCommand = 22;
    static constexpr float kReturnClosedTime = 2.5f;
    static constexpr std::uint32_t kOpenBit = 0x1000000;
    static constexpr std::uint32_t kEnemiesNearBit = 0x20;
    static constexpr std::uint32_t kQuestBit = 0x40;
    static constexpr std::uint32_t kRoomActiveBit = 0x80;
    static constexpr std::uint32_t kPlayersMissingBit = 0x100;
    static constexpr std::uint32_t kClearBit = 0x800;

    CComponentDoor(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDoor() override { CComponentDoor::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DOOR; }

    // The trigger box and the two spheres, and the listener.
    bool Init() override;
    bool PostInit() override;
    // LEVEL_TYPE, STAGE_DEST_ID and DUNGEON_TEMPLATE set the destination.
    void ApplyParams(const CComponentParams& params) override;
    void Deinit() override;
    void SetEnabled(bool on) override;
    void OnActiveChanged(bool active, float delay) override;
    // A door stands where it was placed: its bodies keep their places.
    void OnPositionChanged(const CVector3& position) override { IComponent::OnPositionChanged(position); }
    void Update(float dt) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void OnWorldEvent(const SWorldEvent& event) override;
    // The prompt's confirmation; only from a slot whose prompt on this door is open.
    void HandleMessage(std::int32_t command, std::uint8_t playerIndex, CBitReader& reader) override;
    void WriteSnapshot(SNetEntityState& state) override;

    void Disable() { doorEnabled = false; }
    void Enable() { doorEnabled = true; }
    bool IsDoorEnabled() const { return doorEnabled; }
    bool IsOpen() const;
    // Asks the world for the level change; nothing while closed.
    void Travel();

    std::int32_t GetLevelType() const { return levelType; }
    std::int32_t GetStageDestId() const { return stageDestId; }
    std::int32_t GetLevelNumber() const { return levelNumber; }
    const std::string& GetDungeonTemplate() const { return dungeonTemplate; }
    bool IsQuestRunning() const { return questRunning; }
    bool IsRoomActive() const { return roomActive; }
    bool AreAllPlayersInside() const { return allPlayersInside; }
    float GetClosedTimer() const { return closedTimer; }
    std::uint32_t GetEnemiesNear() const { return enemiesNearLastStep; }
    const CPhysicBody* GetTriggerBody() const { return triggerBody; }
    const CPhysicBody* GetEnemyBody() const { return enemyBody; }
    const CPhysicBody* GetPlayerBody() const { return playerBody; }

private:
    const CComponentDoorDef* DoorDef() const;
    CWorld* World() const;
    void UpdateBodies(bool active);
    bool BlockedByQuest() const;
    bool IsPromptOpenFor(std::uint8_t playerIndex) const;

    CPhysicBody* triggerBody = nullptr; // owned
    CPhysicBody* enemyBody = nullptr;   // owned
    CPhysicBody* playerBody = nullptr;  // owned
    bool doorEnabled = true;
    bool questRunning = false;
    bool roomActive = false;
    bool allPlayersInside = false;
    float closedTimer = 0.0f;
    std::int32_t levelType = 0;
    std::int32_t stageDestId = 0;
    std::int32_t levelNumber = 0;
    std::string dungeonTemplate;
    std::uint32_t enemiesNearLastStep = 0;
    std::uint32_t playersInsideLastStep = 0;
    std::uint32_t enemiesNearThisStep = 0;
    std::uint32_t playersInsideThisStep = 0;
    CWorld* listeningTo = nullptr;
};
