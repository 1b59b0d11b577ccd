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

// Where a door sends the players: the level change it asks for.
struct SDoorDestination {
    std::int32_t levelType = 0;
    std::int32_t stageDestId = 0;
    std::int32_t extra = 0; // filled the first time the door is used
    std::string dungeonTemplate;
    std::vector<std::int32_t> values;
};

class CComponentDoor : public IComponent, public IWorldEventListener {
public:
    CComponentDoor(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentDoor() override { CComponentDoor::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_DOOR; }
    // LEVEL_TYPE, STAGE_DEST_ID and DUNGEON_TEMPLATE set the destination.
    void ApplyParams(const CComponentParams& params) override;
    // Removes the door's bodies.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

    bool IsDoorEnabled() const { return doorEnabled; }
    const SDoorDestination& GetDestination() const { return destination; }

private:
    bool doorEnabled = true;
    std::array<CPhysicBody*, 3> bodies{}; // owned
    SDoorDestination destination;
};
