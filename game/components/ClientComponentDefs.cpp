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

bool CComponentFocusPointDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    radius = params.GetFloat("RADIUS", 20.0f);
    SetLoaded(ok);
    return ok;
}

bool CComponentPlayerCircleDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    const char* name = params.GetString("DECAL", "");
    decalName = name ? name : "";
    scale = CVector3(params.GetFloat("SCALE_X", 1.0f), params.GetFloat("SCALE_Y", 1.0f), params.GetFloat("SCALE_Z", 1.0f));
    name = params.GetString("AIM_DECAL", "");
    aimDecalName = name ? name : "";
    aimScale = CVector3(params.GetFloat("AIM_SCALE_X", 1.0f), params.GetFloat("AIM_SCALE_Y", 1.0f),
                        params.GetFloat("AIM_SCALE_Z", 1.0f));
    SetLoaded(ok);
    return ok;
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

bool CComponentUpdateMinimapDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    colour = CColor(params.GetFloat("COLOR_R", 1.0f), params.GetFloat("COLOR_G", 1.0f), params.GetFloat("COLOR_B", 1.0f),
                    params.GetFloat("COLOR_A", 1.0f));
    scale = params.GetFloat("SCALE", 1.0f);
    const char* name = params.GetString("TEXTURE", "");
    textureName = name ? name : "";
    drawByDefault = params.GetBool("DRAW_BY_DEFAULT", true);
    SetLoaded(ok);
    return ok;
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

std::array<SClientResource, 1> CComponentAudioDef::Resources()
{
    return {{
        {&soundBankName, &soundBank, &IMetaManager::GetSoundBankManager},
    }};
}

bool CComponentAudioDef::AcquireResources()
{
    return AcquireClientResources(GetArchetypeManager(), Resources());
}

void CComponentAudioDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}

const char* const CComponentPlayerGUIDef::kResourceNames[kResourceCount] = {
    "GUI/HUDPlayerStats.gui",
    "GUI/HUDPlayerStatsRogueLike.gui",
    "GUI/Inventory.gui",
    "GUI/InventoryRogueLike.gui",
    "GUI/ItemTooltip.gui",
    "GUI/ItemTooltipRogueLike.gui",
    "GUI/BuffTooltip.gui",
    "GUI/HelpDialog.gui",
    "Decals/SkillTarget.def",
    "Textures/GUI/DamageStains01.tex",
    "Textures/GUI/DamageStains02.tex",
    "Textures/GUI/DamageStains03.tex",
    "Textures/GUI/Low_Life01.tex",
    "Textures/GUI/Low_Life02.tex",
    "Textures/GUI/Low_Life03.tex",
    "GUI/Buffs.gui",
    "GUI/InventoryMsg.gui",
};

namespace {

IResourceManager* (IMetaManager::*PlayerGUIManagerOf(std::size_t resource))()
{
    if (resource == CComponentPlayerGUIDef::SKILL_TARGET_DECAL)
        return &IMetaManager::GetDecalManager;
    if (resource >= CComponentPlayerGUIDef::DAMAGE_STAINS_01 && resource <= CComponentPlayerGUIDef::LOW_LIFE_03)
        return &IMetaManager::GetTextureManager;
    return &IMetaManager::GetGUIManager;
}

} // namespace

bool CComponentPlayerGUIDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    for (std::size_t i = 0; i < kResourceCount; ++i) {
        if (resources[i] != -1)
            continue;
        const std::string name = kResourceNames[i];
        const SClientResource one{&name, &resources[i], PlayerGUIManagerOf(i)};
        if (!AcquireClientResources(GetArchetypeManager(), {&one, 1}))
            return false;
    }
    return true;
}

void CComponentPlayerGUIDef::ReleaseResources()
{
    for (std::size_t i = 0; i < kResourceCount; ++i) {
        const std::string name = kResourceNames[i];
        const SClientResource one{&name, &resources[i], PlayerGUIManagerOf(i)};
        ReleaseClientResources(GetArchetypeManager(), {&one, 1});
    }
    IComponentDef::ReleaseResources();
}
