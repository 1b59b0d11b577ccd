#pragma once
// SHOCKWAVE: grows the entity's models from nothing to the shockwave's
// radius over its time, fading them out over the last quarter. It starts
// as far along as the server likely is when the client learns of it.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentShockwaveClient : public IClientComponent {
public:
    static constexpr float kFadeStart = 0.75f;

    CComponentShockwaveClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentShockwaveClient() override { CComponentShockwaveClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }

    bool Init(std::uint32_t initValue) override;
    void Update(float dt) override;

    float GetElapsed() const { return elapsed; }

protected:
    // What the component asks of its world; replaced in tests.
    virtual std::uint32_t RoundTripTime() const;
    // The entity's VISUALIZATION: false without one.
    virtual bool GetModelColour(CColor& colour) const;
    virtual void SetModelColour(const CColor& colour);
    virtual void SetModelScale(const CVector3& scale);

private:
    float elapsed = 0.0f;
};
