/*
 * Ties two optional animation names to a usable entity: the definition holds the names loaded from
 * the archetype, and the component looks them up at the moment of use or readiness, keeping no
 * state of its own.
 */
#pragma once
// USABLE_ANIM: a use that plays an animation.

#include "game/components/ComponentUsable.h"

#include <string>

class CComponentUsableAnimDef : public CComponentUsableDef {
public:
    explicit CComponentUsableAnimDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_USABLE_ANIM; }

    const std::string& GetUseAnim() const { return useAnim; }
    const std::string& GetReadyAnim() const { return readyAnim; }

private:
    // Empty means that a use starts no animation; the rest of the use still goes through the base
    // class.
    std::string useAnim;
    std::string readyAnim;
};

class CComponentUsableAnim : public CComponentUsable {
public:
    CComponentUsableAnim(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_ANIM; }
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    void OnReady() override;
    // Through the entity's ANIMATION component; nothing without one.
    void PlayAnimation(const std::string& name);
};
