#include "game/components/ComponentAnimation.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentStandins.h"
#include "game/world/Archetype.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentAnimationDef>> CComponentAnimationDef::Keys()
{
    using T = CComponentAnimationDef;
    static const SKey<T> keys[] = {
        String("ANIM_GRAPH", &T::animGraph, ""),
        Float("MAX_IDLE_SPEED", &T::maxIdleSpeed, 0.75f),
        String("TAVORAK_ANIM_GRAPH", &T::tavorakAnimGraph, ""),
        Bool("IGNORE_SERVER_STATE", &T::ignoreServerState, false),
        Bool("CHANGE_TO_NORMAL_ON_END", &T::changeToNormalOnEnd, true),
        String("FORCED_ANIM", &T::forcedAnim, ""),
    };
    return keys;
}

bool CComponentAnimationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    fileTime = animGraph.empty() ? 0 : GetFileModificationTime(animGraph.c_str());
    SetLoaded(ok);
    return ok;
}

bool CComponentAnimationDef::HasChangedOnDisk() const
{
    return (animGraph.empty() ? 0 : GetFileModificationTime(animGraph.c_str())) != fileTime;
}

bool CComponentAnimationDef::AcquireResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    if (!DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, animGraph, graphHandle) ||
        !DefBlocks::AcquireDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, tavorakAnimGraph, tavorakGraphHandle))
        return false;
    return AcquireAnimationEventResources(manager, graphHandle, eventHandles);
}

void CComponentAnimationDef::ReleaseResources()
{
    CArchetypeManager* manager = GetArchetypeManager();
    ReleaseAnimationEventResources(manager, eventHandles);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, tavorakGraphHandle);
    DefBlocks::ReleaseDefResource(manager, DefBlocks::EResource::ANIM_GRAPH, graphHandle);
}

bool CComponentAnimation::PlayAnimation(const std::string&)
{
    return false;
}

float CComponentAnimation::GetAnimationLength(const std::string&) const
{
    return 0.0f;
}

void CComponentAnimation::SetTavorakMode(bool on)
{
    tavorakMode = on;
}

void CComponentAnimation::Deinit()
{
    graph = nullptr;
    frenzyGraph = nullptr;
    graphId = -1;
    frenzyGraphId = -1;
    graphResources.clear();
    frenzyGraphResources.clear();
    IComponent::Deinit();
}
