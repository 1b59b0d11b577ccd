/*
 * Turns a definition file into an archetype's settings and component definitions, then fills the
 * gaps from its base. Parse reads the keys and records which were absent; ResolveBase later copies
 * those from the base and shares its definitions, so the manager must have loaded the base by
 * then. Resources come afterwards, loaded once for a count of users. A reload drops resources and
 * definitions, reads the file again and restores the count, leaving a derived archetype to resolve
 * and reacquire in RefreshAfterReload.
 */
#include "game/world/Archetype.h"

#include "core/files/FileSystem.h"
#include "core/files/Resource.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefSet.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/GameDefs.h"
#include "game/world/MetaManager.h"
#include "game/world/physics/CollisionGroup.h"

#include <sys/stat.h>

#include <new>

std::uint64_t GetFileModificationTime(const char* path)
{
    if (!path)
        return 0;
    CFileSystem* fileSystem = GetFileSystem();
    // The packs hold data paths; what they hold is what loads, and it never
    // changes under a running game.
    if (fileSystem && fileSystem->IsInPack(path))
        return 0;
    // Built whole: a path cut to a buffer could name another file.
    std::string full = fileSystem ? fileSystem->GetDataRoot() : std::string();
    full += GetDataCommonFolder();
    full += path;
    struct stat status = {};
    // A negative time would turn into a huge unsigned number, so it counts as unreadable.
    if (::stat(full.c_str(), &status) != 0 || status.st_mtime < 0)
        return 0;
    return static_cast<std::uint64_t>(status.st_mtime);
}

bool LoadDataDefFile(DefinitionBlock::CDefNodeRef& root, const char* path)
{
    root.Release();
    if (!path || !*path)
        return false;
    return root.LoadDefFile(path, -1, false) || root.LoadDefFile(path, -1, true);
}

CArchetype::CArchetype(CArchetypeManager* manager, std::uint16_t id) : manager(manager), id(id) {}

CArchetype::~CArchetype() { Clear(); }

bool CArchetype::LoadFromFile(const char* path)
{
    DefinitionBlock::CDefNodeRef root;
    if (!LoadDataDefFile(root, path))
        return false;
    // Recorded even if the parse then fails: a reloaded archetype with a broken file is compared
    // against this time and is read again once the file changes.
    filePath = path;
    fileTime = GetFileModificationTime(path);
    return Parse(root);
}

// Gives each setting its default when the key is absent, so no value from an earlier parse
// survives, and notes the absence in unset. The flag, not the value, decides inheritance: BOSS
// written as false stays false under a base that is a boss, whereas a missing BOSS becomes true.
void CArchetype::ReadKeys(const DefinitionBlock::CDefNodeRef& root)
{
    name = root.GetString("NAME", kDefaultName);
    baseName = root.GetString("BASE_ARCHETYPE", "");

    bool found = false;
    // An unknown name leaves found false just like a missing one, so both inherit from the base.
    entityProfile = CollisionGroupFromName(root.GetString("ENTITY_PROFILE", ""), found);
    unset.entityProfile = !found;
    defaultTeam = static_cast<std::uint8_t>(FactionFromName(root.GetString("DEFAULT_ENTITY_TEAM", ""), found));
    unset.defaultTeam = !found;
    extrapolationMode = ProjectileKindFromName(root.GetString("EXTRAPOLATION_MODE", ""), found);
    unset.extrapolationMode = !found;

    auto readInt = [&root](const char* key, std::int32_t fallback, std::int32_t& value, bool& isUnset) {
        value = root.GetInt(key, fallback);
        isUnset = !root.HasParam(key);
    };
    auto readBool = [&root](const char* key, bool fallback, bool& value, bool& isUnset) {
        value = root.GetBool(key, fallback);
        isUnset = !root.HasParam(key);
    };
    auto readFloat = [&root](const char* key, float fallback, float& value, bool& isUnset) {
        value = root.GetFloat(key, fallback);
        isUnset = !root.HasParam(key);
    };
    readInt("PRIORITY", 0, priority, unset.priority);
    readInt("ONLINE_REFRESH_RATE", 1, onlineRefreshRate, unset.onlineRefreshRate);
    maxExtrapolationMs = root.GetUInt("MAX_EXTRAPOLATION_MS", 100);
    unset.maxExtrapolationMs = !root.HasParam("MAX_EXTRAPOLATION_MS");
    readBool("ALLWAYS_UPDATE", false, alwaysUpdate, unset.alwaysUpdate);
    readBool("ALWAYS_PERSIST", false, alwaysPersist, unset.alwaysPersist);
    readBool("PERSIST_WITH_PARENT", false, persistWithParent, unset.persistWithParent);
    readBool("LAG_COMPENSATION", false, lagCompensation, unset.lagCompensation);
    readBool("PROYECTILE_LAG_COMPENSATION", false, projectileLagCompensation, unset.projectileLagCompensation);
    readBool("SIMPLE_ONLINE_ENTITY", false, simpleOnlineEntity, unset.simpleOnlineEntity);
    readBool("LERP_POS_ON_CLIENT", false, lerpPosOnClient, unset.lerpPosOnClient);
    readBool("HANDLE_UNDER_CURSOR", false, handleUnderCursor, unset.handleUnderCursor);
    readBool("INITIALLY_VISIBLE", true, initiallyVisible, unset.initiallyVisible);
    readBool("IS_PLAYER", false, isPlayer, unset.isPlayer);
    readBool("SEND_ROT_SPEED", true, sendRotSpeed, unset.sendRotSpeed);
    readBool("IGNORE_EVADE", false, ignoreEvade, unset.ignoreEvade);
    readBool("IGNORE_DELAY", false, ignoreDelay, unset.ignoreDelay);
    readBool("REGISTER_ONLY_CHILDREN", false, registerOnlyChildren, unset.registerOnlyChildren);
    readBool("BOSS", false, boss, unset.boss);
    readFloat("ONLINE_RADIUS", 1.0f, onlineRadius, unset.onlineRadius);
    readFloat("APPEARING_TIME", 0.0f, appearingTime, unset.appearingTime);

    rogueLikeTexture = root.GetString("ROGUE_LIKE_TEXTURE", kDefaultRogueLikeTexture);
    unset.rogueLikeTexture = !root.HasParam("ROGUE_LIKE_TEXTURE");
    rogueLikeColor = {root.GetFloat("ROGUE_LIKE_COLOR_R", 1.0f), root.GetFloat("ROGUE_LIKE_COLOR_G", 1.0f),
                      root.GetFloat("ROGUE_LIKE_COLOR_B", 1.0f), root.GetFloat("ROGUE_LIKE_COLOR_A", 1.0f)};
    // The colour is inherited as a whole: a file with only ROGUE_LIKE_COLOR_R at 0.5 gets (0.5, 1,
    // 1, 1) and takes no channel from its base.
    unset.rogueLikeColor = !root.HasParam("ROGUE_LIKE_COLOR_R") && !root.HasParam("ROGUE_LIKE_COLOR_G") &&
                           !root.HasParam("ROGUE_LIKE_COLOR_B") && !root.HasParam("ROGUE_LIKE_COLOR_A");
    readBool("ROGUE_LIKE_PLAYER_COLOR", false, rogueLikePlayerColor, unset.rogueLikePlayerColor);
}

bool CArchetype::Parse(const DefinitionBlock::CDefNodeRef& root)
{
    Clear();
    valid = true;
    ReadKeys(root);

    componentDefs = new (std::nothrow) CComponentDefSet(COMPONENT_NULL);
    valid = componentDefs && componentDefs->Load(manager, root.GetChild("COMPONENTS"), name);
    // A root has nothing to wait for; a derived archetype stays unusable until ResolveBase
    // succeeds.
    baseResolved = baseName.empty();
    if (valid) {
        RefreshPartFlags();
        // A root must name its collision group; a derived one may inherit it.
        if (baseName.empty() && unset.entityProfile)
            valid = false;
    }
    return valid;
}

void CArchetype::Clear()
{
    delete componentDefs;
    componentDefs = nullptr;
    base = nullptr;
    baseResolved = false;
    valid = false;
}

// Caches two answers of the definition set, so it has to run again when the set changes, as after
// InheritFrom. Without a set the archetype counts as client-only with no client part.
void CArchetype::RefreshPartFlags()
{
    hasClientPart = componentDefs && componentDefs->HasClientPart();
    clientOnly = !componentDefs || componentDefs->IsClientOnly();
}

// Copies a value only where this file left it out: with no PRIORITY here and 5 in the base, the
// default 0 becomes 5. The base must be resolved first, since its own gaps would otherwise pass on
// defaults instead of its ancestors' values.
void CArchetype::InheritKeys(const CArchetype& from)
{
    auto take = [](bool& isUnset, auto& value, const auto& inherited) {
        if (isUnset) {
            value = inherited;
            isUnset = false;
        }
    };
    take(unset.entityProfile, entityProfile, from.entityProfile);
    take(unset.extrapolationMode, extrapolationMode, from.extrapolationMode);
    take(unset.defaultTeam, defaultTeam, from.defaultTeam);
    take(unset.priority, priority, from.priority);
    take(unset.alwaysUpdate, alwaysUpdate, from.alwaysUpdate);
    take(unset.alwaysPersist, alwaysPersist, from.alwaysPersist);
    take(unset.persistWithParent, persistWithParent, from.persistWithParent);
    take(unset.lagCompensation, lagCompensation, from.lagCompensation);
    take(unset.projectileLagCompensation, projectileLagCompensation, from.projectileLagCompensation);
    take(unset.simpleOnlineEntity, simpleOnlineEntity, from.simpleOnlineEntity);
    take(unset.lerpPosOnClient, lerpPosOnClient, from.lerpPosOnClient);
    take(unset.onlineRefreshRate, onlineRefreshRate, from.onlineRefreshRate);
    take(unset.maxExtrapolationMs, maxExtrapolationMs, from.maxExtrapolationMs);
    take(unset.handleUnderCursor, handleUnderCursor, from.handleUnderCursor);
    take(unset.initiallyVisible, initiallyVisible, from.initiallyVisible);
    take(unset.isPlayer, isPlayer, from.isPlayer);
    take(unset.sendRotSpeed, sendRotSpeed, from.sendRotSpeed);
    take(unset.onlineRadius, onlineRadius, from.onlineRadius);
    take(unset.appearingTime, appearingTime, from.appearingTime);
    take(unset.ignoreEvade, ignoreEvade, from.ignoreEvade);
    take(unset.ignoreDelay, ignoreDelay, from.ignoreDelay);
    take(unset.registerOnlyChildren, registerOnlyChildren, from.registerOnlyChildren);
    take(unset.boss, boss, from.boss);
    take(unset.rogueLikeTexture, rogueLikeTexture, from.rogueLikeTexture);
    take(unset.rogueLikeColor, rogueLikeColor, from.rogueLikeColor);
    take(unset.rogueLikePlayerColor, rogueLikePlayerColor, from.rogueLikePlayerColor);
}

// Resolves the base before copying from it, so the values of the whole chain arrive through the
// nearest base. If A names B and B names A, A sets its base to B, B sets its own to A, and the
// second call on A finds base set but unresolved and answers false.
bool CArchetype::ResolveBase()
{
    if (baseResolved)
        return true;
    // Set while this chain is still being resolved further down (a cycle),
    // or left from an earlier failure.
    if (base)
        return false;
    // An unknown name leaves base null, so a later call looks it up again; a base that fails to
    // resolve stays set and keeps failing until Clear.
    base = manager ? manager->FindArchetype(baseName) : nullptr;
    if (!base || !base->ResolveBase())
        return false;
    InheritKeys(*base);
    if (componentDefs)
        componentDefs->InheritFrom(base->componentDefs);
    RefreshPartFlags();
    baseResolved = true;
    return true;
}

// If the first call fails, the count is 1 with nothing marked as loaded; the second raises it to
// 2, releases the partial result and tries again. Once loaded, further calls just count.
bool CArchetype::Acquire()
{
    // A definition of this archetype that acquires it again.
    if (acquiring)
        return true;
    acquiring = true;
    ++acquireCount;
    bool ok = true;
    if (!resourcesLoaded) {
        // Drops what a failed attempt left, so that every definition's own
        // count stays one per loaded state.
        if (acquireCount > 1)
            ReleaseResources();
        ok = AcquireResources();
        resourcesLoaded = ok;
    }
    acquiring = false;
    return ok;
}

void CArchetype::Release()
{
    // A surplus release is ignored; otherwise the unsigned count would wrap around.
    if (acquireCount == 0)
        return;
    if (--acquireCount == 0) {
        ReleaseResources();
        resourcesLoaded = false;
    }
}

// Takes the definitions first, then the texture, and touches neither the count nor
// resourcesLoaded. A failure keeps what was obtained so far, for ReleaseResources to drop. An
// empty texture name succeeds without a texture manager.
bool CArchetype::AcquireResources()
{
    if (!componentDefs || !componentDefs->AcquireResources())
        return false;
    if (rogueLikeTexture.empty())
        return true;
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    IResourceManager* textures = meta ? meta->GetTextureManager() : nullptr;
    if (!textures)
        return false;
    // A handle of -1 means none is held; the check keeps a repeated call from acquiring the
    // texture twice.
    if (rogueLikeTextureHandle == -1)
        rogueLikeTextureHandle = textures->Acquire(rogueLikeTexture.c_str());
    return rogueLikeTextureHandle != -1;
}

void CArchetype::ReleaseResources()
{
    if (rogueLikeTextureHandle != -1) {
        IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
        IResourceManager* textures = meta ? meta->GetTextureManager() : nullptr;
        if (textures)
            textures->Release(rogueLikeTextureHandle);
        rogueLikeTextureHandle = -1;
    }
    if (componentDefs)
        componentDefs->ReleaseResources();
}

// Releases before Clear, because ReleaseResources works through the definitions that Clear
// deletes. If the file then fails to load, the archetype stays in place but invalid, with its
// former keys and no definitions.
bool CArchetype::Reload()
{
    const std::uint32_t count = acquireCount;
    if (count != 0) {
        ReleaseResources();
        acquireCount = 0;
    }
    resourcesLoaded = false;
    Clear();
    // A copy, because LoadFromFile assigns filePath while still using the path it was given.
    const std::string path = filePath;
    const bool ok = LoadFromFile(path.c_str());
    // The users keep their acquisitions across the reload.
    acquireCount = count;
    reloaded = true;
    changedMark = false;
    baseResolved = baseName.empty();
    ++reloadCount;
    // A derived archetype acquires once its base has lent it the inherited
    // definitions (RefreshAfterReload): acquiring its own alone would leave
    // those unacquired, and its last release would drop them for the base.
    if (ok && baseResolved)
        ReacquireAfterReload();
    return ok;
}

// Loads once on behalf of the users already counted, so the count stays as it is. Calling it again
// after success does nothing; after a failure resourcesLoaded stays false and the next Acquire
// retries.
void CArchetype::ReacquireAfterReload()
{
    if (acquireCount != 0 && !resourcesLoaded && valid && componentDefs)
        resourcesLoaded = AcquireResources();
}

// Brings the base up to date first, then reloads this archetype if the base was reloaded without
// it, since its inherited values came from the old base. An archetype that Reload has cleared may
// have no base pointer yet; ResolveBase finds it by name.
void CArchetype::RefreshAfterReload()
{
    // Bases that form a cycle point at each other.
    if (refreshing)
        return;
    refreshing = true;
    if (base) {
        base->RefreshAfterReload();
        if (base->WasReloaded() && !reloaded)
            Reload();
    }
    if (reloaded) {
        ResolveBase();
        ReacquireAfterReload();
    }
    refreshing = false;
}

bool CArchetype::HasChangedOnDisk() const
{
    // A difference in either direction counts, so a file replaced by an older one is noticed too.
    // A file that stays in a pack reports 0 both times and is unchanged.
    if (GetFileModificationTime(filePath.c_str()) != fileTime)
        return true;
    return componentDefs && componentDefs->HasChangedOnDisk();
}

IComponentDef* CArchetype::GetComponentDef(EComponentType type) const
{
    return componentDefs ? componentDefs->GetDef(type) : nullptr;
}

const IComponentDef* CArchetype::FindComponentDef(EComponentType type, EComponentType wantedType) const
{
    return componentDefs ? componentDefs->FindDef(type, wantedType) : nullptr;
}

bool CArchetype::HasFocusPoint() const { return GetComponentDef(COMPONENT_FOCUS_POINT) != nullptr; }
