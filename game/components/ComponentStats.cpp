/*
 * Holds an entity's live stat records and answers reads and changes by stat id. Init has the
 * definition build the records, ApplyParams may then replace some with spawn values, and Update
 * ages modifiers until Deinit drops everything. The map owns the records, while byType and
 * withModifiers point into it, so whatever replaces or frees records must refresh both through
 * IndexRecords or clear them. Reads and changes go through FindStat, and adding a modifier also
 * puts its record on the list that Update walks.
 */
#include "game/components/ComponentStats.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "game/components/ComponentParams.h"
#include "game/session/Server.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "engine/scene/nodes/Camera.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Truncated toward zero and limited to [0, top]; NaN gives 0.
std::uint32_t ToField(float value, std::uint32_t top)
{
    // Written as a negated comparison so that NaN, which fails every comparison, leaves here. The
    // two tests also keep the cast below within range, since converting a float that does not fit
    // is undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= static_cast<float>(top))
        return top;
    return static_cast<std::uint32_t>(value);
}

// The level the stats scale by: the world's current one, 1 without a world.
std::uint32_t WorldLevelNumber(const CWorld* world)
{
    const std::int32_t level = world ? world->GetLevelNumber() : 1;
    return level > 0 ? static_cast<std::uint32_t>(level) : 1u;
}

// The avatar of one of the world's player slots, while a camera is active
// (never on a server without a view).
bool IsPlayerAvatarWithCamera(const CEntity& entity)
{
    if (Engine::GetActiveCamera() == nullptr)
        return false;
    const CEntityManager* entities = entity.GetEntityManager();
    const CWorld* world = entities ? entities->GetWorld() : nullptr;
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (players == nullptr)
        return false;
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        const CPlayer* player = players->GetPlayerInSlot(slot);
        // The handle is resolved and compared by address, so a slot whose entity is gone does not
        // match.
        if (player && player->GetEntityHandle().Get() == &entity)
            return true;
    }
    return false;
}

} // namespace

CComponentStats* CComponentStats::Of(CEntity* entity)
{
    // Checked: a test or a foreign class may sit under the STATS key.
    return entity ? dynamic_cast<CComponentStats*>(entity->GetComponent(COMPONENT_STATS)) : nullptr;
}

const CComponentStatsDef* CComponentStats::StatsDef() const
{
    return dynamic_cast<const CComponentStatsDef*>(GetDef());
}

bool CComponentStats::Init()
{
    bool ok = IComponent::Init();
    const CComponentStatsDef* def = StatsDef();
    CEntityManager* manager = GetEntity() ? GetEntity()->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    const IServer* server = world ? world->GetServer() : nullptr;
    const int clients = server ? server->CountConnectedClients() : 0;
    float clientFactor = 1.0f;
    // With 3 connected clients an enemy gets 1 + 0.25 * 2 = 1.5; with one client or none, or for
    // another team, the factor stays 1.
    if (clients > 1 && GetEntity() && GetEntity()->IsEnemyTeam())
        clientFactor = 1.0f + 0.25f * static_cast<float>(clients - 1);
    if (def)
        def->BuildStats(stats, clientFactor, WorldLevelNumber(world));
    // Runs even without a definition, so the look-ups match whatever the map holds.
    IndexRecords();
    ok = ok && def;
    SetInitialised(ok);
    return ok;
}

// Must come after Init, whose BuildStats clears the map and would discard these values. A stat not
// named in the parameters keeps its record and modifiers.
void CComponentStats::ApplyParams(const CComponentParams& params)
{
    constexpr float kLargestFloat = std::numeric_limits<float>::max();
    for (std::int32_t id = 0; id < STAT_COUNT; ++id) {
        float value = 0.0f;
        if (!params.GetFloat(StatTypeName(id), value))
            continue;
        const EStatType stat = static_cast<EStatType>(id);
        stats[stat] = std::make_unique<CStatValue>(stat, value, StatIsInteger(id), 0.0f, kLargestFloat, 0.0f);
    }
    // The assignments above freed the replaced records, so the old pointers in byType and
    // withModifiers must go before anything reads them.
    IndexRecords();
}

void CComponentStats::IndexRecords()
{
    byType.fill(nullptr);
    withModifiers.clear();
    for (auto& [stat, record] : stats) {
        if (stat >= 0 && stat < STAT_COUNT)
            byType[stat] = record.get();
        if (record && !record->GetModifiers().empty())
            withModifiers.push_back(record.get());
    }
}

void CComponentStats::WatchModifiers(CStatValue* record)
{
    // A record listed twice would be updated twice in one tick, and its timed modifiers would run
    // out too early.
    if (std::find(withModifiers.begin(), withModifiers.end(), record) == withModifiers.end())
        withModifiers.push_back(record);
}

void CComponentStats::Update(float dt)
{
    // A record without modifiers has nothing to age; it leaves the walk
    // until a modifier comes again.
    for (std::size_t i = 0; i < withModifiers.size();) {
        CStatValue* record = withModifiers[i];
        record->Update(dt);
        if (record->GetModifiers().empty()) {
            // The last record fills the gap and the index stays put, so the moved one still gets
            // its update. With A, B, C and A emptied, the list becomes C, B and C is next.
            withModifiers[i] = withModifiers.back();
            withModifiers.pop_back();
        } else {
            ++i;
        }
    }
}

void CComponentStats::DebugDraw(IDbgDraw& drawer)
{
    if (!GetEntity() || !IsPlayerAvatarWithCamera(*GetEntity()))
        return;
    std::string text;
    for (const auto& [stat, record] : stats) {
        text += StatTypeName(stat);
        text += ": \n";
    }
    drawer.DrawText(CVector2(800.0f, 200.0f), 1.0f, CColor(1.0f, 0.0f, 0.0f, 1.0f), 0, "%s", text.c_str());
}

void CComponentStats::WriteSpawnData(SNetPlayerBlock& block)
{
    // Limited rather than wrapped: a HEALTH of 70000 is sent as 65535, and 99.9 as 99.
    block.healthStat = static_cast<std::uint16_t>(ToField(GetStat(STAT_HEALTH), 0xFFFF));
    block.damageStat = static_cast<std::uint16_t>(ToField(GetStat(STAT_DAMAGE), 0xFFFF));
    const CComponentStatsDef* def = StatsDef();
    // Without a MAX in the data the maximum is the largest float, so an ordinary rate is sent as
    // 0. With a maximum of 4, a rate of 1 gives 63.75 and is sent as 63.
    const float rateMax = def ? def->GetStatMax(STAT_ATTACK_RATE) : std::numeric_limits<float>::max();
    // A maximum of 0 (or below, or NaN) has no fraction.
    block.attackRate =
        rateMax > 0.0f ? static_cast<std::uint8_t>(ToField(GetStat(STAT_ATTACK_RATE) / rateMax * 255.0f, 255)) : 0;
    block.movementSpeed = FloatToHalf(GetStat(STAT_MOVEMENT_SPEED));
}

void CComponentStats::Deinit()
{
    // The pointers go before the map that owns their records. The destructor runs this too, so it
    // must also work on a component already emptied.
    byType.fill(nullptr);
    withModifiers.clear();
    stats.clear();
    IComponent::Deinit();
}

CStatValue* CComponentStats::FindStat(EStatType stat)
{
    // The range test comes first because the id indexes the array directly.
    return stat >= 0 && stat < STAT_COUNT ? byType[stat] : nullptr;
}

float CComponentStats::GetStat(EStatType stat)
{
    CStatValue* record = FindStat(stat);
    return record ? record->GetValue() : StatDefaultValue(stat);
}

bool CComponentStats::SetStatBase(EStatType stat, float value)
{
    CStatValue* record = FindStat(stat);
    if (record)
        record->SetBase(value);
    return record != nullptr;
}

bool CComponentStats::AddModifier(EStatType stat, EStatModifierOp operation, float value, std::uint32_t owner,
                                  EStatModifierPriority priority)
{
    CStatValue* record = FindStat(stat);
    if (record) {
        record->AddOwnedModifier(operation, value, owner, priority);
        // Runs even when the record refused the modifier; a record left without any drops out at
        // the next Update.
        WatchModifiers(record);
    }
    return record != nullptr;
}

bool CComponentStats::AddTimedModifier(EStatType stat, EStatModifierOp operation, float value, float lifeTime,
                                       EStatModifierPriority priority)
{
    CStatValue* record = FindStat(stat);
    if (record) {
        record->AddTimedModifier(operation, value, lifeTime, priority);
        WatchModifiers(record);
    }
    return record != nullptr;
}

bool CComponentStats::AddToStatBase(EStatType stat, EStatModifierOp operation, float value)
{
    CStatValue* record = FindStat(stat);
    if (record)
        record->AddToBase(operation, value);
    return record != nullptr;
}

// The result tells whether the stat exists, not whether the owner had a modifier on it. The record
// stays on the walk until Update finds it empty.
bool CComponentStats::RemoveModifier(EStatType stat, std::uint32_t owner)
{
    CStatValue* record = FindStat(stat);
    if (record)
        record->RemoveModifiersOf(owner);
    return record != nullptr;
}
