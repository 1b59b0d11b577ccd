#pragma once
// TAVORAK: a character's frenzy. Switched on, its damage is multiplied, its
// animation plays the frenzy graph, its player brain fights in melee and an
// explosion appears at its feet; the frenzy burns the god's value and ends
// when that is used up, on death, or when a caller switches it off.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentTavorakDef : public IComponentDef, public IStatModifierRegister {
public:
    explicit CComponentTavorakDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentTavorakDef() override { CComponentTavorakDef::Clear(); }

    // An optional STATSMODIF block, whose reading gives the result.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_TAVORAK; }
    // The explosion archetype EXPLOSION_TAVORAK.
    bool AcquireResources() override;
    void ReleaseResources() override;
};

class CComponentTavorak : public IComponent, public IStatModifierRegister {
public:
    static constexpr const char* kExplosion = "EXPLOSION_TAVORAK";
    // DAMAGE gains three times itself: four times the damage in all.
    static constexpr float kDamageFactor = 3.0f;
    // The god's value burnt per second.
    static constexpr float kDrainPerSecond = 5.0f;

    CComponentTavorak(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_TAVORAK; }
    // Burns the god's value while active; switches off once it is gone.
    void Update(float dt) override;
    void WriteSnapshot(SNetEntityState& state) override;
    // Copies the definition's modifier entries; the frenzy does not apply
    // them itself.
    bool Init() override;

    bool IsActive() const { return active; }
    // Again while active: another explosion, but one damage modifier.
    void Activate();
    void Deactivate();

private:
    // The frenzy switch of the animation and the player brain.
    void SetModes(bool on);

    bool active = false;
};
