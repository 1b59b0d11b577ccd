/*
 * Gives the choices in a particle definition fixed numeric values and declares the conversions
 * from text. The values double as indices into the string tables of ParticleNames.cpp, so a new
 * enumerator needs its string at the same position there. Value 0 is what a failed lookup yields:
 * in some enumerations it is a separate UNKNOW entry, in others an ordinary setting such as NONE.
 */
#pragma once
// The enumerations that particle-system definition files name, and their
// name tables. Names are compared exactly; a name missing from a table gives
// entry 0.

#include <cstdint>

namespace Engine {

enum EEmitterType : std::uint32_t {
    EMITTER_TYPE_UNKNOW = 0,
    EMITTER_TYPE_PARTICLES = 1,
    EMITTER_TYPE_EMITTERS = 2,
    EMITTER_TYPE_GROUP = 3,
};

enum ETimeMode : std::uint32_t {
    TIME_MODE_TIME = 0,
    TIME_MODE_SPACE = 1,
};

enum EParticleRendererType : std::uint32_t {
    PARTICLE_RENDERER_UNKNOW = 0,
    PARTICLE_RENDERER_NULL = 1,
    PARTICLE_RENDERER_BILLBOARD = 2,
    PARTICLE_RENDERER_TRAIL = 3,
};

enum EParticleSort : std::uint32_t {
    PARTICLE_SORT_NONE = 0,
    PARTICLE_SORT_DEPTH = 1,
    PARTICLE_SORT_AGE = 2,
};

// An unlisted state name reads as stopped, since that is entry 0.
enum EEmitterState : std::uint32_t {
    EMITTER_STATE_STOPPED = 0,
    EMITTER_STATE_PAUSED = 1,
    EMITTER_STATE_ACTIVE = 2,
};

enum EParticleModifierType : std::uint32_t {
    MODIFIER_UNKNOW = 0,
    MODIFIER_UPDATE_POS = 1,
    MODIFIER_FORCE = 2,
    MODIFIER_FADE_OFF = 3,
    MODIFIER_COLOR_RAMP = 4,
    MODIFIER_BLACK_HOLE = 5,
    MODIFIER_MAGIC_BOX = 6,
    MODIFIER_TEXTURE_ANIM = 7,
    MODIFIER_SNOW = 8,
    MODIFIER_SIZE_INC = 9,
    MODIFIER_ROTATION = 10,
    MODIFIER_SIZE = 11,
    // Not a modifier but the table length, 11 + 1 = 12; it must stay last and grow with each new
    // type, because a static_assert compares it with the name table.
    MODIFIER_TYPE_COUNT = 12,
};

enum EParticleInitializerType : std::uint32_t {
    INITIALIZER_UNKNOW = 0,
    INITIALIZER_RANDOM = 1,
    INITIALIZER_RANDOM_COLOR = 2,
    INITIALIZER_CUBE = 3,
    INITIALIZER_SPHERE = 4,
    INITIALIZER_EXPLOSION = 5,
    INITIALIZER_RANDOM_SUBTEXTURE = 6,
    INITIALIZER_CIRCLE = 7,
    INITIALIZER_FACING = 8,
    INITIALIZER_CONE = 9,
    // Plays the same part for the initializers: highest value 9, so 10 names.
    INITIALIZER_TYPE_COUNT = 10,
};

enum EFlipMode : std::uint32_t {
    FLIP_MODE_NONE = 0,
    FLIP_MODE_FLIP = 1,
    FLIP_MODE_RANDOM = 2,
    FLIP_MODE_ALTERNATE = 3,
};

// A null name counts as unlisted.
EEmitterType EmitterTypeFromName(const char* name);
ETimeMode TimeModeFromName(const char* name);
EParticleRendererType RendererTypeFromName(const char* name);
EParticleSort SortFromName(const char* name);
EEmitterState EmitterStateFromName(const char* name);
EParticleModifierType ModifierTypeFromName(const char* name);
EParticleInitializerType InitializerTypeFromName(const char* name);
EFlipMode FlipModeFromName(const char* name);

} // namespace Engine
