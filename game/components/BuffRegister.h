#pragma once
// A list of buff grants read from a BUFF block, held as a second base by
// the definitions that hand out buffs, with the record of what they applied:
// the buffs created on each entity and the entities themselves, so that a
// CLEAN_ON_DESTROY list takes its buffs back when it goes.

#include "core/defs/DefNode.h"
#include "core/defs/ParamMap.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <map>
#include <vector>

class CBuff;
class CEntity;
class CGameInfo;
struct SBuffInfo;

struct SBuffEntry {
    // Found by NAME in the game info; not owned.
    const SBuffInfo* buff = nullptr;
    float time = -1.0f;
    bool getTopOwner = true;
    // MODIFIER, DAMAGE, DAMAGE_TIME, INHERIT_DAMAGE, DAMAGE_FACTOR, POISON, FIRE.
    CParamMap params;
};

class IBuffRegister {
public:
    IBuffRegister() = default;
    IBuffRegister(const IBuffRegister&) = delete;
    IBuffRegister& operator=(const IBuffRegister&) = delete;
    // Takes back what it applied first (with CLEAN_ON_DESTROY), then the
    // members go, the entity list first.
    virtual ~IBuffRegister() { ReleaseBuffs(); }

    // CLEAN_ON_DESTROY and one entry per unnamed child; the names are looked
    // up in the game info. False without a game info.
    bool LoadBuffs(const DefinitionBlock::CDefNodeRef& block, const CGameInfo* gameInfo);
    // With CLEAN_ON_DESTROY, every buff applied comes off every entity it was
    // applied to; the record is emptied either way.
    void ReleaseBuffs();

    bool IsCleanOnDestroy() const { return cleanOnDestroy; }
    const std::vector<SBuffEntry>& GetBuffEntries() const { return entries; }
    const std::map<std::uint16_t, std::vector<CHandle<CBuff>>>& GetAppliedBuffs() const { return applied; }
    const std::vector<CHandle<CEntity>>& GetBuffedEntities() const { return entities; }

private:
    bool cleanOnDestroy = false;
    std::vector<SBuffEntry> entries;
    // By the 16-bit id of the entity that received them.
    std::map<std::uint16_t, std::vector<CHandle<CBuff>>> applied;
    // One per buff created, in that order: an entity can appear more than once.
    std::vector<CHandle<CEntity>> entities;
};
