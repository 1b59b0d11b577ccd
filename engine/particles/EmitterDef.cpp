/*
 * Builds the tree of emitter definitions from definition blocks, and lets a tool create and edit
 * the same nodes. CreateEmitterDef turns an EMITTERS block into one node or a group; each node
 * reads its own keys and calls back into the manager for nested emitters, initializers, modifiers
 * and renderers. Nodes delete the children they hold, while renderers are shared and reference
 * counted. A read clears the node first and marks it loaded at the end; single emitters clear
 * themselves again when a read fails. Counts and rates are cut to fixed limits on the way in.
 */
#include "engine/particles/EmitterDef.h"

#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/particles/ParticleInstanceFactory.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/particles/ParticleModifier.h"
#include "engine/resources/MultiMaterial.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace Engine {

namespace {

constexpr std::uint32_t kForwardMaterialType = 2;
// ONE with ZERO simply replaces the destination, so it is the one pair SetRenderParams leaves
// without the translucent and blend flags.
constexpr std::uint32_t kBlendOne = 1;
constexpr std::uint32_t kBlendZero = 0;

// The list is emptied as well as its items deleted, so a second Clear finds nothing to delete
// twice.
void DeleteAll(std::vector<IParticleModifier*>& list)
{
    for (IParticleModifier* item : list)
        delete item;
    list.clear();
}

// Later items move down by one, so an index held by the caller for any of them is stale after a
// successful call.
bool RemoveAt(std::vector<IParticleModifier*>& list, std::uint32_t index)
{
    if (index >= list.size())
        return false;
    delete list[index];
    list.erase(list.begin() + index);
    return true;
}

IParticleModifier* At(const std::vector<IParticleModifier*>& list, std::uint32_t index)
{
    return index < list.size() ? list[index] : nullptr;
}

// Each unnamed child through the reader, appended in order; a null result
// fails the list, but the remaining children are still read.
template <typename Reader>
bool ReadList(const DefinitionBlock::CDefNodeRef& block, std::vector<IParticleModifier*>& list, Reader&& read)
{
    // Items that did read stay in the list even when the result is false; the caller's Clear
    // deletes them.
    bool ok = true;
    const std::uint32_t count = block.GetChildCount();
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (IParticleModifier* item = read(block.GetChildAt(i)))
            list.push_back(item);
        else
            ok = false;
    }
    return ok;
}

const char* SystemName(const CParticleSystem* owner)
{
    return owner && !owner->GetName().empty() ? owner->GetName().c_str() : "(unnamed)";
}

// An excessive count is reported and cut, not refused, so the definition still loads: 1000 against
// a bound of 256 gives 256.
std::uint32_t BoundedCount(const CParticleSystem* owner, const char* key, std::uint32_t value, std::uint32_t bound)
{
    if (value <= bound)
        return value;
    std::fprintf(stderr, "Particle system \"%s\": %s %u is more than %u; using %u\n", SystemName(owner), key,
                 static_cast<unsigned>(value), static_cast<unsigned>(bound), static_cast<unsigned>(bound));
    return bound;
}

// Negative rates (a chance per frame) are bounded by their size as well.
float BoundedRate(const CParticleSystem* owner, float rate)
{
    // NaN has to be tested first. It fails the range check below and also the sign test, so it
    // would otherwise come out as the maximum rate.
    if (std::isnan(rate)) {
        std::fprintf(stderr, "Particle system \"%s\": EMIT_RATE is not a number; using 0\n", SystemName(owner));
        return 0.0f;
    }
    if (std::fabs(rate) <= kMaxEmitRate)
        return rate;
    // The sign is kept because it selects the meaning of the rate; infinities end up here too and
    // become plus or minus the limit.
    const float bounded = rate < 0.0f ? -kMaxEmitRate : kMaxEmitRate;
    std::fprintf(stderr, "Particle system \"%s\": EMIT_RATE %g is beyond %g; using %g\n", SystemName(owner),
                 static_cast<double>(rate), static_cast<double>(kMaxEmitRate), static_cast<double>(bounded));
    return bounded;
}

// The comparison is made against the room left above b, so the sum is formed only when it can't
// wrap.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }

// The zero test comes first because it also guards the division.
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

} // namespace

// Adds up a whole tree without building it. A carrier emitter with 12 particles and an archetype
// of 100 particles counts 12 + 12 * 100 = 1212 particles and 1 + 12 = 13 emitters. Saturating
// arithmetic matters here: with nested carriers a wrapped product could look small and slip under
// a limit. A null root counts as nothing, which lets absent on-death emitters and archetypes pass
// straight through.
SEmitterTreeSize MeasureEmitterTree(const CBaseEmitter* root)
{
    // The emitter tree is at most as deep as its definition text, which the
    // parser bounds, so this recursion is too.
    SEmitterTreeSize size;
    if (!root)
        return size;
    size.emitters = 1;
    // A group counts as one emitter but has no particles of its own; its members supply them.
    if (const auto* group = dynamic_cast<const CEmittersGroup*>(root)) {
        for (const CBaseEmitter* member : group->members) {
            const SEmitterTreeSize part = MeasureEmitterTree(member);
            size.particles = SaturatingAdd(size.particles, part.particles);
            size.emitters = SaturatingAdd(size.emitters, part.emitters);
        }
        return size;
    }
    const auto* single = dynamic_cast<const CSingleEmitter*>(root);
    if (!single)
        return size;
    size.particles = single->maxParticles;
    // The on-death tree is added once per emitter, not once per particle. Inside an archetype it
    // is still multiplied, because it is then part of the carried total.
    const SEmitterTreeSize onDeath = MeasureEmitterTree(single->onDeathEmitter);
    size.particles = SaturatingAdd(size.particles, onDeath.particles);
    size.emitters = SaturatingAdd(size.emitters, onDeath.emitters);
    if (const auto* carriers = dynamic_cast<const CEmittersEmitter*>(root)) {
        const SEmitterTreeSize carried = MeasureEmitterTree(carriers->archetype);
        // The carriers' own particles are already in the sum, so this adds just what they carry.
        size.particles = SaturatingAdd(size.particles, SaturatingMultiply(single->maxParticles, carried.particles));
        size.emitters = SaturatingAdd(size.emitters, SaturatingMultiply(single->maxParticles, carried.emitters));
    }
    return size;
}

// An owner whose manager is of another type is treated like an owner without one and falls through
// to the engine's manager. The result can still be null, and the callers here test for it.
CParticleSystemManager* CBaseEmitter::GetManager() const
{
    if (owner)
        if (auto* manager = dynamic_cast<CParticleSystemManager*>(owner->GetManager()))
            return manager;
    return GetParticleSystemManager();
}

bool CBaseEmitter::InitDefaults()
{
    relativePosition = CVector3();
    cameraRelativePosition = CVector3();
    timeMode = TIME_MODE_TIME;
    loaded = true;
    return true;
}

// Kept apart from ReadDefinition so that ReadSingle can take these keys without marking the
// emitter loaded before the rest has been read.
void CBaseEmitter::ReadBaseKeys(const DefinitionBlock::CDefNodeRef& block)
{
    relativePosition = CVector3(block.GetFloat("RELATIVE_POS_X", 0.0f), block.GetFloat("RELATIVE_POS_Y", 0.0f),
                                block.GetFloat("RELATIVE_POS_Z", 0.0f));
    cameraRelativePosition = CVector3(block.GetFloat("CAM_RELATIVE_POS_X", 0.0f), block.GetFloat("CAM_RELATIVE_POS_Y", 0.0f),
                                      block.GetFloat("CAM_RELATIVE_POS_Z", 0.0f));
    timeMode = TimeModeFromName(block.GetString("TIME_MODE", "TIME"));
}

bool CBaseEmitter::ReadDefinition(const DefinitionBlock::CDefNodeRef& block)
{
    ReadBaseKeys(block);
    loaded = true;
    return true;
}

void CBaseEmitter::SetParams(std::uint32_t, float, float, float, float, float relativeX, float relativeY, float relativeZ,
                             float cameraX, float cameraY, float cameraZ, const char*, const char* timeModeName, bool, bool)
{
    relativePosition = CVector3(relativeX, relativeY, relativeZ);
    cameraRelativePosition = CVector3(cameraX, cameraY, cameraZ);
    timeMode = TimeModeFromName(timeModeName);
}

// The Clear call is virtual, so on a derived emitter it runs the derived version and drops
// whatever that class has built. Derived classes must therefore create their own parts after
// calling this. The base call has to follow Clear too, since Clear resets the loaded flag that the
// base sets.
bool CSingleEmitter::InitDefaults()
{
    Clear();
    CBaseEmitter::InitDefaults();
    maxParticles = 100;
    emitRate = 0.25f;
    life = -1.0f;
    waitParticles = true;
    attachedParticles = false;
    parentVelocityScale = 0.0f;
    return true;
}

// Frees what the emitter owns but leaves the plain numbers as they are. It runs repeatedly, from
// reads and again from each destructor level, so the pointer is nulled and the lists are emptied.
void CSingleEmitter::Clear()
{
    delete onDeathEmitter;
    onDeathEmitter = nullptr;
    DeleteAll(modifiers);
    DeleteAll(initializers);
    CBaseEmitter::Clear();
}

// Leaves clearing to the caller: the on-death pointer is overwritten and the lists are appended
// to, so the emitter must be cleared before the call. On failure it can be half filled and must be
// cleared again. The loaded flag is also the caller's to set, once any parts of its own have been
// read.
bool CSingleEmitter::ReadSingle(const DefinitionBlock::CDefNodeRef& block, std::uint32_t particleBound)
{
    // An empty block is a failure, not an emitter made wholly of defaults.
    if (block.IsEmpty())
        return false;
    ReadBaseKeys(block);
    maxParticles = BoundedCount(owner, "MAX_PARTICLES", block.GetUInt("MAX_PARTICLES", 100), particleBound);
    emitRate = BoundedRate(owner, block.GetFloat("EMIT_RATE", 0.25f));
    waitParticles = block.GetBool("WAIT_PARTICLES", true);
    attachedParticles = block.GetBool("ATTACHED_PARTICLES", false);
    life = block.GetFloat("LIFE", -1.0f);
    delay = block.GetFloat("DELAY", 0.0f);
    parentVelocityScale = block.GetFloat("PARENT_VELOCITY_SCALE", 0.0f);
    emitMode = TimeModeFromName(block.GetString("EMIT_MODE", "TIME"));

    // Required even when none of the nested blocks is present, so without a manager the read
    // fails.
    CParticleSystemManager* manager = GetManager();
    if (!manager)
        return false;
    bool ok = true;
    // An absent block is fine and leaves the pointer null; a block that is present must yield an
    // emitter. This is where the tree recurses, and the same owner is passed down so that nested
    // nodes find the same manager.
    if (!block.GetChild("ON_DEATH_EMITTER").IsEmpty()) {
        onDeathEmitter = manager->CreateEmitterDef(owner, block.GetChild("ON_DEATH_EMITTER").GetChild("EMITTERS"));
        ok = onDeathEmitter != nullptr;
    }
    // The three nested blocks are read in turn, and the first that fails stops the ones after it.
    if (ok && !block.GetChild("INITIALIZERS").IsEmpty())
        ok = ReadList(block.GetChild("INITIALIZERS"), initializers,
                      [manager](const DefinitionBlock::CDefNodeRef& b) { return manager->ReadParticleInitializer(b); });
    if (ok && !block.GetChild("MODIFIERS").IsEmpty())
        ok = ReadList(block.GetChild("MODIFIERS"), modifiers,
                      [manager](const DefinitionBlock::CDefNodeRef& b) { return manager->ReadParticleModifier(b); });
    return ok;
}

// Reading again into a loaded emitter replaces its contents. After a failure the emitter is empty
// and unloaded, with no partly read lists left behind.
bool CSingleEmitter::ReadDefinition(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    if (!ReadSingle(block)) {
        Clear();
        return false;
    }
    loaded = true;
    return true;
}

bool CSingleEmitter::AddInitializer(const char* name)
{
    CParticleSystemManager* manager = GetManager();
    IParticleModifier* initializer = manager ? manager->CreateParticleInitializerByName(name) : nullptr;
    if (!initializer)
        return false;
    // There is no file block for an item added by a tool, so it is given an empty node to read its
    // parameters from.
    initializer->ReadParams(DefinitionBlock::CDefNodeRef());
    initializers.push_back(initializer);
    return true;
}

// Works as AddInitializer does, with the manager's modifier factory. The new item goes to the end,
// so existing indices stay valid.
bool CSingleEmitter::AddModifier(const char* name)
{
    CParticleSystemManager* manager = GetManager();
    IParticleModifier* modifier = manager ? manager->CreateParticleModifierByName(name) : nullptr;
    if (!modifier)
        return false;
    modifier->ReadParams(DefinitionBlock::CDefNodeRef());
    modifiers.push_back(modifier);
    return true;
}

bool CSingleEmitter::RemoveInitializer(std::uint32_t index) { return RemoveAt(initializers, index); }

bool CSingleEmitter::RemoveModifier(std::uint32_t index) { return RemoveAt(modifiers, index); }

void CSingleEmitter::SetParams(std::uint32_t newMaxParticles, float newEmitRate, float newLife, float newDelay,
                               float newParentVelocityScale, float relativeX, float relativeY, float relativeZ,
                               float cameraX, float cameraY, float cameraZ, const char* emitModeName,
                               const char* timeModeName, bool newWaitParticles, bool newAttachedParticles)
{
    // The base takes the positions and the time mode and ignores the other arguments.
    CBaseEmitter::SetParams(newMaxParticles, newEmitRate, newLife, newDelay, newParentVelocityScale, relativeX, relativeY,
                            relativeZ, cameraX, cameraY, cameraZ, emitModeName, timeModeName, newWaitParticles,
                            newAttachedParticles);
    // Values from a tool are cut with the same message on stderr as values from a file, so the
    // stored number may differ from the one passed in.
    maxParticles = BoundedCount(owner, "MAX_PARTICLES", newMaxParticles, kMaxParticlesPerEmitter);
    emitRate = BoundedRate(owner, newEmitRate);
    life = newLife;
    delay = newDelay;
    parentVelocityScale = newParentVelocityScale;
    emitMode = TimeModeFromName(emitModeName);
    waitParticles = newWaitParticles;
    attachedParticles = newAttachedParticles;
}

// The forwards ignore an index outside the list rather than crash on it.
void CSingleEmitter::SetInitializerText(std::uint32_t index, const char* key, const char* text)
{
    if (IParticleModifier* item = At(initializers, index))
        item->SetText(key, text);
}
void CSingleEmitter::SetInitializerValue(std::uint32_t index, const char* key, float value)
{
    if (IParticleModifier* item = At(initializers, index))
        item->SetValue(key, value);
}
void CSingleEmitter::SetModifierText(std::uint32_t index, const char* key, const char* text)
{
    if (IParticleModifier* item = At(modifiers, index))
        item->SetText(key, text);
}
void CSingleEmitter::SetModifierValue(std::uint32_t index, const char* key, float value)
{
    if (IParticleModifier* item = At(modifiers, index))
        item->SetValue(key, value);
}
void CSingleEmitter::AddInitializerKey(std::uint32_t index, float position)
{
    if (IParticleModifier* item = At(initializers, index))
        item->AddKey(position);
}
void CSingleEmitter::AddModifierKey(std::uint32_t index, float position)
{
    if (IParticleModifier* item = At(modifiers, index))
        item->AddKey(position);
}
void CSingleEmitter::RemoveInitializerKey(std::uint32_t index, float position)
{
    if (IParticleModifier* item = At(initializers, index))
        item->RemoveKey(position);
}
void CSingleEmitter::RemoveModifierKey(std::uint32_t index, float position)
{
    if (IParticleModifier* item = At(modifiers, index))
        item->RemoveKey(position);
}
void CSingleEmitter::SetInitializerKeyValue(std::uint32_t index, float position, const char* component, float value)
{
    if (IParticleModifier* item = At(initializers, index))
        item->SetKeyValue(position, component, value);
}
void CSingleEmitter::SetModifierKeyValue(std::uint32_t index, float position, const char* component, float value)
{
    if (IParticleModifier* item = At(modifiers, index))
        item->SetKeyValue(position, component, value);
}

// Overwrites the material set pointer without releasing an earlier one, so both callers reset the
// render parameters first. The set refers to the record and slot held in this emitter, which is
// why they are filled in before this call. If SetMaterials fails, the new set stays in the
// parameters until the next reset.
bool CParticleEmitter::BuildMaterial(std::uint32_t slotCount)
{
    CParticleSystemManager* manager = GetManager();
    renderParams.materialSet = new (std::nothrow) CMultiMaterial(manager ? manager->GetRasterizer() : nullptr);
    if (!renderParams.materialSet)
        return false;
    return renderParams.materialSet->SetMaterials(&renderParams.record, 1, slotCount ? &renderParams.slot : nullptr,
                                                   slotCount);
}

bool CParticleEmitter::InitDefaults()
{
    Clear();
    // This clears the emitter a second time through the virtual Clear, so the material and the
    // renderer can't be created any earlier than below.
    bool ok = CSingleEmitter::InitDefaults();
    gridOffset[0] = gridOffset[1] = 0.0f;
    cellSize[0] = cellSize[1] = 1.0f;
    rows = 1;
    columns = 1;
    sort = PARTICLE_SORT_NONE;
    // The chain stops at the first failure, and whatever was built by then is released by the
    // Clear that follows.
    ok = ok && BuildMaterial(0) && SetRenderer("BILLBOARD");
    if (!ok)
        Clear();
    return ok;
}

void CParticleEmitter::Clear()
{
    // The renderer belongs to the manager and may be shared with other emitters, so this gives
    // back one reference instead of deleting it.
    if (renderer)
        renderer->Release();
    renderer = nullptr;
    renderParams.Reset();
    CSingleEmitter::Clear();
}

// Reads the single-emitter keys first, then the grid, and last the renderer and material, which
// are the steps that can fail. Any failure leaves the emitter cleared and unloaded.
bool CParticleEmitter::ReadDefinition(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    bool ok = ReadSingle(block);
    if (ok) {
        SetSort(block.GetString("SORT", "NONE"));
        const DefinitionBlock::CDefNodeRef mapping = block.GetChild("MAPPING_INFO");
        const float offset[2] = {mapping.GetFloat("OFFSET_X", 0.0f), mapping.GetFloat("OFFSET_Y", 0.0f)};
        const float scale[2] = {mapping.GetFloat("SCALE_X", 1.0f), mapping.GetFloat("SCALE_Y", 1.0f)};
        // Cells go in as rows then columns, while offset and scale go in as x then y;
        // SetMappingInfo pairs them up crosswise.
        const std::uint32_t cells[2] = {mapping.GetUInt("ROWS", 1), mapping.GetUInt("COLUMNS", 1)};
        SetMappingInfo(offset, scale, cells);
        ok = SetRenderer(block.GetString("RENDERER", "NULL")) &&
             SetRenderParams(block.GetBool("SOFT_PARTICLES", false), block.GetString("SRC_BLEND", "SRC_ALPHA"),
                             block.GetString("DST_BLEND", "INV_SRC_ALPHA"), block.GetBool("NO_Z_TEST", false),
                             block.GetString("TEXTURE", nullptr), block.GetInt("SUBLAYER_ID", 0));
    }
    if (!ok) {
        Clear();
        return false;
    }
    loaded = true;
    return true;
}

bool CParticleEmitter::SetRenderParams(bool soft, const char* sourceBlend, const char* destBlend, bool noDepthTest,
                                       const char* texture, std::int32_t sublayer)
{
    // Starts from blank parameters, so flags and a texture from an earlier call don't carry over
    // into the new material.
    renderParams.Reset();
    SMaterialRecord& record = renderParams.record;
    record.materialType = kForwardMaterialType;
    if (soft)
        record.flags |= kMaterialFlagSoftAlpha;
    record.sourceBlend = BlendFactorFromName(sourceBlend ? sourceBlend : "");
    record.destBlend = BlendFactorFromName(destBlend ? destBlend : "");
    // The record holds unsigned values; GetSublayer casts back, so a negative sublayer survives
    // the round trip.
    record.values[1] = static_cast<std::uint32_t>(sublayer);
    // Any pair other than ONE and ZERO mixes with what is already drawn and needs both flags. Null
    // blend names are looked up as an empty name.
    if (record.sourceBlend != kBlendOne || record.destBlend != kBlendZero)
        record.flags |= kMaterialFlagTranslucent | kMaterialFlagBlend;
    if (noDepthTest)
        record.flags |= kMaterialFlagNoDepthTest;
    std::uint32_t slotCount = 0;
    if (texture) {
        // A name longer than the slot's buffer is cut to fit and still ends in a zero.
        std::snprintf(renderParams.slot.name, sizeof renderParams.slot.name, "%s", texture);
        renderParams.slot.usage = 1;
        record.textureMask |= 1;
        record.textureSlotCount = 1;
        slotCount = 1;
    }
    return BuildMaterial(slotCount);
}

void CParticleEmitter::SetMappingInfo(const float* offset, const float* scale, const std::uint32_t* cells)
{
    // A grid without cells would give an endless cell size and a cell index
    // taken modulo zero in the renderers.
    rows = cells[0] ? cells[0] : 1;
    columns = cells[1] ? cells[1] : 1;
    gridOffset[0] = offset[0];
    gridOffset[1] = offset[1];
    // Columns divide the width and rows the height: a scale of 1 by 1 with 2 rows and 4 columns
    // gives cells of 0.25 by 0.5.
    cellSize[0] = scale[0] / static_cast<float>(columns);
    cellSize[1] = scale[1] / static_cast<float>(rows);
}

void CParticleEmitter::SetSort(const char* name) { sort = SortFromName(name); }

// Gives up the old reference before asking for the new renderer. The pointer is assigned even when
// the lookup fails, so it can't be left pointing at the released one; the emitter then has no
// renderer at all.
bool CParticleEmitter::SetRenderer(const char* name)
{
    if (renderer)
        renderer->Release();
    CParticleSystemManager* manager = GetManager();
    renderer = manager ? manager->GetRendererByName(name) : nullptr;
    return renderer != nullptr;
}

// The archetype is null afterwards, since nothing here creates one; it is filled in by
// ReadDefinition.
bool CEmittersEmitter::InitDefaults()
{
    Clear();
    return CSingleEmitter::InitDefaults();
}

void CEmittersEmitter::Clear()
{
    // The archetype is owned outright, unlike a renderer, so it is deleted along with everything
    // below it.
    delete archetype;
    archetype = nullptr;
    CSingleEmitter::Clear();
}

bool CEmittersEmitter::ReadDefinition(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    // Its particles are the carriers: one emitter instance each.
    bool ok = ReadSingle(block, kMaxCarriedEmitters);
    if (ok) {
        CParticleSystemManager* manager = GetManager();
        // Both blocks must be there: a carrier with nothing to carry is broken data.
        const DefinitionBlock::CDefNodeRef emitters = block.GetChild("EMITTER_ARQUETYPE").GetChild("EMITTERS");
        // The archetype may be a group, in which case each carrier particle stands for all of its
        // members.
        archetype = manager && !emitters.IsEmpty() ? manager->CreateEmitterDef(owner, emitters) : nullptr;
        ok = archetype != nullptr;
    }
    if (!ok) {
        Clear();
        return false;
    }
    loaded = true;
    return true;
}

// Reading drops the current members, so members have to be added after this call, as
// CreateEmitterDef does.
bool CEmittersGroup::ReadDefinition(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    return CBaseEmitter::ReadDefinition(block);
}

// Deleting a member runs its own Clear through the virtual destructor, so nested groups and
// on-death emitters go with it.
void CEmittersGroup::Clear()
{
    for (CBaseEmitter* member : members)
        delete member;
    members.clear();
    CBaseEmitter::Clear();
}

bool CEmittersGroup::AddEmitter()
{
    CParticleSystemManager* manager = GetManager();
    CBaseEmitter* emitter = manager ? manager->NewEmitterDefByName(owner, "PARTICLES") : nullptr;
    // The emitter joins the group only once its defaults are in place. A failed one is deleted
    // here, and deleting null does nothing.
    if (!emitter || !emitter->InitDefaults()) {
        delete emitter;
        return false;
    }
    members.push_back(emitter);
    return true;
}

bool CEmittersGroup::RemoveEmitter(std::uint32_t index)
{
    if (index >= members.size())
        return false;
    delete members[index];
    // The slot is closed up, so the members behind it change index.
    members.erase(members.begin() + index);
    return true;
}

// An unknown type and a failed allocation both give null, and callers can't tell them apart. The
// caller owns the result, which is neither read nor set to its defaults yet.
CBaseEmitter* CParticleSystemManager::NewEmitterDef(CParticleSystem* owner, std::uint32_t type)
{
    switch (type) {
    case EMITTER_TYPE_PARTICLES: return new (std::nothrow) CParticleEmitter(owner);
    case EMITTER_TYPE_EMITTERS: return new (std::nothrow) CEmittersEmitter(owner);
    case EMITTER_TYPE_GROUP: return new (std::nothrow) CEmittersGroup(owner);
    default: return nullptr;
    }
}

CBaseEmitter* CParticleSystemManager::NewEmitterDefByName(CParticleSystem* owner, const char* name)
{
    return NewEmitterDef(owner, EmitterTypeFromName(name));
}

// The EMITTER_TYPE key picks the class, and that class then reads the same block. Null means an
// unknown type, no memory or a failed read, and in each case nothing is left allocated.
CBaseEmitter* CParticleSystemManager::ReadEmitterDef(CParticleSystem* owner, const DefinitionBlock::CDefNodeRef& block)
{
    CBaseEmitter* emitter = NewEmitterDefByName(owner, block.GetString("EMITTER_TYPE", ""));
    if (emitter && !emitter->ReadDefinition(block)) {
        delete emitter;
        emitter = nullptr;
    }
    return emitter;
}

// A single child is returned directly, with no group around it, and its failure is the caller's
// failure. With any other number of children a group is returned, and children that fail to read
// are left out: three children with one bad give a group of two. An empty list gives an empty
// group, not null.
CBaseEmitter* CParticleSystemManager::CreateEmitterDef(CParticleSystem* owner, const DefinitionBlock::CDefNodeRef& emitters)
{
    const std::uint32_t count = emitters.GetChildCount();
    if (count == 1)
        return ReadEmitterDef(owner, emitters.GetChildAt(0));
    auto* group = new (std::nothrow) CEmittersGroup(owner);
    if (!group)
        return nullptr;
    // The group takes its position and time keys from the EMITTERS block itself. This must come
    // before the members are added, because reading clears them.
    group->ReadDefinition(emitters);
    group->members.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (CBaseEmitter* member = ReadEmitterDef(owner, emitters.GetChildAt(i)))
            group->members.push_back(member);
    return group;
}

// Creates each kind of renderer on first use and hands out the same one afterwards. Each
// successful call adds a reference that the caller must release, as CParticleEmitter does in Clear
// and SetRenderer.
IParticleRenderer* CParticleSystemManager::GetRenderer(std::uint32_t type)
{
    IParticleRenderer** slot = type == PARTICLE_RENDERER_BILLBOARD ? &billboardRenderer
                               : type == PARTICLE_RENDERER_TRAIL   ? &trailRenderer
                                                                   : nullptr;
    if (!slot)
        return nullptr;
    // A failed creation leaves the slot null, so the next request tries again. The cast is sound
    // because just the two types matched above get this far.
    if (!*slot)
        *slot = CreateParticleRenderer(static_cast<EParticleRendererType>(type), GetRasterizer());
    if (*slot)
        (*slot)->AddRef();
    return *slot;
}

IParticleRenderer* CParticleSystemManager::GetRendererByName(const char* name)
{
    return GetRenderer(RendererTypeFromName(name));
}

} // namespace Engine
