#pragma once
// A list of buff grants read from a BUFF block, held as a second base by
// the definitions (and components) that hand out buffs, with the record of
// what they applied: the buffs given to each target and the targets
// themselves, so that a CLEAN_ON_DESTROY list takes its buffs back when it
// is released.

#include "core/defs/DefNode.h"
#include "core/defs/ParamMap.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CBuff;
class CEntity;
class CGameInfo;
struct SBuffInfo;

struct SBuffEntry {
    // Found by NAME in the game info; not owned, never null once loaded.
    const SBuffInfo* buff = nullptr;
    float time = 0.0f;
    // Credit the buff to the top of the source's parent chain.
    bool getTopOwner = true;
    // MODIFIER, DAMAGE, DAMAGE_TIME, INHERIT_DAMAGE, DAMAGE_FACTOR, POISON, FIRE.
    CParamMap params;
};

class IBuffRegister {
public:
    IBuffRegister() = default;
    IBuffRegister(const IBuffRegister&) = delete;
    IBuffRegister& operator=(const IBuffRegister&) = delete;
    // Takes back what it applied first (with CLEAN_ON_DESTROY).
    virtual ~IBuffRegister() { ReleaseBuffs(); }

    // Appends one entry per unnamed child, then reads CLEAN_ON_DESTROY. An
    // entry whose NAME the game info does not know is skipped with a line
    // on stderr naming the archetype. True when a game info was given.
    bool LoadBuffs(const DefinitionBlock::CDefNodeRef& block, const CGameInfo* gameInfo,
                   const std::string& archetypeName = std::string());
    // Appends copies of the entries to the other and gives it the flag.
    void CopyBuffsTo(IBuffRegister& other) const;
    // Gives every entry to the target when it lives and has BUFFS; a buff
    // refused there is not recorded.
    void ApplyBuffs(const CHandle<CEntity>& source, const CHandle<CEntity>& target);
    // Takes back what this register gave the living target; with forget, the
    // target's first place in the affected list goes too.
    void RemoveBuffsFrom(const CHandle<CEntity>& target, bool forget);
    // From every affected target in order, then the affected list is emptied.
    void RemoveAllBuffs();
    // With CLEAN_ON_DESTROY, RemoveAllBuffs; otherwise the buffs given run
    // their own course.
    void ReleaseBuffs();

    bool IsCleanOnDestroy() const { return cleanOnDestroy; }
    const std::vector<SBuffEntry>& GetBuffEntries() const { return entries; }
    const std::map<std::uint16_t, std::vector<CHandle<CBuff>>>& GetAppliedBuffs() const { return applied; }
    const std::vector<CHandle<CEntity>>& GetAffectedEntities() const { return affected; }

private:
    bool cleanOnDestroy = false;
    std::vector<SBuffEntry> entries;
    // By the 16-bit id of the entity that received them.
    std::map<std::uint16_t, std::vector<CHandle<CBuff>>> applied;
    // One per buff given, in that order: a target can stand in it more than once.
    std::vector<CHandle<CEntity>> affected;
};
