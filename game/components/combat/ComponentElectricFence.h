#pragma once
// ELECTRIC_FENCE: a fence that hurts what crosses it while it is on. Load
// needs its RAY_EFFECT and makes the fence's box (2 SIZE x 1 x 2 SIZE).

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <cstdint>
#include <string>

class CPhysicBody;

class CPhysicShape;

class CWorld;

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

// Zaps players that cross it while it is connected to an entity whose
// physics it stands in for; the definition's OFF_EVENT disconnects it and
// takes the fence down. Nothing connects a fence by itself.
class CComponentElectricFence : public IComponent, public IWorldEventListener {
public:
    static constexpr std::uint32_t kZapDamage = 1;
    static constexpr float kZapForce = 100.0f;

    CComponentElectricFence(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentElectricFence() override { CComponentElectricFence::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }
    // The fence acts on contact and on its off event only.
    void Update(float dt) override { IComponent::Update(dt); }
    void OnActiveChanged(bool active, float delay) override;
    void OnCollision(const SPhysicContactEx& contact) override;
    void SetEnabled(bool on) override;
    // The static sensor box and the world's listener; false without a
    // physics world or a shape.
    bool Init() override;
    // Removes the fence's body and stops listening.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent& event) override;

    // Links the fence; a live entity connects it and loses its physics.
    void Connect(const CHandle<CEntity>& handle);
    bool IsConnected() const { return connected; }
    const CHandle<CEntity>& GetLinked() const { return linked; }
    CPhysicBody* GetBody() const { return body; }

private:
    CWorld* World() const;

    CPhysicBody* body = nullptr; // owned
    CHandle<CEntity> linked;
    bool connected = false;
    bool listening = false;
};
