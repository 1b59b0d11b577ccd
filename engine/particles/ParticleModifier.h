#pragma once
// The interface of particle modifiers (run on every live particle each step)
// and initializers (run once on each new particle), with the helpers their
// keys share: every type lists its keys once, and reading and editing both
// walk that list.

#include "core/defs/DefNode.h"
#include "engine/particles/Particle.h"

#include <cstdint>
#include <cstring>

class CTransform;

namespace Engine {

class CParticleSystemManager;
class CPrimitives3D;

class IParticleModifier {
public:
    explicit IParticleModifier(CParticleSystemManager* manager) : manager(manager) {}
    IParticleModifier(const IParticleModifier&) = delete;
    IParticleModifier& operator=(const IParticleModifier&) = delete;
    virtual ~IParticleModifier() = default;

    // The PARAMS block, possibly empty: Clear, then every key or its default.
    virtual bool ReadParams(const DefinitionBlock::CDefNodeRef& params) = 0;
    // The shape for the particle debug view.
    virtual void DebugDraw(const CTransform&) {}
    // transform is the emitter's; dt is in the emitter's clock.
    virtual void Apply(const CTransform& transform, SParticle* first, std::uint32_t count, float dt) = 0;
    // Editing: a key that takes a name, a numeric or boolean key, ramp keys.
    virtual void SetText(const char*, const char*) {}
    virtual void SetValue(const char*, float) {}
    virtual void AddKey(float) {}
    virtual void RemoveKey(float) {}
    virtual void SetKeyValue(float, const char*, float) {}
    virtual void Clear() { loaded = false; }

    bool IsLoaded() const { return loaded; }
    CParticleSystemManager* GetManager() const { return manager; }

protected:
    // The debug line queue, or null.
    CPrimitives3D* GetDebugLines() const;

    CParticleSystemManager* manager;
    bool loaded = false;
};

// Floats exactly; unsigned keys floor(value), saturated (negative and NaN
// give 0); a bool is true exactly within 0.00001 of 1.
std::uint32_t UnsignedFromValue(float value);
bool BoolFromValue(float value);

// Visitors over a type's key list: VisitKeys (visitor) calls
// visitor (key, field, default) for each key in order.
struct SKeyReader {
    const DefinitionBlock::CDefNodeRef& block;
    void operator()(const char* key, float& field, float fallback) const { field = block.GetFloat(key, fallback); }
    void operator()(const char* key, std::uint32_t& field, std::uint32_t fallback) const
    {
        field = block.GetUInt(key, fallback);
    }
    void operator()(const char* key, bool& field, bool fallback) const { field = block.GetBool(key, fallback); }
};

struct SKeySetter {
    const char* key;
    float value;
    bool Matches(const char* name) const { return key && std::strcmp(key, name) == 0; }
    void operator()(const char* name, float& field, float) const
    {
        if (Matches(name))
            field = value;
    }
    void operator()(const char* name, std::uint32_t& field, std::uint32_t) const
    {
        if (Matches(name))
            field = UnsignedFromValue(value);
    }
    void operator()(const char* name, bool& field, bool) const
    {
        if (Matches(name))
            field = BoolFromValue(value);
    }
};

// ReadParams and SetValue of a type whose keys are plain fields.
template <typename Derived> class TKeyedModifier : public IParticleModifier {
public:
    using IParticleModifier::IParticleModifier;
    bool ReadParams(const DefinitionBlock::CDefNodeRef& params) override
    {
        Clear();
        static_cast<Derived*>(this)->VisitKeys(SKeyReader{params});
        loaded = true;
        return true;
    }
    void SetValue(const char* key, float value) override { static_cast<Derived*>(this)->VisitKeys(SKeySetter{key, value}); }
};

} // namespace Engine
