#pragma once
// The runtime side of an action list, carried by the components (and nodes,
// and skills) that run actions: made from the definition side at Init,
// updated, performed and stopped by name, cleared at Deinit.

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
    // One runtime action per definition (seed 0), or a random subset chosen
    // by the seed; always true.
    bool CreateActions(const std::vector<IActionDef*>& defs, std::uint16_t seed);
    // Deletes every action and empties the list.
    void ClearActions();
    // The actions whose tag equals the name (all for an empty name): one of
    // them picked at random on a RANDOM list, all of them otherwise. The angle
    // override and the level are optional.
    void PerformActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, const float* angleOverride,
                        const std::uint32_t* level, const std::string& name);
    // The same selection; on a RANDOM list only the last pick.
    void StopActions(const CHandle<CEntity>& performer, const CHandle<CEntity>& other, const std::string& name);
    // Updates every action; the completed flag latches once any reports done.
    void UpdateActions(const CHandle<CEntity>& performer, float dt);

    const IActionDefHandler* GetDefHandler() const { return defHandler; }
    bool IsCompleted() const { return completed; }

private:
    std::vector<IAction*> actions; // owned, deleted by ClearActions
    const IActionDefHandler* defHandler = nullptr;
    // Index into the selection of the last random perform.
    [[maybe_unused]] std::uint32_t lastPick = 0;
    bool completed = false;
};
