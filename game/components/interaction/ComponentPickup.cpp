/*
 * Implements items that can be picked up, used, dropped and offered for sale. The definition loads
 * an item's kind, flags, texts and actions, holds the resources its items share, and turns a
 * 16-bit key into a coin, name, texture or subset of actions. The component draws that key once in
 * Init and writes it into snapshots, so the same choices can be worked out again from the key
 * alone. PickUp claims and hides the item, Drop lifts the claim and shows it again, and Use spends
 * it. A kept item's life time is paused from PickUp until Drop.
 */
#include "game/components/interaction/ComponentPickup.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/actions/ActionList.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/session/Server.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/World.h"
#include "game/world/WorldEvent.h"

#include <cstdio>
#include <cstring>

namespace {

// The index of a name is cast straight to EPickupType, so the order here must follow the enum. A
// missing name would leave a null pointer at the end of the table, which strcmp must not be given.
constexpr const char* kPickupTypeNames[PICKUP_TYPE_COUNT] = {
    "OBJECT", "WEAPON", "GOLD", "HEALTHPOTION", "EXPERIENCE", "HEALTHORB", "MEDAL", "ZUMBRA", "RELIC",
};

struct SFlagKey {
    const char* key;
    std::uint32_t flag;
};
// Load reads each key as a bool that defaults to false and ORs its flag in, so one item can carry
// several of them.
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

// Player slots run 0 to 7; an owner index beyond them (255: no player) is
// none, and must not reach the target byte, where bit 0x80 means every client.
constexpr std::uint8_t kPlayerSlots = 8;

// Zero for a vector too short to have a direction.
CVector3 DirectionOf(const CVector3& v)
{
    // The length test keeps a zero vector from dividing by 0. Drop relies on the zero result,
    // whose dot product with any direction is 0.
    const float length = v.Length();
    return length > GetEpsilon() ? v.Scaled(1.0f / length) : CVector3();
}

// Weapon types whose pickups show as rays.
constexpr std::int32_t kWeaponRay = 1;
constexpr std::int32_t kWeaponRayBlast = 3;

// The record a key picks from a list of count (not 0): one draw of a
// generator seeded with the key, the same on every machine.
std::uint32_t PickByKey(std::uint16_t key, std::size_t count)
{
    // A fresh generator for each call makes the result depend on the key and the count only, not
    // on earlier draws. Callers test for an empty list first, because count - 1 would wrap around
    // at 0.
    CRandom random;
    random.SetSeed(key);
    return random.RangeInt(0, static_cast<std::uint32_t>(count - 1));
}

// Most labels end in a space because the number follows directly. The weapon power label stands
// alone, and a stat without a label gives null, which the caller has to test for.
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
    // The plus sign has to be written by hand, since printf gives only negative numbers a sign
    // here. Zero counts as positive and shows as +0 for an integer stat.
    const bool negative = number < 0.0f;
    if (StatIsInteger(stat)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%d" : "+%d", RoundToInt(number));
    } else if (StatIsPercent(stat)) {
        // Percent stats keep one decimal even when whole, so 12 becomes +12.0%. The doubled
        // percent sign in the format prints a single one.
        std::snprintf(buffer, sizeof(buffer), negative ? "%.1f%%" : "+%.1f%%", static_cast<double>(number));
    } else if (IsWhole(number)) {
        // Other stats get as few decimals as they need, up to two: 3 becomes +3, 2.5 becomes +2.5
        // because 25 is whole, and 0.25 becomes +0.25 because 2.5 is not.
        std::snprintf(buffer, sizeof(buffer), negative ? "%d" : "+%d", RoundToInt(number));
    } else if (IsWhole(number * 10.0f)) {
        std::snprintf(buffer, sizeof(buffer), negative ? "%.1f" : "+%.1f", static_cast<double>(number));
    } else {
        std::snprintf(buffer, sizeof(buffer), negative ? "%.2f" : "+%.2f", static_cast<double>(number));
    }
}

} // namespace

// Matches the whole name, case included. A failed match also returns PICKUP_OBJECT, so only found
// tells a real OBJECT from an unknown or null name.
std::int32_t PickupTypeFromName(const char* name, bool& found)
{
    found = false;
    if (!name)
        return PICKUP_OBJECT;
    for (std::int32_t i = 0; i < PICKUP_TYPE_COUNT; ++i) {
        if (std::strcmp(name, kPickupTypeNames[i]) == 0) {
            found = true;
            return i;
        }
    }
    return PICKUP_OBJECT;
}

// The weights add up to 100, so each reads as a percentage: 80, 14, 5 and 1. The average coin is
// worth (80*1 + 14*2 + 5*5 + 1*10) / 100 = 1.43 gold. GetCoinVariant walks the rows in order, so
// moving a row or changing a weight changes which coin an existing key stands for.
const CComponentPickupDef::SCoinVariant CComponentPickupDef::kCoinVariants[kCoinVariantCount] = {
    {80, 1, 1.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin.mdl", "Textures/coin_D.tex"},
    {14, 2, 1.2f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin2.mdl", "Textures/coin_D.tex"},
    {5, 5, 1.7f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin3.mdl", "Textures/coin_D.tex"},
    {1, 10, 2.0f, CColor(1.0f, 1.0f, 1.0f, 1.0f), "Models/Coin4.mdl", "Textures/coin_D.tex"},
};

bool CComponentPickupDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    bool known = false;
    const std::int32_t kind = PickupTypeFromName(params.GetString("PICKUPTYPE", "OBJECT"), known);
    // An unknown kind fails the load before any other pickup field is read. A missing PICKUPTYPE
    // is not an error, as it defaults to OBJECT.
    if (!ok || !known) {
        SetLoaded(false);
        return false;
    }
    pickupType = static_cast<EPickupType>(kind);

    // Bits are only ever added below, so a second Load has to start from 0 or it would keep flags
    // the new block does not set.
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

    // A weapon takes its texture and texts from the game info, so INVENTORY_TEXTURE, DESC,
    // ITEMNAME and QUOTE are read for the other kinds only.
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

    // The lists are read only with RANDOM_DESC, the same flag the getters test before they look at
    // a key. Names and textures are separate lists and may differ in length.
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
            // The handle stays -1 until AcquireResources fills it in.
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

// Acquires in sequence and skips the later steps once one has failed, apart from the use effect.
// What was already acquired is not given back here; that is left to ReleaseResources.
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
        // Set before the call, so ReleaseResources gives the effect back even when acquiring it
        // reports a failure.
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
        // Handles are pushed in the order of kCoinVariants, so an index into the table is also an
        // index into coinModels and coinTextures. After a failure the lists are simply shorter,
        // which GetCoinVariant checks for.
        for (const SCoinVariant& coin : kCoinVariants) {
            std::int32_t handle = -1;
            if (!DefBlocks::AcquireDefResource(manager, EResource::MODEL, coin.model, handle)) {
                ok = false;
                break;
            }
            coinModels.push_back(handle);
        }
        // All four rows name the same texture, yet it is acquired once per row. ReleaseResources
        // releases it once per stored handle, so the counts match.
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
        // Only handles that were really acquired are in these lists, so a partly failed
        // AcquireResources is undone correctly. They are walked backwards, the reverse of the
        // order they were acquired in.
        for (auto it = coinTextures.rbegin(); it != coinTextures.rend(); ++it)
            DefBlocks::ReleaseDefResource(manager, EResource::TEXTURE, *it);
        for (auto it = coinModels.rbegin(); it != coinModels.rend(); ++it)
            DefBlocks::ReleaseDefResource(manager, EResource::MODEL, *it);
    }
    coinTextures.clear();
    coinModels.clear();
    DefBlocks::ReleaseDefResource(manager, EResource::GUI, pricePanel);
    // The flag, not the pickup type, decides: AcquireResources may have stopped before it reached
    // the effect. Clearing it afterwards keeps a second call from releasing the effect twice.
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
    // Key 0 means no key was drawn, so the item shows the definition's fixed texture.
    // GetInventoryTextureHandle makes the same tests and the same draw, so path and handle belong
    // to the same record.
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
    // GetRandomDesc draws from the same list with the same key, so an item's name and description
    // come from one record.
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
        // The seed and the order of the draws both matter: first the count, then the indices, from
        // one generator. Another draw in between would list stats of actions the item does not
        // have.
        random.SetSeed(key);
        const auto n = static_cast<std::uint32_t>(defs.size());
        PickRandomActionIndices(counted, n, PickRandomActionCount(n, random), random);
    } else {
        for (std::uint32_t i = 0; i < defs.size(); ++i)
            counted.push_back(i);
    }
    PickupStatMap stats;
    for (std::uint32_t index : counted) {
        // An index outside the list or a null definition is skipped, so the text may cover fewer
        // actions than were counted.
        if (index < defs.size() && defs[index])
            defs[index]->CollectStatModifiers(stats, number);
    }
    AppendStatsLines(out, stats);
}

void CComponentPickupDef::AppendStatsLines(std::string& out, const PickupStatMap& stats)
{
    for (const auto& [stat, number] : stats) {
        if (const char* label = StatLabel(stat)) {
            out += label;
            // The label for weapon power is a complete phrase, so its number is left out.
            if (stat != STAT_WEAPON_POWER) {
                char buffer[16] = {};
                FormatStatNumber(buffer, stat, number);
                out += buffer;
            }
        }
        out += "\n";
    }
}

// Picks a coin by weight from a generator seeded with the key, so equal keys give the same coin. A
// draw of 85 passes the first sum of 80 and stops at the second, 94, which gives variant 1, worth
// 2 gold. Output pointers may be null, and for anything but gold the result is -1 with no output
// written.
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
    // The last variant is the fallback if rounding leaves the draw above the final sum.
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
    // Without acquired resources the handle lists are empty, and the caller's value is left as it
    // was. Gold value, scale and colour come from the table and need no resources.
    if (model && chosen < coinModels.size())
        *model = coinModels[chosen];
    if (texture && chosen < coinTextures.size())
        *texture = coinTextures[chosen];
    return static_cast<std::int32_t>(chosen);
}

const CComponentPickupDef* CComponentPickup::PickupDef() const
{
    return dynamic_cast<const CComponentPickupDef*>(GetDef());
}

EPickupType CComponentPickup::GetPickupType() const
{
    const CComponentPickupDef* def = PickupDef();
    return def ? def->GetPickupType() : PICKUP_OBJECT;
}

bool CComponentPickup::Init()
{
    const bool ok = IComponent::Init();
    // 0 stands for no key, and it stays that way for items with nothing random about them or
    // without a world.
    key = 0;
    inventoryMark = false;
    const CComponentPickupDef* def = PickupDef();
    if (!def) {
        SetInitialised(ok);
        return ok;
    }
    const bool randomActions = def->HasFlag(PICKUP_FLAG_RANDOM_ACTIONS);
    if (randomActions || def->HasFlag(PICKUP_FLAG_RANDOM_DESC) || def->GetPickupType() == PICKUP_GOLD) {
        CEntityManager* entities = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
        // The range starts at 1 so that a drawn key can never be mistaken for 0.
        if (CWorld* world = entities ? entities->GetWorld() : nullptr)
            key = static_cast<std::uint16_t>(world->GetRandom().RangeInt(1, 65535));
    }
    value = def->GetValue();
    // For gold the coin's own worth replaces VALUE, so key has to be drawn before this.
    if (def->GetPickupType() == PICKUP_GOLD)
        def->GetCoinVariant(key, &value);
    std::vector<IActionDef*> actions;
    def->CopyActionDefs(actions);
    // The key is passed on only for RANDOM_ACTIONS. An item that drew one just for its name or
    // coin passes 0.
    CreateActions(actions, randomActions ? key : std::uint16_t(0));
    SetDefHandler(def);
    SetInitialised(ok);
    return ok;
}

void CComponentPickup::Deinit()
{
    ClearActions();
    IComponent::Deinit();
}

void CComponentPickup::Update(float dt)
{
    IComponent::Update(dt);
    // The picked mark lasts for one update at most, even when no snapshot was written in between.
    pickedEvent = false;
}

void CComponentPickup::WriteSnapshot(SNetEntityState& state)
{
    // Only the first snapshot after a pick carries the bit. The for-sale bit below is a state
    // instead and goes into each snapshot while it holds.
    if (pickedEvent) {
        state.flags |= kFlagPicked;
        pickedEvent = false;
    }
    if (forSale)
        state.flags |= kFlagForSale;
    // kPickupKey is a pointer to member that names the field of the state which carries the key.
    state.*SnapshotLayout::kPickupKey = key;
}

void CComponentPickup::SendToPlayer(std::uint8_t ownerIndex, std::uint16_t command) const
{
    CEntity* self = GetEntity();
    CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    IServer* server = world ? world->GetServer() : nullptr;
    if (!server || ownerIndex >= kPlayerSlots)
        return;
    // The id travels low byte first whatever the machine's own byte order: 0x1234 is sent as 0x34,
    // 0x12.
    const std::uint16_t id = self->GetId();
    const std::uint8_t payload[2] = {static_cast<std::uint8_t>(id & 0xFFu), static_cast<std::uint8_t>(id >> 8)};
    server->SendLogicCommand(ownerIndex, command, payload, sizeof(payload));
}

void CComponentPickup::SpawnAt(const std::string& archetype, const CVector3& position) const
{
    // The entity is not tested here, so callers must have checked it, as PickUp and Use do. The
    // spawned entity takes over the item's team and zone.
    CEntity* self = GetEntity();
    if (CEntityManager* entities = self->GetEntityManager())
        entities->SpawnEntity(self->GetTeam(), archetype, position, CVector3(), CHandle<CEntity>(), self->GetZoneId(),
                              CComponentParamsMap(), 0, false, 0, 0);
}

// The components of other entities are looked up checked: a test or a
// foreign class may sit under a type's key.

void CComponentPickup::PickUp(const CHandle<CEntity>& picker)
{
    // The first picker wins. A second call returns here until Drop sets claim back to 0, so two
    // players touching the item in the same frame cannot both get it.
    if (claim != 0)
        return;
    claim = 1;
    CEntity* self = GetEntity();
    const CComponentPickupDef* def = PickupDef();
    if (!self || !def)
        return;
    const CHandle<CEntity> item = self->GetHandle();
    const bool destroyAfterPick = def->HasFlag(PICKUP_FLAG_DESTROY_AFTER_PICK);
    // These actions run until Drop stops them under the same flag. An item without the flag does
    // nothing to its picker here.
    if (def->HasFlag(PICKUP_FLAG_USE_ON_EQUIP)) {
        const std::uint32_t level = self->GetCreationLevel();
        PerformActions(item, picker, nullptr, &level, std::string());
    }
    firstPickup = false;
    // Drop does not set this again, so an item that was bought and then dropped is free for the
    // next player.
    forSale = false;
    pickedEvent = true;
    // A kept item is only hidden and taken out of the physics. The entity lives on, and Drop
    // undoes both.
    self->SetVisible(false);
    self->SetComponentEnabled(COMPONENT_PHYSIC, false);

    if (CEntity* holder = picker.Get()) {
        if (def->GetPickupType() == PICKUP_HEALTHORB) {
            auto* health = dynamic_cast<CComponentTakeDamage*>(holder->GetComponent(COMPONENT_TAKE_DAMAGE));
            CComponentStats* stats = CComponentStats::Of(holder);
            if (health && stats) {
                // VALUE is a percentage of the holder's health stat, scaled by a second
                // percentage. With a value of 10, health of 200 and a modifier of 100 the orb
                // heals 10 * 200 * 0.01 * 100 * 0.01 = 20.
                const float amount = static_cast<float>(def->GetValue()) * stats->GetStat(STAT_HEALTH) * 0.01f *
                                     stats->GetStat(STAT_ORBS_HEAL_MODIFIER) * 0.01f;
                health->Heal(RoundToUnsigned(amount));
            }
        } else if (def->GetPickupType() == PICKUP_EXPERIENCE) {
            if (auto* loa = dynamic_cast<CComponentLoa*>(holder->GetComponent(COMPONENT_LOA)))
                loa->AddCharge(static_cast<float>(def->GetValue()));
        }
        if (!destroyAfterPick) {
            if (auto* goTo = dynamic_cast<CComponentGoToEntity*>(
                    self->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_GOTOENTITY)))
                goTo->Restart();
        }
        SendToPlayer(holder->GetOwnerPlayerIndex(), kCommandPicked);
        if (CWorld* world = self->GetEntityManager() ? self->GetEntityManager()->GetWorld() : nullptr)
            world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_PICKED, self->GetId(), holder->GetId()));
    }
    if (!destroyAfterPick) {
        // The count must stand still while the item is carried, or it would run out and destroy
        // the entity in the holder's possession.
        if (auto* lifeTime = dynamic_cast<CComponentLifeTime*>(self->GetComponent(COMPONENT_LIFE_TIME)))
            lifeTime->SetWaitingForPlayer(true);
    }
    if (def->GetPickupType() == PICKUP_OBJECT)
        SpawnAt(CComponentPickupDef::kPickEffect, self->GetPosition());
    // Destroying comes last because the steps above still read the item's id, position, team and
    // zone.
    if (destroyAfterPick) {
        if (CEntityManager* entities = self->GetEntityManager())
            entities->DestroyEntity(self, false, false);
    }
}

void CComponentPickup::Use(const CHandle<CEntity>& user)
{
    CEntity* self = GetEntity();
    const CComponentPickupDef* def = PickupDef();
    // Only objects and health potions can be used up. For any other kind the call does nothing and
    // the item survives.
    if (!self || !def || (def->GetPickupType() != PICKUP_OBJECT && def->GetPickupType() != PICKUP_HEALTHPOTION))
        return;
    const std::uint32_t level = self->GetCreationLevel();
    PerformActions(self->GetHandle(), user, nullptr, &level, std::string());
    CEntity* holder = user.Get();
    if (holder && !def->GetOnUseEffect().empty())
        SpawnAt(def->GetOnUseEffect(), holder->GetPosition());
    if (holder)
        SendToPlayer(holder->GetOwnerPlayerIndex(), kCommandUsed);
    // The item is spent even when the user's entity no longer exists. In that case only the effect
    // and the message to the player are left out.
    if (CEntityManager* entities = self->GetEntityManager())
        entities->DestroyEntity(self, false, false);
}

void CComponentPickup::Drop(const CHandle<CEntity>& dropper, const CVector3& offset, bool lookForWell, bool aimAtWell)
{
    // The claim is lifted before the checks, so the item can be picked again even if the dropper
    // is gone and the rest is skipped.
    claim = 0;
    CEntity* holder = dropper.Get();
    CEntity* self = GetEntity();
    const CComponentPickupDef* def = PickupDef();
    if (!holder || !self || !def)
        return;
    const CHandle<CEntity> item = self->GetHandle();
    // Ends what PickUp started under the same flag, with the same item and entity handles.
    if (def->HasFlag(PICKUP_FLAG_USE_ON_EQUIP))
        StopActions(item, dropper, std::string());
    self->SetComponentEnabled(COMPONENT_PHYSIC, true);

    CEntityManager* entities = self->GetEntityManager();
    const CVector3 from = holder->GetPosition();
    bool onWell = false;
    CHandle<CEntity> well;
    if (lookForWell && entities && entities->FindEntityByName(from, kSellingWell, kWellRadius, well) && well.Get()) {
        const CVector3 wellPosition = well.Get()->GetPosition();
        const CVector3 toWell = DirectionOf(wellPosition - from);
        const CVector3 along = aimAtWell ? toWell : DirectionOf(offset);
        // A drop counts as aimed at the well when its direction is no more than 90 degrees off.
        // With aimAtWell the direction is compared with itself, so the test passes, and a zero
        // offset passes too because its dot product is 0.
        if (along.Dot(toWell) >= 0.0f) {
            self->MoveTo(wellPosition + CVector3(0.0f, 0.0f, 0.5f));
            onWell = true;
        }
    }
    if (!onWell) {
        // Only an item that missed the well is thrown. One placed on the well gets no velocity.
        self->Teleport(from + offset);
        if (auto* physic = dynamic_cast<CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC))) {
            physic->Update(0.0f);
            // With an offset of (1, 0, 0) and the default DROP_FORCE of 4 the item starts at (4,
            // 5, 0). A longer offset throws it faster, since the offset is not normalised.
            physic->SetLinearVelocity(offset * def->GetDropForce() + CVector3(0.0f, 5.0f, 0.0f));
            physic->DelayActivation(0.25f);
        }
    }
    self->SetVisible(true);
    self->MarkAllHistoryDirty();
    if (!def->HasFlag(PICKUP_FLAG_DESTROY_AFTER_PICK)) {
        // Both calls are needed: Restart refills the time but leaves the pause alone, so without
        // the first one the item would lie there and not count down.
        if (auto* lifeTime = dynamic_cast<CComponentLifeTime*>(self->GetComponent(COMPONENT_LIFE_TIME))) {
            lifeTime->SetWaitingForPlayer(false);
            lifeTime->Restart();
        }
    }
    if (CWorld* world = entities ? entities->GetWorld() : nullptr)
        world->BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DROPPED, self->GetId()));
}

std::uint32_t CComponentPickup::GetLevelPrice() const
{
    const CComponentPickupDef* def = PickupDef();
    const CEntity* self = GetEntity();
    const CEntityManager* entities = self ? self->GetEntityManager() : nullptr;
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    // Without a definition the base price is 0, and without a world the level counts as 1.
    return ComputeLevelValue(def ? def->GetPrice() : 0, world ? world->GetLevelNumber() : 1);
}

bool CComponentPickup::CanBeBoughtBy(const CHandle<CEntity>& buyer) const
{
    // An item that is not for sale costs nothing, so nobody is turned away.
    if (!forSale)
        return true;
    CEntity* holder = buyer.Get();
    const auto* inventory =
        holder ? dynamic_cast<const CComponentInventory*>(holder->GetComponent(COMPONENT_INVENTORY)) : nullptr;
    // Gold equal to the price is enough. Nothing is paid here, and a buyer without an inventory is
    // not refused by this test.
    return !(inventory && inventory->GetGold() < GetLevelPrice());
}
