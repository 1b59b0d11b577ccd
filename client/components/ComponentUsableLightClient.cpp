/*
 * Fades the entity's point light between dark and the multiplier its LIGHT definition gives.
 * ApplySnapshot only records whether the light should be lit; Update moves the level and writes
 * intensity times level to the light. Init has to read the definition first, since intensity stays
 * 0 without it.
 */
#include "client/components/ComponentUsableLightClient.h"

#include "client/components/ComponentLight.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

bool CComponentUsableLightClient::Init(std::uint32_t initValue)
{
    if (!CComponentUsableClient::Init(initValue))
        return false;
    float multiplier = 0.0f;
    if (LightMultiplier(multiplier)) {
        intensity = multiplier;
        level = 0.0f;
        // The light starts dark.
        SetLightMultiplier(intensity * level);
    }
    return true;
}

void CComponentUsableLightClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                bool teleported)
{
    CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    lit = ((state.*SnapshotLayout::kFlags) & kLitBit) != 0;
}

void CComponentUsableLightClient::Update(float dt)
{
    CComponentUsableClient::Update(dt);
    // The lit flag only gives a direction, so a switch halfway carries on from the present level:
    // from 0.5 with dt 0.1, lit gives 0.6 and unlit 0.475.
    level += lit ? dt : -dt * kFadeOutRate;
    level = std::clamp(level, 0.0f, 1.0f);
    SetLightMultiplier(intensity * level);
}

bool CComponentUsableLightClient::LightMultiplier(float& multiplier) const
{
    const auto* light = dynamic_cast<const CComponentLightDef*>(GetOwner() ? GetOwner()->GetDef(COMPONENT_LIGHT) : nullptr);
    if (!light)
        return false;
    multiplier = light->multiplier;
    return true;
}

bool CComponentUsableLightClient::SetLightMultiplier(float multiplier)
{
    auto* light = dynamic_cast<CComponentLight*>(GetOwner() ? GetOwner()->GetComponent(COMPONENT_LIGHT) : nullptr);
    // A light of another kind fails the cast and is left alone.
    auto* point = light ? dynamic_cast<Engine::CEnginePointLightWrapper*>(light->GetLight()) : nullptr;
    if (!point)
        return false;
    // At once: the level already moves smoothly, a blend on top would lag it.
    point->SetMultiplierImmediate(multiplier);
    return true;
}
