/*
 * Reads the game's rule tables from a set of definition files, answers lookups by index or name,
 * and acquires and releases the resources the tables name. Load clears everything and reads the
 * files in a fixed order; a file that cannot be read leaves its table empty without failing the
 * load. Where an entry has an index, it comes from the entry's position in its file. A handle of
 * -1 means nothing is held. Buffs and weapons count their users, while the plain textures do not,
 * so AcquireResources and ReleaseResources have to be called in pairs with the same manager.
 */
#include "game/rules/GameInfo.h"

#include "core/defs/DefNode.h"
#include "core/files/Resource.h"
#include "core/math/MathUtils.h"
#include "game/rules/Skill.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/MetaManager.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

using DefinitionBlock::CDefNodeRef;

constexpr const char* kMasksFile = "GameInfo/masks.def";
constexpr const char* kMainQuestsFile = "GameInfo/mainquests.def";
constexpr const char* kPinsFile = "GameInfo/pins.def";
constexpr const char* kGodsFile = "GameInfo/gods.def";
constexpr const char* kSkillsFile = "GameInfo/skills.def";
constexpr const char* kBuffsFile = "GameInfo/buffs.def";
constexpr const char* kWeaponsFile = "GameInfo/weapons.def";
constexpr const char* kChallengesFile = "GameInfo/challenges.def";
constexpr const char* kTipsFile = "GameInfo/tips.def";
constexpr const char* kAchievementsFile = "GameInfo/achievements.def";
constexpr const char* kLibraryFile = "GameInfo/library_juvos.def";

// One switch shared by all CGameInfo objects, set through SetLoadReports. It silences the messages
// only; the loaded values are the same either way.
bool reports = true;

// Buff indexes travel in 16 bits.
constexpr std::size_t kMaxBuffs = 0x10000;

// A key valid data always gives: without it the entry goes on with an empty
// value, and the log says which one lacked it.
std::string Required(const CDefNodeRef& block, const char* key, const char* file, std::uint32_t entry)
{
    // Tests for the key, not for its content: a key that is present with an empty value passes
    // without a message.
    if (!block.HasParam(key)) {
        if (reports)
            std::fprintf(stderr, "%s: entry %u has no %s; it is read as empty.\n", file, static_cast<unsigned>(entry), key);
        return std::string();
    }
    return block.GetString(key, "");
}

// Unlike Required, a missing key is normal here: the fallback is used and nothing is reported.
std::string Optional(const CDefNodeRef& block, const char* key, const char* fallback)
{
    return block.GetString(key, fallback);
}

// The index is that of the entry that owns the list, not of the bonus, so a message leads to the
// quest or pin at fault.
std::vector<SBonusInfo> ReadBonuses(const CDefNodeRef& entry, const char* file, std::uint32_t index)
{
    std::vector<SBonusInfo> bonuses;
    const CDefNodeRef list = entry.GetChild("BONUS");
    for (std::uint32_t i = 0; i < list.GetChildCount(); ++i) {
        const CDefNodeRef block = list.GetChildAt(i);
        SBonusInfo bonus;
        bonus.name = Required(block, "NAME", file, index);
        bonus.desc = Required(block, "DESC", file, index);
        bonus.value = block.GetFloat("VALUE", 0.0f);
        bonuses.push_back(std::move(bonus));
    }
    return bonuses;
}

// A missing meta manager becomes a null resource manager, which AcquireFrom and ReleaseTo both
// accept, so their callers need no checks of their own.
IResourceManager* Textures(IMetaManager* meta) { return meta ? meta->GetTextureManager() : nullptr; }
IResourceManager* Models(IMetaManager* meta) { return meta ? meta->GetModelManager() : nullptr; }
IResourceManager* ParticleSystems(IMetaManager* meta) { return meta ? meta->GetParticleSystemManager() : nullptr; }

// -1 when the manager is missing or refuses.
std::int32_t AcquireFrom(IResourceManager* resources, const std::string& name)
{
    if (!resources)
        return -1;
    const std::int32_t handle = resources->Acquire(name.c_str());
    // All negative answers are folded into -1, the one value that ReleaseTo takes as nothing held.
    return handle < 0 ? -1 : handle;
}

void ReleaseTo(IResourceManager* resources, std::int32_t& handle)
{
    if (handle != -1 && resources)
        resources->Release(handle);
    // Reset even when no manager was there to take the handle, so calling this twice never
    // releases the same handle twice.
    handle = -1;
}

void AcquireTexture(IMetaManager* meta, const std::string& name, std::int32_t& handle)
{
    // An empty name leaves the handle as it was. A failed acquisition stores -1 and is not passed
    // on, so a missing picture does not stop the caller.
    if (!name.empty())
        handle = AcquireFrom(Textures(meta), name);
}

// Acquiring and releasing both choose their manager here, so a buff's fxType must not change while
// its idle effect is held, or the handle would go back to the wrong manager.
IResourceManager* IdleEffectManager(IMetaManager* meta, EBuffFxType kind)
{
    if (kind == BUFF_FX_PARTICLES)
        return ParticleSystems(meta);
    if (kind == BUFF_FX_MODEL)
        return Models(meta);
    return nullptr;
}

} // namespace

// The base is the value at level 1, and each further level adds a fifth of it. Base 100 at level 3
// gives 100 + 100 * 2 * 0.2 + 0.5 = 140.5, cut to 140; at level 0 it gives 80.
std::uint32_t ComputeLevelValue(std::uint32_t base, std::int32_t level)
{
    // Single precision throughout, as the prices have always been computed.
    const float value = static_cast<float>(base);
    // Widened to 64 bits first, so that subtracting 1 from the lowest 32-bit level cannot
    // overflow.
    const float steps = static_cast<float>(static_cast<std::int64_t>(level) - 1);
    const float rounded = value + value * steps * 0.2f + 0.5f;
    // A negative level can push the sum below zero, and converting a negative float to an unsigned
    // integer is undefined unless it truncates to 0. Base 100 at level -5 gives 100 - 120 + 0.5 =
    // -19.5 and ends here as 0.
    if (!(rounded > 0.0f))
        return 0;
    // A price past the 32-bit range stays at the top rather than wrapping to a small one.
    if (rounded >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    // The 0.5 added above makes this cut a rounding to the nearest integer.
    return static_cast<std::uint32_t>(rounded);
}

// Only the step from 0 to 1 user loads anything; later calls answer true from the count alone. The
// count rises before a load can fail, so a call that returned false still needs its
// ReleaseResources, which also gives back what was acquired before the failure.
bool SBuffInfo::AcquireResources(IMetaManager* meta)
{
    if (refCount++ != 0)
        return true;
    if (!fxInit.empty()) {
        fxInitHandle = AcquireFrom(ParticleSystems(meta), fxInit);
        if (fxInitHandle == -1)
            return false;
    }
    if (!fxIdle.empty()) {
        // An idle effect of no known kind has nowhere to come from.
        fxIdleHandle = AcquireFrom(IdleEffectManager(meta, fxType), fxIdle);
        if (fxIdleHandle == -1)
            return false;
    }
    // The effects are skipped when unnamed, but the texture is always asked for, and its handle
    // decides the result.
    textureHandle = AcquireFrom(Textures(meta), texture);
    return textureHandle != -1;
}

void SBuffInfo::ReleaseResources(IMetaManager* meta)
{
    // A release at a count of 0 does nothing, so the count cannot drop below 0. After two
    // acquisitions the first release leaves 1 and keeps the handles; the second gives them back.
    if (refCount == 0 || --refCount != 0)
        return;
    ReleaseTo(ParticleSystems(meta), fxInitHandle);
    ReleaseTo(IdleEffectManager(meta, fxType), fxIdleHandle);
    ReleaseTo(Textures(meta), textureHandle);
}

// Counted in the same way as a buff. Model and texture may each be unnamed, but one that is named
// and cannot be had fails the weapon, and through it CGameInfo::AcquireResources.
bool SWeaponInfo::AcquireResources(IMetaManager* meta)
{
    if (refCount++ != 0)
        return true;
    if (!model.empty()) {
        modelHandle = AcquireFrom(Models(meta), model);
        if (modelHandle == -1)
            return false;
    }
    if (!texture.empty()) {
        textureHandle = AcquireFrom(Textures(meta), texture);
        if (textureHandle == -1)
            return false;
    }
    return true;
}

void SWeaponInfo::ReleaseResources(IMetaManager* meta)
{
    // Also serves after a partial acquisition: a part that was not obtained has the handle -1,
    // which ReleaseTo passes over.
    if (refCount == 0 || --refCount != 0)
        return;
    ReleaseTo(Textures(meta), textureHandle);
    ReleaseTo(Models(meta), modelHandle);
}

void CGameInfo::SetLoadReports(bool on) { reports = on; }

CGameInfo::CGameInfo() = default;

CGameInfo::~CGameInfo() { Clear(); }

// Drops the entries without returning the texture, model and effect handles they hold, so
// ReleaseResources has to come before this, before the destructor and before another Load.
void CGameInfo::Clear()
{
    masks.clear();
    quests.clear();
    pins.clear();
    gods.clear();
    challenges.clear();
    skills.clear();
    tips.clear();
    achievements.clear();
    library.clear();
    buffs.clear();
    // Holds positions in buffs, so the two must be emptied together or a name would lead past the
    // end of the list.
    buffNames.clear();
    weapons.clear();
}

bool CGameInfo::Load(CArchetypeManager* manager)
{
    Clear();
    // Skills are numbered from 0 again on each load, so an unchanged file gives its skills the
    // same numbers.
    skillCounter = 0;
    struct SFile {
        const char* path;
        void (CGameInfo::*load)(const CDefNodeRef&);
    };
    // Skills stand between the two lists because their loader also takes the archetype manager and
    // so does not fit the member pointer used for the others.
    const SFile before[] = {{kMasksFile, &CGameInfo::LoadMasks},
                            {kMainQuestsFile, &CGameInfo::LoadMainQuests},
                            {kPinsFile, &CGameInfo::LoadPins},
                            {kGodsFile, &CGameInfo::LoadGods}};
    const SFile after[] = {{kBuffsFile, &CGameInfo::LoadBuffs},
                           {kWeaponsFile, &CGameInfo::LoadWeapons},
                           {kChallengesFile, &CGameInfo::LoadChallenges},
                           {kTipsFile, &CGameInfo::LoadTips},
                           {kAchievementsFile, &CGameInfo::LoadAchievements},
                           {kLibraryFile, &CGameInfo::LoadLibrary}};
    for (const SFile& file : before) {
        CDefNodeRef root;
        if (LoadDataDefFile(root, file.path))
            (this->*file.load)(root);
    }
    {
        CDefNodeRef root;
        if (LoadDataDefFile(root, kSkillsFile))
            LoadSkills(manager, root);
    }
    for (const SFile& file : after) {
        CDefNodeRef root;
        if (LoadDataDefFile(root, file.path))
            (this->*file.load)(root);
    }
    return true;
}

void CGameInfo::LoadMasks(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SMaskInfo mask;
        // The position in the file is also the map's key, so a mask inserted in the middle of the
        // file shifts the index of each one after it.
        mask.index = static_cast<std::int32_t>(i);
        mask.name = Required(entry, "NAME", kMasksFile, i);
        mask.desc = Required(entry, "DESC", kMasksFile, i);
        mask.texture = Required(entry, "TEXTURE", kMasksFile, i);
        mask.model = Required(entry, "MODEL", kMasksFile, i);
        mask.price = entry.GetUInt("PRICE", 0);
        mask.canUnlock = entry.GetBool("CAN_UNLOCK", true);
        masks[mask.index] = std::move(mask);
    }
}

void CGameInfo::LoadMainQuests(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SMainQuestInfo quest;
        quest.index = static_cast<std::int32_t>(i);
        quest.name = Required(entry, "NAME", kMainQuestsFile, i);
        quest.texture = Required(entry, "TEXTURE", kMainQuestsFile, i);
        quest.desc = Required(entry, "DESC", kMainQuestsFile, i);
        quest.mainQuest = entry.GetBool("MAINQUEST", true);
        quest.dungeonTemplate = Optional(entry, "DUNGEON_TEMPLATE", "");
        quest.dungeonTemplateHardcore = Optional(entry, "DUNGEON_TEMPLATE_HARDCORE", "");
        quest.rewardMask = Optional(entry, "REWARD_MASK", "");
        quest.rewardUnlockQuest = entry.GetUInt("REWARD_UNLOCK_QUEST", 0);
        const CDefNodeRef steps = entry.GetChild("PROGRESSION");
        for (std::uint32_t s = 0; s < steps.GetChildCount(); ++s) {
            const CDefNodeRef block = steps.GetChildAt(s);
            SProgressionStep step;
            // Messages about steps and achievements give the number of the quest, not of the step
            // or the name inside it.
            step.image = Required(block, "IMAGE", kMainQuestsFile, i);
            step.text = Required(block, "TEXT", kMainQuestsFile, i);
            quest.progression.push_back(std::move(step));
        }
        const CDefNodeRef names = entry.GetChild("ACHIEVEMENTS");
        for (std::uint32_t a = 0; a < names.GetChildCount(); ++a)
            quest.achievements.push_back(Required(names.GetChildAt(a), "NAME", kMainQuestsFile, i));
        quest.bonuses = ReadBonuses(entry, kMainQuestsFile, i);
        // An entry that lacks required keys is stored all the same, so the quests that follow keep
        // their positions.
        quests[i] = std::move(quest);
    }
}

void CGameInfo::LoadPins(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SPinInfo pin;
        pin.index = static_cast<std::int32_t>(i);
        pin.name = Required(entry, "NAME", kPinsFile, i);
        pin.texture = Required(entry, "TEXTURE", kPinsFile, i);
        pin.textureLocked = Required(entry, "TEXTURELOCKED", kPinsFile, i);
        pin.price = entry.GetUInt("PRICE", 0);
        // When the file is silent a pin has a single level, costs 10 to upgrade, and shows its
        // value, though not as a percentage.
        pin.levels = entry.GetUInt("LEVELS", 1);
        pin.levelValue = entry.GetFloat("LEVEL_VALUE", 0.0f);
        pin.upgradeCost = entry.GetUInt("UPGRADE_COST", 10);
        pin.showValue = entry.GetBool("SHOW_VALUE", true);
        pin.percentValue = entry.GetBool("PERCENT_VALUE", false);
        pin.bonuses = ReadBonuses(entry, kPinsFile, i);
        pins[i] = std::move(pin);
    }
}

void CGameInfo::LoadGods(const CDefNodeRef& root)
{
    const std::uint32_t count = root.GetChildCount();
    if (count > kMaxGods && reports)
        std::fprintf(stderr, "%s: %u gods; the %zu the profile has places for are kept.\n", kGodsFile,
                     static_cast<unsigned>(count), kMaxGods);
    // The first kMaxGods entries in file order are kept. The limit applies whether or not reports
    // are on; only the message depends on them.
    for (std::uint32_t i = 0; i < count && i < kMaxGods; ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SGodInfo god;
        // Equal to the god's place in the gods list, because each entry read is appended, even one
        // with missing keys.
        god.index = static_cast<std::uint8_t>(i);
        god.name = Required(entry, "NAME", kGodsFile, i);
        god.texture = Required(entry, "TEXTURE", kGodsFile, i);
        god.textureLocked = Optional(entry, "TEXTURE_LOCKED", "");
        god.textureChat = Optional(entry, "TEXTURE_CHAT", "");
        god.desc = Required(entry, "DESC", kGodsFile, i);
        god.lockedText = Optional(entry, "LOCKED_TEXT", "");
        god.nameId = Optional(entry, "NAME_ID", "");
        god.passiveText = Optional(entry, "PASSIVE_TEXT", "");
        god.passiveTextDesc = Optional(entry, "PASSIVE_TEXT_DESC", "");
        god.passiveTexture = Optional(entry, "PASSIVE_TEXTURE", "");
        const CDefNodeRef list = entry.GetChild("SKILLS");
        // A block without a SKILL still adds an empty name, so the places in the list match those
        // in the file.
        for (std::uint32_t s = 0; s < list.GetChildCount(); ++s)
            god.skills.push_back(Optional(list.GetChildAt(s), "SKILL", ""));
        gods.push_back(std::move(god));
    }
}

void CGameInfo::LoadSkills(CArchetypeManager* manager, const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        const CDefNodeRef textures = entry.GetChild("STEPS_TEXTURES");
        // The returned text is dropped on purpose: the call is made for its message about a step
        // without a texture.
        for (std::uint32_t t = 0; t < textures.GetChildCount(); ++t)
            Required(textures.GetChildAt(t), "TEXTURE", kSkillsFile, i);
        AddSkill(manager, entry);
    }
}

void CGameInfo::LoadBuffs(const CDefNodeRef& root)
{
    std::size_t count = root.GetChildCount();
    if (count > kMaxBuffs) {
        if (reports)
            std::fprintf(stderr, "%s: %zu buffs; those past %zu are skipped.\n", kBuffsFile, count, kMaxBuffs);
        // Entries are cut off by position, so the buffs that remain keep their indexes.
        count = kMaxBuffs;
    }
    buffs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const CDefNodeRef entry = root.GetChildAt(static_cast<std::uint32_t>(i));
        // Each buff has its own allocation, so a pointer from GetBuffDef or FindBuffDef stays
        // valid when the list grows.
        auto buff = std::make_unique<SBuffInfo>();
        buff->index = static_cast<std::int16_t>(static_cast<std::uint16_t>(i));
        buff->name = Optional(entry, "NAME", "");
        buff->texture = Optional(entry, "TEXTURE", "");
        buff->description = Optional(entry, "DESCRIPTION", "Missing description...");
        buff->fxType = PickupEffectKindFromName(entry.GetString("FX_TYPE", "NONE"));
        buff->fxInit = Optional(entry, "FX_INIT", "");
        buff->fxIdle = Optional(entry, "FX_IDLE", "");
        buff->rotSpeed = entry.GetFloat("ROT_SPEED", 0.0f);
        buff->speedAlphaMod = entry.GetBool("SPEED_ALPHA_MOD", false);
        buff->buffType = ModifierKindFromName(entry.GetString("BUFF_TYPE", "NONE"));
        // The last buff of a name takes the name over. If positions 3 and 7 share one, a lookup by
        // name gives 7 and buff 3 can be reached only by its index.
        buffNames[buff->name] = static_cast<std::uint16_t>(i);
        buffs.push_back(std::move(buff));
    }
}

void CGameInfo::LoadWeapons(const CDefNodeRef& root)
{
    // The position in this list is cast to EWeaponType, so its order must follow that enum, and
    // the loop bound below must follow its length.
    static const char* const kTypes[] = {"NORMAL", "RAY", "FLAMES", "RAY_BLAST"};
    std::size_t count = root.GetChildCount();
    // A key past 255 would wrap onto weapon 0, the one every player starts with.
    if (count > kMaxWeapons) {
        if (reports)
            std::fprintf(stderr, "%s: %zu weapons; those past %zu are skipped.\n", kWeaponsFile, count, kMaxWeapons);
        count = kMaxWeapons;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const CDefNodeRef entry = root.GetChildAt(static_cast<std::uint32_t>(i));
        SWeaponInfo weapon;
        weapon.index = static_cast<std::uint8_t>(i);
        weapon.name = Optional(entry, "NAME", "");
        const char* type = entry.GetString("WEAPON_TYPE", "NORMAL");
        for (std::int32_t t = 0; t < 4; ++t) {
            // A type name that is not in the list matches nothing and leaves weaponType at its
            // initial value, without a message.
            if (type && std::strcmp(type, kTypes[t]) == 0) {
                weapon.weaponType = static_cast<EWeaponType>(t);
                break;
            }
        }
        weapon.nameDesc = Optional(entry, "NAME_DESC", "");
        weapon.texture = Optional(entry, "TEXTURE", "");
        weapon.desc = Optional(entry, "DESC", "Missing description...");
        // A weapon without a MODEL key still names a model, so AcquireResources asks for it and
        // fails if it cannot be had.
        weapon.model = Optional(entry, "MODEL", "Models/VaraDef.mdl");
        weapons[weapon.index] = std::move(weapon);
    }
}

void CGameInfo::LoadChallenges(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SChallengeInfo challenge;
        challenge.index = static_cast<std::int32_t>(i);
        challenge.name = Optional(entry, "CHALLENGE_NAME", "");
        // Stored as a path only: AcquireResources takes no handle for challenges.
        challenge.texture = Optional(entry, "TEXTURE", "GUI/Challenges/default.tex");
        challenge.text = Optional(entry, "TEXT", "");
        challenge.levelText = Optional(entry, "LEVEL_TEXT", "");
        const CDefNodeRef options = entry.GetChild("OPTIONS");
        for (std::uint32_t o = 0; o < options.GetChildCount(); ++o) {
            const CDefNodeRef block = options.GetChildAt(o);
            SChallengeOption option;
            option.text = Optional(block, "TEXT", "");
            option.action = Optional(block, "ACTION", "");
            option.dungeonTemplate = Optional(block, "DUNGEONTEMPLATE", "");
            option.dialogText = Optional(block, "DIALOG_TEXT", "");
            option.disableNode = block.GetBool("DISABLE_NODE", false);
            option.reward = Optional(block, "REWARD", "");
            option.num = block.GetUInt("NUM", 0);
            option.failed = block.GetBool("FAILED", false);
            challenge.options.push_back(std::move(option));
        }
        challenges[i] = std::move(challenge);
    }
}

void CGameInfo::LoadTips(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        STipInfo tip;
        tip.tip = Optional(entry, "TIP", "");
        tip.texture = Optional(entry, "TEXTURE", "");
        tip.boss = entry.GetUInt("BOSS", 0);
        tips.push_back(std::move(tip));
    }
}

void CGameInfo::LoadAchievements(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const CDefNodeRef entry = root.GetChildAt(i);
        SAchievementInfo achievement;
        achievement.name = Optional(entry, "NAME", "");
        achievement.desc = Optional(entry, "DESC", "");
        achievement.reward = Optional(entry, "REWARD", "");
        achievement.texture = Required(entry, "TEXTURE", kAchievementsFile, i);
        // The map needs a string of its own for the key, since the name moves into the stored
        // entry with the rest. A later achievement of the same name replaces the earlier one.
        std::string key = achievement.name;
        achievements[std::move(key)] = std::move(achievement);
    }
}

// Works in two stages: the library file lists archetype files, and each of those is opened in turn
// and searched for PICKUP components. An archetype without one adds nothing to the library.
void CGameInfo::LoadLibrary(const CDefNodeRef& root)
{
    for (std::uint32_t i = 0; i < root.GetChildCount(); ++i) {
        const std::string path = Required(root.GetChildAt(i), "FILE", kLibraryFile, i);
        CDefNodeRef archetype;
        // A skipped file still uses up its position: if the second of three cannot be read, the
        // others keep the indexes 0 and 2.
        if (!LoadDataDefFile(archetype, path.c_str()))
            continue;
        // The archetype file is itself the entry here, so its message uses the number 0; the
        // messages below use the component's number.
        const std::string name = Required(archetype, "NAME", path.c_str(), 0);
        const CDefNodeRef components = archetype.GetChild("COMPONENTS");
        for (std::uint32_t c = 0; c < components.GetChildCount(); ++c) {
            const CDefNodeRef component = components.GetChildAt(c);
            // A component without a COMPONENT key is reported, then skipped, because its empty
            // name does not match.
            if (Required(component, "COMPONENT", path.c_str(), c) != "PICKUP")
                continue;
            const CDefNodeRef params = component.GetChild("PARAMS");
            SLibraryEntry item;
            item.index = static_cast<std::int32_t>(i);
            item.name = name;
            item.inventoryTexture = Required(params, "INVENTORY_TEXTURE", path.c_str(), c);
            item.itemName = Optional(params, "ITEMNAME", "");
            item.desc = Optional(params, "DESC", "");
            item.quote = Optional(params, "QUOTE", "");
            item.pickupType = Required(params, "PICKUPTYPE", path.c_str(), c);
            // Keyed by the archetype's name, so a second PICKUP component, or another file with
            // the same NAME, replaces the earlier entry. The name is copied rather than moved
            // because the loop may need it again.
            library[name] = std::move(item);
        }
    }
}

bool CGameInfo::AcquireResources(CArchetypeManager* manager)
{
    // Without a manager all the resource managers are null, so the first weapon that names a model
    // or a texture ends the call with false.
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    // 1. Weapons: the only resources a game cannot go without.
    for (auto& [key, weapon] : weapons) {
        // Returns at once, before buffs, skills and textures are touched. The weapons already
        // taken, and the one that failed, stay counted until ReleaseResources; those not reached
        // have no count from this call.
        if (!weapon.AcquireResources(meta))
            return false;
    }
    // 2.
    for (const auto& [name, index] : buffNames)
        AcquireBuffResources(meta, index);
    // 3.
    for (const auto& [id, skill] : skills)
        skill->AcquireResources();
    // 4.
    for (SGodInfo& god : gods) {
        // Plain textures have no user count. A second AcquireResources without a ReleaseResources
        // in between would overwrite handles that are still held.
        AcquireTexture(meta, god.texture, god.textureHandle);
        AcquireTexture(meta, god.textureLocked, god.textureLockedHandle);
        AcquireTexture(meta, god.textureChat, god.textureChatHandle);
        AcquireTexture(meta, god.passiveTexture, god.passiveTextureHandle);
    }
    // 5.
    for (auto& [index, mask] : masks)
        AcquireTexture(meta, mask.texture, mask.textureHandle);
    // 6.
    for (auto& [index, quest] : quests) {
        AcquireTexture(meta, quest.texture, quest.textureHandle);
        for (SProgressionStep& step : quest.progression)
            AcquireTexture(meta, step.image, step.imageHandle);
    }
    // 7.
    for (auto& [index, pin] : pins) {
        AcquireTexture(meta, pin.texture, pin.textureHandle);
        AcquireTexture(meta, pin.textureLocked, pin.textureLockedHandle);
    }
    // 8.
    for (STipInfo& tip : tips)
        AcquireTexture(meta, tip.texture, tip.textureHandle);
    // 9.
    for (auto& [name, achievement] : achievements)
        AcquireTexture(meta, achievement.texture, achievement.textureHandle);
    // 10.
    for (auto& [name, item] : library)
        AcquireTexture(meta, item.inventoryTexture, item.textureHandle);
    // A buff or texture that could not be had does not change the result; its handle is left at -1
    // and users of the tables must expect that.
    return true;
}

void CGameInfo::ReleaseResources(CArchetypeManager* manager)
{
    IMetaManager* meta = manager ? manager->GetMetaManager() : nullptr;
    IResourceManager* textures = Textures(meta);
    // Walks the same names as AcquireResources, so each buff gives up the one use taken there. A
    // buff that someone else also acquired by index or name stays loaded until that use is
    // released too.
    for (const auto& [name, index] : buffNames)
        ReleaseBuffResources(meta, index);
    for (auto& [key, weapon] : weapons)
        weapon.ReleaseResources(meta);
    for (const auto& [id, skill] : skills)
        skill->ReleaseResources();
    for (SGodInfo& god : gods) {
        // Entries without a texture need no test, as ReleaseTo ignores -1.
        ReleaseTo(textures, god.textureHandle);
        ReleaseTo(textures, god.textureLockedHandle);
        ReleaseTo(textures, god.textureChatHandle);
        ReleaseTo(textures, god.passiveTextureHandle);
    }
    for (auto& [index, mask] : masks)
        ReleaseTo(textures, mask.textureHandle);
    for (auto& [index, quest] : quests) {
        ReleaseTo(textures, quest.textureHandle);
        for (SProgressionStep& step : quest.progression)
            ReleaseTo(textures, step.imageHandle);
    }
    for (auto& [index, pin] : pins) {
        ReleaseTo(textures, pin.textureHandle);
        ReleaseTo(textures, pin.textureLockedHandle);
    }
    for (STipInfo& tip : tips)
        ReleaseTo(textures, tip.textureHandle);
    for (auto& [name, achievement] : achievements)
        ReleaseTo(textures, achievement.textureHandle);
    for (auto& [name, item] : library)
        ReleaseTo(textures, item.textureHandle);
}

const SMaskInfo* CGameInfo::GetMaskDef(std::int32_t index) const
{
    const auto found = masks.find(index);
    return found == masks.end() ? nullptr : &found->second;
}

const SMaskInfo* CGameInfo::FindMaskByName(const std::string& name, std::int32_t* index) const
{
    for (const auto& [key, mask] : masks) {
        if (mask.name == name) {
            // Written only on a match, which lets FindMaskIndex preset its result and get it back
            // unchanged for an unknown name.
            if (index)
                *index = key;
            return &mask;
        }
    }
    return nullptr;
}

std::int32_t CGameInfo::FindMaskIndex(const std::string& name) const
{
    // Stays -1 when no mask has the name; 0 is a valid mask index and could not serve for that.
    std::int32_t index = -1;
    FindMaskByName(name, &index);
    return index;
}

const SMainQuestInfo* CGameInfo::GetMainQuest(std::uint32_t index) const
{
    // Never gives null: an unknown index adds a blank quest that carries it, so this lookup can
    // change the table although the method is const. Asking for quest 99 in a table of 10 leaves
    // 11 quests, and the next call finds the same blank one.
    auto [found, inserted] = quests.try_emplace(index);
    if (inserted)
        found->second.index = static_cast<std::int32_t>(index);
    return &found->second;
}

// Null for an unknown index, unlike GetMainQuest, which adds an entry.
const SPinInfo* CGameInfo::GetPinDef(std::uint32_t index) const
{
    const auto found = pins.find(index);
    return found == pins.end() ? nullptr : &found->second;
}

// On false the output is left untouched.
bool CGameInfo::CopyPinDef(std::uint32_t index, SPinInfo& out) const
{
    const SPinInfo* pin = GetPinDef(index);
    if (!pin)
        return false;
    // The copy outlives the tables, but its texture handles are plain copies of the numbers, not
    // further acquisitions, and must not be released through it.
    out = *pin;
    return true;
}

// Compares nameId and not name, so a god made by AddGod, which sets only the name, is not found
// under that name.
const SGodInfo* CGameInfo::FindGodByName(const std::string& nameId) const
{
    for (const SGodInfo& god : gods) {
        if (god.nameId == nameId)
            return &god;
    }
    return nullptr;
}

const CSkillDef* CGameInfo::FindSkillDef(const std::string& id) const
{
    const auto found = skills.find(id);
    return found == skills.end() ? nullptr : found->second.get();
}

const CSkillDef* CGameInfo::GetSkillDefById(std::int32_t id) const
{
    // The map is keyed by the text id, so a lookup by number has to walk the skills one by one.
    for (const auto& [key, skill] : skills) {
        if (skill->GetId() == id)
            return skill.get();
    }
    return nullptr;
}

// The order is that of the map, not of the file. The pointers still belong to this object and end
// with the next Clear or Load.
std::vector<const CSkillDef*> CGameInfo::GetSkillDefs() const
{
    std::vector<const CSkillDef*> defs;
    defs.reserve(skills.size());
    for (const auto& entry : skills)
        defs.push_back(entry.second.get());
    return defs;
}

const SBuffInfo* CGameInfo::GetBuffDef(std::uint16_t index) const
{
    // The bound check makes any 16-bit index a valid question, including one past the loaded
    // buffs, which gives null.
    return index < buffs.size() ? buffs[index].get() : nullptr;
}

const SBuffInfo* CGameInfo::FindBuffDef(const std::string& name) const
{
    const auto found = buffNames.find(name);
    // No range check is needed: a name is stored only together with the buff at its position, and
    // both tables are cleared together.
    return found == buffNames.end() ? nullptr : buffs[found->second].get();
}

bool CGameInfo::AcquireBuffResources(IMetaManager* meta, std::uint16_t index)
{
    // False has two causes: an index without a buff, where nothing was counted, or a failed load,
    // where the count did rise. ReleaseBuffResources suits both, since it ignores an index without
    // a buff.
    return index < buffs.size() && buffs[index]->AcquireResources(meta);
}

void CGameInfo::ReleaseBuffResources(IMetaManager* meta, std::uint16_t index)
{
    if (index < buffs.size())
        buffs[index]->ReleaseResources(meta);
}

bool CGameInfo::AcquireBuffResourcesByName(IMetaManager* meta, const std::string& name)
{
    // Goes through the index version, so uses taken by name and by index share one count and may
    // be released either way.
    const auto found = buffNames.find(name);
    return found != buffNames.end() && AcquireBuffResources(meta, found->second);
}

void CGameInfo::ReleaseBuffResourcesByName(IMetaManager* meta, const std::string& name)
{
    const auto found = buffNames.find(name);
    if (found != buffNames.end())
        ReleaseBuffResources(meta, found->second);
}

std::uint8_t CGameInfo::FindWeaponId(const std::string& name) const
{
    for (const auto& [id, weapon] : weapons) {
        if (weapon.name == name)
            return id;
    }
    // An unknown name falls back to weapon 0, the one players start with, so the result is no
    // proof that the name exists.
    return 0;
}

const SWeaponInfo* CGameInfo::GetWeaponDef(std::uint8_t id) const
{
    const auto found = weapons.find(id);
    return found == weapons.end() ? nullptr : &found->second;
}

const SChallengeInfo* CGameInfo::GetChallengeDef(std::uint32_t index) const
{
    const auto found = challenges.find(index);
    return found == challenges.end() ? nullptr : &found->second;
}

const SAchievementInfo* CGameInfo::FindAchievement(const std::string& name) const
{
    const auto found = achievements.find(name);
    return found == achievements.end() ? nullptr : &found->second;
}

const SLibraryEntry* CGameInfo::FindLibraryEntry(const std::string& name) const
{
    const auto found = library.find(name);
    return found == library.end() ? nullptr : &found->second;
}

void CGameInfo::AddBuff(const std::string& name, EBuffType type)
{
    // A full table ignores the call. The last index given out is 32766, which still fits the
    // signed 16-bit field.
    if (buffs.size() >= 0x7FFF)
        return;
    auto buff = std::make_unique<SBuffInfo>();
    buff->name = name;
    // The size before the append is the new buff's position, so the index and the name entry must
    // both be set ahead of push_back.
    buff->index = static_cast<std::int16_t>(buffs.size());
    buff->buffType = type;
    buffNames[name] = static_cast<std::uint16_t>(buffs.size());
    buffs.push_back(std::move(buff));
}

// Weapons, quests and pins are stored under the index the caller set and replace what was there.
// The copy brings its own handles and count, so a weapon whose resources are held must be released
// before it is replaced.
void CGameInfo::AddWeapon(const SWeaponInfo& weapon) { weapons[weapon.index] = weapon; }

void CGameInfo::AddQuest(const SMainQuestInfo& quest) { quests[static_cast<std::uint32_t>(quest.index)] = quest; }

void CGameInfo::AddPin(const SPinInfo& pin) { pins[static_cast<std::uint32_t>(pin.index)] = pin; }

void CGameInfo::AddMask(const SMaskInfo& mask)
{
    SMaskInfo added = mask;
    // The caller's index is ignored. The size is the next free key because LoadMasks and this
    // method both number masks from 0 without gaps: after three masks the new one gets 3.
    added.index = static_cast<std::int32_t>(masks.size());
    masks[added.index] = std::move(added);
}

void CGameInfo::AddGod(const std::string& name, std::vector<std::string> godSkills)
{
    // Keeps to the same limit as LoadGods, but drops the extra god without a message.
    if (gods.size() >= kMaxGods)
        return;
    SGodInfo god;
    god.index = static_cast<std::uint8_t>(gods.size());
    god.name = name;
    god.skills = std::move(godSkills);
    gods.push_back(std::move(god));
}

void CGameInfo::AddSkill(CArchetypeManager* manager, const DefinitionBlock::CDefNodeRef& entry)
{
    auto skill = std::make_unique<CSkillDef>(manager);
    // The counter moves on even if the skill is then dropped as a duplicate: the ids A, A and B in
    // a file leave A with number 0 and B with number 2.
    skill->Load(entry, skillCounter++);
    // Copied out before the skill is moved into the map, so the key does not depend on the object
    // that is being handed over.
    const std::string id = skill->GetIdString();
    // The first skill of an id stays and a later one is discarded, the reverse of buffs, where the
    // last one takes the name.
    skills.try_emplace(id, std::move(skill));
}
