#pragma once
// BRAIN_PLAYER: the brain of a player's avatar: the mark it shows on its
// target, whether shooting slows it and how long it stays hidden.

#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/components/StatModifierRegister.h"
#include "game/world/Handle.h"

#include <string>

class CComponentBrainPlayerDef : public CComponentBrainDef {
public:
    explicit CComponentBrainPlayerDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }
    bool HasClientPart() const override { return true; }
    // The brain base's, then the TARGET_MARK archetype.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::string& GetTargetMark() const { return targetMark; }
    bool GetSlowOnShoot() const { return slowOnShoot; }
    float GetHideTime() const { return hideTime; }

private:
    std::string targetMark;
    bool slowOnShoot = false;
    float hideTime = 4.0f;

    static std::span<const ComponentKeys::SKey<CComponentBrainPlayerDef>> Keys();
};

class CComponentBrainPlayer : public CComponentBrain, public IStatModifierRegister {
public:
    CComponentBrainPlayer(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentBrainPlayer() override { CComponentBrainPlayer::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }
    // Destroys the target marker.
    void Deinit() override;
    const CHandle<CEntity>& GetDraggedObject() const { return draggedObject; }

private:
    CHandle<CEntity> draggedObject;
    CHandle<CEntity> targetMark; // the marker entity its aiming moves
};
