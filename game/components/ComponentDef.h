#pragma once
// The base of every component definition: the read-only record, shared by
// every entity of an archetype, from which the entity's server component and
// the client's component are made. Definitions are counted objects; their
// resources are held through a second count, so that the first acquisition
// loads them and the release that brings it back to 0 drops them.

#include "core/defs/DefNode.h"
#include "core/files/RefCounted.h"
#include "game/components/ComponentType.h"

#include <cstdint>
#include <string>

class CArchetypeManager;

class IComponentDef : public IRefCounted {
public:
    explicit IComponentDef(CArchetypeManager* manager) : archetypeManager(manager) {}
    // Clears this base only: a derived class has cleared its own members by then.
    ~IComponentDef() override { IComponentDef::Clear(); }

    // Clears through the virtual table, then reads DISABLE_ON_INIT and
    // DISABLE_PERSISTENT_EVENT from the PARAMS block (an empty one reads every
    // key at its default) and keeps the archetype's name. A derived Load calls
    // this first and ends with SetLoaded of its own result.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName);
    virtual void Clear() { loaded = false; }

    virtual EComponentType GetType() const = 0;
    // The slot the definition is filed under in an archetype's set.
    virtual EComponentType GetBaseType() const { return GetType(); }
    virtual bool HasClientPart() const { return false; }
    virtual bool HasServerPart() const { return true; }
    virtual bool IsClientOnly() const { return HasClientPart() && !HasServerPart(); }
    // The client part is made only for the entity the local client owns.
    virtual bool IsOwnerOnly() const { return false; }
    // A file read by name changed on disk since it was loaded.
    virtual bool HasChangedOnDisk() const { return false; }
    // The definition of the wanted type: this one, or one held inside a
    // compound. The container type is for compounds.
    virtual const IComponentDef* FindDef(EComponentType containerType, EComponentType wantedType) const;
    // Loads and drops what the definition names (archetypes, models, sounds);
    // run by the counted pair below, not by users.
    virtual bool AcquireResources() { return true; }
    virtual void ReleaseResources() {}

    // The count always rises, so every acquisition has its release. The first
    // acquisition loads the resources; while they are not loaded whole (an
    // earlier attempt failed), a further one drops the partial state and tries
    // again, and its answer is that attempt's.
    bool AcquireCounted();
    // At 0 nothing happens; the release that brings the count to 0 drops the
    // resources, whether their acquisition succeeded or not.
    void ReleaseCounted();

    void SetLoaded(bool value) { loaded = value; }
    bool IsLoaded() const { return loaded; }
    bool IsDisabledOnInit() const { return disableOnInit; }
    std::int32_t GetDisablePersistentEvent() const { return disablePersistentEvent; }
    std::uint32_t GetAcquireCount() const { return acquireCount; }
    CArchetypeManager* GetArchetypeManager() const { return archetypeManager; }
    const std::string& GetArchetypeName() const { return archetypeName; }

private:
    CArchetypeManager* archetypeManager; // not owned
    bool loaded = false;
    bool disableOnInit = false;
    std::int32_t disablePersistentEvent = 0; // 0: none
    std::uint32_t acquireCount = 0;
    std::string archetypeName;
    // True while the counted acquisition holds the resources whole.
    bool resourcesAcquired = false;
};
