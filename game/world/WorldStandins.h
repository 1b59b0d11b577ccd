#pragma once
// Stand-ins until their own work lands: the start that a drop's physics
// component is given.
// WorldStandins.cpp also holds the stand-in bodies of the services that the
// world calls on the server component classes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

// What the world-event scripts ask of the level information until the world
// holds it.
class CWorld;
// A random event script of the world's act, for a usable that names none.
// Stand-in: no level information, so no name.
std::string PickActEventOf(CWorld& world);

// The level-info table. Stand-in until its file is read: no entries unless a
// test adds them.
struct SLevelInfoEntry {
    std::vector<std::string> dungeonTemplates;
};

class CLevelInfoManager {
public:
    virtual ~CLevelInfoManager() = default;

    // The dungeon template for the act, quest and three values; empty for none.
    // Stand-in: the template a test set for the act, else none.
    virtual std::string PickTemplate(CWorld* world, const std::string& act, std::uint8_t quest, std::int32_t a,
                                     std::int32_t b, std::int32_t c);
    // The act's entry of the index; null for none.
    const SLevelInfoEntry* FindLevel(const std::string& act, std::int32_t index) const;

    // Filling by hand, and what was asked, for the callers' tests.
    void AddLevel(const std::string& act, std::int32_t index, SLevelInfoEntry entry);
    void SetPickedTemplate(const std::string& act, const std::string& templateName);
    void Clear();
    struct SPickAsked {
        std::string act;
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
    };
    const std::vector<SPickAsked>& GetAskedPicks() const { return asked; }

private:
    std::map<std::pair<std::string, std::int32_t>, SLevelInfoEntry> levels;
    std::map<std::string, std::string> picks;
    std::vector<SPickAsked> asked;
};
