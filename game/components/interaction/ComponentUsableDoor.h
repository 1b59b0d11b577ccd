#pragma once
// USABLE_DOOR: the prompt of an exit door. A use asks the player's client
// whether to go through; the answer goes to the door itself.

#include "game/components/ComponentUsable.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CComponentUsableDoorDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDoorDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
    bool HasClientPart() const override { return true; }
};

class CComponentUsableDoor : public CComponentUsable {
public:
    static constexpr std::size_t kPlayerSlots = 8;
    static constexpr std::uint16_t kOpenCommand = 21;
    static constexpr std::uint16_t kCloseCommand = 23;
    static constexpr float kCloseDistance = 2.0f;

    CComponentUsableDoor(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
    bool Init() override;
    // A player's use opens the prompt on that player's client.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    // Closes the prompt of every player who walked away.
    void Update(float dt) override;

    bool IsPromptOpen(std::size_t slot) const { return slot < kPlayerSlots && promptOpen[slot]; }

private:
    void SendToSlot(std::uint8_t slot, std::uint16_t command) const;

    std::array<bool, kPlayerSlots> promptOpen{};
};
