/*
 * Leaves a row of spawned entities behind a moving one. Update measures the straight line from
 * lastPiece to the entity, and SpawnPiece moves lastPiece on with each piece made, so distance too
 * short for a piece carries over to later updates. SetEnabled uses the same SpawnPiece to restart
 * the row, and the evade callback goes through SetEnabled.
 */
#include "game/components/interaction/ComponentTrail.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

bool CComponentTrailDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        space = params.GetFloat("SPACE", 1.0f);
        const char* name = params.GetString("ARCHETYPE", "");
        archetype = name ? name : "";
        if (!HasUsableSpace())
            std::fprintf(stderr, "TRAIL of \"%s\": SPACE %g is not above 0, the trail leaves nothing\n",
                         archetypeName.c_str(), static_cast<double>(space));
    }
    SetLoaded(ok);
    return ok;
}

bool CComponentTrailDef::HasUsableSpace() const
{
    // The finite test rejects NaN and infinity. Update divides by SPACE, so both it and SpawnPiece
    // check this first.
    return std::isfinite(space) && CompareFloats(space, 0.0f, GetEpsilon()) > 0;
}

bool CComponentTrailDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {archetype.c_str()});
}

void CComponentTrailDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {archetype.c_str()});
}

bool CComponentTrail::Init()
{
    const bool ok = IComponent::Init();
    if (const CEntity* self = GetEntity())
        lastPiece = self->GetPosition();
    SetInitialised(ok);
    return ok;
}

bool CComponentTrail::SpawnPiece(const CVector3& at)
{
    const auto* def = dynamic_cast<const CComponentTrailDef*>(GetDef());
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    if (!def || !entities || !def->HasUsableSpace())
        return false;
    const CHandle<CEntity> piece =
        entities->SpawnEntity(self->GetTeam(), def->GetArchetype(), at, CVector3(), self->GetHandle(),
                              self->GetZoneId(), CComponentParamsMap(), self->GetDirectionIndex(), false, 0, 0);
    CEntity* made = piece.Get();
    if (!made)
        return false;
    made->SetYawImmediate(self->GetYaw());
    // Moves only once the entity exists, so after a failed spawn the next update tries again from
    // the same point.
    lastPiece = at;
    return true;
}

void CComponentTrail::Update(float)
{
    const auto* def = dynamic_cast<const CComponentTrailDef*>(GetDef());
    const CEntity* self = GetEntity();
    if (!def || !self || !IsEnabled() || !def->HasUsableSpace())
        return;
    const float space = def->GetSpace();
    const CVector3 d = self->GetPosition() - lastPiece;
    if (CompareFloats(d.LengthSquared(), space * space, GetEpsilon()) < 0)
        return;
    const float length = d.Length();
    // With SPACE 2 and a length of 5, count is 2: pieces land 2 and 4 units along the line, and
    // the last unit waits.
    const auto count = static_cast<std::uint64_t>(std::floor(length / space));
    const CVector3 step = d.Scaled(space / length);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!SpawnPiece(lastPiece + step))
            return;
    }
}

void CComponentTrail::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    // Moving lastPiece here keeps Update from filling the stretch covered while the trail was off.
    if (on && GetEntity())
        SpawnPiece(GetEntity()->GetPosition());
}

void CComponentTrail::OnEvadeChanged(bool evading)
{
    const IComponentDef* def = GetDef();
    // The end of an evade does not switch on a trail whose definition starts disabled.
    SetEnabled(!evading && !(def && def->IsDisabledOnInit()));
}
