/*
 * Turns an environment definition file into a template, pushes a template's values into its
 * manager, and mixes two templates into a third. Read fills the fields from named keys, with the
 * struct's own initial values as fallbacks. Lerp builds a temporary template that carries a
 * manager, so its result can go through Apply just like one read from a file. Read does not set
 * the manager, which must be assigned separately before Apply has any effect. A new field needs a
 * line in Read, Apply and Lerp alike, or it stays at its default somewhere along that path.
 */
#include "core/defs/DefNode.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <cstring>

namespace Engine {

// The position in the table is the enum value, so the names must stay in the order of EFogType.
// The comparison is case-sensitive, and null also gives FOG_NONE.
EFogType FogTypeFromName(const char* name)
{
    static const char* const kNames[] = {"NONE", "LINEAR", "EXP", "EXP2", "HEIGHT"};
    if (name)
        for (std::uint32_t i = 0; i < 5; ++i)
            if (std::strcmp(name, kNames[i]) == 0)
                return static_cast<EFogType>(i);
    return FOG_NONE;
}

namespace {

// Builds the keys from the prefix, so SUN_COLOR reads SUN_COLOR_R, _G, _B and _A. Each channel
// falls back by itself. Without alpha, the _A key is ignored and alpha is 1.
CColor ReadColor(const DefinitionBlock::CDefNodeRef& root, const char* prefix, const CColor& fallback, bool alpha)
{
    const std::string p(prefix);
    CColor c;
    c.r = root.GetFloat(p + "_R", fallback.r);
    c.g = root.GetFloat(p + "_G", fallback.g);
    c.b = root.GetFloat(p + "_B", fallback.b);
    c.a = alpha ? root.GetFloat(p + "_A", fallback.a) : 1.0f;
    return c;
}

// Does not clamp t, so values outside 0 to 1 overshoot the ends. From 2 to 10 at 0.25 it gives 4.
float Mix(float a, float b, float t) { return a + (b - a) * t; }

CColor Mix(const CColor& a, const CColor& b, float t)
{
    return CColor(Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t));
}

} // namespace

bool SEnvironmentTemplate::Read(const char* path)
{
    // Cleared before anything can fail, so a failed second read leaves the template marked as not
    // loaded, though its other fields keep their former values.
    loaded = false;
    DefinitionBlock::CDefNodeRef root;
    if (!path || !*path || !root.LoadDefFile(path, -1, false))
        return false;
    // Fallbacks come from a fresh template, not from the current fields, so reading again never
    // carries a former value over into a missing key.
    const SEnvironmentTemplate d; // the defaults
    name = root.GetString("NAME", "DEFAULT_ENVIRONMENT_TEMPLATE_NAME");
    ambientColor = ReadColor(root, "AMBIENT_COLOR", d.ambientColor, true);
    sunColor = ReadColor(root, "SUN_COLOR", d.sunColor, true);
    sunOn = root.GetBool("ENABLE_SUN", d.sunOn);
    sunShadows = root.GetBool("SUN_SHADOWS", d.sunShadows);
    sunDirection.x = root.GetFloat("SUN_DIR_X", d.sunDirection.x);
    sunDirection.y = root.GetFloat("SUN_DIR_Y", d.sunDirection.y);
    sunDirection.z = root.GetFloat("SUN_DIR_Z", d.sunDirection.z);
    sunMultiplier = root.GetFloat("SUN_MULT", d.sunMultiplier);
    // A missing key and an unknown name both end as FOG_NONE.
    fogType = FogTypeFromName(root.GetString("FOG_TYPE", "NONE"));
    fogColor = ReadColor(root, "FOG_COLOR", d.fogColor, true);
    fogStart = root.GetFloat("FOG_START", d.fogStart);
    fogEnd = root.GetFloat("FOG_END", d.fogEnd);
    fogStartAmount = root.GetFloat("FOG_START_AMOUNT", d.fogStartAmount);
    fogEndAmount = root.GetFloat("FOG_END_AMOUNT", d.fogEndAmount);
    fogDensity = root.GetFloat("FOG_DENSITY", d.fogDensity);
    fogHeight = root.GetFloat("FOG_HEIGHT", d.fogHeight);
    fogSide = root.GetFloat("FOG_SIDE", d.fogSide);
    fogOnBackground = root.GetBool("FOG_BACKGROUND", d.fogOnBackground);
    additiveFog = root.GetBool("ADDITIVE_FOG", d.additiveFog);
    windIntensity = root.GetFloat("WIND_INTENSITY", d.windIntensity);
    windDirectionX = root.GetFloat("WIND_DIR_X", d.windDirectionX);
    windDirectionZ = root.GetFloat("WIND_DIR_Z", d.windDirectionZ);
    rainIntensity = root.GetFloat("RAIN_INTENSITY", d.rainIntensity);
    lightningIntensity = root.GetFloat("LIGHTNING_INTENSITY", d.lightningIntensity);
    cloudsShadowIntensity = root.GetFloat("CLOUDS_SHADOW_INTENSITY", d.cloudsShadowIntensity);
    bloomOn = root.GetBool("ENABLE_BLOOM", d.bloomOn);
    bloomColor = ReadColor(root, "BLOOM_COLOR", d.bloomColor, true);
    bloomThreshold = root.GetFloat("BLOOM_THRESHOLD", d.bloomThreshold);
    asciiOn = root.GetBool("ENABLE_ASCII", d.asciiOn);
    retroOn = root.GetBool("ENABLE_RETRO", d.retroOn);
    // The custom light colour has no alpha key; its alpha is always 1.
    customLightColor = ReadColor(root, "CUSTOM_LIGHT_COLOR", d.customLightColor, false);
    customLightRadius = root.GetFloat("CUSTOM_LIGHT_RADIUS", d.customLightRadius);
    customLightMultiplier = root.GetFloat("CUSTOM_LIGHT_MULT", d.customLightMultiplier);
    customLightShadows = root.GetBool("CUSTOM_LIGHT_SHADOWS", d.customLightShadows);
    gradientTexture = root.GetString("GRADIENT_TEXTURE", "");
    heatOn = root.GetBool("HEAT_ENABLED", d.heatOn);
    heatIntensity = root.GetFloat("HEAT_INTENSITY", d.heatIntensity);
    heatStart = root.GetFloat("HEAT_START", d.heatStart);
    heatEnd = root.GetFloat("HEAT_END", d.heatEnd);
    heatStartAmount = root.GetFloat("HEAT_START_AMOUNT", d.heatStartAmount);
    heatEndAmount = root.GetFloat("HEAT_END_AMOUNT", d.heatEndAmount);
    skyBoxMultiplier = root.GetFloat("SKY_BOX_MULT", d.skyBoxMultiplier);
    loaded = true;
    return true;
}

// Copies the values to the manager at once, or does nothing without one. It does not check loaded,
// and leaves the name and the gradient texture to the caller.
void SEnvironmentTemplate::Apply() const
{
    CEnvironmentManager* m = manager;
    if (!m)
        return;
    m->SetAmbientColor(ambientColor);
    m->SetSunEnabled(sunOn);
    m->SetSunShadows(sunShadows);
    m->SetSunDirection(sunDirection);
    m->SetSunLightIntensity(sunMultiplier);
    m->SetSunLightColor(sunColor);
    // The manager keeps a single set of fog parameters whose meaning depends on the type, so just
    // the setter of the chosen type runs. Height fog takes height, side and density instead of the
    // range and amounts.
    switch (fogType) {
    case FOG_LINEAR:
        m->SetLinearFog(fogStart, fogEnd, fogStartAmount, fogEndAmount, fogOnBackground, additiveFog);
        break;
    case FOG_EXP:
        m->SetExpFog(fogStart, fogEnd, fogStartAmount, fogEndAmount, fogOnBackground, additiveFog);
        break;
    case FOG_EXP2:
        m->SetExp2Fog(fogStart, fogEnd, fogStartAmount, fogEndAmount, fogOnBackground, additiveFog);
        break;
    case FOG_HEIGHT:
        m->SetHeightFog(fogHeight, fogSide, fogDensity, fogOnBackground, additiveFog);
        break;
    default:
        // Only the type changes; the fog parameters are not touched here.
        m->fogType = FOG_NONE;
        break;
    }
    // The colour is not part of the fog setters' arguments, so it is set separately for every
    // type, none included.
    m->SetFogColor(fogColor);
    m->SetWindIntensity(windIntensity);
    // The file's wind vector may have any length and has no vertical part. Normalising has to
    // follow the assignment, since it works on the stored direction.
    m->windDirection = CVector3(windDirectionX, 0.0f, windDirectionZ);
    m->NormalizeWindDirection();
    m->SetRainIntensity(rainIntensity);
    // More than a stored value: this also resets the lightning state to waiting or off, so
    // applying a template interrupts a flash.
    m->SetLightningIntensity(lightningIntensity);
    m->SetCloudsShadowIntensity(cloudsShadowIntensity);
    m->SetBloomEnabled(bloomOn);
    m->SetBloomColor(bloomColor);
    m->SetBloomThreshold(bloomThreshold);
    m->SetAsciiEnabled(asciiOn);
    m->SetRetroEnabled(retroOn);
    // Sets the light's values only; the light node held by the manager is not changed here.
    m->customLightColor = customLightColor;
    m->customLightShadows = customLightShadows;
    m->customLightRadius = customLightRadius;
    m->customLightMultiplier = customLightMultiplier;
    // Heat values reach the manager only when the switch is on; otherwise its former parameters
    // stay in place, unused by the switch.
    if (heatOn)
        m->SetHeat(heatIntensity, heatStart, heatEnd, heatStartAmount, heatEndAmount);
    else
        m->DisableHeat();
    m->SetSkyBoxMultiplier(skyBoxMultiplier);
}

// Starts from a default template and overwrites it field by field, without changing a or b. A
// field left out here would show its default during a blend instead of a mix.
SEnvironmentTemplate SEnvironmentTemplate::Lerp(const SEnvironmentTemplate& a, const SEnvironmentTemplate& b, float t)
{
    SEnvironmentTemplate r;
    r.loaded = true;
    // Takes the manager from a, or from b when a has none, so that Apply works on the result.
    r.manager = a.manager ? a.manager : b.manager;
    r.name.clear();
    r.gradientTexture.clear();
    r.ambientColor = Mix(a.ambientColor, b.ambientColor, t);
    r.sunColor = Mix(a.sunColor, b.sunColor, t);
    // A switch that is on at either end is on for every t, so an effect can fade in or out through
    // its values. Even at t = 1 a switch that is off in b stays on if a has it; applying b itself
    // turns it off.
    r.sunOn = a.sunOn || b.sunOn;
    r.sunShadows = a.sunShadows || b.sunShadows;
    // Mixed per component and not normalised: (1, 0, 0) and (0, 0, 1) at 0.5 give (0.5, 0, 0.5),
    // about 0.71 long.
    r.sunDirection = CVector3(Mix(a.sunDirection.x, b.sunDirection.x, t), Mix(a.sunDirection.y, b.sunDirection.y, t),
                              Mix(a.sunDirection.z, b.sunDirection.z, t));
    r.sunMultiplier = Mix(a.sunMultiplier, b.sunMultiplier, t);
    // A type cannot be mixed, so it jumps once: t = 0.5 still gives a's type, 0.51 gives b's. The
    // parameters below mix over the whole range, so they are about halfway at the jump.
    r.fogType = t - 0.5f > 1e-5f ? b.fogType : a.fogType;
    r.fogColor = Mix(a.fogColor, b.fogColor, t);
    r.fogStart = Mix(a.fogStart, b.fogStart, t);
    r.fogEnd = Mix(a.fogEnd, b.fogEnd, t);
    r.fogStartAmount = Mix(a.fogStartAmount, b.fogStartAmount, t);
    r.fogEndAmount = Mix(a.fogEndAmount, b.fogEndAmount, t);
    r.fogDensity = Mix(a.fogDensity, b.fogDensity, t);
    r.fogHeight = Mix(a.fogHeight, b.fogHeight, t);
    r.fogSide = Mix(a.fogSide, b.fogSide, t);
    r.fogOnBackground = a.fogOnBackground || b.fogOnBackground;
    r.additiveFog = a.additiveFog || b.additiveFog;
    r.windIntensity = Mix(a.windIntensity, b.windIntensity, t);
    // The mixed wind vector can be shorter than either end; Apply normalises it, so only its
    // direction counts.
    r.windDirectionX = Mix(a.windDirectionX, b.windDirectionX, t);
    r.windDirectionZ = Mix(a.windDirectionZ, b.windDirectionZ, t);
    r.rainIntensity = Mix(a.rainIntensity, b.rainIntensity, t);
    // Blending from 0 to 1 gives 0.1 at t = 0.1, already above the manager's tolerance, so
    // lightning can start early in a blend, with long waits at first.
    r.lightningIntensity = Mix(a.lightningIntensity, b.lightningIntensity, t);
    r.cloudsShadowIntensity = Mix(a.cloudsShadowIntensity, b.cloudsShadowIntensity, t);
    r.bloomOn = a.bloomOn || b.bloomOn;
    r.bloomColor = Mix(a.bloomColor, b.bloomColor, t);
    r.bloomThreshold = Mix(a.bloomThreshold, b.bloomThreshold, t);
    r.customLightColor = Mix(a.customLightColor, b.customLightColor, t);
    r.customLightRadius = Mix(a.customLightRadius, b.customLightRadius, t);
    r.customLightMultiplier = Mix(a.customLightMultiplier, b.customLightMultiplier, t);
    r.customLightShadows = a.customLightShadows || b.customLightShadows;
    // With heat on at one end only, the other end's intensity still enters the mix, so a fade to
    // nothing needs an intensity of 0 there.
    r.heatOn = a.heatOn || b.heatOn;
    r.heatIntensity = Mix(a.heatIntensity, b.heatIntensity, t);
    r.heatStart = Mix(a.heatStart, b.heatStart, t);
    r.heatEnd = Mix(a.heatEnd, b.heatEnd, t);
    r.heatStartAmount = Mix(a.heatStartAmount, b.heatStartAmount, t);
    r.heatEndAmount = Mix(a.heatEndAmount, b.heatEndAmount, t);
    r.skyBoxMultiplier = Mix(a.skyBoxMultiplier, b.skyBoxMultiplier, t);
    r.asciiOn = a.asciiOn || b.asciiOn;
    r.retroOn = a.retroOn || b.retroOn;
    return r;
}

} // namespace Engine
