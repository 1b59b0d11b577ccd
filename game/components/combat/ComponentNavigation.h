#pragma once
// NAVIGATION: path finding and steering over the level's ground.

#include "core/math/IntVector.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/dungeon/DungeonPath.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <span>
#include <vector>


class CComponentNavigationDef : public IComponentDef {
public:
    explicit CComponentNavigationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_NAVIGATION; }

    bool UsesPathFinding() const { return usePathFinding; }
    float GetFollowPathRadius() const { return followPathRadius; }
    bool AddsNoise() const { return addNoise; }
    bool AddsAngleNoise() const { return addAngleNoise; }
    float GetNoiseAmplitude() const { return noiseAmplitude; }
    float GetNoiseFreq() const { return noiseFreq; }

private:
    bool usePathFinding = false;
    float followPathRadius = 0.5f;
    bool addNoise = false;
    bool addAngleNoise = false;
    float noiseAmplitude = 2.0f;
    float noiseFreq = 0.5f;

    static std::span<const ComponentKeys::SKey<CComponentNavigationDef>> Keys();
};

class CComponentNavigation : public IComponent {
public:
    // The collision mask of the straight-path tests.
    static constexpr std::uint16_t kPathTestMask = 28;

    CComponentNavigation(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_NAVIGATION; }

    // Stand-ins (WorldStandins.cpp) until the path following lands: MoveTo
    // records the target; Reinit counts the calls and drops the path.
    virtual void MoveTo(const CVector3& target, float speedFactor, std::int32_t mode, std::int32_t flags);
    virtual void Reinit();
    const std::vector<CVector3>& GetTargets() const { return targets; }
    int GetReinitCount() const { return reinits; }

    bool GetPathOption() const { return pathOption; }
    const CHandle<CDungeonPath>& GetPath() const { return path; }
    const CIntVector2& GetGridCell() const { return gridCell; }
    const CVector3& GetGoal() const { return goal; }

private:
    bool pathOption = true; // replaced by every MoveTo
    CHandle<CDungeonPath> path; // the path finder owns it
    CIntVector2 gridCell;
    CVector3 goal;
    std::vector<CVector3> targets;
    int reinits = 0;
};
