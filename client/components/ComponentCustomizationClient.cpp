/*
 * Turns the fields of a snapshot into calls on the entity's visualization, where models are
 * attached or detached and material textures set or reset. ApplySnapshot unpacks the choices,
 * compares them with the ones kept from before and passes the changed ones to ApplyAttachable and
 * ApplyTexture. A player also gets a weapon model through SetWeapon, first from PostInit and later
 * when a snapshot brings another weapon or team. The kept values are the shared state, so a
 * repeated snapshot touches no model and no material.
 */
#include "client/components/ComponentCustomizationClient.h"

#include "client/components/CustomizationTarget.h"
#include "game/components/ComponentCustomization.h"
#include "game/components/SnapshotLayout.h"
#include "game/rules/ClientMatchManager.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"

namespace {

// The state's enable bit of each choice, in the order of EChoice.
constexpr std::uint32_t kEnableBits[CComponentCustomizationClient::kChoiceCount] = {
    SnapshotLayout::kWord0ForcedAttach1, SnapshotLayout::kWord0ForcedAttach2, SnapshotLayout::kWord0ForcedTexture1,
    SnapshotLayout::kWord0ForcedTexture2};

} // namespace

const CComponentCustomizationDef* CComponentCustomizationClient::Def() const
{
    return dynamic_cast<const CComponentCustomizationDef*>(GetDef());
}

// A dynamic_cast of null gives null, so a missing visualization and one of another kind look the
// same to the callers.
ICustomizationTarget* CComponentCustomizationClient::Target() const
{
    CClientEntity* owner = GetOwner();
    return owner ? dynamic_cast<ICustomizationTarget*>(owner->GetComponent(COMPONENT_VISUALIZATION)) : nullptr;
}

// Returns the base result whatever SetWeapon finds. Weapon 0 replaces kNoWeapon here, so a first
// snapshot with weapon 0 and the same team attaches nothing again.
bool CComponentCustomizationClient::PostInit(std::uint32_t initValue)
{
    const bool ok = IClientComponent::PostInit(initValue);
    if (GetOwner() && GetOwner()->IsPlayer())
        SetWeapon(0, GetOwner()->GetTeam());
    return ok;
}

void CComponentCustomizationClient::SetWeapon(std::uint8_t id, std::uint8_t newTeam)
{
    // Both are kept before the lookups, so a call that returns early still counts as the current
    // weapon. ApplySnapshot calls again only when the weapon or the team differs from these.
    weaponId = id;
    team = newTeam;
    CClientEntity* owner = GetOwner();
    CClientWorld* world = owner ? owner->GetWorld() : nullptr;
    const CGameInfo* info = world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
    const SWeaponInfo* weapon = info ? info->GetWeaponDef(id) : nullptr;
    ICustomizationTarget* target = Target();
    const CComponentCustomizationDef* def = Def();
    if (!weapon || !target || !def)
        return;
    // The old model goes before the new handle is looked at, so a weapon with handle -1 leaves the
    // slot empty.
    target->DetachModel(ICustomizationTarget::kSlotWeapon);
    if (weapon->modelHandle == -1)
        return;
    // The starting weapon wears the player's colour.
    CColor tint;
    const bool tinted = id == 0;
    if (tinted) {
        // The world and the owner need no check here, since a weapon was found only by going
        // through both.
        const CClientMatchManager* match = world->GetMatchManager();
        tint = match ? match->GetPlayerColour(owner->GetOwnerPlayerIndex(), newTeam)
                     : CClientMatchManager::GetNeutralColour();
    }
    target->AttachModel(ICustomizationTarget::kSlotWeapon, weapon->modelHandle, def->GetBoneWeapon(),
                        tinted ? &tint : nullptr, false);
}

void CComponentCustomizationClient::ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous,
                                                  bool teleported)
{
    IClientComponent::ApplySnapshot(state, previous, teleported);
    bool changed[kChoiceCount] = {};
    const std::uint32_t word = state.*SnapshotLayout::kCustomization;
    for (std::size_t i = 0; i < kChoiceCount; ++i) {
        // Each choice has one byte, the lowest first: a word of 0x00030201 gives 1, 2, 3 and 0.
        const auto selection = static_cast<std::uint8_t>((word >> (8 * i)) & 0xFF);
        const bool on = (state.flags & kEnableBits[i]) != 0;
        // Must come before the two stores below, which overwrite the old values. These start as 0
        // and off, so a first snapshot that says the same applies nothing.
        changed[i] = selection != selections[i] || on != enabled[i];
        selections[i] = selection;
        enabled[i] = on;
    }
    const CComponentCustomizationDef* def = Def();
    if (ICustomizationTarget* target = Target(); target && def) {
        if (changed[kAttachable1])
            ApplyAttachable(*target, *def);
        if (changed[kTexture1])
            ApplyTexture(*target, *def, kTexture1);
        if (changed[kTexture2])
            ApplyTexture(*target, *def, kTexture2);
    }
    if (GetOwner() && GetOwner()->IsPlayer()) {
        const std::uint8_t weapon = state.*SnapshotLayout::kWeaponByte;
        // The team counts as well, because the tint of weapon 0 is looked up by team.
        if (weapon != weaponId || state.team != team)
            SetWeapon(weapon, state.team);
    }
}

void CComponentCustomizationClient::ApplyAttachable(ICustomizationTarget& target,
                                                    const CComponentCustomizationDef& def) const
{
    if (!enabled[kAttachable1]) {
        target.DetachModel(ICustomizationTarget::kSlotAttachable);
        return;
    }
    // A choice past the list names no model and attaches nothing.
    const std::int32_t model = def.GetAttachable1(selections[kAttachable1]);
    if (model != -1)
        target.AttachModel(ICustomizationTarget::kSlotAttachable, model, def.GetAttachment1().bone, nullptr, true);
}

void CComponentCustomizationClient::ApplyTexture(ICustomizationTarget& target, const CComponentCustomizationDef& def,
                                                 EChoice which) const
{
    const bool first = which == kTexture1;
    const std::string& material = first ? def.GetTextureSlot1().material : def.GetTextureSlot2().material;
    const std::uint32_t selection = selections[which];
    const std::int32_t texture = first ? def.GetTexture1(selection) : def.GetTexture2(selection);
    const std::int32_t emissive = first ? def.GetEmissive1(selection) : def.GetEmissive2(selection);
    if (enabled[which]) {
        // An enabled selection without a texture leaves the material as it is, its emissive map
        // included.
        if (texture == -1)
            return;
        target.SetMaterialTexture(material, texture);
        if (emissive != -1)
            target.SetMaterialEmissive(material, emissive);
        return;
    }
    // Unlike the branch above, this does not ask whether the selection names a texture.
    target.ResetMaterialTexture(material);
    if (emissive != -1)
        target.ResetMaterialEmissive(material);
}
