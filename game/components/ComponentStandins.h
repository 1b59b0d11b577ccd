#pragma once
// Stand-ins for what the component definitions ask of subsystems not built
// yet. Each goes when its subsystem lands.

// The oriented box of a BOX trigger is the math library's.
#include "core/math/OrientedBox.h"

#include <cstdint>
#include <string>
#include <vector>

class CArchetypeManager;
class IComponent;

// The operations of other components that picking up, using and dropping an
// item call, and whose own work has not landed: each body here tells the
// watcher,
// when there is one (the tests), which component was asked what
// ("AddCharge 12"), and changes nothing else.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);

// What the skill usable asks of the gods-and-skills rules, not built yet.
// Stand-ins: the game info's skill ids in map order are the list set here
// (empty unless a test sets one); a cast component holds the skills added
// to it through CastAddSkill, which also tells the watcher ("AddSkill 3").
class CComponentCast;
class CGameInfo;
std::vector<std::uint8_t> GameInfoSkillIds(const CGameInfo* gameInfo);
void SetGameInfoSkillIds(std::vector<std::uint8_t> ids);
bool CastHasSkill(const CComponentCast& cast, std::uint8_t skillId);
void CastAddSkill(CComponentCast& cast, std::uint8_t skillId);
// Forgets every skill the stand-in cast components hold.
void ClearCastSkills();

// The entity's physics flag (sent to clients as a snapshot flag), which the
// entity does not hold yet. Stand-in: kept here per live entity, set (1)
// for an entity never changed.
class CEntity;
void SetEntityPhysicsFlag(CEntity& entity, bool on);
bool GetEntityPhysicsFlag(const CEntity& entity);
