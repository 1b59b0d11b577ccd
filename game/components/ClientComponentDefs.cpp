/*
 * Builds the client-only component definitions and manages the models, textures, decals and other
 * assets they name. CreateClientComponentDef picks a class from the block's COMPONENT name and has
 * its Load copy PARAMS into members, with a default for each value left out. AcquireResources
 * later turns the stored names into handles, and ReleaseResources gives them back. A handle of -1
 * stands for nothing held; the acquire steps written out here test for it, so a call repeated
 * after a failure goes on with what is still lacking.
 */
#include "game/components/ClientComponentDefs.h"

#include "core/files/Resource.h"
#include "core/math/MathUtils.h"
#include "engine/pipeline/lights/Light.h"
#include "game/components/ClientComponentResources.h"
#include "game/components/ComponentAudio.h"
#include "game/components/ComponentType.h"
#include "game/world/ArchetypeManager.h"

#include <cstring>

#include <new>

namespace {

// The nothrow form turns a failed allocation into null, which CreateClientComponentDef handles
// like an unknown type.
template <typename T> IComponentDef* Construct(CArchetypeManager* manager)
{
    return new (std::nothrow) T(manager);
}

// A type without a case gives null, so a new client-only definition needs its own line here or it
// can't be created from a block.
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

// The caller owns the definition it gets. Null covers three outcomes alike: a type with no case
// above, a failed allocation and a Load that returned false. AcquireResources isn't called here,
// so that step is left to whoever holds the definition.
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

namespace {

// Each channel falls back separately: with a white fallback, a block that gives just COLOR_R as
// 0.5 yields (0.5, 1, 1, 1).
CColor ReadColour(const DefinitionBlock::CDefNodeRef& params, const std::string& prefix, const CColor& fallback)
{
    return {params.GetFloat(prefix + "_R", fallback.r), params.GetFloat(prefix + "_G", fallback.g),
            params.GetFloat(prefix + "_B", fallback.b), params.GetFloat(prefix + "_A", fallback.a)};
}

// One fallback serves all three axes, 1 for the scales and 0 for the offsets, so SCALE_Y given
// alone as 2 yields (1, 2, 1).
CVector3 ReadVector(const DefinitionBlock::CDefNodeRef& params, const std::string& prefix, float fallback)
{
    return {params.GetFloat(prefix + "_X", fallback), params.GetFloat(prefix + "_Y", fallback),
            params.GetFloat(prefix + "_Z", fallback)};
}

// Null when either link of the chain is absent. AcquireModel then fails for a named model that
// isn't held yet, and ReleaseModel just clears the handle.
IResourceManager* ModelManagerOf(CArchetypeManager* archetypes)
{
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    return meta ? meta->GetModelManager() : nullptr;
}

// Nothing for an empty name or a model already held; false when the named
// one cannot be had.
bool AcquireModel(IResourceManager* models, const std::string& name, std::int32_t& handle)
{
    // Acquiring a held model again would make two Acquire calls against the single Release that
    // ReleaseModel makes.
    if (name.empty() || handle != -1)
        return true;
    handle = models ? models->Acquire(name.c_str()) : -1;
    return handle != -1;
}

void ReleaseModel(IResourceManager* models, std::int32_t& handle)
{
    if (handle != -1 && models)
        models->Release(handle);
    // Cleared even when there was no manager to call, so a second release does nothing and a later
    // acquire starts afresh.
    handle = -1;
}

} // namespace

// The index found is cast straight to the enum, so the names have to stand in the order of its
// values. Matching is exact and case-sensitive, and a null or unknown name gives DISABLE.
CComponentVisualizationDef::ESilhouetteType CComponentVisualizationDef::SilhouetteTypeFromName(const char* name)
{
    static constexpr const char* kNames[] = {"DISABLE", "NORMAL", "SEE_THROUGH", "USABLE"};
    if (!name)
        return DISABLE;
    // The bound is the length of kNames: a name appended there isn't found until this number grows
    // with it.
    for (std::int32_t i = 0; i < 4; ++i) {
        if (std::strcmp(name, kNames[i]) == 0)
            return static_cast<ESilhouetteType>(i);
    }
    return DISABLE;
}

bool CComponentVisualizationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    // The base result is kept rather than acted on. The members are filled in either way, and ok
    // reaches others through the return value and the loaded flag. The other Load methods below
    // work the same way.
    const bool ok = IComponentDef::Load(params, archetypeName);
    colour = ReadColour(params, "COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    scale = ReadVector(params, "SCALE", 1.0f);
    rogueLikeScale = ReadVector(params, "ROGUE_LIKE_SCALE", 1.0f);
    offset = ReadVector(params, "OFFSET", 0.0f);
    // Each key fills the name slot at its own position, so this order has to match the MODEL_ slot
    // constants that AcquireResources and ReleaseResources use.
    static constexpr const char* kModelKeys[kModelCount] = {"MODEL",         "BREAK_MODEL",         "ADDITIONAL_MODEL",
                                                            "TAVORAK_MODEL", "FREE_ROTATION_MODEL", "STATIC_MODEL",
                                                            "ROGUE_LIKE_MODEL"};
    // The rogue-like slot alone falls back to a default model name. The others fall back to an
    // empty name, which AcquireModel counts as success with nothing to hold.
    for (std::size_t i = 0; i < kModelCount; ++i)
        modelNames[i] = params.GetString(kModelKeys[i], i == MODEL_ROGUE_LIKE ? kDefaultRogueLikeModel : "");
    appearArchetype = params.GetString("APPEAR_ARQ", kDefaultAppearArchetype);
    // The parameter is in degrees and the member in radians: 90 is stored as about 1.571.
    rotationOffsetY = DegToRad(params.GetFloat("ROT_OFFSET_Y", 0.0f));
    randomRotation = params.GetBool("RANDOM_ROTATION", false);
    // Has to come after RANDOM_ROTATION, which supplies the default: a randomly rotated model also
    // rotates freely unless FREE_ROTATION says false outright.
    freeRotation = params.GetBool("FREE_ROTATION", randomRotation);
    ignoreRotation = params.GetBool("IGNORE_ROTATION", false);
    alignToVelocity = params.GetBool("ALIGN_TO_VEL", false);
    forceStaticMask = params.GetBool("FORCE_STATIC_MASK", false);
    rotateYSpeed = params.GetFloat("ROTATE_Y_SPEED", 0.0f);
    rotateXSpeed = params.GetFloat("ROTATE_X_SPEED", 0.0f);
    wallSilhouette = params.GetBool("WALL_SILOUETTE", false);
    wallSilhouetteTeamMode = params.GetBool("WALL_SILOUETTE_TEAM_MODE", false);
    underCursorSilhouette = params.GetBool("UNDER_CURSOR_SILHOUETTE", false);
    silhouetteType = SilhouetteTypeFromName(params.GetString("SILHOUETTE_TYPE", "DISABLE"));
    wallSilhouetteColour = ReadColour(params, "WALL_SILHOUETTE_COLOR", {0.0f, 1.0f, 0.0f, 1.0f});
    silhouetteScale = params.GetFloat("SILHOUETTE_SCALE", 1.0f);
    rayBone = params.GetString("BONE_RAY", "Default");
    underCursorColour = ReadColour(params, "UNDER_CURSOR_COLOR", {1.0f, 0.0f, 1.0f, 1.0f});
    oscillateY = params.GetBool("OSCILLATE_Y", false);
    oscillateYFrequency = params.GetFloat("OSCILLATE_Y_FREQ", 0.0f);
    oscillateYAmplitude = params.GetFloat("OSCILLATE_Y_AMP", 0.0f);
    oscillateYOffset = params.GetFloat("OSCILLATE_Y_OFFSET", 1.0f);
    blinkWithLifeTime = params.GetBool("BLINK_WITH_LIFE_TIME", false);
    blinkTime = params.GetFloat("BLINK_TIME", 2.0f);
    blinkAddColour = ReadColour(params, "BLINK_ADD_COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    highlight = params.GetBool("HIGHLIGHT", false);
    highlightColour = ReadColour(params, "HIGHLIGHT_COLOR", {1.0f, 0.0f, 1.0f, 1.0f});
    takeRedColourFromParent = params.GetBool("TAKE_RED_COLOR_FROM_PARENT", false);
    secret = params.GetBool("SECRET", false);
    noShadows = params.GetBool("NO_SHADOWS", false);
    SetLoaded(ok);
    return ok;
}

// Stops at the first failure and undoes nothing. Handles already obtained stay set, for a repeated
// call to skip or for ReleaseResources to give back.
bool CComponentVisualizationDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    CArchetypeManager* archetypes = GetArchetypeManager();
    IResourceManager* modelManager = ModelManagerOf(archetypes);
    // Leaves out the rogue-like model, which is acquired last, after the archetype. The bound
    // relies on MODEL_ROGUE_LIKE being the highest slot.
    for (std::size_t i = MODEL_MAIN; i < MODEL_ROGUE_LIKE; ++i) {
        if (!AcquireModel(modelManager, modelNames[i], models[i]))
            return false;
    }
    // The archetype is acquired by name and leaves no handle to test, so a flag records that it is
    // held. Without the flag a repeated call would acquire it twice against one release.
    if (!appearArchetype.empty() && !appearArchetypeHeld) {
        if (!archetypes || !archetypes->AcquireArchetypeByName(appearArchetype))
            return false;
        appearArchetypeHeld = true;
    }
    return AcquireModel(modelManager, modelNames[MODEL_ROGUE_LIKE], models[MODEL_ROGUE_LIKE]);
}

// Starts with what was acquired last: the rogue-like model, then the archetype, then the remaining
// models, and the base at the end. Any mix of held and empty slots is accepted, so it also clears
// up after an acquire that stopped halfway.
void CComponentVisualizationDef::ReleaseResources()
{
    CArchetypeManager* archetypes = GetArchetypeManager();
    IResourceManager* modelManager = ModelManagerOf(archetypes);
    ReleaseModel(modelManager, models[MODEL_ROGUE_LIKE]);
    if (appearArchetypeHeld) {
        if (archetypes)
            archetypes->ReleaseArchetypeByName(appearArchetype);
        appearArchetypeHeld = false;
    }
    // The slots are listed by hand, so a new one must be added here as well as to the key table in
    // Load, or its model is never released.
    for (const std::size_t slot : {MODEL_STATIC, MODEL_FREE_ROTATION, MODEL_ADDITIONAL, MODEL_BREAK, MODEL_MAIN,
                                   MODEL_FRENZY})
        ReleaseModel(modelManager, models[slot]);
    IComponentDef::ReleaseResources();
}

bool CComponentVisualizationEditorDef::Load(const DefinitionBlock::CDefNodeRef& params,
                                            const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    modelName = params.GetString("MODEL", "");
    SetLoaded(ok);
    return ok;
}

// Each row ties a name to its handle and to the getter of the manager that serves it. The pointers
// lead to this definition's own members, so a row must not outlive it. Acquire and release both
// read this one table, which keeps them on the same entries.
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

bool CComponentLightDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    useTeamColour = params.GetBool("USE_TEAM_COLOR", false);
    // Has to be read before the alert colour, which falls back to it channel by channel:
    // COLOR_ALERT_R given alone changes the red and keeps this green, blue and alpha.
    colour = ReadColour(params, "COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    // Left out, the alert colour is the normal one: alert edges change nothing.
    alertColour = ReadColour(params, "COLOR_ALERT", colour);
    radius = params.GetFloat("RADIUS", 1.0f);
    // Converted from degrees, so the default 90 is stored as about 1.571 radians.
    fieldOfView = DegToRad(params.GetFloat("FOV", 90.0f));
    multiplier = params.GetFloat("MULT", 1.0f);
    offset = ReadVector(params, "OFFSET", 0.0f);
    fadeOutTime = params.GetFloat("FADE_OUT_TIME", 0.0f);
    blink = params.GetBool("BLINK", false);
    shadows = params.GetBool("SHADOWS", false);
    localPlayerLight = params.GetBool("LOCAL_PLAYER_LIGHT", false);
    shadowsOnDynamic = params.GetBool("SHADOWS_ON_DYNAMIC", true);
    shadowsOnStatic = params.GetBool("SHADOWS_ON_STATIC", true);
    waitForTarget = params.GetBool("WAIT_FOR_TARGET", false);
    getEnvironmentDef = params.GetBool("GET_ENVIRONMENT_DEF", false);
    lightType = Engine::LightTypeFromName(params.GetString("LIGHT_TYPE", "POINT"));
    textureName = params.GetString("TEXTURE", "");
    // Clamped while still unsigned, before the cast: a value too large for a signed integer ends
    // as 3 instead of turning negative.
    minLightQuality = static_cast<std::int32_t>(ClampUnsigned(params.GetUInt("MIN_LIGHT_QUALITY", 2), 0, 3));
    SetLoaded(ok);
    return ok;
}

bool CComponentLightDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    // A light without a texture is a success, and so is one whose texture is already held. From
    // here on a name is present, so a missing manager counts as a failure.
    if (textureName.empty() || texture != -1)
        return true;
    CArchetypeManager* archetypes = GetArchetypeManager();
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    IResourceManager* textures = meta ? meta->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    // A point light asks for its texture with the cube parameter and every other kind without it.
    // The choice depends on lightType, so Load must have run first.
    texture = lightType == Engine::LIGHT_POINT ? textures->Acquire(textureName.c_str(), kCubeTextureParam)
                                               : textures->Acquire(textureName.c_str());
    return texture != -1;
}

void CComponentLightDef::ReleaseResources()
{
    if (texture != -1) {
        CArchetypeManager* archetypes = GetArchetypeManager();
        IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
        if (IResourceManager* textures = meta ? meta->GetTextureManager() : nullptr)
            textures->Release(texture);
        // Reset even when no texture manager could be reached, so the handle isn't released twice
        // and AcquireResources will ask for the texture again.
        texture = -1;
    }
    IComponentDef::ReleaseResources();
}

// The word NONE isn't compared for; it falls through like an unknown one. A misspelt TYPE
// therefore loads without complaint and shows up later, when AcquireResources fails on an entry
// that names a resource.
EFXType FXTypeFromName(const char* name)
{
    if (!name)
        return FX_TYPE_NONE;
    if (std::strcmp(name, "PARTICLE") == 0)
        return FX_TYPE_PARTICLE;
    if (std::strcmp(name, "MODEL") == 0)
        return FX_TYPE_MODEL;
    return FX_TYPE_NONE;
}

bool CComponentFXDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    useTeamColour = params.GetBool("USE_TEAM_COLOR", false);
    colour = ReadColour(params, "COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    scale = ReadVector(params, "SCALE", 1.0f);
    rogueLikeColour = ReadColour(params, "ROGUE_LIKE_COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    rogueLikeScale = ReadVector(params, "ROGUE_LIKE_SCALE", 1.0f);
    offset = ReadVector(params, "OFFSET", 0.0f);
    particleSystemName = params.GetString("PARTICLE_SYSTEM", "");
    rogueLikeParticleSystemName = params.GetString("ROGUE_LIKE_PARTICLE_SYSTEM", "");
    particleSystemOnDisableName = params.GetString("PARTICLE_SYSTEM_ON_DISABLE", "");
    decalName = params.GetString("DECAL", "");
    rayEffectName = params.GetString("RAY_EFFECT", "");
    rogueLikeRayEffectName = params.GetString("ROGUE_LIKE_RAY_EFFECT", "");
    debrisName = params.GetString("DEBRIS", "");
    decalColour = ReadColour(params, "DECAL_COLOR", {1.0f, 1.0f, 1.0f, 1.0f});
    decalScale = ReadVector(params, "DECAL_SCALE", 1.0f);
    decalRepeat = params.GetFloat("DECAL_REPEAT", 0.0f);
    decalLife = params.GetFloat("DECAL_LIFE", 5.0f);
    decalOnDistance = params.GetBool("DECAL_ON_DIST", false);
    decalDistance = params.GetFloat("DECAL_DISTANCE", 0.0f);
    decalRandomRotation = params.GetBool("DECAL_RANDOM_ROT", true);
    decalFadeTime = params.GetFloat("DECAL_FADE_TIME", 1.0f);
    convertToFree = params.GetBool("CONVERT_TO_FREE", true);
    debrisLife = params.GetFloat("DEBRIS_LIFE", 10.0f);
    debrisMinForce = params.GetFloat("DEBRIS_MIN_FORCE", 10.0f);
    debrisMaxForce = params.GetFloat("DEBRIS_MAX_FORCE", 20.0f);
    projectileDebris = params.GetBool("PROJECTILE_DEBRIS", false);
    debrisExplosionOffset = ReadVector(params, "DEBRIS_EXPLOSION_OFFSET", 0.0f);
    attach = params.GetBool("ATTACH", true);
    // Emptied first so that a repeated Load replaces the list instead of adding to it. The ids go
    // with the entries, so acquired attachments have to be released before loading again.
    attachments.clear();
    const DefinitionBlock::CDefNodeRef list = params.GetChild("ATTACHS");
    // A block without ATTACHS gives an empty node, which counts as no attachments and is not an
    // error.
    const std::uint32_t count = list.IsEmpty() ? 0 : list.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef entry = list.GetChildAt(i);
        SFXAttachDef attachment;
        attachment.bone = entry.GetString("BONE", "");
        attachment.type = FXTypeFromName(entry.GetString("TYPE", "NONE"));
        attachment.resource = entry.GetString("RESOURCE", "");
        attachments.push_back(std::move(attachment));
    }
    SetLoaded(ok);
    return ok;
}

// The row order matters: AcquireResources walks it forwards and ReleaseResources backwards.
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

// Takes the base, then the table, then the attachments. A failure returns at once with the earlier
// handles still held, and ReleaseResources is what gives them back.
bool CComponentFXDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    CArchetypeManager* archetypes = GetArchetypeManager();
    // Each row goes in a span of its own, so the loop ends at the first one that fails and the
    // later rows aren't tried.
    for (const SClientResource& resource : Resources()) {
        if (!AcquireClientResources(archetypes, std::span<const SClientResource>(&resource, 1)))
            return false;
    }
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    for (SFXAttachDef& attachment : attachments) {
        // An entry without a resource name is allowed and keeps its id at -1. One that already has
        // an id is left alone, so a repeated call doesn't acquire it twice.
        if (attachment.resource.empty() || attachment.id != -1)
            continue;
        IResourceManager* manager = nullptr;
        if (meta && attachment.type == FX_TYPE_PARTICLE)
            manager = meta->GetParticleSystemManager();
        else if (meta && attachment.type == FX_TYPE_MODEL)
            manager = meta->GetModelManager();
        // A NONE entry that names a resource has no manager: it fails.
        attachment.id = manager ? manager->Acquire(attachment.resource.c_str()) : -1;
        if (attachment.id == -1)
            return false;
    }
    return true;
}

// Runs against the order of AcquireResources: attachments, then the table from its last row, then
// the base.
void CComponentFXDef::ReleaseResources()
{
    CArchetypeManager* archetypes = GetArchetypeManager();
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    for (SFXAttachDef& attachment : attachments) {
        if (attachment.id == -1)
            continue;
        // The same choice by type as in AcquireResources, because an id has to go back to the
        // manager that issued it. A type given a manager in one place needs it in the other too.
        IResourceManager* manager = nullptr;
        if (meta && attachment.type == FX_TYPE_PARTICLE)
            manager = meta->GetParticleSystemManager();
        else if (meta && attachment.type == FX_TYPE_MODEL)
            manager = meta->GetModelManager();
        if (manager)
            manager->Release(attachment.id);
        attachment.id = -1;
    }
    // The debris, the rays, the decal, then the particle systems.
    const std::array<SClientResource, 7> resources = Resources();
    // Dereferencing the reverse iterator and taking the address gives a plain pointer to the
    // current row, which a one-element span needs.
    for (auto it = resources.rbegin(); it != resources.rend(); ++it)
        ReleaseClientResources(archetypes, std::span<const SClientResource>(&*it, 1));
    IComponentDef::ReleaseResources();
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
    // The pointer is tested first because building a std::string from a null one is undefined
    // behaviour. The aim decal below gets the same test.
    decalName = name ? name : "";
    scale = CVector3(params.GetFloat("SCALE_X", 1.0f), params.GetFloat("SCALE_Y", 1.0f), params.GetFloat("SCALE_Z", 1.0f));
    name = params.GetString("AIM_DECAL", "");
    aimDecalName = name ? name : "";
    aimScale = CVector3(params.GetFloat("AIM_SCALE_X", 1.0f), params.GetFloat("AIM_SCALE_Y", 1.0f),
                        params.GetFloat("AIM_SCALE_Z", 1.0f));
    SetLoaded(ok);
    return ok;
}

// Both rows use the decal manager. The two decals are independent: each has its own name and its
// own handle.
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
    // A single factor under a plain SCALE key, not the SCALE_X, SCALE_Y and SCALE_Z triple that
    // the player circle reads.
    scale = params.GetFloat("SCALE", 1.0f);
    const char* name = params.GetString("TEXTURE", "");
    // Guarded against null for the same reason as the decal names of the player circle.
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

// The position of a name is its resource index, and PlayerGUIManagerOf picks the manager by that
// index alone. Counting from 0, the decal is entry 8 and the textures are entries 9 to 14.
// Inserting a name means moving the matching constants as well, or a file would be requested from
// the wrong manager.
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

// Returns a pointer to a member function of IMetaManager, the getter to call later, so no manager
// has to exist yet.
IResourceManager* (IMetaManager::*PlayerGUIManagerOf(std::size_t resource))()
{
    if (resource == CComponentPlayerGUIDef::SKILL_TARGET_DECAL)
        return &IMetaManager::GetDecalManager;
    // A range test, so the constants from DAMAGE_STAINS_01 to LOW_LIFE_03 have to stay contiguous.
    // An index outside it that isn't the decal is served by the GUI manager.
    if (resource >= CComponentPlayerGUIDef::DAMAGE_STAINS_01 && resource <= CComponentPlayerGUIDef::LOW_LIFE_03)
        return &IMetaManager::GetTextureManager;
    return &IMetaManager::GetGUIManager;
}

} // namespace

// The names are fixed in the table above instead of coming from PARAMS. The first failure ends the
// loop and leaves the earlier slots held, and the test for -1 lets another call resume from there.
bool CComponentPlayerGUIDef::AcquireResources()
{
    if (!IComponentDef::AcquireResources())
        return false;
    for (std::size_t i = 0; i < kResourceCount; ++i) {
        if (resources[i] != -1)
            continue;
        // SClientResource stores the address of a std::string, so the literal is copied into a
        // local that lives until the call returns.
        const std::string name = kResourceNames[i];
        const SClientResource one{&name, &resources[i], PlayerGUIManagerOf(i)};
        if (!AcquireClientResources(GetArchetypeManager(), {&one, 1}))
            return false;
    }
    return true;
}

void CComponentPlayerGUIDef::ReleaseResources()
{
    // Visits every slot, including those an unfinished acquire never reached, and rebuilds each
    // row with the same name and manager choice as AcquireResources.
    for (std::size_t i = 0; i < kResourceCount; ++i) {
        const std::string name = kResourceNames[i];
        const SClientResource one{&name, &resources[i], PlayerGUIManagerOf(i)};
        ReleaseClientResources(GetArchetypeManager(), {&one, 1});
    }
    IComponentDef::ReleaseResources();
}
