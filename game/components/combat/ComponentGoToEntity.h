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
    CComponentGoToEntity(CEntity* entity, const IComponentDef* def) : CComponentBrain(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_BRAIN_GOTOENTITY; }
    bool IsActive() const { return active; }
    // The go-to movement again with the definition's speed and delay and no
    // target. Stand-in (ComponentStandins.cpp): recorded only.
    void Restart();

private:
    bool active = true;
    CHandle<CEntity> goal;
    CVector3 goalPosition;
};
