#pragma once
// ELECTRIC_FENCE: four rays outlining the fence's square one unit above the
// entity. They are placed once and go with the entity.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Engine {
class CEngineRayWrapper;
}

class CComponentElectricFenceClient : public IClientComponent {
public:
    static constexpr float kRayHeight = 1.0f;

    CComponentElectricFenceClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentElectricFenceClient() override { CComponentElectricFenceClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;

    std::size_t GetRayCount() const { return rays.size(); }
    // Start and end of each ray made, in order.
    const std::vector<std::pair<CVector3, CVector3>>& GetSegments() const { return segments; }

protected:
    // Null when the ray manager makes none; replaced in tests.
    virtual std::int32_t RayHandle() const;
    virtual Engine::CEngineRayWrapper* CreateRay(std::int32_t handle);
    virtual void SubmitRay(Engine::CEngineRayWrapper* ray);

private:
    std::vector<Engine::CEngineRayWrapper*> rays; // owned
    std::vector<std::pair<CVector3, CVector3>> segments;
};
