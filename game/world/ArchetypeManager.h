#pragma once
// The archetypes of one side (the server world's or the client world's):
// loaded once from "Archetypes/Index.def" with dense 16-bit ids in load
// order, found by name or id, acquired and released by count, and reloaded
// in place when their files change on disk. Also keeps the game-info tables.

#include "core/defs/DefNode.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CArchetype;
class CArchetypeManager;
class CArchetypeSet;
class CDropDefsOwner;
class CDropManagerDef;
class CGameInfo;
class CPhysicWorld;
class IComponentDef;
class IMetaManager;

// Makes the definitions of component kinds that the definition factory does
// not know (the client-only ones): a new loaded definition or null.
using FComponentDefFallback = IComponentDef* (*)(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& block,
                                                 const std::string& archetypeName);

class CArchetypeManager {
public:
    static constexpr const char* kIndexFile = "Archetypes/Index.def";
    static constexpr const char* kPreloadFile = "Archetypes/Preload.def";
    // Ids 0 to 0xFFFD: 0xFFFF stays the marker of no entity.
    static constexpr std::uint32_t kMaxArchetypes = 0xFFFE;

    CArchetypeManager(IMetaManager* metaManager, CPhysicWorld* physicWorld, CDropDefsOwner* dropDefsOwner,
                      FComponentDefFallback fallbackFactory);
    CArchetypeManager(const CArchetypeManager&) = delete;
    CArchetypeManager& operator=(const CArchetypeManager&) = delete;
    // Deletes the archetypes without releasing them: their users have.
    virtual ~CArchetypeManager();

    // Every file of the index (a file that fails is left out), then the
    // bases. False only when the index or the game info does not load.
    bool LoadArchetypes();
    // The new archetype under the next id, or null when the file fails or
    // its NAME is taken.
    CArchetype* LoadArchetypeFile(const char* path);
    // Every archetype is tried; true when all resolve.
    bool ResolveAllBases();
    // The game info's resources and every archetype of the preload list
    // (all are tried). False when the list is missing.
    bool PreloadArchetypes();
    void ReleasePreloadedArchetypes();
    void Clear();

    CArchetype* FindArchetype(const std::string& name) const;
    CArchetype* GetArchetype(std::uint16_t id) const;
    std::uint32_t GetArchetypeCount() const { return static_cast<std::uint32_t>(archetypes.size()); }
    bool AcquireArchetype(std::uint16_t id);
    void ReleaseArchetype(std::uint16_t id);
    // Virtual so that a test can record what the definitions acquire.
    virtual bool AcquireArchetypeByName(const std::string& name);
    virtual void ReleaseArchetypeByName(const std::string& name);

    // A new set owned by the caller, or null when the file does not load.
    CArchetypeSet* LoadArchetypeSet(const char* path);

    // Hot reload, first step: marks the archetypes whose files changed, and
    // every archetype derived from one of them, since the reload replaces
    // the definitions those share.
    void MarkChangedArchetypes();
    // Reloads the marked archetypes and every descendant of a reloaded one.
    bool ReloadChangedArchetypes();

    // What the fallback factory makes of the block; null without one.
    IComponentDef* CreateFallbackComponentDef(const DefinitionBlock::CDefNodeRef& block,
                                              const std::string& archetypeName);

    CDropManagerDef* GetDropDefs() const;
    CPhysicWorld* GetPhysicWorld() const { return physicWorld; }
    IMetaManager* GetMetaManager() const { return metaManager; }
    CGameInfo* GetGameInfo() const { return gameInfo; }
    bool IsLoaded() const { return loaded; }

private:
    // Whether a base of the archetype, through its chain, is marked changed.
    bool HasChangedAncestor(const CArchetype& archetype) const;

    bool loaded = false;
    std::vector<CArchetype*> archetypes; // owned; the index is the id
    std::map<std::string, std::uint16_t> names;
    CDropDefsOwner* dropDefsOwner; // not owned
    CPhysicWorld* physicWorld;     // not owned
    FComponentDefFallback fallbackFactory;
    IMetaManager* metaManager; // not owned
    CGameInfo* gameInfo = nullptr; // owned
};
