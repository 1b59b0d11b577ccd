#pragma once
// The base of every usable definition (family USABLE): it reads no keys
// beyond the common ones; each usable class files under USABLE.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"

#include <cstdint>

class CEntity;

class CComponentUsableDef : public IComponentDef {
public:
    explicit CComponentUsableDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    EComponentType GetType() const override { return COMPONENT_USABLE; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }
};

// The base of every usable kind, itself the class of USABLE. A usable
// compound decides when a use happens and tells each of its kinds.
class CComponentUsable : public IComponent {
public:
    CComponentUsable(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentUsable() override { CComponentUsable::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_USABLE; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }
    // The base's: a bare usable is timed by the compound that holds it.
    void Update(float dt) override { IComponent::Update(dt); }
    bool Init() override;
    void Deinit() override;

    // One use now: the base keeps the user and the flag; each kind calls it
    // first and then performs its effect.
    virtual void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers);
    // Called in every step the compound is ready again after a cooldown.
    virtual void OnReady() {}
    // Whether the kind still holds the usable after a use.
    virtual bool IsBusy() const { return false; }
    virtual bool CanBeUsedBy(const CHandle<CEntity>&) const { return true; }

    const CHandle<CEntity>& GetUser() const { return user; }
    std::uint8_t GetForAllPlayers() const { return forAllPlayers; }
    void ClearUser() { user.Reset(); }

private:
    CHandle<CEntity> user;
    std::uint8_t forAllPlayers = 0;
};
