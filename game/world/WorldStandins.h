#pragma once
// Stand-ins until their own work lands, each virtual or plain as its callers
// need: the run map that the server reaches through the world (virtual so that
// the server's tests can record what it asks of them), the start that a
// drop's physics component is given, the running buff, the god and the skill.
// WorldStandins.cpp also holds the stand-in bodies of the services that the
// world calls on the server component classes.

#include <cstddef>
#include <memory>
#include <cstdint>

// The wire record of the run map's state (GO_TO_MAP, UPDATE_DUNGEON_MASTER_INFO).
// Stand-in: its 108 bytes as they go out; the model writes its fields.
struct SRunInfo {
    static constexpr std::size_t kSize = 108;
    std::uint8_t bytes[kSize] = {};
};

class CDungeonMaster {
public:
    virtual ~CDungeonMaster() = default;
    // Completes the played node. Stand-in: nothing to complete.
    virtual void CompleteCurrentNode() {}
    // Fills a record made by SRunInfo's constructor. Stand-in: leaves it as it is.
    virtual void GetRunInfo(SRunInfo&) const {}
};

class CEntity;
template <typename T> class CHandle;
class CVector3;

// The physics component's hand-over of a drop's start: the velocity its body
// starts with and the entity it dropped from. Stand-in until the physics
// component lands: nothing moves; a watcher (the tests) hears each call.
class IDropStartWatcher {
public:
    virtual void OnDropStart(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner) = 0;

protected:
    ~IDropStartWatcher() = default;
};
void SetDropStartWatcher(IDropStartWatcher* watcher);
void StartDropBody(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner);

// The component operations that the entity and its manager call, until the
// server component classes are written: each class declares just those, with
// plain stand-in bodies (WorldStandins.cpp). Tests register subclasses under
// the types' ids.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <string>
#include <vector>

class CEntity;
class IComponentDef;

// A running buff. Stand-in: what was asked for it.
class CBuff : public CHandled<CBuff> {
public:
    CBuff(std::string name, float duration, std::uint16_t owner)
        : name(std::move(name)), duration(duration), owner(owner)
    {
    }
    std::string name;
    float duration;
    std::uint16_t owner;
};

// A god of the gods-and-skills rules. Stand-in: nothing to run; Stop is
// called before it is deleted.
class ILoa {
public:
    virtual ~ILoa() = default;
    virtual void Stop() {}
};

// A skill of the gods-and-skills rules. Stand-in: no skill definitions yet.
class CSkill {
public:
    virtual ~CSkill() = default;
};
// The skill of the name, owned by the caller. Stand-in: the game info has no
// skill definitions, so there is none.
CSkill* CreateSkill(const std::string& name);

// What the world-event scripts ask of the level information until the world
// holds it.
class CWorld;
// A random event script of the world's act, for a usable that names none.
// Stand-in: no level information, so no name.
std::string PickActEventOf(CWorld& world);
