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

namespace {

std::vector<std::pair<CHandle<CEntity>, bool>>& PhysicsFlags()
{
    static std::vector<std::pair<CHandle<CEntity>, bool>> flags;
    return flags;
}

} // namespace

void SetEntityPhysicsFlag(CEntity& entity, bool on)
{
    auto& flags = PhysicsFlags();
    std::erase_if(flags, [](const auto& entry) { return !entry.first.IsValid(); });
    for (auto& entry : flags) {
        if (entry.first.Get() == &entity) {
            entry.second = on;
            return;
        }
    }
    flags.emplace_back(entity.GetHandle(), on);
}

bool GetEntityPhysicsFlag(const CEntity& entity)
{
    for (const auto& entry : PhysicsFlags()) {
        if (entry.first.Get() == &entity)
            return entry.second;
    }
    return true;
}
