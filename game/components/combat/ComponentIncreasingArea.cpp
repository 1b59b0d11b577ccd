#include "game/components/combat/ComponentIncreasingArea.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/physics/PhysicShape.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentIncreasingAreaDef>> CComponentIncreasingAreaDef::Keys()
{
    using T = CComponentIncreasingAreaDef;
    static const SKey<T> keys[] = {
        Float("MAX_RADIUS", &T::maxRadius, 5.0f),
        Float("INCREASE_VEL", &T::increaseVel, 1.0f),
        String("DECAL", &T::decal, ""),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.0f),
    };
    return keys;
}

bool CComponentIncreasingAreaDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentIncreasingAreaDef::AcquireResources()
{
    return DefBlocks::AcquireDefResource(GetArchetypeManager(), DefBlocks::EResource::DECAL, decal, decalHandle);
}

void CComponentIncreasingAreaDef::ReleaseResources()
{
    DefBlocks::ReleaseDefResource(GetArchetypeManager(), DefBlocks::EResource::DECAL, decalHandle);
}

void CComponentIncreasingArea::Deinit()
{
    DestroyOwnedBody(body);
    if (shape) {
        shape->Release();
        shape = nullptr;
    }
    IComponent::Deinit();
}
