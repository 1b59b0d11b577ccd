#pragma once
// The base of every client component: the presentation-side twin of a server
// component, made from the same definition. Every operation does nothing by
// default; a class replaces the ones it needs.

#include "game/components/ClientComponentRunInterface.h"
#include "game/components/ComponentType.h"

#include <cstdint>

class CClientEntity;
class IComponentDef;

class IClientComponent : public IClientComponentRunInterface {
public:
    // Neither is owned: the entity owns the component, the archetype's
    // definition set the definition.
    IClientComponent(CClientEntity* owner, const IComponentDef* def) : owner(owner), def(def) {}
    IClientComponent(const IClientComponent&) = delete;
    IClientComponent& operator=(const IClientComponent&) = delete;

    void ApplyInput(float dt, const SPlayerInput& input) override;
    void UpdateExtrapolate(float dt) override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void RenderAlways(bool rogueLike) override;
    void RenderLocalPlayer(bool rogueLike) override;
    void DebugDraw() override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override;
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;
    void OnDeath() override;
    void OnDestroyed(bool withEffects) override;
    void OnEntityContact(const CHandle<CClientEntity>& other) override;
    void OnLevelLoaded() override;
    // Itself when its type is the wanted one, whatever the container.
    const IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) const override;
    IClientComponent* FindComponent(EComponentType containerType, EComponentType wantedType) override;

    // Each class's destructor runs its own Deinit first.
    virtual ~IClientComponent() { IClientComponent::Deinit(); }

    virtual EComponentType GetType() const = 0;
    virtual EComponentType GetBaseType() const { return GetType(); }
    // The value is the extrapolation time in milliseconds the entity manager
    // gives a new entity. The base runs Deinit first, so a second Init starts
    // clean; an override calls its base first and stores its own answer.
    virtual bool Init(std::uint32_t initValue);
    // After every component of the entity exists.
    virtual bool PostInit(std::uint32_t initValue);
    virtual void Deinit() { initialised = false; }
    // True when the component highlighted the entity under the cursor.
    virtual bool OnHovered() { return false; }

    CClientEntity* GetOwner() const { return owner; }
    const IComponentDef* GetDef() const { return def; }
    bool IsInitialised() const { return initialised; }
    void SetInitialised(bool value) { initialised = value; }

private:
    CClientEntity* owner;    // not owned
    const IComponentDef* def; // not owned
    bool initialised = false;
};
