/*
 * Gathers a player's figures for a level from three sources: entity events raise the counters,
 * world events add score or reset the record, and Update measures the path walked. Counters and
 * score stop at their limits instead of wrapping. Score is stored with the level-lag multiplier
 * already applied, while the XP percentage is applied only to the copy that GetLevelStats returns.
 * Init registers the component with the world, and Deinit has to undo that before the component
 * goes away.
 */
#include "game/components/ComponentLevelStats.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "core/math/Vector2.h"
#include "game/components/ComponentStats.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/EntityEvent.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint16_t kCounterMax = std::numeric_limits<std::uint16_t>::max();

// A 16-bit counter moved by an amount, held within [0, 65535].
void Add16(std::uint16_t& counter, std::int64_t amount)
{
    // The sum is made in 64 bits, so it can leave the 16-bit range before it is clamped: 65000 +
    // 1000 gives 65535, and 3 - 5 gives 0.
    counter = static_cast<std::uint16_t>(std::clamp<std::int64_t>(counter + amount, 0, kCounterMax));
}

} // namespace

// Null when the entity, its manager or the world is absent, so callers test the result.
CWorld* CComponentLevelStats::World() const
{
    const CEntity* entity = GetEntity();
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

bool CComponentLevelStats::Init()
{
    const bool ok = IComponent::Init();
    // Without this the first Update would count the stretch from the vector's initial value to the
    // spawn point as walked.
    if (const CEntity* entity = GetEntity())
        lastPosition = entity->GetPosition();
    if (CWorld* world = World()) {
        world->AddWorldEventListener(this);
        // The world is remembered so that Deinit unregisters from the same one without looking it
        // up through the entity again.
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentLevelStats::Deinit()
{
    // The destructor runs Deinit again; the cleared pointer keeps the listener from being removed
    // twice.
    if (listeningTo != nullptr) {
        listeningTo->RemoveWorldEventListener(this);
        listeningTo = nullptr;
    }
    IComponent::Deinit();
}

void CComponentLevelStats::Update(float dt)
{
    IComponent::Update(dt);
    const CEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    const CVector3& position = entity->GetPosition();
    // Units become thousands: a step of 250 units adds 0.25.
    counters.distance = std::min(counters.distance + (position - lastPosition).Length() * 0.001f, kMaxDistance);
    lastPosition = position;
}

void CComponentLevelStats::OnTeleported(const CVector3& position)
{
    IComponent::OnTeleported(position);
    // Moves the reference point, so the next Update measures from the destination only.
    lastPosition = position;
}

void CComponentLevelStats::UpdateAccuracy()
{
    // No shots counts as full accuracy and keeps the division below from having a zero divisor.
    if (counters.shots == 0) {
        counters.accuracy = kCounterMax;
        return;
    }
    // Hits and shots are counted by separate events, so hits may exceed shots; the clamp holds the
    // ratio at 1. Three hits in four shots give 0.75, stored as 49151.
    const float ratio = std::clamp(static_cast<float>(hits) / static_cast<float>(counters.shots), 0.0f, 1.0f);
    counters.accuracy = static_cast<std::uint16_t>(std::min<std::uint32_t>(RoundToUnsigned(ratio * 65535.0f), kCounterMax));
}

void CComponentLevelStats::AddScore(float points)
{
    const std::uint32_t add = RoundToUnsigned(points);
    // Compares with the room left before adding, because the unsigned sum itself would wrap.
    counters.score = add > std::numeric_limits<std::uint32_t>::max() - counters.score
                         ? std::numeric_limits<std::uint32_t>::max()
                         : counters.score + add;
}

void CComponentLevelStats::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const CEntity* entity = GetEntity();
    // The base has already had the event; a disabled component or an inactive entity just counts
    // nothing.
    if (!IsEnabled() || entity == nullptr || !entity->IsActive())
        return;
    switch (event.type) {
    case ENTITY_EVENT_KILLEDENEMY: Add16(counters.enemiesKilled, 1); break;
    case ENTITY_EVENT_BEING_DAMAGED: Add16(counters.damageTaken, event.value); break;
    case ENTITY_EVENT_PROJECTILE_HIT:
        Add16(hits, 1);
        UpdateAccuracy();
        break;
    case ENTITY_EVENT_SHOOT:
        Add16(counters.shots, 1);
        UpdateAccuracy();
        break;
    case ENTITY_EVENT_GOLD_PICKED: Add16(counters.gold, event.value); break;
    case ENTITY_EVENT_ITEM_PICKED: Add16(counters.items, 1); break;
    case ENTITY_EVENT_CHEST_FOUND: AddScore(GetScoreMultiplier() * kChestScore); break;
    case ENTITY_EVENT_SECRET_FOUND: AddScore(GetScoreMultiplier() * kSecretScore); break;
    default: break;
    }
}

void CComponentLevelStats::OnWorldEvent(const SWorldEvent& event)
{
    switch (event.type) {
    case WORLD_EVENT_LEVEL_END:
        // The whole record is dropped here, so the level's figures must be read before this event
        // arrives. lastPosition stays, and distance continues from the same point.
        counters = SScoreCounters();
        hits = 0;
        break;
    // Kill score comes from this world event, while enemiesKilled follows the entity's own event,
    // so the two move independently.
    case WORLD_EVENT_ENTITY_KILLED: AddScore(GetScoreMultiplier() * kKillScore); break;
    case WORLD_EVENT_EXIT_DOOR: {
        const CWorld* world = World();
        if (const CRandomDungeon* dungeon = world ? world->GetRandomDungeon() : nullptr)
            AddScore(GetScoreMultiplier() * static_cast<float>(dungeon->GetXp()));
        break;
    }
    default: break;
    }
}

float CComponentLevelStats::GetScoreMultiplier() const
{
    const CWorld* world = World();
    const std::int32_t current = world ? world->GetLevelNumber() : 1;
    // Starting from the current level means a missing entity, player list or player gives a lag of
    // zero and a multiplier of 1.
    std::int32_t kept = current;
    const CEntity* entity = GetEntity();
    const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
    if (entity && players && entity->GetOwnerPlayerIndex() < CPlayerList::kSlotCount) {
        if (const CPlayer* player = players->GetPlayerInSlot(entity->GetOwnerPlayerIndex()))
            kept = player->GetProfile().level;
    }
    if (kept >= current)
        return 1.0f;
    // On level 5 with a record of 3 this gives 1.5; a lag of four or more gives 2.
    return std::min(1.0f + 0.25f * static_cast<float>(current - kept), kMaxScoreMultiplier);
}

SScoreCounters CComponentLevelStats::GetLevelStats() const
{
    // Works on a copy, so repeated reads do not compound the percentage: a score of 200 with a
    // modifier of 150 reads as 300 each time.
    SScoreCounters out = counters;
    CComponentStats* stats = CComponentStats::Of(GetEntity());
    const float modifier = stats ? stats->GetStat(STAT_XP_MODIFIER) : StatDefaultValue(STAT_XP_MODIFIER);
    out.score = RoundToUnsigned(static_cast<float>(counters.score) * modifier * 0.01f);
    return out;
}

void CComponentLevelStats::DebugDraw(IDbgDraw& drawer)
{
    IComponent::DebugDraw(drawer);
    const CEntity* entity = GetEntity();
    // One column per owner index, 100 apart: index 2 draws at x = 210.
    const float x = 10.0f + 100.0f * static_cast<float>(entity ? entity->GetOwnerPlayerIndex() : 0);
    const CColor green(0.0f, 1.0f, 0.0f, 1.0f);
    drawer.DrawText(CVector2(x, 360.0f), 1.0f, green, 0, "Shots: %d", int(counters.shots));
    drawer.DrawText(CVector2(x, 380.0f), 1.0f, green, 0, "Hits: %d", int(hits));
    drawer.DrawText(CVector2(x, 400.0f), 1.0f, green, 0, "Enemies: %d", int(counters.enemiesKilled));
    drawer.DrawText(CVector2(x, 420.0f), 1.0f, green, 0, "Gold: %d", int(counters.gold));
    drawer.DrawText(CVector2(x, 440.0f), 1.0f, green, 0, "Items: %d", int(counters.items));
    drawer.DrawText(CVector2(x, 460.0f), 1.0f, green, 0, "Damage: %d", int(counters.damageTaken));
    drawer.DrawText(CVector2(x, 480.0f), 1.0f, green, 0, "Distance: %.3f", double(counters.distance));
}
