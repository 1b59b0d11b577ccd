#pragma once
// AUTOMATIC_DOOR: a door that opens by itself when someone comes near.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/WorldEvent.h"

#include <cstdint>
#include <set>

class CWorld;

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

// A door between a room and its corridors: shut while the room fights, open
// once it is complete or one of its corridors is activated, which it passes on
// to the other corridors it links.
class CComponentAutomaticDoor : public IComponent, public IWorldEventListener {
public:
    static constexpr std::uint32_t kOpenBit = 0x1000000;
    static constexpr std::uint32_t kLockedBit = 0x80;

    CComponentAutomaticDoor(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentAutomaticDoor() override { CComponentAutomaticDoor::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }
    bool Init() override;
    bool PostInit() override;
    // CORRIDOR_0_ID, CORRIDOR_1_ID ... up to the first one missing.
    void ApplyParams(const CComponentParams& params) override;
    void Deinit() override;
    void Update(float dt) override;
    void SetEnabled(bool on) override;
    void OnActiveChanged(bool active, float delay) override;
    void OnWorldEvent(const SWorldEvent& event) override;
    void WriteSnapshot(SNetEntityState& state) override;

    const std::set<std::int32_t>& GetCorridorIds() const { return corridorIds; }
    bool IsOpen() const { return open; }
    bool IsLocked() const { return locked; }

private:
    // The solid door stands while active and not open.
    void UpdatePhysic(bool active);

    bool open = false;
    bool locked = false;
    std::set<std::int32_t> corridorIds;
    CWorld* listeningTo = nullptr;
};
