#pragma once
// LOA: the god of a player, and the chat of a player's own client (made
// only for the owner).

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/world/WorldEvent.h"

#include <cstdint>

class CComponentLoaDef : public IComponentDef {
public:
    static constexpr const char* kLayout = "GUI/LoaChat.gui";

    explicit CComponentLoaDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_LOA; }
    bool HasClientPart() const override { return true; }
    bool IsOwnerOnly() const override { return true; }
    // The chat layout; fails without it.
    bool AcquireResources() override;
    void ReleaseResources() override;

    // -1 until AcquireResources and after ReleaseResources.
    std::int32_t GetLayoutHandle() const { return layoutHandle; }

private:
    std::int32_t layoutHandle = -1;
};

class ILoa;

class CComponentLoa : public IComponent, public IWorldEventListener {
public:
    CComponentLoa(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentLoa() override { CComponentLoa::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_LOA; }
    // Stops and deletes the god.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}

    // The god of the index, after the previous one is stopped and deleted.
    // Stand-in (WorldStandins.cpp): an empty god.
    void CreateLoa(std::uint8_t godIndex);
    const ILoa* GetLoa() const { return loa; }
    // A charge for the held god, which multiplies it by the holder's
    // JUVOMULTIPLIER and caps its charge at 100. Stand-in
    // (ComponentStandins.cpp): recorded only.
    void AddCharge(float amount);
    std::uint8_t GetGodIndex() const { return godIndex; }
    // The value the held god burns (0 without one), and a new start of it.
    // Stand-ins (WorldStandins.cpp): the value is only kept.
    float GetLoaValue() const;
    void StartLoa(float value);
    // Whether the held god reports its holder dead. Stand-in
    // (ComponentStandins.cpp): false until the gods land.
    bool HasGodDied() const;

private:
    void DeleteLoa();

    ILoa* loa = nullptr; // owned
    std::uint8_t godIndex = 0;
};
