#pragma once
// TRIGGER: a volume that reports what enters and leaves it. Only a sphere
// (radius SIZE_X / 2) or a box makes a volume; Load does not fail without one.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <list>
#include <span>

class COrientedBox;
class CPhysicBody;

class CPhysicShape;

class CComponentTriggerDef : public IComponentDef {
public:
    explicit CComponentTriggerDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentTriggerDef() override { CComponentTriggerDef::Clear(); }

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_TRIGGER; }

    std::int32_t GetShapeKind() const { return shapeKind; }
    std::int32_t GetTeamTest() const { return teamTest; }
    const CVector3& GetSize() const { return size; }
    // Entity events; 44 for none.
    std::int32_t GetEnterEvent() const { return enterEvent; }
    std::int32_t GetExitEvent() const { return exitEvent; }
    std::int32_t GetDisablingEvent() const { return disablingEvent; }
    const CPhysicShape* GetShape() const { return shape; }

private:
    std::int32_t shapeKind = 0;
    std::int32_t teamTest = 0;
    CVector3 size{1.0f, 1.0f, 1.0f};
    std::int32_t enterEvent = 44;
    std::int32_t exitEvent = 44;
    std::int32_t disablingEvent = 44;
    CPhysicShape* shape = nullptr; // owned reference

    static std::span<const ComponentKeys::SKey<CComponentTriggerDef>> Keys();
};

class CComponentTrigger : public IComponent {
public:
    CComponentTrigger(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentTrigger() override { CComponentTrigger::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_TRIGGER; }
    // Removes the volume and deletes the box.
    void Deinit() override;

private:
    CPhysicBody* volume = nullptr; // owned
    COrientedBox* box = nullptr;   // owned, BOX triggers only
    [[maybe_unused]] float reachX = 0.0f;           // squared, SPHERE triggers only
    [[maybe_unused]] float reachZ = 0.0f;
    std::list<CHandle<CEntity>> inside;
    std::list<CHandle<CEntity>> touchedThisStep;
};
