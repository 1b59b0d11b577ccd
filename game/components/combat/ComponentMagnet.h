#pragma once
// MAGNET: a pull towards the entity within a sphere of RADIUS, which Load
// makes (and fails without).

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CPhysicBody;

class CPhysicShape;

class CComponentMagnetDef : public IComponentDef {
public:
    explicit CComponentMagnetDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentMagnetDef() override { CComponentMagnetDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_MAGNET; }
    bool HasClientPart() const override { return true; }
    // The particle system by name.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetAttraction() const { return attraction; }
    float GetRadius() const { return radius; }
    // As written: not converted to radians.
    float GetFov() const { return fov; }
    float GetActivationDelay() const { return activationDelay; }
    const std::string& GetParticleSystem() const { return particleSystem; }
    std::int32_t GetParticleSystemHandle() const { return particleSystemHandle; }
    bool IgnoresSync() const { return ignoreSync; }
    bool HasDynamicBody() const { return dynamicBody; }
    bool ChecksRoom() const { return checkRoom; }
    const CVector3& GetParticlesOffset() const { return particlesOffset; }
    std::int32_t GetTeamTest() const { return teamTest; }
    const CPhysicShape* GetSphere() const { return sphere; }

private:
    float attraction = 5.0f;
    float radius = 5.0f;
    float fov = -1.0f;
    float activationDelay = 0.2f;
    std::string particleSystem;
    std::int32_t particleSystemHandle = -1;
    bool ignoreSync = false;
    bool dynamicBody = false;
    bool checkRoom = false;
    CVector3 particlesOffset{0.0f, 1.0f, 0.0f};
    std::int32_t teamTest = 0;
    CPhysicShape* sphere = nullptr; // owned reference

    static std::span<const ComponentKeys::SKey<CComponentMagnetDef>> Keys();
};

// Pulls movable entities inside its sphere (and its cone) towards itself
// while on; the synchronization events switch it unless IGNORE_SYNC.
class CComponentMagnet : public IComponent {
public:
    static constexpr std::uint32_t kFlagOn = 0x1000000;
    static constexpr std::uint32_t kFlagOff = 0x20000;

    CComponentMagnet(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentMagnet() override { CComponentMagnet::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_MAGNET; }
    // Pulls this step's candidates once the activation delay has run out.
    void Update(float dt) override;
    void OnActiveChanged(bool active, float delay) override;
    // Entities touching the sphere become candidates of the step.
    void OnCollision(const SPhysicContactEx& contact) override;
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // The sensor sphere; false without a physics world or a shape.
    bool Init() override;
    // Off while a synchronization component drives it or its room is not
    // the active one.
    bool PostInit() override;
    // Removes the sphere.
    void Deinit() override;
    void HandleEntityEvent(const SEntityEvent& event) override;

    bool IsActive() const { return active; }
    float GetDelayLeft() const { return delayLeft; }
    CPhysicBody* GetSphere() const { return sphere; }

private:
    const CComponentMagnetDef* MagnetDef() const;
    void PlaceSphere();

    bool active = true;
    CPhysicBody* sphere = nullptr; // owned
    std::vector<CHandle<CEntity>> attracted;
    float delayLeft = 0.0f;
};
