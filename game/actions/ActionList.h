#pragma once
// Action lists: small effect objects read from an ACTIONS block and performed
// on request. Each list exists twice: the definitions (IActionDef, owned by an
// IActionDefHandler) loaded once per archetype or skill, and the runtime
// actions (IAction, owned by an IActionHandler) made from them per owner.

#include "core/defs/DefNode.h"
#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/StatValue.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CArchetypeManager;
class CEntity;
class CRandom;

enum EActionType : std::int32_t {
    ACTION_NONE = 0,
    ACTION_SPAWN = 1,
    ACTION_SHOOT = 2,
    ACTION_BUFF = 3,
    ACTION_STAT = 4,
    ACTION_HURT_SELF = 5,
    ACTION_REGISTER = 6,
    ACTION_BEHAVIOUR = 7,
    ACTION_DRAIN_HEALTH = 8,
    ACTION_TELEPORT = 9,
    ACTION_DAMAGE_HEAL_ENTITIES = 10,
    ACTION_IMPULSE_FORCE = 11,
    ACTION_DECOY = 12,
    ACTION_SEND_EVENT = 13,
};
constexpr std::int32_t kActionTypeCount = 14;

// The kind of a "TYPE" name, exact case; ACTION_NONE for any other (or none).
EActionType ActionTypeFromName(const char* name);

class IActionDef {
public:
    explicit IActionDef(CArchetypeManager* manager) : archetypeManager(manager) {}
    IActionDef(const IActionDef&) = delete;
    IActionDef& operator=(const IActionDef&) = delete;
    virtual ~IActionDef() = default;

    // Reads TAG; kinds call it first, then read their own keys.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& node);
    virtual void Clear() { ReleaseResources(); }
    virtual EActionType GetType() const = 0;
    virtual bool AcquireResources() { return true; }
    virtual void ReleaseResources() {}
    // Adds the stat changes the action makes at that level (item tooltips).
    virtual void CollectStatModifiers(std::map<EStatType, float>&, std::int32_t) const {}

    CArchetypeManager* GetArchetypeManager() const { return archetypeManager; }
    const std::string& GetTag() const { return tag; }

private:
    CArchetypeManager* archetypeManager;
    std::string tag;
};

class IAction {
public:
    IAction(const IActionDef* def, IActionHandler* handler) : def(def), handler(handler) {}
    IAction(const IAction&) = delete;
    IAction& operator=(const IAction&) = delete;
    virtual ~IAction() = default;

    virtual bool Init() { return true; }
    virtual void Clear() {}
    virtual EActionType GetType() const = 0;
    // The handles are weak and may be empty or dead; the angle override (a
    // yaw in radians) and the level are optional.
    virtual void Perform(CHandle<CEntity> /*performer*/, CHandle<CEntity> /*other*/, const float* /*angleOverride*/,
                         const std::uint32_t* /*level*/)
    {
    }
    // Undoes or cancels what Perform started.
    virtual void Stop(CHandle<CEntity> /*performer*/, CHandle<CEntity> /*other*/) {}
    virtual void Update(float /*dt*/) {}
    // True once a running action has ended.
    virtual bool IsFinished(CHandle<CEntity> /*performer*/) { return false; }

    // Not owned: the definition outlives the action.
    const IActionDef* GetDef() const { return def; }
    IActionHandler* GetHandler() const { return handler; }

private:
    const IActionDef* def;
    IActionHandler* handler;
};

// The constructors of one kind. The kinds fill the built-in table as they
// land; registering replaces an entry (tests put recording kinds there).
using ActionDefMaker = IActionDef* (*)(CArchetypeManager* manager);
using ActionMaker = IAction* (*)(const IActionDef* def, IActionHandler* handler);
struct SActionKindMakers {
    ActionDefMaker def = nullptr;
    ActionMaker action = nullptr;
};
// Gives back what was there before, to restore it; kinds outside 1..13 are ignored.
SActionKindMakers RegisterActionKind(std::int32_t kind, SActionKindMakers makers);

// A new empty definition of the kind; null for 0, unknown or unregistered kinds.
IActionDef* CreateActionDef(std::int32_t kind, CArchetypeManager* manager);

// How many of n definitions a seeded list makes: 1 below two (no draw); else
// a draw in [0, 1] above 0.9 gives RangeInt(2, min(n, 3)), any other
// RangeInt(1, min(n, 2)).
std::uint32_t PickRandomActionCount(std::uint32_t n, CRandom& random);
// Appends the first count of 0 .. n - 1 shuffled forwards: element k swaps
// with element RangeInt(0, k) for k = 1 .. n - 1.
void PickRandomActionIndices(std::vector<std::uint32_t>& out, std::uint32_t n, std::uint32_t count, CRandom& random);
