#include "game/components/interaction/ComponentPickup.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentStandins.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kPickupTypeNames[PICKUP_TYPE_COUNT] = {
    "OBJECT", "WEAPON", "GOLD", "HEALTHPOTION", "EXPERIENCE", "HEALTHORB", "MEDAL", "ZUMBRA", "RELIC",
};

struct SFlagKey {
    const char* key;
    std::uint32_t flag;
};
constexpr SFlagKey kFlagKeys[] = {
    {"EQUIPABLE", PICKUP_FLAG_EQUIPABLE},
    {"USE_ON_EQUIP", PICKUP_FLAG_USE_ON_EQUIP},
    {"USABLE", PICKUP_FLAG_USABLE},
    {"ACCUMULABLE", PICKUP_FLAG_ACCUMULABLE},
    {"PICK_ALWAYS", PICKUP_FLAG_PICK_ALWAYS},
    {"UNIQUE", PICKUP_FLAG_UNIQUE},
    {"DESTROY_AFTER_PICK", PICKUP_FLAG_DESTROY_AFTER_PICK},
    {"RANDOM_ACTIONS", PICKUP_FLAG_RANDOM_ACTIONS},
    {"RANDOM_DESC", PICKUP_FLAG_RANDOM_DESC},
};

// Weapon types whose pickups show as rays.
constexpr std::int32_t kWeaponRay = 1;
constexpr std::int32_t kWeaponRayBlast = 3;

// The record a key picks from a list of count (not 0): one draw of a
// generator seeded with the key, the same on every machine.
std::uint32_t PickByKey(std::uint16_t key, std::size_t count)
{
    CRandom random;
    random.SetSeed(key);
    return random.RangeInt(0, static_cast<std::uint32_t>(count - 1));
}

const char* StatLabel(EStatType stat)
{
    switch (stat) {
    case STAT_HEALTH: return "Health ";
    case STAT_ATTACK_RATE: return "Attack Rate ";
    case STAT_DAMAGE: return "Damage ";
    case STAT_PROJECTILES_COUNT: return "Projectiles ";
    case STAT_MOVEMENT_SPEED: return "Speed ";
    case STAT_WEAPON_POWER: return "Weapons Last Longer";
    case STAT_HEALTH_ON_KILL: return "Health on Kill ";
    case STAT_MAXHEALTH_ON_KILL: return "Max Health on Kill ";
    case STAT_GOLDFIND: return "Goldfind ";
    case STAT_CRIT_CHANCE: return "Critical Chance ";
    case STAT_CRIT_DAMAGE: return "Critical Damage ";
    case STAT_HEAL_ON_CRIT: return "Amount Healed on Crit. ";
    case STAT_HEAL_MODIFIER: return "Heals Modifier ";
    case STAT_BLOCK_CHANCE: return "Block Chance ";
    case STAT_SKILL_FACTOR: return "Spell Power ";
    case STAT_HOMING_MISSILE_PROB: return "Homing Missile Chance ";
    default: return nullptr;
    }
}

bool IsWhole(float x)
{
    return CompareFloats(x, Floor(x), GetEpsilon()) == 0;
}

// The number of one stat line, by the stat's display kind; a negative
// number carries its own sign.
void FormatStatNumber(char (&buffer)[16], EStatType stat, float number)
{
    const bool negative = number < 0.0f;
    if (StatIsInteger(stat)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%d" : "+%d", RoundToInt(number));
    } else if (StatIsPercent(stat)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%.1f%%" : "+%.1f%%", static_cast<double>(number));
    } else if (IsWhole(number)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%d" : "+%d", RoundToInt(number));
    } else if (IsWhole(number * 10.0f)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%.1f" : "+%.1f", static_cast<double>(number));
    } else {
        std::snprintf(buffer, sizeof(buffer), negative ? "%.2f" : "+%.2f", static_cast<double>(number));
    }
}

} // namespace

std::int32_t PickupTypeFromName(const char* name)
{
    if (!name)
        return -1;
    for (std::int32_t i = 0; i < PICKUP_TYPE_COUNT; ++i) {
        if (std::strcmp(name, kPickupTypeNames[i]) == 0)
            return i;
    }
    return -1;
}

const CComponentPickupDef::SCoinVariant CComponentPickupDef::kCoinVariants[kCoinVariantCount] = {
    {80, 1, 1.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin.mdl", "Textures/coin_D.tex"},
    {14, 2, 1.2f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin2.mdl", "Textures/coin_D.tex"},
    {5, 5, 1.7f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin3.mdl", "Textures/coin_D.tex"},
    {1, 10, 2.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin4.mdl", "Textures/coin_D.tex"},
};

bool CComponentPickupDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    const std::int32_t kind = PickupTypeFromName(params.GetString("PICKUPTYPE", "OBJECT"));
    if (!ok || kind < 0) {
        SetLoaded(false);
        return false;
    }
    pickupType = static_cast<EPickupType>(kind);

    flags = 0;
    for (const SFlagKey& entry : kFlagKeys) {
        if (params.GetBool(entry.key, false))
            flags |= entry.flag;
    }
    dropForce = params.GetFloat("DROP_FORCE", 4.0f);
    price = params.GetUInt("PRICE", 20);
    value = params.GetUInt("VALUE", 10);
    onUseEffect = params.GetString("ONUSEFX", "");
    hideStats = params.GetBool("HIDESTATS", false);
    showMessage = params.GetString("SHOWGUIMSG", "");
    onUseMessage = params.GetString("ONUSEGUIMSG", "");

    if (pickupType == PICKUP_WEAPON) {
        // The weapon of the archetype's name, else the first of the file.
        const CArchetypeManager* manager = GetArchetypeManager();
        const CGameInfo* gameInfo = manager ? manager->GetGameInfo() : nullptr;
        const SWeaponInfo* weapon = gameInfo ? gameInfo->GetWeaponDef(gameInfo->FindWeaponId(archetypeName)) : nullptr;
        if (weapon) {
            inventoryTexture = weapon->texture;
            desc = weapon->desc;
            itemName = weapon->nameDesc;
            rayWeapon = weapon->weaponType == kWeaponRay || weapon->weaponType == kWeaponRayBlast;
        }
    } else {
        inventoryTexture = params.GetString("INVENTORY_TEXTURE", "");
        desc = params.GetString("DESC", "");
        itemName = params.GetString("ITEMNAME", "");
        quote = params.GetString("QUOTE", "");
    }

    if (const DefinitionBlock::CDefNodeRef actions = params.GetChild("ACTIONS"); !actions.IsEmpty())
        LoadActions(actions, GetArchetypeManager());

    if (HasFlag(PICKUP_FLAG_RANDOM_DESC)) {
        if (const DefinitionBlock::CDefNodeRef names = params.GetChild("NAMES"); !names.IsEmpty()) {
            randomNames.clear();
            for (std::uint32_t i = 0; i < names.GetChildCount(); ++i) {
                const DefinitionBlock::CDefNodeRef entry = names.GetChildAt(i);
                randomNames.push_back({entry.GetString("NAME", "Unknown"), entry.GetString("DESC", "Just a random guy.")});
            }
        }
        if (const DefinitionBlock::CDefNodeRef textures = params.GetChild("TEXTURES"); !textures.IsEmpty()) {
            randomTextures.clear();
            for (std::uint32_t i = 0; i < textures.GetChildCount(); ++i)
                randomTextures.push_back({textures.GetChildAt(i).GetString("TEXTURE", ""), -1});
        }
    }
    SetLoaded(ok);
    return ok;
}

void CComponentPickupDef::Clear()
{
    ClearActions();
    IComponentDef::Clear();
}

bool CComponentPickupDef::AcquireResources()
{
    using DefBlocks::EResource;
    CArchetypeManager* manager = GetArchetypeManager();
    bool ok = true;
    if (!inventoryTexture.empty())
        ok = DefBlocks::AcquireDefResource(manager, EResource::TEXTURE, inventoryTexture, inventoryTextureHandle);
    for (SRandomTexture& texture : randomTextures) {
        if (!ok)
            break;
        ok = DefBlocks::AcquireDefResource(manager, EResource::TEXTURE, texture.texture, texture.handle);
    }
    if (ok && pickupType == PICKUP_OBJECT) {
        pickEffectAcquired = true;
        ok = DefBlocks::AcquireArchetypes(manager, {kPickEffect});
    }
    // Asked for whatever came before, so that its release always balances;
    // its answer joins the others' instead of hiding an earlier failure.
    if (!onUseEffect.empty())
        ok = DefBlocks::AcquireArchetypes(manager, {onUseEffect.c_str()}) && ok;
    if (ok)
        ok = IActionDefHandler::AcquireResources();
    if (ok)
        ok = DefBlocks::AcquireDefResource(manager, EResource::GUI, kPricePanel, pricePanel);
    if (ok && pickupType == PICKUP_GOLD) {
        for (const SCoinVariant& coin : kCoinVariants) {
            std::int32_t handle = -1;
            if (!DefBlocks::AcquireDefResource(manager, EResource::MODEL, coin.model, handle)) {
                ok = false;
                break;
            }
            coinModels.push_back(handle);
        }
        for (const SCoinVariant& coin : kCoinVariants) {
            if (!ok)
                break;
            std::int32_t handle = -1;
            if (!DefBlocks::AcquireDefResource(manager, EResource::TEXTURE, coin.texture, handle)) {
                ok = false;
                break;
            }
            coinTextures.push_back(handle);
        }
    }
    return ok;
}

void CComponentPickupDef::ReleaseResources()
{
    using DefBlocks::EResource;
    CArchetypeManager* manager = GetArchetypeManager();
    if (pickupType == PICKUP_GOLD) {
        for (auto it = coinTextures.rbegin(); it != coinTextures.rend(); ++it)
            DefBlocks::ReleaseDefResource(manager, EResource::TEXTURE, *it);
        for (auto it = coinModels.rbegin(); it != coinModels.rend(); ++it)
            DefBlocks::ReleaseDefResource(manager, EResource::MODEL, *it);
    }
    coinTextures.clear();
    coinModels.clear();
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, pricePanel);
    if (pickEffectAcquired)
        DefBlocks::ReleaseArchetypes(manager, {kPickEffect});
    pickEffectAcquired = false;
    if (!onUseEffect.empty())
        DefBlocks::ReleaseArchetypes(manager, {onUseEffect.c_str()});
    for (SRandomTexture& texture : randomTextures)
        DefBlocks::ReleaseDefResource(manager, EResource::TEXTURE, texture.handle);
    randomTextures.clear();
    DefBlocks::ReleaseDefResource(manager, EResource::TEXTURE, inventoryTextureHandle);
    IActionDefHandler::ReleaseResources();
}

const std::string& CComponentPickupDef::GetInventoryTexture(std::uint16_t key) const
{
    if (!HasFlag(PICKUP_FLAG_RANDOM_DESC) || key == 0 || randomTextures.empty())
        return inventoryTexture;
    return randomTextures[PickByKey(key, randomTextures.size())].texture;
}

std::int32_t CComponentPickupDef::GetInventoryTextureHandle(std::uint16_t key) const
{
    if (!HasFlag(PICKUP_FLAG_RANDOM_DESC) || key == 0 || randomTextures.empty())
        return inventoryTextureHandle;
    return randomTextures[PickByKey(key, randomTextures.size())].handle;
}

const std::string& CComponentPickupDef::GetRandomName(std::uint16_t key) const
{
    if (!HasFlag(PICKUP_FLAG_RANDOM_DESC) || key == 0 || randomNames.empty())
        return itemName;
    return randomNames[PickByKey(key, randomNames.size())].name;
}

const std::string& CComponentPickupDef::GetRandomDesc(std::uint16_t key) const
{
    if (!HasFlag(PICKUP_FLAG_RANDOM_DESC) || key == 0 || randomNames.empty())
        return desc;
    return randomNames[PickByKey(key, randomNames.size())].desc;
}

void CComponentPickupDef::BuildStatsText(std::string& out, std::uint16_t key, std::int32_t number) const
{
    out.clear();
    if (hideStats)
        return;
    std::vector<IActionDef*> defs;
    CopyActionDefs(defs);
    std::vector<std::uint32_t> counted;
    if (HasFlag(PICKUP_FLAG_RANDOM_ACTIONS) && key != 0) {
        // The same subset the item's actions were made from.
        CRandom random;
        random.SetSeed(key);
        const auto n = static_cast<std::uint32_t>(defs.size());
        PickRandomActionIndices(counted, n, PickRandomActionCount(n, random), random);
    } else {
        for (std::uint32_t i = 0; i < defs.size(); ++i)
            counted.push_back(i);
    }
    PickupStatMap stats;
    for (std::uint32_t index : counted) {
        if (index < defs.size() && defs[index])
            ListActionDefStats(*defs[index], stats, number);
    }
    AppendStatsLines(out, stats);
}

void CComponentPickupDef::AppendStatsLines(std::string& out, const PickupStatMap& stats)
{
    for (const auto& [stat, number] : stats) {
        if (const char* label = StatLabel(stat)) {
            out += label;
            if (stat != STAT_WEAPON_POWER) {
                char buffer[16] = {};
                FormatStatNumber(buffer, stat, number);
                out += buffer;
            }
        }
        out += "\n";
    }
}

std::int32_t CComponentPickupDef::GetCoinVariant(std::uint16_t key, std::uint32_t* goldValue, CVector3* scale,
                                                 CColor* colour, std::int32_t* model, std::int32_t* texture) const
{
    if (pickupType != PICKUP_GOLD)
        return -1;
    CRandom random;
    random.SetSeed(key);
    float total = 0.0f;
    for (const SCoinVariant& coin : kCoinVariants)
        total += static_cast<float>(coin.weight);
    const float draw = RandomRange(random, 0.0f, total);
    std::uint32_t chosen = kCoinVariantCount - 1;
    float sum = 0.0f;
    for (std::uint32_t i = 0; i < kCoinVariantCount; ++i) {
        sum += static_cast<float>(kCoinVariants[i].weight);
        if (CompareFloats(draw, sum, GetEpsilon()) <= 0) {
            chosen = i;
            break;
        }
    }
    const SCoinVariant& coin = kCoinVariants[chosen];
    if (goldValue)
        *goldValue = coin.goldValue;
    if (scale)
        *scale = CVector3(coin.scale, coin.scale, coin.scale);
    if (colour)
        *colour = coin.colour;
    if (model && chosen < coinModels.size())
        *model = coinModels[chosen];
    if (texture && chosen < coinTextures.size())
        *texture = coinTextures[chosen];
    return static_cast<std::int32_t>(chosen);
}
