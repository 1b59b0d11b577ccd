#pragma once
// RAY: a ray cast from the entity that hits what lies along it. Load makes
// the box the ray sweeps (WIDTH x HEIGHT x RANGE) and fails without it.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <span>
#include <string>

class CPhysicBody;

class CPhysicShape;

class CComponentRayDef : public IComponentDef {
public:
    explicit CComponentRayDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentRayDef() override { CComponentRayDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_RAY; }
    bool HasClientPart() const override { return true; }
    // The two particle systems and the two ray effects, by name.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const CPhysicShape* GetBox() const { return box; }
    const std::string& GetParticleSystem() const { return particleSystem; }
    const std::string& GetRayEffect() const { return rayEffect; }
    const std::string& GetRogueLikeParticleSystem() const { return rogueLikeParticleSystem; }
    const std::string& GetRogueLikeRayEffect() const { return rogueLikeRayEffect; }
    std::int32_t GetParticleSystemHandle() const { return particleSystemHandle; }
    std::int32_t GetRayEffectHandle() const { return rayEffectHandle; }
    std::int32_t GetRogueLikeParticleSystemHandle() const { return rogueLikeParticleSystemHandle; }
    std::int32_t GetRogueLikeRayEffectHandle() const { return rogueLikeRayEffectHandle; }
    const std::string& GetRayBone() const { return rayBone; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    float GetRange() const { return range; }
    std::int32_t GetTeamTest() const { return teamTest; }

private:
    CPhysicShape* box = nullptr; // owned reference
    std::string particleSystem;
    std::string rayEffect;
    std::string rogueLikeParticleSystem;
    std::string rogueLikeRayEffect;
    std::int32_t particleSystemHandle = -1;
    std::int32_t rayEffectHandle = -1;
    std::int32_t rogueLikeParticleSystemHandle = -1;
    std::int32_t rogueLikeRayEffectHandle = -1;
    std::string rayBone;
    float width = 0.1f;
    float height = 1.0f;
    float range = 10.0f;
    std::int32_t teamTest = 0;

    static std::span<const ComponentKeys::SKey<CComponentRayDef>> Keys();
};

// A sensor box from the entity along its yaw, cut every step at the first
// wall so that only what the visible beam touches is reported.
class CComponentRay : public IComponent {
public:
    // Added past a wall hit: the beam reaches into the wall.
    static constexpr float kWallReach = 0.8f;
    static constexpr std::uint16_t kWallMask = 0x14; // STATIC_WALL and STATIC

    CComponentRay(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentRay() override { CComponentRay::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_RAY; }

    // The box at the entity; it reports nothing until the first Update.
    bool Init() override;
    // Removes the box.
    void Deinit() override;
    void Update(float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnPositionChanged(const CVector3& position) override;
    void OnYawChanged(float yaw) override;
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override;
    void SetEnabled(bool on) override;

    CPhysicBody* GetBody() const { return box; }
    float GetLength() const { return length; }

private:
    const CComponentRayDef* RayDef() const;
    void Place();

    CPhysicBody* box = nullptr; // owned
    float length = 0.0f;
};
