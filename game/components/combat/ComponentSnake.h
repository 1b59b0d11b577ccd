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
    // Seconds before the segments wake after the head does.
    static constexpr float kActivationDelay = 1.0f;
    // More records than this and the segments are dragged instead.
    static constexpr std::uint32_t kMaxHistory = 1u << 20;

    CComponentSnake(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentSnake() override { CComponentSnake::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SNAKE; }
    void Update(float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    void SetEnabled(bool on) override;
    // Spawns NUM_SEGMENTS - 1 links and the tail at the head.
    bool Init() override;
    // The history, filled with the head's pose, when the segments replay it.
    bool PostInit() override;
    // Destroys the segments still alive and frees the pose history.
    void Deinit() override;
    // The head's death passes DEAD on to every segment.
    void HandleEntityEvent(const SEntityEvent& event) override;

    std::vector<CHandle<CEntity>>& GetSegments() { return segments; }
    std::uint32_t GetHistoryCapacity() const { return historyCapacity; }
    std::uint32_t GetStepsPerSegment() const { return stepsPerSegment; }
    bool IsChainDestroying() const { return chainDestroying; }

private:
    // A state of the head, kept for the segments that follow it.
    struct SPose {
        CVector3 position;
        CVector3 velocity;
        float yaw = 0.0f;
    };
    const CComponentSnakeDef* Def() const { return dynamic_cast<const CComponentSnakeDef*>(GetDef()); }
    void UpdateChainDestruction(float dt);
    void Renormalize();
    // Returns the number of live segments moved.
    std::uint32_t MoveSegments(float dt);
    void SetSegmentsActive(bool on, float delay);

    std::vector<CHandle<CEntity>> segments; // head side first, tail last
    std::unique_ptr<SPose[]> history;       // with USE_HISTORY
    std::uint32_t historyIndex = 0;         // runs on past the capacity
    std::uint32_t historyCapacity = 0;      // a power of two
    std::uint32_t stepsPerSegment = 0;
    float chainTimer = 0.0f;
    bool chainDestroying = false;
};
