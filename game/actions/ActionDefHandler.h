#pragma once
// The definition side of an action list: the action definitions read from an
// ACTIONS block, with its RANDOM flag. Carried by the definitions whose
// components run actions.

#include "core/defs/DefNode.h"

#include <vector>

class CArchetypeManager;
class IActionDef;

class IActionDefHandler {
public:
    IActionDefHandler() = default;
    IActionDefHandler(const IActionDefHandler&) = delete;
    IActionDefHandler& operator=(const IActionDefHandler&) = delete;
    // Releases the definitions' resources; owners delete them with ClearActions.
    virtual ~IActionDefHandler();

    // Reads RANDOM and one definition per unnamed child; always true.
    bool LoadActions(const DefinitionBlock::CDefNodeRef& block, CArchetypeManager* manager);
    void ClearActions();
    // True only when every definition acquired its resources.
    bool AcquireResources();
    void ReleaseResources();
    // The definition pointers (not the definitions), for CreateActions.
    void CopyActionDefs(std::vector<IActionDef*>& out) const;

    bool IsRandom() const { return random; }

private:
    std::vector<IActionDef*> definitions; // owned
    bool random = false;
};
