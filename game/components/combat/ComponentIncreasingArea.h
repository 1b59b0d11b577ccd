#pragma once
// INCREASING_AREA: an area that grows over time.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>

class CPhysicBody;
class CPhysicShape;

class CComponentIncreasingAreaDef : public IComponentDef {
public:
    explicit CComponentIncreasingAreaDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }
    bool HasClientPart() const override { return true; }
    // The decal by name.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetMaxRadius() const { return maxRadius; }
    float GetIncreaseVel() const { return increaseVel; }
    const std::string& GetDecal() const { return decal; }
    std::int32_t GetDecalHandle() const { return decalHandle; }
    std::int32_t GetTeamTest() const { return teamTest; }
    float GetActivationDelay() const { return activationDelay; }

private:
    float maxRadius = 5.0f;
    float increaseVel = 1.0f;
    std::string decal;
    std::int32_t decalHandle = -1;
    std::int32_t teamTest = 0;
    float activationDelay = 0.0f;

    static std::span<const ComponentKeys::SKey<CComponentIncreasingAreaDef>> Keys();
};

class CComponentIncreasingArea : public IComponent {
public:
    CComponentIncreasingArea(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentIncreasingArea() override { CComponentIncreasingArea::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }
    // Removes the body, then gives the shape back.
    void Deinit() override;

private:
    CPhysicShape* shape = nullptr; // one reference owned
    CPhysicBody* body = nullptr;   // owned
};
