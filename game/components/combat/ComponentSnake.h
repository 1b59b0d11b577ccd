#pragma once
// SNAKE: an entity dragging a chain of segments behind it.

#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>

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
