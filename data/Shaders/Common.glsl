// Shared helpers of the pipeline's shaders, in front of every source. The
// register arrays differ per stage (vc, pc), so they are read through macros.

// A matrix from four register rows, and a point through four rows.
#define FJT_MATRIX(regs, i) transpose(mat4(regs[i], regs[(i) + 1], regs[(i) + 2], regs[(i) + 3]))
#define FJT_ROWS(regs, i, p) vec4(dot(regs[i], p), dot(regs[(i) + 1], p), dot(regs[(i) + 2], p), dot(regs[(i) + 3], p))

// The names below are the engine's (engine/pipeline/ShaderSlots.h), value
// for value; a test holds the two together.

// Stencil: bits 2-6 mark scene geometry, bits 0-1 count volume faces and
// silhouettes.
#define STENCIL_SCENE_MASK 124
#define STENCIL_COUNT_MASK 3
#define STENCIL_MODEL_REF 64

// Vertex registers the device state fills.
#define REG_WORLD_VIEW_PROJECTION 0
#define REG_WORLD_VIEW 4
#define REG_DEPTH_RANGE 8
#define REG_REPROJECTION 9
#define REG_PROJECTION 17
#define REG_TEX_ANIM_FLAGS 23
#define REG_WORLD 48
#define REG_SECOND_WORLD 52
#define REG_TEX_ANIM_ROWS 80
#define REG_WIND 56
#define REG_PREVIOUS_WIND 57

// The light pass: its pixel registers, the light types' own from
// REG_LIGHT_PARAMS on, and its sampler stages.
#define REG_LIGHT_DEPTH_RANGE 0
#define REG_LIGHT_TARGET 1
#define REG_LIGHT_FAR_RAY 2
#define REG_LIGHT_DIFFUSE 4
#define REG_LIGHT_SPECULAR 5
#define REG_LIGHT_PARAMS 6
#define REG_LIGHT_PROJECTOR 12
#define REG_POINT_POSITION 6
#define REG_POINT_SHADOW_DEPTH 7
#define REG_POINT_STRENGTH 8
#define REG_SPOT_POSITION 6
#define REG_SPOT_DIRECTION 7
#define REG_SPOT_CONE 8
#define REG_SPOT_STRENGTH 9
#define REG_DIRECTIONAL_DIRECTION 6
#define REG_DIRECTIONAL_STRENGTH 7
#define STAGE_LIGHT_MATERIAL s0
#define STAGE_LIGHT_NORMAL s1
#define STAGE_LIGHT_DEPTH s2
#define STAGE_LIGHT_FALLOFF s3
#define STAGE_LIGHT_OCCLUSION s4
#define STAGE_LIGHT_PROJECTED s5
#define STAGE_LIGHT_SHADOW_MASK s6

// The ambient layer, then the albedo layer.
#define REG_AMBIENT_COLOR 0
#define REG_AMBIENT_SKY_MATRIX 1
#define STAGE_AMBIENT_NORMAL s0
#define STAGE_AMBIENT_CUBE s1
#define STAGE_AMBIENT_OCCLUSION s2
#define STAGE_ALBEDO_COLOR s0
#define STAGE_ALBEDO_LIGHT s1
#define STAGE_ALBEDO_SPECULAR s2

// The material's own values: colour, parameters (specular, gloss, emissive,
// rim), second colour, then the object's colour with its dissolve amount.
#define MATERIAL_COLOR 0
#define MATERIAL_PARAMS 1
#define MATERIAL_COLOR2 2
#define OBJECT_COLOR 3

// Material texture slots are packed in mask order: diffuse, normal,
// specular, emissive, detail.
#ifdef _DIFFUSE_MAP
#define FJT_HAS_DIFFUSE 1
#else
#define FJT_HAS_DIFFUSE 0
#endif
#ifdef _NORMAL_MAP
#define FJT_HAS_NORMAL 1
#else
#define FJT_HAS_NORMAL 0
#endif
#ifdef _SPECULAR_MAP
#define FJT_HAS_SPECULAR 1
#else
#define FJT_HAS_SPECULAR 0
#endif
#ifdef _EMISSIVE_MAP
#define FJT_HAS_EMISSIVE 1
#else
#define FJT_HAS_EMISSIVE 0
#endif
#define SLOT_DIFFUSE 0
#define SLOT_NORMAL (FJT_HAS_DIFFUSE)
#define SLOT_SPECULAR (FJT_HAS_DIFFUSE + FJT_HAS_NORMAL)
#define SLOT_EMISSIVE (FJT_HAS_DIFFUSE + FJT_HAS_NORMAL + FJT_HAS_SPECULAR)
#define SLOT_DETAIL (FJT_HAS_DIFFUSE + FJT_HAS_NORMAL + FJT_HAS_SPECULAR + FJT_HAS_EMISSIVE)

// The light-accumulation targets of light qualities 0 and 1 have eight bits
// a channel: the light passes write half the light there and the albedo pass
// doubles it back, so that light up to twice full strength adds up instead
// of clipping channel by channel (which tints bright floors).
#ifndef _QUALITY
#define LIGHT_BUFFER_SCALE 0.5
#elif _QUALITY == 0
#define LIGHT_BUFFER_SCALE 0.5
#else
#define LIGHT_BUFFER_SCALE 1.0
#endif

// The G-buffer every pipeline shader follows:
//   ALBEDO_RT          rgb albedo; alpha is left to the geometry (decals keep it)
//   MATERIAL_PROPS_RT  r specular, g gloss, ba screen velocity around 0.5
//   NORMAL_RT          octahedral view-space normal (RG16F)
//   DEPTH_RT           view z / far distance, 1 where nothing was drawn
//   DOWNSAMPLED_DEPTH_RT the nearest of each 2 x 2 block of DEPTH_RT, so
//                      thin foreground survives at half size (DownSampleDepth.ps)
// FULL_SHADOW_MAP is a depth texture (D24X8), sampled with depth comparison
// on: declare it sampler2DShadow; linear filtering gives the 2 x 2
// comparison of Direct3D 9's hardware shadow maps.
#define GBUFFER_ALBEDO o_COLOR0
#define GBUFFER_MATERIAL o_COLOR1
#define GBUFFER_NORMAL o_COLOR2
#define GBUFFER_DEPTH o_COLOR3

vec2 fjt_OctWrap(vec2 v)
{
    return (1.0 - abs(v.yx)) * vec2(v.x >= 0.0 ? 1.0 : -1.0, v.y >= 0.0 ? 1.0 : -1.0);
}

vec2 EncodeNormal(vec3 n)
{
    n /= abs(n.x) + abs(n.y) + abs(n.z) + 1e-20;
    return n.z >= 0.0 ? n.xy : fjt_OctWrap(n.xy);
}

vec3 DecodeNormal(vec2 e)
{
    vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));
    float t = clamp(-n.z, 0.0, 1.0);
    n.xy += vec2(n.x >= 0.0 ? -t : t, n.y >= 0.0 ? -t : t);
    return normalize(n);
}

float LinearDepth(float viewZ, float farDistance)
{
    return viewZ / max(farDistance, 1e-6);
}

// Clip-space positions of this frame and the last to a velocity around 0.5.
vec2 EncodeVelocity(vec4 clip, vec4 previousClip)
{
    vec2 a = clip.xy / max(clip.w, 1e-6);
    vec2 b = previousClip.xy / max(previousClip.w, 1e-6);
    return clamp((a - b) * 0.25 + 0.5, 0.0, 1.0);
}

// Fog amount 0..1 at a view-space position. a = (start, 1 / (end - start),
// start amount, end amount) for the distance fogs; for the height fog a is
// the fog plane in view space and b.x the density. The environment's clamps
// let the end amount reach 1.5 (it is kept at or above the unclamped start
// amount), so the factor is saturated here: no stored amount darkens or
// brightens past full fog.
float FogAmount(vec3 viewPosition, vec4 a, vec4 b)
{
#if defined(_LINEAR_FOG)
    float t = clamp((length(viewPosition) - a.x) * a.y, 0.0, 1.0);
    return clamp(mix(a.z, a.w, t), 0.0, 1.0);
#elif defined(_EXP_FOG)
    float d = max(length(viewPosition) - a.x, 0.0) * a.y;
    return clamp(mix(a.z, a.w, 1.0 - exp(-d * 4.0)), 0.0, 1.0);
#elif defined(_EXP2_FOG)
    float d = max(length(viewPosition) - a.x, 0.0) * a.y * 2.0;
    return clamp(mix(a.z, a.w, 1.0 - exp(-d * d)), 0.0, 1.0);
#elif defined(_HEIGHT_FOG)
    float depth = max(-(dot(a.xyz, viewPosition) - a.w), 0.0);
    return clamp(1.0 - exp(-8.0 * b.x * depth), 0.0, 1.0);
#else
    return 0.0;
#endif
}

// Blends a lit colour towards the fog colour; additive fog adds it.
vec3 ApplyFog(vec3 color, float fog, vec4 fogColor)
{
#ifdef _ADDITIVE_FOG
    return color + fogColor.rgb * fogColor.a * fog;
#else
    return mix(color, fogColor.rgb, clamp(fog * fogColor.a, 0.0, 1.0));
#endif
}

// The dissolve edge: the alpha test (reference 128) discards where the noise
// lies below the amount; a thin band above it glows.
float DissolveAlpha(float noise, float amount)
{
    return clamp(0.5 + (noise - amount) * 8.0, 0.0, 1.0);
}

float DissolveEdge(float noise, float amount)
{
    return 1.0 - smoothstep(0.0, 0.08, noise - amount);
}

// Texture-coordinate animation of one slot: flags c(23 + slot), rows
// c(80 + 3 slot); kind 7 takes its second input from the third coordinate.
#define FJT_ANIMATE_UV(slot, uv, w) vec2(dot(vc[REG_TEX_ANIM_ROWS + 3 * (slot)], vec4((uv), (w), 1.0)), \
    dot(vc[REG_TEX_ANIM_ROWS + 3 * (slot) + 1], vec4((uv), (w), 1.0)))

// The HDR chain's one tone curve, shared by the bright pass and the tone
// mapping so that the bloom threshold compares displayed values. The colour
// is exposed by the key over 4 times the adapted average luminance (key 4
// exposes the average to 1, shown at about half) and mapped with the white
// point in exposed units: keyWhite = (key, white squared), the filter's
// (4, 64), so that 8 times the average is shown as full white.
vec3 ToneMap(vec3 color, float average, vec2 keyWhite)
{
    vec3 exposed = color * (keyWhite.x / (4.0 * max(average, 1e-4)));
    vec3 mapped = exposed * (vec3(1.0) + exposed / max(keyWhite.y, 1e-4)) / (vec3(1.0) + exposed);
    return min(mapped, vec3(1.0));
}
