#pragma once
// AUTOMATIC_DOOR: a door that opens by itself when someone comes near.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/WorldEvent.h"

#include <cstdint>
#include <set>

class CComponentAutomaticDoorDef : public IComponentDef {
public:
    static constexpr const char* kModel = "Models/DefaultAutomaticDoor.mdl";
    static constexpr const char* kLockedLayout = "GUI/UsableLocked.gui";

    explicit CComponentAutomaticDoorDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }
    bool HasClientPart() const override { return true; }
    // The model, then the layout.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetModelHandle() const { return modelHandle; }
    std::int32_t GetLockedLayoutHandle() const { return lockedLayoutHandle; }

private:
    std::int32_t modelHandle = -1;
    std::int32_t lockedLayoutHandle = -1;
};

// Opens for the corridors its spawn names.
class CComponentAutomaticDoor : public IComponent, public IWorldEventListener {
public:
    CComponentAutomaticDoor(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentAutomaticDoor() override { CComponentAutomaticDoor::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }
    // CORRIDOR_0_ID, CORRIDOR_1_ID ... up to the first one missing.
    void ApplyParams(const CComponentParams& params) override;
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

    const std::set<std::int32_t>& GetCorridorIds() const { return corridorIds; }

private:
    std::set<std::int32_t> corridorIds;
};
