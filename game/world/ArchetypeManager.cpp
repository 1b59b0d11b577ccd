/*
 * Loads the archetypes listed in an index file, owns them, and finds them by id or name. An id is
 * a position in the archetypes vector and the name table stores that id, which works because
 * entries are appended and stay until Clear. Bases are resolved after the whole index is read, so
 * a base may be listed after its descendants. A hot reload first marks the changed archetypes and
 * then, in a separate call, rebuilds them in place, keeping their ids and addresses.
 */
#include "game/world/ArchetypeManager.h"

#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeSet.h"
#include "game/rules/DropDefsOwner.h"

#include <algorithm>
#include <cstdio>
#include <new>

// Stores the pointers without taking ownership; nothing is loaded until LoadArchetypes.
CArchetypeManager::CArchetypeManager(IMetaManager* metaManager, CPhysicWorld* physicWorld,
                                     CDropDefsOwner* dropDefsOwner, FComponentDefFallback fallbackFactory)
    : dropDefsOwner(dropDefsOwner), physicWorld(physicWorld), fallbackFactory(fallbackFactory),
      metaManager(metaManager)
{
}

CArchetypeManager::~CArchetypeManager() { Clear(); }

bool CArchetypeManager::LoadArchetypes()
{
    Clear();
    DefinitionBlock::CDefNodeRef index;
    loaded = LoadDataDefFile(index, kIndexFile);
    if (loaded) {
        gameInfo = new (std::nothrow) CGameInfo();
        loaded = gameInfo && gameInfo->Load(this);
    }
    if (loaded) {
        const std::uint32_t count = std::min(index.GetChildCount(), kMaxArchetypes);
        for (std::uint32_t i = 0; i < count; ++i) {
            const DefinitionBlock::CDefNodeRef entry = index.GetChildAt(i);
            // A file that fails is skipped and does not change loaded; an entry without FILE
            // passes an empty path, which is refused.
            LoadArchetypeFile(entry.GetString("FILE", ""));
        }
        ResolveAllBases();
    }
    return loaded;
}

// The id comes from the current size but is used up only on success, so ids have no gaps: if the
// third file fails, the fourth gets id 2. Of two archetypes with the same name, the first stays.
CArchetype* CArchetypeManager::LoadArchetypeFile(const char* path)
{
    if (archetypes.size() >= kMaxArchetypes)
        return nullptr;
    const auto id = static_cast<std::uint16_t>(archetypes.size());
    CArchetype* archetype = new (std::nothrow) CArchetype(this, id);
    if (!archetype)
        return nullptr;
    if (!archetype->LoadFromFile(path) || names.contains(archetype->GetName())) {
        delete archetype;
        return nullptr;
    }
    names.emplace(archetype->GetName(), id);
    archetypes.push_back(archetype);
    return archetype;
}

bool CArchetypeManager::ResolveAllBases()
{
    bool ok = true;
    for (CArchetype* archetype : archetypes)
        ok = archetype->ResolveBase() && ok;
    return ok;
}

bool CArchetypeManager::PreloadArchetypes()
{
    DefinitionBlock::CDefNodeRef list;
    if (!LoadDataDefFile(list, kPreloadFile))
        return false;
    bool ok = !gameInfo || gameInfo->AcquireResources(this);
    if (ok) {
        // The loop carries on after a failure, so the log lists the other failing names too. What
        // was acquired stays acquired until ReleasePreloadedArchetypes gives it back.
        const std::uint32_t count = list.GetChildCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::string name = list.GetChildAt(i).GetString("NAME", "");
            if (!AcquireArchetypeByName(name)) {
                // Names what is missing, so that a broken content set is found
                // from the log rather than from "the client failed".
                std::fprintf(stderr, "Preloading the archetype \"%s\" failed: it is missing or a resource it names is.\n",
                             name.c_str());
                ok = false;
            }
        }
    }
    return ok;
}

void CArchetypeManager::ReleasePreloadedArchetypes()
{
    DefinitionBlock::CDefNodeRef list;
    if (LoadDataDefFile(list, kPreloadFile)) {
        // Runs backwards, releasing in the reverse of the preload order. The index is unsigned, so
        // for three entries it counts from 3 to 1 and subtracts 1 inside the loop.
        for (std::uint32_t i = list.GetChildCount(); i > 0; --i)
            ReleaseArchetypeByName(list.GetChildAt(i - 1).GetString("NAME", ""));
    }
    if (gameInfo)
        gameInfo->ReleaseResources(this);
}

void CArchetypeManager::Clear()
{
    for (CArchetype* archetype : archetypes)
        delete archetype;
    archetypes.clear();
    names.clear();
    delete gameInfo;
    gameInfo = nullptr;
    loaded = false;
}

CArchetype* CArchetypeManager::FindArchetype(const std::string& name) const
{
    const auto found = names.find(name);
    return found == names.end() ? nullptr : archetypes[found->second];
}

CArchetype* CArchetypeManager::GetArchetype(std::uint16_t id) const
{
    return id < archetypes.size() ? archetypes[id] : nullptr;
}

bool CArchetypeManager::AcquireArchetype(std::uint16_t id)
{
    CArchetype* archetype = GetArchetype(id);
    return archetype && archetype->Acquire();
}

void CArchetypeManager::ReleaseArchetype(std::uint16_t id)
{
    if (CArchetype* archetype = GetArchetype(id))
        archetype->Release();
}

bool CArchetypeManager::AcquireArchetypeByName(const std::string& name)
{
    CArchetype* archetype = FindArchetype(name);
    return archetype && archetype->Acquire();
}

void CArchetypeManager::ReleaseArchetypeByName(const std::string& name)
{
    if (CArchetype* archetype = FindArchetype(name))
        archetype->Release();
}

// The caller owns the returned set; the manager keeps no pointer to it.
CArchetypeSet* CArchetypeManager::LoadArchetypeSet(const char* path)
{
    CArchetypeSet* set = new (std::nothrow) CArchetypeSet(this);
    if (set && !set->LoadFromFile(path)) {
        delete set;
        set = nullptr;
    }
    return set;
}

bool CArchetypeManager::HasChangedAncestor(const CArchetype& archetype) const
{
    // Bounded: unresolved bases may point at each other in a ring.
    const CArchetype* base = archetype.GetBase();
    for (std::size_t steps = 0; base && steps < archetypes.size(); ++steps) {
        if (base->IsMarkedChanged())
            return true;
        base = base->GetBase();
    }
    return false;
}

void CArchetypeManager::MarkChangedArchetypes()
{
    // Direct changes are marked in a pass of their own, because a derived archetype may stand
    // before its base in the list.
    for (CArchetype* archetype : archetypes) {
        if (archetype->HasChangedOnDisk())
            archetype->MarkChanged();
    }
    // Their descendants are reloaded with them, so their users must let go
    // of the shared definitions too.
    for (CArchetype* archetype : archetypes) {
        if (!archetype->IsMarkedChanged() && HasChangedAncestor(*archetype))
            archetype->MarkChanged();
    }
}

// The order of the loops matters: the files are read first, then bases are resolved against the
// new definitions, and usability is checked once both are done. The reloaded flags are cleared
// last, since a derived archetype looks at its base's flag during the refresh.
bool CArchetypeManager::ReloadChangedArchetypes()
{
    bool ok = true;
    for (CArchetype* archetype : archetypes) {
        if (archetype->IsMarkedChanged())
            ok = archetype->Reload() && ok;
    }
    for (CArchetype* archetype : archetypes)
        archetype->RefreshAfterReload();
    for (CArchetype* archetype : archetypes) {
        if (archetype->WasReloaded() && !archetype->IsUsable()) {
            std::fprintf(stderr,
                         "Reloading the archetype \"%s\" from \"%s\" failed: its entities wait for the file to be "
                         "mended.\n",
                         archetype->GetName().c_str(), archetype->GetFilePath().c_str());
        }
    }
    for (CArchetype* archetype : archetypes)
        archetype->ClearReloaded();
    return ok;
}

IComponentDef* CArchetypeManager::CreateFallbackComponentDef(const DefinitionBlock::CDefNodeRef& block,
                                                             const std::string& archetypeName)
{
    // Answers null when the constructor was given no factory.
    return fallbackFactory ? fallbackFactory(this, block, archetypeName) : nullptr;
}

CDropManagerDef* CArchetypeManager::GetDropDefs() const
{
    return dropDefsOwner ? dropDefsOwner->GetDropDefs() : nullptr;
}
