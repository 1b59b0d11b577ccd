#pragma once
// NAVIGATION: path finding and steering over the level's ground.

#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <span>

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
