#pragma once
// The runtime side of an action list, carried by the components (and nodes,
// and skills) that run actions: made from the definition side at Init,
// updated, performed and stopped by tag, cleared at Deinit.

#include "game/world/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

class CEntity;
class IAction;
class IActionDef;
class IActionDefHandler;

class IActionHandler {
public:
    IActionHandler() = default;
    IActionHandler(const IActionHandler&) = delete;
    IActionHandler& operator=(const IActionHandler&) = delete;
    // Frees only the list: the owner deletes the actions with ClearActions
    // from its Deinit, before the handler goes.
    virtual ~IActionHandler() = default;

    // Keeps the definition's list (not owned); its RANDOM flag drives
    // performing and stopping.
    void SetDefHandler(const IActionDefHandler* handler);
    // One runtime action per definition, or with a seed whose low 16 bits
    // are not 0 the subset that seed chooses; always true.
    bool CreateActions(const std::vector<IActionDef*>& defs, std::uint32_t seed);
    // A new action of the kind bound to the definition and this handler;
    // null for an unknown or unregistered kind.
    IAction* CreateAction(std::int32_t kind, const IActionDef* def);
    // Deletes every action and empties the list.
    void ClearActions();
    // The actions whose definition's tag equals the tag, in list order; every
    // action for an empty tag.
    void SelectActionsByName(const std::string& tag, std::vector<IAction*>& out) const;
    bool HasActionsNamed(const std::string& tag) const;
    // The selection: one of it picked by the program-wide generator on a
    // RANDOM list, all of it otherwise. The angle override and the level are
    // optional.
    void PerformActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, const float* angleOverride,
                        const std::uint32_t* level, const std::string& tag);
    // The same selection; on a RANDOM list only the one at the last pick.
    void StopActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, const std::string& tag);
    // Updates every action; the finished flag latches once any reports done.
    void UpdateActions(const CHandle<CEntity>& performer, float dt);

    const IActionDefHandler* GetDefHandler() const { return defHandler; }
    const std::vector<IAction*>& GetActions() const { return actions; }
    std::uint32_t GetLastPick() const { return lastPick; }
    bool IsFinished() const { return finished; }

private:
    // The selection's action at the index; null past its end.
    IAction* FindSelected(const std::string& tag, std::uint32_t index) const;

    std::vector<IAction*> actions; // owned, deleted by ClearActions
    const IActionDefHandler* defHandler = nullptr;
    // Index into the selection of the last random perform.
    std::uint32_t lastPick = 0;
    bool finished = false;
};
