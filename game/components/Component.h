#pragma once
// The base of every server component: it knows its entity and its definition,
// answers the calls its entity's set forwards, and may write into the records
// sent to clients. The constructor only sets starting values; Init acquires,
// Deinit releases, and each class's destructor runs its own Deinit.

#include "game/components/ComponentRunInterface.h"
#include "game/components/ComponentType.h"
#include "game/world/Handle.h"

#include <cstdint>

class CBitReader;
class CComponentParams;
class CComponentParamsMap;
class CEntity;
class IComponentDef;
struct SEntityEvent;

class IComponent : public IComponentRunInterface {
public:
    IComponent(CEntity* entity, const IComponentDef* def) : entity(entity), def(def) {}
    IComponent(const IComponent&) = delete;
    IComponent& operator=(const IComponent&) = delete;

    void Update(float) override {}
    void UpdateExtrapolate(std::int32_t, float) override {}
    void DebugDraw(IDbgDraw&) override {}
    void OnActiveChanged(bool, float) override {}
    void OnPositionChanged(const CVector3&) override {}
    void OnTeleported(const CVector3& position) override { OnPositionChanged(position); }
    void OnYawChanged(float) override {}
    void OnTeamChanged(std::uint8_t, std::uint8_t) override {}
    void OnCollision(const SPhysicContactEx&) override {}
    void ClearFrameState() override {}
    void OnDestroyed(bool) override {}
    // Switching on fails while the definition's persistent event has happened
    // in the world; switching off always works.
    void SetEnabled(bool on) override;
    void WriteSnapshot(SNetEntityState&) override {}
    void WriteSpawnData(SNetPlayerBlock&) override {}
    void WriteOwnerData(SNetOwnerEntry&) override {}
    // This component when the wanted type is its own, whatever the container.
    const IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override;
    IComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override;

    virtual ~IComponent() { IComponent::Deinit(); }

    virtual EComponentType GetType() const = 0;
    virtual EComponentType GetBaseType() const { return GetType(); }
    // Takes down an earlier Init first. A derived Init calls this first and
    // ends with SetInitialised of its own result.
    virtual bool Init();
    // After every component of the entity is initialised and has its
    // parameters: disable on init, else the persistent-event rule.
    virtual bool PostInit();
    // The base type's parameters first, then the own type's (so a type that
    // is its own base gets them twice).
    virtual void ApplyParamsFromMap(const CComponentParamsMap& params);
    virtual void ApplyParams(const CComponentParams&) {}
    virtual void ApplyBaseParams(const CComponentParams&) {}
    virtual void Deinit() { initialised = false; }
    virtual void OnEntityEntered(const CHandle<CEntity>&) {}
    virtual void OnEntityLeft(const CHandle<CEntity>&) {}
    virtual void HandleEntityEvent(const SEntityEvent&) {}
    virtual void OnEvadeChanged(bool) {}
    virtual void OnNetworkTick() {}
    // A player command the server passes to every entity.
    virtual void HandleMessage(std::int32_t, std::uint8_t, CBitReader&) {}

    CEntity* GetEntity() const { return entity; }
    const IComponentDef* GetDef() const { return def; }
    bool IsEnabled() const { return enabled; }
    bool IsInitialised() const { return initialised; }
    void SetInitialised(bool value) { initialised = value; }

private:
    // Asks the world of the entity's manager; without an entity, manager or
    // world nothing has happened.
    bool HasPersistentEventHappened(std::int32_t event) const;

    CEntity* entity;          // not owned
    const IComponentDef* def; // not owned; outlives the component
    bool initialised = false;
    bool enabled = true;
};
