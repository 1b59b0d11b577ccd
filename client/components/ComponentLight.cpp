/*
 * Gives an entity a point, spot or directional light. Init creates it and sets its starting
 * values, snapshots bring the target and the alert state, Update works out colour, range, position
 * and aim, UpdateVisuals interpolates, and Render decides whether to submit it. The colour is
 * shared state: the definition, the environment and the alert flag can all set it, and Update
 * multiplies it by the team colour and the fade. Most steps tolerate a missing light, since
 * creation can fail.
 */
#include "client/components/ComponentLight.h"

#include "client/components/ComponentLifeTimeClient.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector3.h"
#include "engine/device/Rasterizer.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/scene/nodes/EngineLightWrapper.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "game/session/VectorPacking.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"

#include <cmath>

namespace {

bool IsFinite(const CVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Multiplies channel by channel, so white leaves the other colour unchanged.
CColor Modulate(const CColor& a, const CColor& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Engine::CEnvironmentManager* Environment()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetEnvironmentManager() : nullptr;
}

// The caller owns the result, which is null when there is no light manager. A type other than spot
// or directional gives a point light.
Engine::CEngineLightWrapper* CreateLight(std::int32_t type, std::int32_t quality)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CLightManager* lights = rasterizer ? rasterizer->GetLightManager() : nullptr;
    if (!lights)
        return nullptr;
    switch (type) {
    case Engine::LIGHT_SPOT: return lights->CreateSpotLight(quality, 0);
    case Engine::LIGHT_DIRECTIONAL: return lights->CreateDirectionalLight(quality, 0);
    default: return lights->CreatePointLight(quality, 0);
    }
}

} // namespace

CComponentLight::CComponentLight(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

// The light may still be registered with the environment, so destruction goes through Deinit as
// well; if that has already run, the light is empty and its part is skipped.
CComponentLight::~CComponentLight() { CComponentLight::Deinit(); }

const CComponentLightDef* CComponentLight::Def() const { return dynamic_cast<const CComponentLightDef*>(GetDef()); }

// The test against kNoEntity comes first so that an entity without an id cannot match a world that
// has no local entity either.
bool CComponentLight::IsLocalPlayerEntity() const
{
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    return world && owner->GetId() != CClientEntity::kNoEntity && owner->GetId() == world->GetLocalEntityId();
}

// True only for an entity whose life time component predicts its death and is in its last moments;
// without that component the light stays on.
bool CComponentLight::IsAboutToDie() const
{
    const CClientEntity* owner = GetOwner();
    const auto* life =
        owner ? dynamic_cast<const CComponentLifeTimeClient*>(owner->GetComponent(COMPONENT_LIFE_TIME)) : nullptr;
    return life && life->PredictsDeath() && life->GetRemainingTime() < kDeathLeadTime;
}

// White is the fallback because it changes nothing when multiplied with the light's own colour.
CColor CComponentLight::GetTeamColor() const
{
    const CComponentLightDef* def = Def();
    const CClientEntity* owner = GetOwner();
    const CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CClientMatchManager* match = world ? world->GetMatchManager() : nullptr;
    // 255 is the index of an entity no player owns.
    if (def && def->useTeamColour && match && owner->GetOwnerPlayerIndex() != 0xFF)
        return match->GetPlayerColour(owner->GetOwnerPlayerIndex(), owner->GetTeam());
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

// The cast picks the kind of light. One that is neither point nor spot has no range here, and a
// missing light fails both casts, so the call then does nothing.
void CComponentLight::SetRange(float value)
{
    if (auto* point = dynamic_cast<Engine::CEnginePointLightWrapper*>(light.get()))
        point->SetRange(value);
    else if (auto* spot = dynamic_cast<Engine::CEngineSpotLightWrapper*>(light.get()))
        spot->SetRange(value);
}

// Init uses this for the starting range, while Update goes through SetRange.
void CComponentLight::SetRangeImmediate(float value)
{
    if (auto* point = dynamic_cast<Engine::CEnginePointLightWrapper*>(light.get()))
        point->SetRangeImmediate(value);
    else if (auto* spot = dynamic_cast<Engine::CEngineSpotLightWrapper*>(light.get()))
        spot->SetRangeImmediate(value);
}

// Only a spot light has a cone; for other kinds the call does nothing.
void CComponentLight::SetFallOff(float angle)
{
    if (auto* spot = dynamic_cast<Engine::CEngineSpotLightWrapper*>(light.get()))
        spot->SetFallOff(angle);
}

void CComponentLight::SetFallOffImmediate(float angle)
{
    if (auto* spot = dynamic_cast<Engine::CEngineSpotLightWrapper*>(light.get()))
        spot->SetFallOffImmediate(angle);
}

bool CComponentLight::Init(std::uint32_t initValue)
{
    const bool ok = IClientComponent::Init(initValue);
    const CComponentLightDef* def = Def();
    const CClientEntity* owner = GetOwner();
    // If the base fails, no light is made, but the result is still recorded below.
    if (ok && def && owner) {
        light.reset(CreateLight(def->lightType, def->minLightQuality));
        // The definition's values go in first and the environment may replace them, so the light
        // is set up from whatever they hold afterwards.
        colour = def->colour;
        float radius = def->radius;
        float multiplier = def->multiplier;
        bool shadows = def->shadows;
        Engine::CEnvironmentManager* environment = Environment();
        if (def->getEnvironmentDef && environment)
            environment->GetCustomLight(colour, radius, multiplier, shadows);
        if (light) {
            // -1 stands for no projected texture.
            if (def->texture != -1)
                light->SetProjectedTexture(def->texture);
            light->SetFlicker(def->blink);
            light->SetColorImmediate(Modulate(GetTeamColor(), colour));
            light->SetCastShadows(shadows);
            light->SetPositionImmediate(owner->GetSmoothedPosition() + def->offset);
            light->SetMultiplierImmediate(multiplier);
            light->RefreshNode();
            // The mask starts with all bits set, and the settings below clear one bit apiece. A
            // light with both shadow settings on and no local player setting keeps the full mask.
            std::uint32_t mask = 0xFFFFFFFFu;
            if (!def->shadowsOnDynamic)
                mask &= ~kMaskDynamicCasters;
            if (!def->shadowsOnStatic)
                mask &= ~kMaskStaticCasters;
            if (def->localPlayerLight)
                mask &= ~kMaskLocalPlayerLight;
            light->SetLightMask(mask);
            // Other players' entities may carry the same definition, so only the local player's
            // own light is handed to the environment.
            if (def->localPlayerLight && environment && IsLocalPlayerEntity())
                environment->SetCustomLight(light.get());
            SetFallOffImmediate(def->fieldOfView);
            SetRangeImmediate(radius);
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentLight::Deinit()
{
    if (light) {
        const CComponentLightDef* def = Def();
        // The environment was given a plain pointer to this light, so it has to let go before the
        // reset destroys it.
        Engine::CEnvironmentManager* environment = Environment();
        // The environment forgets it only when it is this light.
        if (def && def->localPlayerLight && environment)
            environment->ClearCustomLight(light.get());
        light.reset();
    }
    target = CHandle<CClientEntity>();
    IClientComponent::Deinit();
}

void CComponentLight::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    // A teleport sets the position at once; otherwise the light would travel across from the old
    // place.
    if (light && teleported)
        light->SetPositionImmediate(UnpackVector3Short(state.position));
    const std::uint16_t targetId = state.*SnapshotLayout::kAuxiliaryId;
    const CClientEntity* owner = GetOwner();
    CClientEntityManager* manager = owner ? owner->GetManager() : nullptr;
    // Looked up again with each snapshot, so an id of kNoEntity, or a missing manager, clears the
    // previous target.
    target = targetId != CClientEntity::kNoEntity && manager ? manager->GetEntityById(targetId)
                                                             : CHandle<CClientEntity>();
    const bool alerted = (state.*SnapshotLayout::kFlags2 & SnapshotLayout::kWord1LaserAlerted) != 0;
    // The colour changes only when the flag flips, so snapshots that repeat the same state leave
    // the current colour alone. The old flag must therefore be replaced after this test.
    if (const CComponentLightDef* def = Def(); def && alerted != alert)
        colour = alerted ? def->alertColour : def->colour;
    alert = alerted;
}

void CComponentLight::Update(float dt)
{
    IClientComponent::Update(dt);
    const CComponentLightDef* def = Def();
    const CClientEntity* owner = GetOwner();
    if (!def || !owner)
        return;
    const bool off = IsAboutToDie();
    // The environment is read again on each update, so changes to its light carry over to this
    // one. The values set here are what the light gets when there is no environment.
    if (def->getEnvironmentDef) {
        float radius = 1.0f;
        float multiplier = 1.0f;
        bool shadows = false;
        if (Engine::CEnvironmentManager* environment = Environment())
            environment->GetCustomLight(colour, radius, multiplier, shadows);
        if (light) {
            SetRange(radius);
            light->SetMultiplierImmediate(multiplier);
            light->SetCastShadows(shadows);
        }
    }
    float fade = 1.0f;
    // With a fade time of 2 s, an age of 0.5 s gives 0.75, and from 2 s on the result is 0. A fade
    // time of 0 means the light does not fade.
    if (CompareFloats(def->fadeOutTime, 0.0f, GetEpsilon()) > 0)
        fade = Clamp(1.0f - age / def->fadeOutTime, 0.0f, 1.0f);
    const float scale = fade * GetIntensityScale();
    const CColor tinted = Modulate(GetTeamColor(), colour);
    const CColor c{tinted.r * scale, tinted.g * scale, tinted.b * scale, tinted.a * scale};
    if (light) {
        // A predicted death only switches the light off; the object stays, and it comes back on if
        // the remaining time rises again.
        light->SetEnabled(!off);
        light->Flush();
        light->SetColor(c);
        // The offset turns with the logic yaw; the light rides the smoothed position.
        const CVector3 p = owner->GetSmoothedPosition() + RotatedAroundY(def->offset, owner->GetRotation());
        // A position that is not finite is dropped, and the light keeps its last good one.
        if (IsFinite(p))
            light->SetPosition(p);
        auto* spot = dynamic_cast<Engine::CEngineSpotLightWrapper*>(light.get());
        const CClientEntity* aimed = target.Get();
        // Only spot lights aim. The target is held by handle and may have gone or died since the
        // snapshot, so it is checked on each update.
        if (spot && aimed && aimed->IsAlive() && IsFinite(p)) {
            const CVector3 v = aimed->GetSmoothedPosition() - p;
            const float d = v.Length();
            // At zero distance there is no direction to aim in, and the division below would fail.
            if (std::isfinite(d) && CompareFloats(d, 0.0f, GetEpsilon()) > 0) {
                // The aim point lies on the line to the target, but its distance comes from the
                // radius and the height difference. With a radius of 10, an offset z of 1 and v =
                // (16, -12, 0), h is 9, reach is 15 and d is 20, so the aim is p + (12, -9, 0).
                const float h = def->radius - def->offset.z;
                const float reach = std::sqrt(h * h + v.y * v.y);
                const CVector3 aim = p + v * (reach / d);
                // The first aim is set at once so that the beam does not swing in from its default
                // direction. Later ones, including those for a new target, go through SetTarget.
                if (firstAim) {
                    spot->SetTargetImmediate(aim);
                    firstAim = false;
                } else {
                    spot->SetTarget(aim);
                }
            }
        }
    }
    // Advanced last, so the fade above uses the age from before this step.
    age += dt;
}

void CComponentLight::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    if (light)
        light->Interpolate(dt, alpha);
}

void CComponentLight::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    const CComponentLightDef* def = Def();
    if (!light || !def)
        return;
    // The conditions add up: a local player light that also waits for a target needs both the
    // right entity and a living target. The light goes on being updated while it is not drawn.
    bool draw = true;
    if (def->localPlayerLight)
        draw = IsLocalPlayerEntity();
    if (def->waitForTarget && draw) {
        const CClientEntity* aimed = target.Get();
        draw = aimed && aimed->IsAlive();
    }
    if (draw)
        light->Submit();
}
