#pragma once
// SNAKE: an entity dragging a chain of segments behind it.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CComponentSnakeDef : public IComponentDef {
public:
    explicit CComponentSnakeDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // The tail defaults to the link archetype; segments are at least 0.1 apart.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_SNAKE; }
    // The LINK_ARCH and TAIL_ARCH archetypes.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetLinkArchetype() const { return linkArchetype; }
    const std::string& GetTailArchetype() const { return tailArchetype; }
    std::uint32_t GetNumSegments() const { return numSegments; }
    float GetSegmentDist() const { return segmentDist; }
    bool HasChainDestruction() const { return chainDestruction; }
    float GetChainDestructionTime() const { return chainDestructionTime; }
    bool DestroysWithLastLink() const { return destroyWithLastLink; }
    bool RenormalizesVel() const { return renormalizeVel; }
    bool UsesHistory() const { return useHistory; }

private:
    std::string linkArchetype;
    std::string tailArchetype;
    std::uint32_t numSegments = 5;
    float segmentDist = 1.0f;
    bool chainDestruction = false;
    float chainDestructionTime = 0.25f;
    bool destroyWithLastLink = false;
    bool renormalizeVel = true;
    bool useHistory = true;

    static std::span<const ComponentKeys::SKey<CComponentSnakeDef>> Keys();
};

class CComponentSnake : public IComponent {
public:
    CComponentSnake(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSnake() override { CComponentSnake::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SNAKE; }
    // Destroys the segments still alive and frees the pose history.
    void Deinit() override;
    std::vector<CHandle<CEntity>>& GetSegments() { return segments; }

private:
    // A pose of the head, kept for the segments that follow it.
    struct SPose {
        CVector3 position;
        float yaw = 0.0f;
    };
    std::vector<CHandle<CEntity>> segments;
    std::unique_ptr<SPose[]> history; // with USE_HISTORY
    std::uint32_t historyIndex = 0;
    std::uint32_t historyCapacity = 0;
    [[maybe_unused]] std::uint32_t stepsBetweenSegments = 0;
};
