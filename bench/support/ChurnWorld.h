#pragma once
// The world of the entity benchmarks: a scratch data root with the players'
// bare avatar and an always-updated enemy of four components (physics, take-damage,
// navigation, buffs) with bare definitions, and a world built on it.
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/ComponentBuffs.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <string>

namespace Bench {

class CChurnDef final : public IComponentDef {
public:
    CChurnDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    EComponentType GetType() const override { return type; }

private:
    EComponentType type;
};

template <EComponentType Type> IComponentDef* MakeChurnDef(CArchetypeManager* manager)
{
    return new CChurnDef(manager, Type);
}

template <class T> IComponent* MakeChurnComponent(CEntity* entity, const IComponentDef* def)
{
    return new T(entity, def);
}

// The scratch root with the churn archetype.
struct SChurnDataRoot : CScratchDataRoot {
    explicit SChurnDataRoot(const std::string& name) : CScratchDataRoot(name)
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Churn.def\" }\n{ *FILE \"Archetypes/Player.def\" }\n");
        // The world's player slots each make one.
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Churn.def", "*NAME \"CHURN\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                      "*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
                                      "    { *COMPONENT \"PHYSIC\" }\n    { *COMPONENT \"TAKE_DAMAGE\" }\n"
                                      "    { *COMPONENT \"NAVIGATION\" }\n    { *COMPONENT \"BUFFS\" }\n}\n");
    }
};

inline CWorld& ChurnWorld()
{
    static CWorld world;
    return world;
}

inline CArchetype* Churn() { return ChurnWorld().GetArchetypeManager()->FindArchetype("CHURN"); }

// Entity i of a 40-wide grid.
inline CHandle<CEntity> CreateChurn(CEntityManager& entities, const CComponentParamsMap& params, int i)
{
    return entities.CreateEntity(2, Churn(), CVector3(static_cast<float>(i % 40), 0.0f, static_cast<float>(i / 40)),
                                 CVector3(), CHandle<CEntity>(), -1, params, 0, false, 0, 0);
}

// The file system on the data root, the four classes, and the world; false
// with one line on stderr when it did not build.
inline bool StartChurnWorld(const SChurnDataRoot& data)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return false;
    GetFileSystem()->SetDataRoot(data.root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    SetComponentDefConstructor(COMPONENT_PHYSIC, &MakeChurnDef<COMPONENT_PHYSIC>);
    SetComponentDefConstructor(COMPONENT_TAKE_DAMAGE, &MakeChurnDef<COMPONENT_TAKE_DAMAGE>);
    SetComponentDefConstructor(COMPONENT_NAVIGATION, &MakeChurnDef<COMPONENT_NAVIGATION>);
    SetComponentDefConstructor(COMPONENT_BUFFS, &MakeChurnDef<COMPONENT_BUFFS>);
    SetComponentConstructor(COMPONENT_PHYSIC, &MakeChurnComponent<CComponentPhysic>);
    SetComponentConstructor(COMPONENT_TAKE_DAMAGE, &MakeChurnComponent<CComponentTakeDamage>);
    SetComponentConstructor(COMPONENT_NAVIGATION, &MakeChurnComponent<CComponentNavigation>);
    SetComponentConstructor(COMPONENT_BUFFS, &MakeChurnComponent<CComponentBuffs>);
    if (!ChurnWorld().Init(1, nullptr) || Churn() == nullptr) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return false;
    }
    return true;
}

} // namespace Bench
