/*
 * Builds a closed square of four rays around the entity when it starts, then flushes, interpolates
 * and submits them as the component is driven. The geometry is worked out once in Init, from the
 * definition's size and the smoothed position at that moment; later calls only touch the wrappers
 * kept in rays, so the square does not follow an entity that moves. Handle lookup, creation and
 * submission go through virtual methods, which a derived class can replace.
 */
#include "client/components/ComponentElectricFenceClient.h"

#include "engine/device/Rasterizer.h"
#include "engine/scene/effects/EngineEffectWrappers.h"
#include "engine/scene/effects/RayInstance.h"
#include "engine/scene/effects/RayManager.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/world/ClientEntity.h"

bool CComponentElectricFenceClient::Init(std::uint32_t initValue)
{
    if (!IClientComponent::Init(initValue))
        return false;
    const auto* def = dynamic_cast<const CComponentElectricFenceDef*>(GetDef());
    const std::int32_t handle = RayHandle();
    // Without a definition, effect handle or owner the component still counts as started; it just
    // has no rays.
    if (!def || handle == -1 || !GetOwner())
        return true;
    const float s = def->GetSize();
    const float h = kRayHeight;
    // The size is half a side. With size 3 the corners are (-3, 1, 3), (3, 1, 3), (3, 1, -3) and
    // (-3, 1, -3), listed going round so that neighbours share a side of length 6.
    const CVector3 corners[4] = {CVector3(-s, h, s), CVector3(s, h, s), CVector3(s, h, -s), CVector3(-s, h, -s)};
    const CVector3 at = GetOwner()->GetSmoothedPosition();
    for (std::size_t i = 0; i < 4; ++i) {
        Engine::CEngineRayWrapper* ray = CreateRay(handle);
        // A ray that cannot be made leaves its side open. Nothing is pushed for it, so rays and
        // segments keep matching indexes.
        if (!ray)
            continue;
        const CVector3 start = at + corners[i];
        // The modulo closes the square: ray 3 runs from corner 3 back to corner 0.
        const CVector3 end = at + corners[(i + 1) % 4];
        ray->SetPositionImmediate(start);
        ray->SetEndPoint(end);
        ray->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        if (ray->GetNode())
            ray->GetNode()->AddToQuadTree();
        rays.push_back(ray);
        segments.emplace_back(start, end);
    }
    return true;
}

void CComponentElectricFenceClient::Deinit()
{
    IClientComponent::Deinit();
    for (Engine::CEngineRayWrapper* ray : rays)
        delete ray;
    // Clearing the list matters because the destructor calls Deinit again and must find no deleted
    // pointers.
    rays.clear();
    segments.clear();
}

void CComponentElectricFenceClient::Update(float dt)
{
    IClientComponent::Update(dt);
    for (Engine::CEngineRayWrapper* ray : rays)
        ray->Flush();
}

void CComponentElectricFenceClient::UpdateVisuals(float dt, float alpha)
{
    IClientComponent::UpdateVisuals(dt, alpha);
    for (Engine::CEngineRayWrapper* ray : rays)
        ray->Interpolate(dt, alpha);
}

void CComponentElectricFenceClient::Render(bool rogueLike)
{
    IClientComponent::Render(rogueLike);
    for (Engine::CEngineRayWrapper* ray : rays)
        SubmitRay(ray);
}

std::int32_t CComponentElectricFenceClient::RayHandle() const
{
    const auto* def = dynamic_cast<const CComponentElectricFenceDef*>(GetDef());
    return def ? def->GetRayEffectHandle() : -1;
}

Engine::CEngineRayWrapper* CComponentElectricFenceClient::CreateRay(std::int32_t handle)
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CRayManager* manager = rasterizer ? rasterizer->GetRayManager() : nullptr;
    return manager ? manager->CreateRayWrapper(handle, 0) : nullptr;
}

void CComponentElectricFenceClient::SubmitRay(Engine::CEngineRayWrapper* ray)
{
    if (ray && ray->GetNode())
        ray->GetNode()->Submit();
}
