#pragma once
// A list of stat modifiers read from a STATSMODIF block, held by the classes
// that change stats (buffs, gods, skills, items) as a second base: it applies
// the list to entities, remembers them and takes the list back again.

#include "core/defs/DefNode.h"
#include "game/components/StatValue.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <optional>
#include <vector>

class CEntity;

// A modifier owner id no other holder has had; never 0. Registers and
// buffs draw from the same counter so that their modifiers never collide.
std::uint32_t NextStatModifierOwner();

// A fresh entry is invalid in stat, operation and priority; the block's
// defaults are the loader's.
struct SStatModifier {
    EStatType stat = STAT_INVALID;
    float value = 0.0f;
    EStatModifierOp operation = STAT_MODIFIER_OP_INVALID;
    EStatModifierPriority priority = STAT_PRIORITY_INVALID;
    // Changes the base for good instead of adding a modifier.
    bool permanent = false;
    // Above 0: a timed modifier that runs out.
    float lifeTime = 0.0f;
    float scaleFactor = 0.0f;
};

class IStatModifierRegister {
public:
    // Each register gets an owner id of its own, never 0.
    IStatModifierRegister();
    IStatModifierRegister(const IStatModifierRegister&) = delete;
    IStatModifierRegister& operator=(const IStatModifierRegister&) = delete;
    virtual ~IStatModifierRegister() { ReleaseStatModifiers(); }

    // One entry per unnamed child. A stat, operation or priority outside its
    // table (a missing STAT or TYPE among them) stops the load with false;
    // the entries read before it stay.
    bool LoadStatModifiers(const DefinitionBlock::CDefNodeRef& block);

    // Every entry onto the entity's stats (scaled by the level when one is
    // given), and the entity recorded; nothing for an empty handle or an
    // entity without stats.
    virtual void ApplyStatModifiers(const CHandle<CEntity>& entity, std::optional<std::uint32_t> level);
    // Takes the owned modifiers back from an entity it applied to, and
    // forgets its first record of it; false when it has no record of it.
    virtual bool RemoveStatModifiers(const CHandle<CEntity>& entity);

    // The owned modifiers off the entity; timed ones run out, permanent
    // changes stay.
    void RemoveFromEntity(const CHandle<CEntity>& entity);
    // Off every recorded entity; the entries stay.
    void UnregisterAll();
    // Off every recorded entity still alive, then every entry deleted.
    void ReleaseStatModifiers();
    // Appends the entries themselves, which the register takes over.
    void AddStatModifiers(std::vector<SStatModifier> entries);
    // Appends copies of the entries to the other register.
    void CopyStatModifiersTo(IStatModifierRegister& other) const;

    std::uint32_t GetOwnerId() const { return ownerId; }
    const std::vector<SStatModifier>& GetStatModifiers() const { return modifiers; }
    const std::vector<CHandle<CEntity>>& GetRegisteredEntities() const { return entities; }

private:
    std::vector<SStatModifier> modifiers;
    std::vector<CHandle<CEntity>> entities;
    // From a counter: an address cut to 32 bits could be shared by two registers.
    std::uint32_t ownerId;
};
