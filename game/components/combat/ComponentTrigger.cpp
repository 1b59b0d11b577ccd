#include "game/components/combat/ComponentTrigger.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentStandins.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicShape.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentTriggerDef>> CComponentTriggerDef::Keys()
{
    using T = CComponentTriggerDef;
    static const SKey<T> keys[] = {
        Name("SHAPE", &T::shapeKind, "NULL", &DefBlocks::CollisionShapeKey),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
        Axis("SIZE_X", &T::size, 0, 1.0f),
        Axis("SIZE_Y", &T::size, 1, 1.0f),
        Axis("SIZE_Z", &T::size, 2, 1.0f),
        Name("ENTITY_EVENT_ON_ENTER", &T::enterEvent, "", &DefBlocks::EntityEventKey),
        Name("ENTITY_EVENT_ON_EXIT", &T::exitEvent, "", &DefBlocks::EntityEventKey),
        Name("DISABLING_ENTITY_EVENT", &T::disablingEvent, "", &DefBlocks::EntityEventKey),
    };
    return keys;
}

bool CComponentTriggerDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    if (params.HasParam("RADIUS")) {
        const float diameter = params.GetFloat("RADIUS", 0.0f) * 2.0f;
        size = CVector3(diameter, diameter, diameter);
    }
    if (shapeKind == COLLISION_SHAPE_SPHERE || shapeKind == COLLISION_SHAPE_BOX) {
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        shape = DefBlocks::CreateShape(world, shapeKind, size);
    }
    SetLoaded(ok);
    return ok;
}

void CComponentTriggerDef::Clear()
{
    DefBlocks::ReleaseShape(shape);
    IComponentDef::Clear();
}

void CComponentTrigger::Deinit()
{
    DestroyOwnedBody(volume);
    delete box;
    box = nullptr;
    inside.clear();
    touchedThisStep.clear();
    IComponent::Deinit();
}
