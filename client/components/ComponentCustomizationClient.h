#pragma once
// CUSTOMIZATION: dresses a character as its snapshot says: the chosen
// attachable and the two chosen material textures, and the model of the
// weapon a player carries, all through the entity's visualization. The
// second attachable travels in the state but is not shown.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentCustomizationDef;
class ICustomizationTarget;

class CComponentCustomizationClient : public IClientComponent {
public:
    enum EChoice : std::size_t { kAttachable1, kAttachable2, kTexture1, kTexture2, kChoiceCount };
    static constexpr std::uint8_t kNoWeapon = 255;

    CComponentCustomizationClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_CUSTOMIZATION; }

    // A player starts with the starting weapon in its team's colour.
    bool PostInit(std::uint32_t initValue) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    // The weapon's model at "BONE_WEAPON"; nothing for a weapon the game info
    // lacks or without a visualization.
    void SetWeapon(std::uint8_t weaponId, std::uint8_t team);

    std::uint8_t GetSelection(EChoice which) const { return selections[which]; }
    bool IsEnabled(EChoice which) const { return enabled[which]; }
    std::uint8_t GetWeaponId() const { return weaponId; }
    std::uint8_t GetTeam() const { return team; }

private:
    const CComponentCustomizationDef* Def() const;
    // The visualization when it can be dressed, else null.
    ICustomizationTarget* Target() const;
    void ApplyAttachable(ICustomizationTarget& target, const CComponentCustomizationDef& def) const;
    void ApplyTexture(ICustomizationTarget& target, const CComponentCustomizationDef& def, EChoice which) const;

    // Of the last snapshot: a change of either applies the choice again.
    std::uint8_t selections[kChoiceCount] = {};
    bool enabled[kChoiceCount] = {};
    std::uint8_t weaponId = kNoWeapon;
    std::uint8_t team = 0;
};
