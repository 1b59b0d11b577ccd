/*
 * Turns the names found in particle definitions into enumerators by searching one string table per
 * enumeration. The position of a string in its table is the value returned, so a table has to keep
 * the order of its enumerators. The public functions share one search and differ in the table and
 * the cast.
 */
#include "engine/particles/ParticleNames.h"

#include <cstring>
#include <iterator>

namespace Engine {

namespace {

constexpr const char* kEmitterTypes[] = {"UNKNOW", "PARTICLES", "EMITTERS", "GROUP"};
constexpr const char* kTimeModes[] = {"TIME", "SPACE"};
constexpr const char* kRendererTypes[] = {"UNKNOW", "NULL", "BILLBOARD", "TRAIL"};
constexpr const char* kSorts[] = {"NONE", "DEPTH", "AGE"};
constexpr const char* kEmitterStates[] = {"STOPPED", "PAUSED", "ACTIVE"};
// Place is value here: "COLOR_RAMP" is at index 4, which is MODIFIER_COLOR_RAMP.
constexpr const char* kModifierTypes[] = {"UNKNOW",       "UPDATE_POS", "FORCE", "FADE_OFF", "COLOR_RAMP", "BLACK_HOLE",
                                          "MAGIC_BOX",    "TEXTURE_ANIM", "SNOW", "SIZE_INC", "ROTATION",  "SIZE"};
constexpr const char* kInitializerTypes[] = {"UNKNOW",    "RANDOM",            "RANDOM_COLOR", "CUBE",   "SPHERE",
                                             "EXPLOSION", "RANDOM_SUBTEXTURE", "CIRCLE",       "FACING", "CONE"};
constexpr const char* kFlipModes[] = {"NONE", "FLIP", "RANDOM", "ALTERNATE"};

// These stop the build when a name is added on one side alone; two names in swapped order would
// still compile.
static_assert(std::size(kModifierTypes) == MODIFIER_TYPE_COUNT);
static_assert(std::size(kInitializerTypes) == INITIALIZER_TYPE_COUNT);

template <std::size_t N> std::uint32_t Lookup(const char* const (&table)[N], const char* name)
{
    // strcmp must not be given a null pointer, so null is answered before the search.
    if (!name)
        return 0;
    for (std::uint32_t i = 0; i < N; ++i)
        if (std::strcmp(table[i], name) == 0)
            return i;
    // 0 is also a real match: "TIME" and a misspelt time mode both give TIME_MODE_TIME, and the
    // caller cannot tell them apart.
    return 0;
}

} // namespace

EEmitterType EmitterTypeFromName(const char* name) { return static_cast<EEmitterType>(Lookup(kEmitterTypes, name)); }
ETimeMode TimeModeFromName(const char* name) { return static_cast<ETimeMode>(Lookup(kTimeModes, name)); }
EParticleRendererType RendererTypeFromName(const char* name)
{
    return static_cast<EParticleRendererType>(Lookup(kRendererTypes, name));
}
EParticleSort SortFromName(const char* name) { return static_cast<EParticleSort>(Lookup(kSorts, name)); }
EEmitterState EmitterStateFromName(const char* name) { return static_cast<EEmitterState>(Lookup(kEmitterStates, name)); }
EParticleModifierType ModifierTypeFromName(const char* name)
{
    return static_cast<EParticleModifierType>(Lookup(kModifierTypes, name));
}
EParticleInitializerType InitializerTypeFromName(const char* name)
{
    return static_cast<EParticleInitializerType>(Lookup(kInitializerTypes, name));
}
EFlipMode FlipModeFromName(const char* name) { return static_cast<EFlipMode>(Lookup(kFlipModes, name)); }

} // namespace Engine
