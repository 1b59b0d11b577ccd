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

// The resource handles named by the animation events of a graph (sounds,
// particles), acquired for the definition that plays it. Stand-in: the
// animation events are not read yet, so nothing is added and nothing fails.
bool AcquireAnimationEventResources(CArchetypeManager* manager, std::int32_t graphHandle,
                                    std::vector<std::int32_t>& handles);
// Gives back what the call above added and empties the list.
void ReleaseAnimationEventResources(CArchetypeManager* manager, std::vector<std::int32_t>& handles);

// The patrol state of a behaviour-tree brain. Stand-in: holds nothing until
// the brains' behaviour lands.
class CIdleStatePatrol {};

// The operations of other components that picking up, using and dropping an
// item call, and whose own work has not landed (the god's AddCharge, the
// go-to brain's Restart, the physics component's DelayActivation, the
// frenzy's Activate that a buff calls): each body here tells the watcher,
// when there is one (the tests), which component was asked what
// ("AddCharge 12"), and changes nothing else.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);

// Stand-ins: the usable compound's SetUserInRange and ReleaseUser, and the
// inventory's EquipWeapon (which only stores the weapon) and
// DropCurrentWeapon. Each body tells the watcher what was asked
// ("SetUserInRange 1") and changes nothing else, until the usables and the
// weapon slot land.

class CComponentAttack;
class CComponentShoot;
class CEntity;
class CVector3;
template <typename T> class CHandle;

// What the brain asks of the shoot and attack components until their
// behaviour lands: a volley, the projectile's mass, whether a projectile or
// ray of the shooter still lives, and the start of an attack. Each call tells
// the watcher ("Shoot 0 0 10 1 0 - - - 0", "StartAttack 1") and answers from
// GetShootStandin(), which the tests set.
struct SShootStandin {
    bool shoots = true;
    float projectileMass = 1.0f;
    bool liveShot = false;
    bool attacks = true;
};
SShootStandin& GetShootStandin();
bool ShootVolley(CComponentShoot& shoot, const CVector3& direction, bool force, bool useMuzzleOffset,
                 const CHandle<CEntity>& weapon, const CVector3* origin, const CVector3* target, float randomRadius);
float GetShotProjectileMass(CComponentShoot& shoot);
bool HasLiveShot(const CComponentShoot& shoot);
bool StartAttackOf(CComponentAttack& attack, bool force);
