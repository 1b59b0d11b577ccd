#pragma once
// The client-only definitions: the presentation kinds (models, lights,
// particle and decal effects, minimap markers, the player's ring and HUD, the
// camera's focus points) that the main definition factory does not know. They
// have no server part: the server only keeps them in its archetypes' sets.
// AUDIO is in ComponentAudio.h.

#include "core/defs/DefNode.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponentResources.h"
#include "game/components/ComponentDef.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CArchetypeManager;

// The fallback definition factory of both archetype managers (the client
// world's and the server thread's): COMPONENT (default "NULL") picks one of
// the client-only classes, which loads from the PARAMS child (empty when
// absent). Null for any other type, or when the load fails (the definition is
// then deleted at once, not through its count).
IComponentDef* CreateClientComponentDef(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                        const std::string& archetypeName);

class CComponentVisualizationDef : public IComponentDef {
public:
    enum ESilhouetteType : std::int32_t { DISABLE = 0, NORMAL = 1, SEE_THROUGH = 2, USABLE = 3 };
    static constexpr std::size_t kModelCount = 7;

    // Slots of models and modelNames.
    enum EModelSlot : std::size_t {
        MODEL_MAIN,
        MODEL_BREAK,
        MODEL_ADDITIONAL,
        MODEL_FRENZY,
        MODEL_FREE_ROTATION,
        MODEL_STATIC,
        MODEL_ROGUE_LIKE
    };
    static constexpr const char* kDefaultRogueLikeModel = "Models/RogueLikeDefault.mdl";
    static constexpr const char* kDefaultAppearArchetype = "APPEAR_FX";

    explicit CComponentVisualizationDef(CArchetypeManager* manager) : IComponentDef(manager) { models.fill(-1); }

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    // Every key at its default when absent; the result is the base one.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // The six models, the appear archetype, then the rogue-like model; the
    // first failure stops the rest.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // The index of the first of the four names that matches, DISABLE for any other.
    static ESilhouetteType SilhouetteTypeFromName(const char* name);

    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};
    CVector3 rogueLikeScale{1.0f, 1.0f, 1.0f};
    CVector3 offset;
    float rotationOffsetY = 0.0f;
    bool randomRotation = false;
    float rotateYSpeed = 0.0f;
    float rotateXSpeed = 0.0f;
    // MODEL, BREAK_MODEL, ADDITIONAL_MODEL, TAVORAK_MODEL, FREE_ROTATION_MODEL,
    // STATIC_MODEL, ROGUE_LIKE_MODEL; the names below in the same order.
    std::array<std::int32_t, kModelCount> models{};
    bool ignoreRotation = false;
    bool freeRotation = false;
    bool alignToVelocity = false;
    bool forceStaticMask = false;
    bool wallSilhouette = false;
    bool wallSilhouetteTeamMode = false;
    CColor wallSilhouetteColour{0.0f, 1.0f, 0.0f, 1.0f};
    ESilhouetteType silhouetteType = DISABLE;
    float silhouetteScale = 1.0f;
    bool highlight = false;
    CColor highlightColour{0.5f, 0.0f, 1.0f, 1.0f};
    bool underCursorSilhouette = false; // the load sets it
    std::string rayBone;
    CColor underCursorColour{1.0f, 0.0f, 1.0f, 1.0f};
    bool oscillateY = false;
    float oscillateYFrequency = 0.0f;
    float oscillateYAmplitude = 0.0f;
    float oscillateYOffset = 1.0f;
    bool blinkWithLifeTime = false;
    float blinkTime = 2.0f;
    CColor blinkAddColour{0.5f, 0.5f, 0.5f, 1.0f};
    bool takeRedColourFromParent = false;
    std::string appearArchetype;
    std::array<std::string, kModelCount> modelNames;
    bool secret = false;
    bool noShadows = false;

private:
    bool appearArchetypeHeld = false;
};

// Reports neither part, so no set ever makes its component.
class CComponentVisualizationEditorDef : public IComponentDef {
public:
    explicit CComponentVisualizationEditorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION_EDITOR; }
    bool HasClientPart() const override { return false; }
    bool HasServerPart() const override { return false; }
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t model = -1;
    std::string modelName;

private:
    // The named resources with their handles and managers.
    std::array<SClientResource, 1> Resources();
};

class CComponentFocusPointDef : public IComponentDef {
public:
    explicit CComponentFocusPointDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_FOCUS_POINT; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    // RADIUS.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;

    float radius = 20.0f;
};

class CComponentLightDef : public IComponentDef {
public:
    // The cube-map parameter of a point light's projected texture.
    static constexpr std::int32_t kCubeTextureParam = 8;

    explicit CComponentLightDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LIGHT; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    // Every key at its default when absent; the result is the base one.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // The projected texture (a cube map for a point light); one named that
    // cannot be had fails.
    bool AcquireResources() override;
    void ReleaseResources() override;

    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    CColor alertColour{1.0f, 1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
    float fieldOfView = PI * 0.5f; // radians
    CVector3 offset;
    float fadeOutTime = 0.0f; // seconds, 0 = no fade
    bool blink = false;
    bool shadows = false;
    bool shadowsOnDynamic = true;
    bool shadowsOnStatic = true;
    bool waitForTarget = false;
    bool getEnvironmentDef = false;
    bool localPlayerLight = false;
    float multiplier = 1.0f;
    std::int32_t lightType = 0; // ELightType
    std::string textureName;
    std::int32_t texture = -1;
    bool useTeamColour = false;
    std::int32_t minLightQuality = 2; // 0 to 3
};

// What an ATTACHS entry hangs on a bone.
enum EFXType : std::int32_t { FX_TYPE_NONE = 0, FX_TYPE_PARTICLE = 1, FX_TYPE_MODEL = 2 };

// "NONE", "PARTICLE" and "MODEL", compared exactly; anything else is NONE.
EFXType FXTypeFromName(const char* name);

struct SFXAttachDef {
    std::string bone;
    EFXType type = FX_TYPE_NONE;
    std::string resource;
    std::int32_t id = -1;
};

class CComponentFXDef : public IComponentDef {
public:
    explicit CComponentFXDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_FX; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    // Every key at its default when absent; the result is the base one.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    // The three particle systems, the decal, the two rays, the debris, then
    // the ATTACHS resources; the first that cannot be had stops the rest
    // (an ATTACHS entry of type NONE that names a resource fails).
    bool AcquireResources() override;
    void ReleaseResources() override;

    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    CColor rogueLikeColour{1.0f, 1.0f, 1.0f, 1.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};
    CVector3 rogueLikeScale{1.0f, 1.0f, 1.0f};
    CVector3 offset;
    std::int32_t particleSystem = -1;
    std::int32_t rogueLikeParticleSystem = -1;
    std::int32_t particleSystemOnDisable = -1;
    CColor decalColour{1.0f, 1.0f, 1.0f, 1.0f};
    CVector3 decalScale{1.0f, 1.0f, 1.0f};
    std::int32_t decal = -1;
    float decalRepeat = 0.0f;
    float decalLife = 5.0f;
    bool decalOnDistance = false;
    float decalDistance = 0.0f;
    bool decalRandomRotation = true;
    float decalFadeTime = 1.0f;
    bool convertToFree = true;
    bool useTeamColour = false;
    bool attach = true;
    std::int32_t rayEffect = -1;
    std::int32_t rogueLikeRayEffect = -1;
    std::int32_t debris = -1;
    float debrisLife = 10.0f;
    float debrisMinForce = 10.0f;
    float debrisMaxForce = 20.0f;
    CVector3 debrisExplosionOffset;
    bool projectileDebris = false;
    std::vector<SFXAttachDef> attachments; // file order
    std::string particleSystemName;
    std::string rogueLikeParticleSystemName;
    std::string particleSystemOnDisableName;
    std::string decalName;
    std::string rayEffectName;
    std::string rogueLikeRayEffectName;
    std::string debrisName;

private:
    // The named resources with their handles and managers.
    std::array<SClientResource, 7> Resources();
};

class CComponentPlayerCircleDef : public IComponentDef {
public:
    explicit CComponentPlayerCircleDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_PLAYER_CIRCLE; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    // DECAL, SCALE_X/Y/Z, AIM_DECAL, AIM_SCALE_X/Y/Z.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t decal = -1;
    std::string decalName;
    CVector3 scale{1.0f, 1.0f, 1.0f};
    std::int32_t aimDecal = -1;
    std::string aimDecalName;
    CVector3 aimScale{1.0f, 1.0f, 1.0f};

private:
    // The named resources with their handles and managers.
    std::array<SClientResource, 2> Resources();
};

class CComponentUpdateMinimapDef : public IComponentDef {
public:
    explicit CComponentUpdateMinimapDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_UPDATEMINIMAP; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    bool AcquireResources() override;
    void ReleaseResources() override;

    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    std::string textureName;
    float scale = 1.0f;
    std::int32_t texture = -1;
    bool drawByDefault = true;

private:
    // The named resources with their handles and managers.
    std::array<SClientResource, 1> Resources();
};

// Made only on the local player's own entity.
class CComponentPlayerGUIDef : public IComponentDef {
public:
    // In the order of acquisition.
    enum EResource : std::size_t {
        PLAYER_STATS,
        PLAYER_STATS_ROGUE_LIKE,
        INVENTORY,
        INVENTORY_ROGUE_LIKE,
        ITEM_TOOLTIP,
        ITEM_TOOLTIP_ROGUE_LIKE,
        BUFF_TOOLTIP,
        HELP_DIALOG,
        SKILL_TARGET_DECAL,
        DAMAGE_STAINS_01,
        DAMAGE_STAINS_02,
        DAMAGE_STAINS_03,
        LOW_LIFE_01,
        LOW_LIFE_02,
        LOW_LIFE_03,
        BUFFS,
        INVENTORY_MSG,
        RESOURCE_COUNT,
    };
    static constexpr std::size_t kResourceCount = RESOURCE_COUNT;
    static const char* const kResourceNames[kResourceCount];

    explicit CComponentPlayerGUIDef(CArchetypeManager* manager) : IComponentDef(manager) { resources.fill(-1); }

    EComponentType GetType() const override { return COMPONENT_PLAYER_GUI; }
    bool HasClientPart() const override { return true; }
    bool HasServerPart() const override { return false; }
    bool IsOwnerOnly() const override { return true; }
    // One after the other; the first that fails stops the chain (those
    // before it stay held, the later ones -1).
    bool AcquireResources() override;
    void ReleaseResources() override;

    std::int32_t Get(EResource resource) const { return resources[resource]; }

    // The HUD's layouts and related resources.
    std::array<std::int32_t, kResourceCount> resources{};
};
