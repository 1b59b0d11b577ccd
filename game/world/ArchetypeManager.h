#pragma once
// Shell: only the members the component definitions use so far; the
// archetype loading, the name and id look-ups, acquisition and the hot
// reload are completed in place.

#include "core/defs/DefNode.h"

#include <string>

class CArchetypeManager;
class CDropDefsOwner;
class CPhysicWorld;
class IComponentDef;
class IMetaManager;

// Makes the definitions of component kinds that the definition factory does
// not know (the client-only ones): a new loaded definition or null.
using FComponentDefFallback = IComponentDef* (*)(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                                 const std::string& archetypeName);

class CArchetypeManager {
public:
    CArchetypeManager(IMetaManager* metaManager, CPhysicWorld* physicWorld, CDropDefsOwner* dropDefsOwner,
                      FComponentDefFallback fallbackFactory)
        : dropDefsOwner(dropDefsOwner), physicWorld(physicWorld), fallbackFactory(fallbackFactory),
          metaManager(metaManager)
    {
    }
    CArchetypeManager(const CArchetypeManager&) = delete;
    CArchetypeManager& operator=(const CArchetypeManager&) = delete;
    virtual ~CArchetypeManager() = default;

    // What the fallback factory makes of the block; null without one.
    IComponentDef* CreateFallbackComponentDef(const DefinitionBlock::CDefNodeRef& block,
                                              const std::string& archetypeName)
    {
        return fallbackFactory ? fallbackFactory(this, block, archetypeName) : nullptr;
    }

private:
    // Kept for the members still to come (their getters, the archetype load).
    [[maybe_unused]] CDropDefsOwner* dropDefsOwner; // not owned
    [[maybe_unused]] CPhysicWorld* physicWorld;     // not owned
    FComponentDefFallback fallbackFactory;
    [[maybe_unused]] IMetaManager* metaManager; // not owned
};
