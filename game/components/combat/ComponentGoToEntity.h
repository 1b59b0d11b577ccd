#pragma once
// BRAIN_GOTOENTITY: an entity that makes for another (the nearest player,
// its owner or one of an archetype) once it is detected.

#include "core/math/Vector3.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <string>

class CComponentGoToEntityDef : public CComponentBrainDef {
public:
    explicit CComponentGoToEntityDef(CArchetypeManager* manager) : CComponentBrainDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_BRAIN_GOTOENTITY; }

    float GetDetectionRadius() const { return detectionRadius; }
    float GetSpeed() const { return speed; }
    bool GetGotoNearestPlayer() const { return gotoNearestPlayer; }
    bool GetGotoOwner() const { return gotoOwner; }
    float GetDelay() const { return delay; }
    bool GetHeightThreshold() const { return heightThreshold; }
    bool GetConvertToSensor() const { return convertToSensor; }
    bool GetStartDisabled() const { return startDisabled; }
    float GetRadiusBlink() const { return radiusBlink; }
    const std::string& GetEntityArch() const { return entityArch; }
    bool GetAttachBehaviour() const { return attachBehaviour; }

private:
    float detectionRadius = 1.0f;
    float speed = 40.0f;
    bool gotoNearestPlayer = false;
    bool gotoOwner = false;
    float delay = 0.0f;
    bool heightThreshold = false;
    bool convertToSensor = false;
    bool startDisabled = false;
    float radiusBlink = 0.0f;
    std::string entityArch;
    bool attachBehaviour = false;

    static std::span<const ComponentKeys::SKey<CComponentGoToEntityDef>> Keys();
};

class CComponentGoToEntity : public CComponentBrain {
public:
    // With HEIGHT_THRESHOLD the entity homes only while at least this high.
    static constexpr float kHeightThreshold = 1.3f;

    CComponentGoToEntity(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    ~CComponentGoToEntity() override { CComponentGoToEntity::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_BRAIN_GOTOENTITY; }
    void Update(float dt) override;
    // The blink bit while a player is near.
    void WriteSnapshot(SNetEntityState& state) override;
    bool Init() override;

    // Searching again with the definition's radius, delay and start state.
    void Restart();
    bool IsEnabledToGo() const { return enabled; }
    // ATTRACT wakes a brain that started disabled.
    void SetEnabledToGo(bool on) { enabled = on; }
    bool IsHoming() const { return homing; }
    bool IsBlinking() const { return blink; }
    const CHandle<CEntity>& GetGoal() const { return goal; }

private:
    const CComponentGoToEntityDef* Def() const { return static_cast<const CComponentGoToEntityDef*>(GetDef()); }
    // The goal by the definition's rule; empty when none is found.
    CHandle<CEntity> ChooseGoal();

    CHandle<CEntity> goal;
    float detectionRadius = 1.0f;
    float delay = 0.0f;
    bool homing = false;
    bool enabled = true;
    bool blink = false;
};
