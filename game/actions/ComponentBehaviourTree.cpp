#include "game/actions/ComponentBehaviourTree.h"

#include "game/actions/BehaviourTreeNode.h"
#include "game/world/Archetype.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBehaviourTreeDef>> CComponentBehaviourTreeDef::Keys()
{
    using T = CComponentBehaviourTreeDef;
    static const SKey<T> keys[] = {
        Float("INITIAL_DELAY", &T::initialDelay, 0.0f),
        Float("ACTIVATE_RADIUS", &T::activateRadius, -1.0f),
        Float("DEFENSE_RADIUS", &T::defenseRadius, -1.0f),
        String("DEFAULT_IDLE", &T::defaultIdle, ""),
        Bool("IGNORE_INACTIVE", &T::ignoreInactive, false),
    };
    return keys;
}

CComponentBehaviourTreeDef::CComponentBehaviourTreeDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

CComponentBehaviourTreeDef::~CComponentBehaviourTreeDef()
{
    CComponentBehaviourTreeDef::Clear();
}

bool CComponentBehaviourTreeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName) && params.HasParam("BEHAVIOUR_TREE");
    if (ok) {
        DefinitionBlock::CDefNodeRef file;
        ok = LoadDataDefFile(file, params.GetString("BEHAVIOUR_TREE", ""));
        if (ok) {
            root.reset(CreateBehaviourTreeNode(file.GetChildAt(0)));
            ok = root != nullptr;
        }
    }
    if (ok)
        ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentBehaviourTreeDef::Clear()
{
    root.reset();
    CComponentBrainDef::Clear();
}

void CComponentBehaviourTree::Deinit()
{
    delete patrol;
    patrol = nullptr;
    CComponentBrain::Deinit();
}
