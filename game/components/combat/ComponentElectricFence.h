#pragma once
// ELECTRIC_FENCE: a fence that hurts what crosses it while it is on. Load
// needs its RAY_EFFECT and makes the fence's box (2 SIZE x 1 x 2 SIZE).

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/WorldEvent.h"

#include <cstdint>
#include <string>

class CPhysicBody;

class CPhysicShape;

class CComponentElectricFenceDef : public IComponentDef {
public:
    explicit CComponentElectricFenceDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentElectricFenceDef() override { CComponentElectricFenceDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }
    bool HasClientPart() const override { return true; }
    // The ray effect by name.
    bool AcquireResources() override;
    void ReleaseResources() override;

    float GetSize() const { return size; }
    const std::string& GetRayEffect() const { return rayEffect; }
    std::int32_t GetRayEffectHandle() const { return rayEffectHandle; }
    std::int32_t GetOffEvent() const { return offEvent; }
    const CPhysicShape* GetBox() const { return box; }

private:
    float size = 3.0f;
    std::string rayEffect;
    std::int32_t rayEffectHandle = -1;
    std::int32_t offEvent = 11; // SWITCH_OFF
    CPhysicShape* box = nullptr; // owned reference
};

class CComponentElectricFence : public IComponent, public IWorldEventListener {
public:
    CComponentElectricFence(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentElectricFence() override { CComponentElectricFence::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }
    // Removes the fence's body.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

private:
    CPhysicBody* body = nullptr; // owned
};
