#pragma once
// One archetype: the named template read from one definition file, with its
// entity-wide settings and its component definitions. A derived archetype
// names a base, takes every setting that its file leaves out from the base,
// and shares the base's definitions of every component type it lacks.

#include "core/defs/DefNode.h"
#include "core/math/Color.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <string>

class CArchetypeManager;
class CComponentDefSet;
class IComponentDef;

// Seconds since the epoch of the data file on disk ("DataCommon/" + path
// under the data root); 0 for a file the pack archives hold or one that
// cannot be examined.
std::uint64_t GetFileModificationTime(const char* path);

// A data definition file from the pack archives, or else from the data
// folders on disk (where the hot reload finds edited files).
bool LoadDataDefFile(DefinitionBlock::CDefNodeRef& root, const char* path);

class CArchetype {
public:
    static constexpr const char* kDefaultName = "DEFAULT_ARCHETYPE_NAME";
    static constexpr const char* kDefaultRogueLikeTexture = "Textures/RogueLike/Default.tex";

    CArchetype(CArchetypeManager* manager, std::uint16_t id);
    CArchetype(const CArchetype&) = delete;
    CArchetype& operator=(const CArchetype&) = delete;
    virtual ~CArchetype();

    // False, nothing changed, when the file does not load; else the parse.
    bool LoadFromFile(const char* path);
    bool Parse(const DefinitionBlock::CDefNodeRef& root);
    // Drops the definitions and the base; not valid.
    void Clear();
    // Inherits from the chain of bases, nearest first. False for an unknown
    // base, a cycle, or a base that does not resolve.
    bool ResolveBase();

    // Counted: the first acquisition loads the resources. While they are not
    // loaded whole, a further acquisition tries again and answers that
    // attempt; the count rises either way, so every acquisition is released.
    bool Acquire();
    void Release();
    bool AcquireResources();
    void ReleaseResources();

    // Hot reload: the file again, keeping id, address and acquire count.
    bool Reload();
    void RefreshAfterReload();
    bool HasChangedOnDisk() const;
    void MarkChanged() { changedMark = true; }
    bool IsMarkedChanged() const { return changedMark; }
    bool WasReloaded() const { return reloaded; }
    void ClearReloaded() { reloaded = false; }

    std::uint16_t GetId() const { return id; }
    const std::string& GetName() const { return name; }
    const std::string& GetBaseName() const { return baseName; }
    const std::string& GetFilePath() const { return filePath; }
    CArchetype* GetBase() const { return base; }
    CComponentDefSet* GetComponentDefSet() const { return componentDefs; }
    IComponentDef* GetComponentDef(EComponentType type) const;
    const IComponentDef* FindComponentDef(EComponentType type, EComponentType wantedType) const;
    bool HasFocusPoint() const;

    bool IsValid() const { return valid; }
    bool IsBaseResolved() const { return baseResolved; }
    bool IsUsable() const { return valid && baseResolved; }
    std::uint64_t GetFileTime() const { return fileTime; }
    std::uint64_t GetReloadCount() const { return reloadCount; }
    std::uint32_t GetAcquireCount() const { return acquireCount; }
    // Whether an acquisition has loaded the resources whole.
    bool AreResourcesLoaded() const { return resourcesLoaded; }
    std::int32_t GetRogueLikeTextureHandle() const { return rogueLikeTextureHandle; }

    std::uint8_t GetDefaultTeam() const { return defaultTeam; }
    std::int32_t GetPriority() const { return priority; }
    std::int32_t GetOnlineRefreshRate() const { return onlineRefreshRate; }
    bool IsAlwaysUpdate() const { return alwaysUpdate; }
    bool IsAlwaysPersist() const { return alwaysPersist; }
    bool IsPersistWithParent() const { return persistWithParent; }
    bool HasLagCompensation() const { return lagCompensation; }
    bool HasProjectileLagCompensation() const { return projectileLagCompensation; }
    bool IsInitiallyVisible() const { return initiallyVisible; }
    bool IgnoresEvade() const { return ignoreEvade; }
    bool IgnoresDelay() const { return ignoreDelay; }
    bool RegistersOnlyChildren() const { return registerOnlyChildren; }
    bool IsBoss() const { return boss; }
    float GetOnlineRadius() const { return onlineRadius; }
    bool SendsRotationSpeed() const { return sendRotSpeed; }
    bool IsSimpleOnlineEntity() const { return simpleOnlineEntity; }
    const std::string& GetRogueLikeTexture() const { return rogueLikeTexture; }
    const CColor& GetRogueLikeColor() const { return rogueLikeColor; }
    bool UsesRogueLikePlayerColor() const { return rogueLikePlayerColor; }
    bool IsClientOnly() const { return clientOnly; }
    std::int32_t GetEntityProfile() const { return entityProfile; }
    std::int32_t GetExtrapolationMode() const { return extrapolationMode; }
    std::uint32_t GetMaxExtrapolationMs() const { return maxExtrapolationMs; }
    bool LerpsPosOnClient() const { return lerpPosOnClient; }
    bool HandlesUnderCursor() const { return handleUnderCursor; }
    bool IsPlayer() const { return isPlayer; }
    float GetAppearingTime() const { return appearingTime; }
    bool HasClientPart() const { return hasClientPart; }

private:
    // The keys the file left out (or named outside their table), one flag each.
    struct SUnset {
        bool ignoreEvade = true;
        bool ignoreDelay = true;
        bool registerOnlyChildren = true;
        bool boss = true;
        bool entityProfile = true;
        bool defaultTeam = true;
        bool extrapolationMode = true;
        bool priority = true;
        bool alwaysUpdate = true;
        bool alwaysPersist = true;
        bool persistWithParent = true;
        bool lagCompensation = true;
        bool projectileLagCompensation = true;
        bool simpleOnlineEntity = true;
        bool onlineRefreshRate = true;
        bool maxExtrapolationMs = true;
        bool handleUnderCursor = true;
        bool lerpPosOnClient = true;
        bool initiallyVisible = true;
        bool isPlayer = true;
        bool sendRotSpeed = true;
        bool onlineRadius = true;
        bool appearingTime = true;
        bool rogueLikeTexture = true;
        bool rogueLikeColor = true;
        bool rogueLikePlayerColor = true;
    };

    void ReadKeys(const DefinitionBlock::CDefNodeRef& root);
    void InheritKeys(const CArchetype& from);
    void RefreshPartFlags();
    // The acquisition a reload owes its users, once the definitions are whole.
    void ReacquireAfterReload();

    bool valid = false;
    std::uint64_t fileTime = 0;
    std::uint64_t reloadCount = 0;
    bool changedMark = false;
    bool reloaded = false;
    CArchetypeManager* manager; // not owned
    std::uint16_t id;
    CArchetype* base = nullptr; // not owned
    std::string filePath;
    std::string name;
    std::string baseName;
    std::int32_t entityProfile = 9;
    std::int32_t extrapolationMode = 0;
    std::uint8_t defaultTeam = 0;
    std::int32_t onlineRefreshRate = 1;
    std::int32_t priority = 0;
    std::uint32_t acquireCount = 0;
    std::uint32_t maxExtrapolationMs = 100;
    float onlineRadius = 1.0f;
    float appearingTime = 0.0f;
    bool ignoreEvade = false;
    bool ignoreDelay = false;
    bool registerOnlyChildren = false;
    bool boss = false;
    bool acquiring = false;
    bool alwaysUpdate = false;
    bool lerpPosOnClient = false;
    bool alwaysPersist = false;
    bool persistWithParent = false;
    bool lagCompensation = false;
    bool projectileLagCompensation = false;
    bool simpleOnlineEntity = false;
    bool initiallyVisible = true;
    bool isPlayer = false;
    bool sendRotSpeed = true;
    CComponentDefSet* componentDefs = nullptr; // owned
    bool baseResolved = false;
    SUnset unset;
    bool hasClientPart = false;
    bool clientOnly = false;
    bool handleUnderCursor = false;
    std::string rogueLikeTexture;
    CColor rogueLikeColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool rogueLikePlayerColor = false;
    std::int32_t rogueLikeTextureHandle = -1;
    // False until an acquisition has loaded the resources whole.
    bool resourcesLoaded = false;
    // Guards the walk up the bases during a reload pass.
    bool refreshing = false;
};
