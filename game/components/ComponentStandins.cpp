#include "game/components/ComponentStandins.h"

#include "game/rules/ComponentCast.h"
#include "game/world/Entity.h"

#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

IComponentCallWatcher* componentCallWatcher = nullptr;

template <typename... Args> void Tell(const IComponent& component, const char* operation, const Args&... args)
{
    if (!componentCallWatcher)
        return;
    std::ostringstream call;
    call << operation;
    ((call << ' ' << args), ...);
    componentCallWatcher->OnComponentCall(component, call.str());
}

} // namespace

void SetComponentCallWatcher(IComponentCallWatcher* watcher) { componentCallWatcher = watcher; }

namespace {

std::vector<std::uint8_t>& SkillIds()
{
    static std::vector<std::uint8_t> ids;
    return ids;
}

std::map<const CComponentCast*, std::set<std::uint8_t>>& HeldSkills()
{
    static std::map<const CComponentCast*, std::set<std::uint8_t>> held;
    return held;
}

} // namespace

std::vector<std::uint8_t> GameInfoSkillIds(const CGameInfo*) { return SkillIds(); }
void SetGameInfoSkillIds(std::vector<std::uint8_t> ids) { SkillIds() = std::move(ids); }
bool CastHasSkill(const CComponentCast& cast, std::uint8_t skillId)
{
    const auto found = HeldSkills().find(&cast);
    return found != HeldSkills().end() && found->second.contains(skillId);
}
void CastAddSkill(CComponentCast& cast, std::uint8_t skillId)
{
    HeldSkills()[&cast].insert(skillId);
    Tell(cast, "AddSkill", int(skillId));
}
void ClearCastSkills() { HeldSkills().clear(); }
