#pragma once
// What the passes and the shaders agree on: stencil bits, constant
// registers and sampler stages. The passes use these names; the shaders
// get the same names from Shaders/Common.glsl. kShaderSlots pairs every
// name with its value; a test holds Common.glsl to the table both ways, so
// a value added on one side only, or changed on one side, fails it.

#include "engine/device/RasterizerStateCache.h"

#include <cstdint>

namespace Engine {

// Stencil: bits 2 to 6 mark scene geometry (a model writes its reference,
// 64 unless told), bits 0 and 1 count the faces of a light or decal volume
// and the silhouettes. Screen passes touch scene pixels only: not equal to
// 0 under the scene mask.
constexpr std::uint8_t kStencilSceneMask = 0x7C;
constexpr std::uint8_t kStencilCountMask = 0x03;
constexpr std::uint8_t kStencilModelRef = 64;

// Vertex registers the environment fills (the vertex animation's wind).
constexpr std::uint32_t kRegWind = 56;
constexpr std::uint32_t kRegPreviousWind = 57;

// The light pass's pixel constants (DeferredComposeLight.ps).
constexpr std::uint32_t kRegLightDepthRange = 0;   // (near, far)
constexpr std::uint32_t kRegLightTarget = 1;       // (1 / width, 1 / height, 0, 1 for the volume's back faces)
constexpr std::uint32_t kRegLightFarRay = 2;       // the far-plane view ray's extents x, y
constexpr std::uint32_t kRegLightDiffuse = 4;      // diffuse colour times intensity
constexpr std::uint32_t kRegLightSpecular = 5;     // specular colour times intensity
constexpr std::uint32_t kRegLightParams = 6;       // the light type's own, from here on
constexpr std::uint32_t kRegLightProjector = 12;   // four rows: view space to the projector's
// The light types' own registers, each given as the register it lands in
// when the light pass hands its constants from kRegLightParams.
constexpr std::uint32_t kRegPointPosition = 6;      // view position, range
constexpr std::uint32_t kRegPointShadowDepth = 7;   // the cube shadow map's depth mapping
constexpr std::uint32_t kRegPointStrength = 8;      // projected texture strength
constexpr std::uint32_t kRegSpotPosition = 6;       // view position, range
constexpr std::uint32_t kRegSpotDirection = 7;      // view direction towards the light
constexpr std::uint32_t kRegSpotCone = 8;           // (cos of the half cone, 1 / (1 - that))
constexpr std::uint32_t kRegSpotStrength = 9;       // projected texture strength
constexpr std::uint32_t kRegDirectionalDirection = 6; // view direction towards the light
constexpr std::uint32_t kRegDirectionalStrength = 7;  // projected texture strength

// The light pass's sampler stages.
constexpr std::uint32_t kStageLightMaterial = 0;    // MATERIAL_PROPS_RT
constexpr std::uint32_t kStageLightNormal = 1;      // NORMAL_RT
constexpr std::uint32_t kStageLightDepth = 2;       // DEPTH_RT
constexpr std::uint32_t kStageLightFalloff = 3;     // the fall-off ramp over distance / range
constexpr std::uint32_t kStageLightOcclusion = 4;   // the ambient occlusion
constexpr std::uint32_t kStageLightProjected = 5;   // the projected texture (a cube for point lights)
constexpr std::uint32_t kStageLightShadowMask = 6;  // the light's shadow mask

// The ambient layer (DeferredComposeAmbient.ps): its pixel constants and stages.
constexpr std::uint32_t kRegAmbientColor = 0;       // the ambient colour times its scale
constexpr std::uint32_t kRegAmbientSkyMatrix = 1;   // four rows: view space to the sky's frame
constexpr std::uint32_t kStageAmbientNormal = 0;    // NORMAL_RT
constexpr std::uint32_t kStageAmbientCube = 1;      // the environment's ambient cube
constexpr std::uint32_t kStageAmbientOcclusion = 2; // the ambient occlusion

// The albedo layer's stages (DeferredApplyAlbedo.ps).
constexpr std::uint32_t kStageAlbedoColor = 0;      // ALBEDO_RT
constexpr std::uint32_t kStageAlbedoLight = 1;      // the first light-accumulation target
constexpr std::uint32_t kStageAlbedoSpecular = 2;   // the second one, at light quality 3

// Where a light type's own register lands relative to the first one it is given.
constexpr std::uint32_t LightParamOffset(std::uint32_t reg) { return reg - kRegLightParams; }

enum class EShaderSlotKind : std::uint8_t {
    VALUE,   // "#define NAME value"
    SAMPLER, // "#define NAME sN": the sampler of stage N
};

struct SShaderSlot {
    const char* name; // as Common.glsl defines it
    std::uint32_t value;
    EShaderSlotKind kind = EShaderSlotKind::VALUE;
};

inline constexpr SShaderSlot kShaderSlots[] = {
    {"STENCIL_SCENE_MASK", kStencilSceneMask},
    {"STENCIL_COUNT_MASK", kStencilCountMask},
    {"STENCIL_MODEL_REF", kStencilModelRef},
    {"REG_WORLD_VIEW_PROJECTION", kRegWorldViewProjection},
    {"REG_WORLD_VIEW", kRegWorldView},
    {"REG_DEPTH_RANGE", kRegDepthRange},
    {"REG_REPROJECTION", kRegReprojection},
    {"REG_PROJECTION", kRegProjection},
    {"REG_TEX_ANIM_FLAGS", kRegTexAnimFlags},
    {"REG_WORLD", kRegWorld},
    {"REG_SECOND_WORLD", kRegSecondWorld},
    {"REG_TEX_ANIM_ROWS", kRegTexAnimMatrices},
    {"REG_WIND", kRegWind},
    {"REG_PREVIOUS_WIND", kRegPreviousWind},
    {"REG_LIGHT_DEPTH_RANGE", kRegLightDepthRange},
    {"REG_LIGHT_TARGET", kRegLightTarget},
    {"REG_LIGHT_FAR_RAY", kRegLightFarRay},
    {"REG_LIGHT_DIFFUSE", kRegLightDiffuse},
    {"REG_LIGHT_SPECULAR", kRegLightSpecular},
    {"REG_LIGHT_PARAMS", kRegLightParams},
    {"REG_LIGHT_PROJECTOR", kRegLightProjector},
    {"REG_POINT_POSITION", kRegPointPosition},
    {"REG_POINT_SHADOW_DEPTH", kRegPointShadowDepth},
    {"REG_POINT_STRENGTH", kRegPointStrength},
    {"REG_SPOT_POSITION", kRegSpotPosition},
    {"REG_SPOT_DIRECTION", kRegSpotDirection},
    {"REG_SPOT_CONE", kRegSpotCone},
    {"REG_SPOT_STRENGTH", kRegSpotStrength},
    {"REG_DIRECTIONAL_DIRECTION", kRegDirectionalDirection},
    {"REG_DIRECTIONAL_STRENGTH", kRegDirectionalStrength},
    {"STAGE_LIGHT_MATERIAL", kStageLightMaterial, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_NORMAL", kStageLightNormal, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_DEPTH", kStageLightDepth, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_FALLOFF", kStageLightFalloff, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_OCCLUSION", kStageLightOcclusion, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_PROJECTED", kStageLightProjected, EShaderSlotKind::SAMPLER},
    {"STAGE_LIGHT_SHADOW_MASK", kStageLightShadowMask, EShaderSlotKind::SAMPLER},
    {"REG_AMBIENT_COLOR", kRegAmbientColor},
    {"REG_AMBIENT_SKY_MATRIX", kRegAmbientSkyMatrix},
    {"STAGE_AMBIENT_NORMAL", kStageAmbientNormal, EShaderSlotKind::SAMPLER},
    {"STAGE_AMBIENT_CUBE", kStageAmbientCube, EShaderSlotKind::SAMPLER},
    {"STAGE_AMBIENT_OCCLUSION", kStageAmbientOcclusion, EShaderSlotKind::SAMPLER},
    {"STAGE_ALBEDO_COLOR", kStageAlbedoColor, EShaderSlotKind::SAMPLER},
    {"STAGE_ALBEDO_LIGHT", kStageAlbedoLight, EShaderSlotKind::SAMPLER},
    {"STAGE_ALBEDO_SPECULAR", kStageAlbedoSpecular, EShaderSlotKind::SAMPLER},
};

} // namespace Engine
