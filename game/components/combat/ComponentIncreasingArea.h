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

// A sensor sphere that grows by INCREASE_VEL a second up to MAX_RADIUS and
// never shrinks; it collides only once ACTIVATION_DELAY has run out.
class CComponentIncreasingArea : public IComponent {
public:
    CComponentIncreasingArea(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentIncreasingArea() override { CComponentIncreasingArea::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }
    // The unit sphere scaled down and its sensor body; without either it fails.
    bool Init() override;
    // Removes the body, then gives the shape back.
    void Deinit() override;
    void Update(float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnPositionChanged(const CVector3& position) override;
    void SetEnabled(bool on) override;
    // The radius as a half float.
    void WriteSnapshot(SNetEntityState& state) override;

    float GetRadius() const { return radius; }
    bool IsActivationPending() const { return activationPending != 0; }
    const CPhysicShape* GetShape() const { return shape; }
    const CPhysicBody* GetBody() const { return body; }

private:
    CPhysicShape* shape = nullptr; // one reference owned
    CPhysicBody* body = nullptr;   // owned
    float radius = 0.0f;
    float activationDelay = 0.0f;
    std::uint8_t activationPending = 0;
};
