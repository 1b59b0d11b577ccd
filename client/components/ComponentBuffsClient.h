#pragma once
// BUFFS: the effects of the buffs on an entity: a start effect when a buff
// begins and a lasting particle or model effect while it lasts, driven by
// the snapshot's buff word (bit i while buff i is active).

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CGameInfo;
struct SBuffInfo;

namespace Engine {
class CEngineParticleWrapper;
class CEngineModelWrapper;
} // namespace Engine

class CComponentBuffsClient : public IClientComponent {
public:
    static constexpr std::size_t kBuffSlots = 32;

    struct SBuffRecord {
        Engine::CEngineParticleWrapper* particle = nullptr; // owned
        Engine::CEngineModelWrapper* model = nullptr;       // owned
        float spinSpeed = 0.0f;
        float spinAngle = 0.0f;
        bool alphaFollowsSpeed = false;
    };

    CComponentBuffsClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentBuffsClient() override { CComponentBuffsClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_BUFFS; }

    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override;
    void OnLevelLoaded() override;

    const SBuffRecord& GetRecord(std::size_t index) const { return records[index]; }
    std::size_t GetStartEffectCount() const { return startEffects.size(); }
    void ReleaseAll();

protected:
    // What the component asks of its world and engine; replaced in tests.
    virtual const CGameInfo* GameInfo() const;
    virtual Engine::CEngineParticleWrapper* CreateParticle(std::int32_t handle, const std::string& name);
    virtual Engine::CEngineModelWrapper* CreateModel(std::int32_t handle, const std::string& name);
    // Hands the effect back to finish on its own (deleted at once in a rogue-like world).
    virtual void FinishParticle(Engine::CEngineParticleWrapper* particle);
    virtual bool IsRogueLikeWorld() const;
    virtual CVector3 Velocity() const;

private:
    void Release(std::size_t index);
    CVector3 Position() const;

    std::vector<Engine::CEngineParticleWrapper*> startEffects; // owned
    std::array<SBuffRecord, kBuffSlots> records{};
};
