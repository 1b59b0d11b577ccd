#pragma once
// FX: the visual effects of an entity: up to three particle systems (the
// main one, the rogue-like one, and one shown while the server has the
// effects off), decals on the ground (timed ones the decal manager keeps, or
// one of the component's own), two beams to the parent, debris thrown when
// the entity is made, systems and models hung on bones of its model, and
// systems that animation events spawn or hang. On removal the visible
// systems are handed to the particle manager so they die out by themselves.

#include "anim/AnimEvent.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <map>
#include <string>

namespace Engine {
class CEngineDecalWrapper;
class CEngineModelWrapper;
class CEngineParticleWrapper;
class CEngineRayWrapper;
} // namespace Engine

class CComponentFXDef;

class CComponentFX : public IClientComponent, public Anim::IAnimEventListener {
public:
    // Flag word 0: set while the server has the entity's effects off.
    static constexpr std::uint32_t kEffectsOffFlag = 0x20000;
    // Below this many seconds of a predicted life the main systems stop emitting.
    static constexpr float kDeathLeadTime = 0.1f;
    // The decal manager's node flags and stencil bytes of a timed decal and
    // of the component's own.
    static constexpr std::uint32_t kDecalNodeFlags = 2;
    static constexpr std::uint8_t kTimedDecalStencil = 44;
    static constexpr std::uint8_t kOwnDecalStencil = 4;

    CComponentFX(CClientEntity* owner, const IComponentDef* def);
    ~CComponentFX() override;

    EComponentType GetType() const override { return COMPONENT_FX; }

    bool Init(std::uint32_t initValue) override;
    bool PostInit(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void OnDestroyed(bool withImpact) override;

    void OnAnimEvent(const Anim::SAnimEvent& event) override;

    // A timed decal, or the component's own moved to the entity.
    virtual void SpawnDecal();

    // The player colour with USE_TEAM_COLOR and a player index, else the
    // definition's colour (its rogue-like one for the second).
    CColor GetColor() const;
    CColor GetRogueLikeColor() const;
    // Ends every particle system: handed to the manager when release (the
    // rogue-like one only in a rogue-like level), else deleted.
    void StopEffects(bool release, bool keepVelocity);
    // False when the name is already hung or the system cannot be made.
    bool AttachParticle(const std::string& name, const std::string& bone);
    // False when the name is not hung.
    bool DetachParticle(const std::string& name);

    Engine::CEngineParticleWrapper* GetParticles() const { return particles; }
    Engine::CEngineParticleWrapper* GetRogueLikeParticles() const { return rogueLikeParticles; }
    Engine::CEngineParticleWrapper* GetOnDisableParticles() const { return onDisableParticles; }
    Engine::CEngineDecalWrapper* GetDecal() const { return decal; }
    Engine::CEngineRayWrapper* GetRay() const { return ray; }
    Engine::CEngineRayWrapper* GetRogueLikeRay() const { return rogueLikeRay; }
    const std::map<std::string, Engine::CEngineParticleWrapper*>& GetAttachedParticles() const
    {
        return attachedParticles;
    }
    const std::map<std::string, Engine::CEngineModelWrapper*>& GetAttachedModels() const { return attachedModels; }
    bool AreEffectsOn() const { return effectsOn; }
    bool IsListening() const { return listening; }
    bool RayHasEnd() const { return rayHasEnd; }
    float GetDecalTimer() const { return decalTimer; }
    float GetTravelled() const { return travelled; }
    const CVector3& GetVelocity() const { return velocity; }

protected:
    // The client world's rogue-like flag.
    virtual bool IsRogueLikeLevel() const;

private:
    const CComponentFXDef* Def() const;
    bool IsVisibleToPlayer() const;
    bool IsAboutToDie() const;
    CVector3 Position() const;
    Engine::CEngineModelWrapper* CurrentModel() const;
    // Follows the entity with the colour and scale given.
    void UpdateParticles(Engine::CEngineParticleWrapper* system, bool dying, const CColor& colour,
                         const CVector3& scale);
    void ThrowDebris();
    void HandOver(Engine::CEngineParticleWrapper*& system, bool release, const CVector3& drift);

    Engine::CEngineParticleWrapper* particles = nullptr;
    Engine::CEngineParticleWrapper* rogueLikeParticles = nullptr;
    Engine::CEngineParticleWrapper* onDisableParticles = nullptr;
    Engine::CEngineDecalWrapper* decal = nullptr;
    float decalTimer = 0.0f;
    float travelled = 0.0f;
    CVector3 lastPosition;
    bool effectsOn = true;
    bool listening = false;
    Engine::CEngineRayWrapper* ray = nullptr;
    Engine::CEngineRayWrapper* rogueLikeRay = nullptr;
    bool rayHasEnd = false;
    std::map<std::string, Engine::CEngineParticleWrapper*> attachedParticles;
    std::map<std::string, Engine::CEngineModelWrapper*> attachedModels;
    CVector3 velocity;
};
