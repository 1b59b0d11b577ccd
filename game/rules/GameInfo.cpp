#include "game/rules/GameInfo.h"

#include "core/math/MathUtils.h"

std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level)
{
    const float value = static_cast<float>(base);
    const float steps = static_cast<float>(static_cast<std::int64_t>(level) - 1);
    return RoundToUnsigned(value + value * steps * 0.2f);
}

bool CGameInfo::Load(CArchetypeManager*) { return true; }

bool CGameInfo::AcquireResources(CArchetypeManager*) { return true; }

void CGameInfo::ReleaseResources(CArchetypeManager*) {}

// The stand-in keeps what was added by hand: it has no files to read again.
void CGameInfo::Clear() {}

const SBuffInfo* CGameInfo::FindBuffDef(const std::string& name) const
{
    const auto found = buffNames.find(name);
    return found == buffNames.end() ? nullptr : buffs[found->second].get();
}

std::uint8_t CGameInfo::FindWeaponId(const std::string& name) const
{
    for (const auto& [id, weapon] : weapons) {
        if (weapon.name == name)
            return id;
    }
    return 0;
}

const SWeaponInfo* CGameInfo::GetWeaponDef(std::uint8_t id) const
{
    const auto found = weapons.find(id);
    return found == weapons.end() ? nullptr : &found->second;
}

const SMainQuestInfo* CGameInfo::GetQuestDef(std::uint32_t index) const
{
    const auto found = quests.find(index);
    return found == quests.end() ? nullptr : &found->second;
}

void CGameInfo::AddBuff(const std::string& name)
{
    if (buffs.size() >= 0x7FFF)
        return;
    auto buff = std::make_unique<SBuffInfo>();
    buff->name = name;
    buff->index = static_cast<std::int16_t>(buffs.size());
    buffNames[name] = static_cast<std::uint16_t>(buffs.size());
    buffs.push_back(std::move(buff));
}

void CGameInfo::AddWeapon(const SWeaponInfo& weapon) { weapons[weapon.index] = weapon; }

void CGameInfo::AddQuest(const SMainQuestInfo& quest) { quests[static_cast<std::uint32_t>(quest.index)] = quest; }

void CGameInfo::AddGod(const std::string& name)
{
    if (gods.size() >= kMaxGods)
        return;
    gods.push_back({static_cast<std::uint8_t>(gods.size()), name});
}
