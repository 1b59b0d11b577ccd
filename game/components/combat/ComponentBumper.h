#pragma once
// BUMPER: a bumper that throws back what hits it, with a flash of light.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>

class CComponentBumperDef : public IComponentDef {
public:
    explicit CComponentBumperDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BUMPER; }
    bool HasClientPart() const override { return true; }

    float GetImpulse() const { return impulse; }
    const std::string& GetAnim() const { return anim; }
    // Red, green and blue in x, y and z.
    const CVector3& GetLightColor() const { return lightColor; }
    float GetLightAlpha() const { return lightAlpha; }
    float GetLightRadius() const { return lightRadius; }
    float GetLightMult() const { return lightMult; }
    float GetLightTime() const { return lightTime; }
    const CVector3& GetLightOffset() const { return lightOffset; }

private:
    float impulse = 50.0f;
    std::string anim = "Bumping";
    CVector3 lightColor{1.0f, 1.0f, 0.0f};
    float lightAlpha = 1.0f;
    float lightRadius = 5.0f;
    float lightMult = 1.0f;
    float lightTime = 0.2f;
    CVector3 lightOffset;

    static std::span<const ComponentKeys::SKey<CComponentBumperDef>> Keys();
};

// Throws movable entities that touch it away from its centre, each at most
// once per BumperRepeatDelay.
class CComponentBumper : public IComponent {
public:
    CComponentBumper(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BUMPER; }
    // Runs the repeat delays down and forgets the ones that ran out.
    void Update(float dt) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    // The bump state into its own word: the flag words keep the entity's bits.
    void WriteSnapshot(SNetEntityState& state) override;
    // Nothing beyond the enabled state every component starts with.
    bool PostInit() override { return IComponent::PostInit(); }

    // The bumped entity's id in the upper 16 bits, the repeat count below.
    std::uint32_t GetBumpState() const { return (std::uint32_t{lastBumped} << 16) | bumpCount; }
    bool IsWaiting(std::uint16_t id) const { return repeatDelays.contains(id); }

private:
    std::uint16_t lastBumped = 0xFFFF; // none
    std::uint16_t bumpCount = 0;
    std::map<std::uint16_t, float> repeatDelays;
};
