/*
 * Drives the size and opacity of the owning entity's visualization from one clock. Init gives
 * elapsed its head start, then Update turns it into a fraction of the definition's time, applies
 * the result and adds dt last, so the first frame shows the head start itself. The model is
 * reached through overridable methods that look the visualization up on each call and do nothing
 * without one.
 */
#include "client/components/ComponentShockwaveClient.h"

#include "client/components/ClientWorldAccess.h"
#include "client/components/ComponentVisualization.h"
#include "game/components/combat/ComponentShockwave.h"
#include "game/world/ClientEntity.h"

#include <algorithm>
#include <limits>

namespace {

CComponentVisualization* VisualizationOf(const CClientEntity* owner)
{
    return owner ? dynamic_cast<CComponentVisualization*>(owner->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
}

} // namespace

bool CComponentShockwaveClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    // Half the round trip (whole milliseconds) and a step's worth besides.
    const std::uint32_t halfTrip = RoundTripTime() / 2;
    // A round trip of 101 ms halves to 50 in integer division, so elapsed starts at (50 + 99) *
    // 0.001 = 0.149 s.
    elapsed = static_cast<float>(halfTrip + 99) * 0.001f;
    return true;
}

void CComponentShockwaveClient::Update(float dt)
{
    IClientComponent::Update(dt);
    const auto* def = dynamic_cast<const CComponentShockwaveDef*>(GetDef());
    CColor colour;
    if (def && GetModelColour(colour)) {
        float t = 1.0f;
        // Guards the division: with a time of zero t stays 1, full radius and fully transparent at
        // once.
        if (def->GetTime() > std::numeric_limits<float>::epsilon())
            t = std::clamp(elapsed / def->GetTime(), 0.0f, 1.0f);
        if (t >= kFadeStart) {
            // Replaces the model's own alpha: 1 at t = 0.75, 0.4 at t = 0.9, 0 at t = 1.
            colour.a = (1.0f - t) * 4.0f;
            SetModelColour(colour);
        }
        const float r = def->GetRadius() * t;
        SetModelScale(CVector3(r, r, r));
    }
    elapsed += dt;
}

std::uint32_t CComponentShockwaveClient::RoundTripTime() const { return ClientWorldAccess::RoundTripTime(GetOwner()); }

bool CComponentShockwaveClient::GetModelColour(CColor& colour) const
{
    const CComponentVisualization* visual = VisualizationOf(GetOwner());
    if (!visual)
        return false;
    colour = visual->GetColor();
    return true;
}

void CComponentShockwaveClient::SetModelColour(const CColor& colour)
{
    if (CComponentVisualization* visual = VisualizationOf(GetOwner()))
        visual->SetColor(colour);
}

void CComponentShockwaveClient::SetModelScale(const CVector3& scale)
{
    if (CComponentVisualization* visual = VisualizationOf(GetOwner()))
        visual->SetScaleMultiplier(scale);
}
