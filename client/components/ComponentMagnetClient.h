#pragma once
// MAGNET: pulls what enters its sphere towards it during the prediction
// replay, and fades its particles in and out with its state.

#include "game/components/ClientComponent.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <vector>

class CComponentMagnetDef;
class CPhysicBody;
namespace Engine {
class CEngineParticleWrapper;
}

class CComponentMagnetClient : public IClientComponent {
public:
    // Alpha per second: a full fade in or out takes 0.2 s.
    static constexpr float kFadeRate = 5.0f;
    static constexpr std::uint32_t kFlagOn = 0x1000000;

    CComponentMagnetClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentMagnetClient() override { CComponentMagnetClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_MAGNET; }

    // Fails without the sphere's body.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void UpdateExtrapolate(float dt) override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void OnEntityContact(const CHandle<CClientEntity>& other) override;

    bool IsActive() const { return active; }
    float GetParticleAlpha() const { return particleAlpha; }
    CPhysicBody* GetBody() const { return body; }
    std::size_t GetContactCount() const { return contacts.size(); }

private:
    const CComponentMagnetDef* Def() const;
    bool TouchesOwnBody(const CClientEntity& other) const;
    void PlaceParticles(bool immediate);

    bool active = false;
    CPhysicBody* body = nullptr; // destroyed through the client physics world
    std::vector<CHandle<CClientEntity>> contacts;
    Engine::CEngineParticleWrapper* particles = nullptr; // owned
    float particleAlpha = 0.0f;
};
