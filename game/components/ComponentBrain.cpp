#include "game/components/ComponentBrain.h"

#include "game/components/ComponentStandins.h"
#include "game/world/ArchetypeManager.h"

#include <iterator>
#include <new>

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainDef>> CComponentBrainDef::Keys()
{
    using T = CComponentBrainDef;
    static const SKey<T> keys[] = {
        Axis("CREATE_ENTITY_OFFSET_X", &T::createEntityOffset, 0, 0.0f),
        Axis("CREATE_ENTITY_OFFSET_Y", &T::createEntityOffset, 1, 0.0f),
        Axis("CREATE_ENTITY_OFFSET_Z", &T::createEntityOffset, 2, 0.0f),
        Bool("MAIN_TEAM_WISE", &T::mainTeamWise, true),
        Bool("IGNORE_FEAR", &T::ignoreFear, false),
        Bool("STOP_CHARGE_ON_COLLISION", &T::stopChargeOnCollision, false),
    };
    return keys;
}

bool CComponentBrainDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentBrainDef::Clear()
{
    animationArchetypes.clear();
    animationEventFlags = {};
    IComponentDef::Clear();
}

bool CComponentBrainDef::AcquireArchetypes(std::initializer_list<const char*> names) const
{
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    for (const char* name : names) {
        if (!name || !*name)
            continue;
        ok = (manager && manager->AcquireArchetypeByName(name)) && ok;
    }
    return ok;
}

void CComponentBrainDef::ReleaseArchetypes(std::initializer_list<const char*> names) const
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (!manager)
        return;
    for (auto it = std::rbegin(names); it != std::rend(names); ++it) {
        if (*it && **it)
            manager->ReleaseArchetypeByName(*it);
    }
}

bool CComponentBrain::Init()
{
    bool ok = IComponent::Init();
    if (ok) {
        specialState = new (std::nothrow) CSpecialBrainState;
        ok = specialState != nullptr;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentBrain::Deinit()
{
    delete specialState;
    specialState = nullptr;
    animationListener = false;
    candidates.clear();
    IComponent::Deinit();
}

void CComponentBrain::OnAnimEvent(const Anim::SAnimEvent&) {}

void CComponentBrain::OnWorldEvent(const SWorldEvent&) {}

const CHandle<CEntity>& CComponentBrain::GetTarget() const
{
    return forcedTarget.IsValid() ? forcedTarget : target;
}
