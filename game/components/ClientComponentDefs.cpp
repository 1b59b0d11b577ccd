#include "game/components/ClientComponentDefs.h"

#include "game/components/ClientComponentResources.h"
#include "game/components/ComponentAudio.h"
#include "game/components/ComponentType.h"

#include <new>

namespace {

template <typename T> IComponentDef* Construct(CArchetypeManager* manager)
{
    return new (std::nothrow) T(manager);
}

IComponentDef* ConstructClientOnly(EComponentType type, CArchetypeManager* manager)
{
    switch (type) {
    case COMPONENT_VISUALIZATION: return Construct<CComponentVisualizationDef>(manager);
    case COMPONENT_VISUALIZATION_EDITOR: return Construct<CComponentVisualizationEditorDef>(manager);
    case COMPONENT_FOCUS_POINT: return Construct<CComponentFocusPointDef>(manager);
    case COMPONENT_LIGHT: return Construct<CComponentLightDef>(manager);
    case COMPONENT_FX: return Construct<CComponentFXDef>(manager);
    case COMPONENT_PLAYER_CIRCLE: return Construct<CComponentPlayerCircleDef>(manager);
    case COMPONENT_UPDATEMINIMAP: return Construct<CComponentUpdateMinimapDef>(manager);
    case COMPONENT_PLAYER_GUI: return Construct<CComponentPlayerGUIDef>(manager);
    case COMPONENT_AUDIO: return Construct<CComponentAudioDef>(manager);
    default: return nullptr;
    }
}

} // namespace

IComponentDef* CreateClientComponentDef(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                        const std::string& archetypeName)
{
    IComponentDef* def = ConstructClientOnly(ComponentTypeFromName(block.GetString("COMPONENT", "NULL")), manager);
    if (!def)
        return nullptr;
    if (!def->Load(block.GetChild("PARAMS"), archetypeName)) {
        delete def;
        return nullptr;
    }
    return def;
}

std::array<SClientResource, CComponentVisualizationDef::kModelCount> CComponentVisualizationDef::Resources()
{
    std::array<SClientResource, kModelCount> resources{};
    for (std::size_t i = 0; i < kModelCount; ++i)
        resources[i] = {&modelNames[i], &models[i], &IMetaManager::GetModelManager};
    return resources;
}

bool CComponentVisualizationDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentVisualizationDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

std::array<SClientResource, 1> CComponentVisualizationEditorDef::Resources()
{
    return {{
        {&modelName, &model, &IMetaManager::GetModelManager},
    }};
}

bool CComponentVisualizationEditorDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentVisualizationEditorDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

std::array<SClientResource, 1> CComponentLightDef::Resources()
{
    return {{
        {&textureName, &texture, &IMetaManager::GetTextureManager},
    }};
}

bool CComponentLightDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentLightDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

std::array<SClientResource, 7> CComponentFXDef::Resources()
{
    return {{
        {&particleSystemName, &particleSystem, &IMetaManager::GetParticleSystemManager},
        {&rogueLikeParticleSystemName, &rogueLikeParticleSystem, &IMetaManager::GetParticleSystemManager},
        {&particleSystemOnDisableName, &particleSystemOnDisable, &IMetaManager::GetParticleSystemManager},
        {&decalName, &decal, &IMetaManager::GetDecalManager},
        {&rayEffectName, &rayEffect, &IMetaManager::GetRayManager},
        {&rogueLikeRayEffectName, &rogueLikeRayEffect, &IMetaManager::GetRayManager},
        {&debrisName, &debris, &IMetaManager::GetDebrisManager},
    }};
}

bool CComponentFXDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentFXDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

std::array<SClientResource, 2> CComponentPlayerCircleDef::Resources()
{
    return {{
        {&decalName, &decal, &IMetaManager::GetDecalManager},
        {&aimDecalName, &aimDecal, &IMetaManager::GetDecalManager},
    }};
}

bool CComponentPlayerCircleDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentPlayerCircleDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

std::array<SClientResource, 1> CComponentUpdateMinimapDef::Resources()
{
    return {{
        {&textureName, &texture, &IMetaManager::GetTextureManager},
    }};
}

bool CComponentUpdateMinimapDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentUpdateMinimapDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}
