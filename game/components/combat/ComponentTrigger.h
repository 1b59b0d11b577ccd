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

// An entity counts as inside from the first update after its contact until
// it leaves the exit volume, two units larger than the shape on each side,
// so that one losing contact at the edge does not flicker in and out.
class CComponentTrigger : public IComponent {
public:
    CComponentTrigger(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentTrigger() override { CComponentTrigger::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_TRIGGER; }

    // The exit volume and the body; no body fails.
    bool Init() override;
    // Removes the volume and deletes the box.
    void Deinit() override;
    // Entries, then exits, then the contacts are forgotten.
    void Update(float dt) override;
    void DebugDraw(IDbgDraw& drawer) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnPositionChanged(const CVector3& position) override;
    void OnTeamChanged(std::uint8_t oldTeam, std::uint8_t newTeam) override;
    // Only contacts of the own body count, each entity once per step.
    void OnCollision(const SPhysicContactEx& contact) override;
    void SetEnabled(bool on) override;
    // The disabling event sends the exit event to everyone inside, empties
    // the list without telling the own entity and switches the trigger off.
    void HandleEntityEvent(const SEntityEvent& event) override;

    const CPhysicBody* GetBody() const { return volume; }
    bool IsMovable() const { return movable; }
    const std::list<CHandle<CEntity>>& GetInside() const { return inside; }
    // Whether a point lies in the exit volume around the trigger's entity.
    bool IsWithinExitVolume(const CVector3& point) const;

private:
    const CComponentTriggerDef* TriggerDef() const;
    void SendEvent(std::int32_t type, const CHandle<CEntity>& to) const;
    void PlaceBody();
    void UpdateBodyInWorld();

    CPhysicBody* volume = nullptr; // owned
    COrientedBox* box = nullptr;   // owned, BOX triggers only
    float reachX = 0.0f;           // squared horizontal radius, SPHERE triggers only
    float reachZ = 0.0f;           // squared full radius
    bool movable = false;
    std::list<CHandle<CEntity>> inside;
    std::list<CHandle<CEntity>> touchedThisStep;
};
