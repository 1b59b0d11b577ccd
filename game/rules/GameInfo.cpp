#include "game/rules/GameInfo.h"

#include "core/math/MathUtils.h"
#include "game/rules/Skill.h"

std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level)
{
    const float value = static_cast<float>(base);
    const float steps = static_cast<float>(static_cast<std::int64_t>(level) - 1);
    return RoundToUnsigned(value + value * steps * 0.2f);
}

bool CGameInfo::Load(CArchetypeManager*) { return true; }

bool CGameInfo::AcquireResources(CArchetypeManager*)
{
    bool ok = true;
    for (const auto& entry : skills)
        ok = entry.second->AcquireResources() && ok;
    return ok;
}

void CGameInfo::ReleaseResources(CArchetypeManager*)
{
    for (const auto& entry : skills)
        entry.second->ReleaseResources();
}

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

const SPinInfo* CGameInfo::GetPinDef(std::uint32_t index) const
{
    const auto found = pins.find(index);
    return found == pins.end() ? nullptr : &found->second;
}

const SBuffInfo* CGameInfo::GetBuffDef(std::uint16_t index) const
{
    return index < buffs.size() ? buffs[index].get() : nullptr;
}

void CGameInfo::AddBuff(const std::string& name, EBuffType type)
{
    if (buffs.size() >= 0x7FFF)
        return;
    auto buff = std::make_unique<SBuffInfo>();
    buff->name = name;
    buff->index = static_cast<std::int16_t>(buffs.size());
    buff->buffType = type;
    buffNames[name] = static_cast<std::uint16_t>(buffs.size());
    buffs.push_back(std::move(buff));
}

void CGameInfo::AddWeapon(const SWeaponInfo& weapon) { weapons[weapon.index] = weapon; }

void CGameInfo::AddQuest(const SMainQuestInfo& quest) { quests[static_cast<std::uint32_t>(quest.index)] = quest; }

void CGameInfo::AddPin(const SPinInfo& pin) { pins[static_cast<std::uint32_t>(pin.index)] = pin; }

std::int32_t CGameInfo::FindMaskIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (masks[i].name == name)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

const SChallengeInfo* CGameInfo::GetChallengeDef(std::uint32_t index) const
{
    const auto found = challenges.find(index);
    return found == challenges.end() ? nullptr : &found->second;
}

CGameInfo::CGameInfo() = default;

CGameInfo::~CGameInfo() { Clear(); }

void CGameInfo::AddGod(const std::string& name, std::vector<std::string> godSkills)
{
    if (gods.size() >= kMaxGods)
        return;
    gods.push_back({static_cast<std::uint8_t>(gods.size()), name, std::move(godSkills)});
}

void CGameInfo::AddSkill(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& entry)
{
    auto skill = std::make_unique<CSkillDef>(manager);
    skill->Load(entry, skillCounter++);
    const std::string id = skill->GetIdString();
    skills.try_emplace(id, std::move(skill));
}

const CSkillDef* CGameInfo::FindSkillDef(const std::string& id) const
{
    const auto found = skills.find(id);
    return found == skills.end() ? nullptr : found->second.get();
}

std::vector<const CSkillDef*> CGameInfo::GetSkillDefs() const
{
    std::vector<const CSkillDef*> defs;
    defs.reserve(skills.size());
    for (const auto& entry : skills)
        defs.push_back(entry.second.get());
    return defs;
}

const CSkillDef* CGameInfo::GetSkillDefById(std::int32_t id) const
{
    for (const auto& [key, skill] : skills) {
        if (skill->GetId() == id)
            return skill.get();
    }
    return nullptr;
}
