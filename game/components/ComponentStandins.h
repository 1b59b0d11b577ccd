#pragma once
// Stand-ins for what the component definitions ask of subsystems not built
// yet. Each goes when its subsystem lands.

#include "game/components/StatValue.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CArchetypeManager;
class IComponent;
class CRandom;
class IActionDef;

// The resource handles named by the animation events of a graph (sounds,
// particles), acquired for the definition that plays it. Stand-in: the
// animation events are not read yet, so nothing is added and nothing fails.
bool AcquireAnimationEventResources(CArchetypeManager* manager, std::int32_t graphHandle,
                                    std::vector<std::int32_t>& handles);
// Gives back what the call above added and empties the list.
void ReleaseAnimationEventResources(CArchetypeManager* manager, std::vector<std::int32_t>& handles);

// A brain's special state (stunned, feared, charmed ...). Stand-in: holds
// nothing until the brains' behaviour lands.
class CSpecialBrainState {};

// The patrol state of a behaviour-tree brain. Stand-in: holds nothing until
// the brains' behaviour lands.
class CIdleStatePatrol {};

// The oriented box of a BOX trigger. Stand-in: holds nothing until the
// trigger's behaviour lands.
class COrientedBox {};

// An action definition's stat listing: adds its stat changes, with the
// caller's value, into the map. Stand-in: the action definitions are not
// built yet, so nothing is added.
void ListActionDefStats(const IActionDef& def, std::map<EStatType, float>& stats, std::int32_t value);

// How many of n action definitions a random action list makes: 1 below 2;
// else one draw in [0, 1] picks 2 to min(n, 3) above 0.9, 1 to min(n, 2)
// otherwise. Stand-in until the action lists land with their own.
std::uint32_t PickRandomActionCount(std::uint32_t n, CRandom& random);
// Appends the first count of the indices 0 .. n - 1 shuffled by the
// generator. Stand-in until the action lists land with their own.
void PickRandomActionIndices(std::vector<std::uint32_t>& out, std::uint32_t n, std::uint32_t count, CRandom& random);

// The operations of other components that picking up, using and dropping an
// item call, and whose own work has not landed (health's Heal, the god's
// AddCharge, the go-to brain's and the life time's Restart, the life time's
// SetWaitingForPlayer, the physics component's DelayActivation): each body
// here tells the watcher, when there is one (the tests), which component was
// asked what ("Heal 12"), and changes nothing else.
class IComponentCallWatcher {
public:
    virtual void OnComponentCall(const IComponent& component, const std::string& call) = 0;

protected:
    ~IComponentCallWatcher() = default;
};
void SetComponentCallWatcher(IComponentCallWatcher* watcher);
