/*
 * Spawns a chain of segment entities at the head's position and has them follow the head, by
 * replaying its recorded poses or by dragging each segment behind the one ahead. The definition
 * supplies archetypes, spacing and switches; Init spawns the segments, and PostInit then sizes the
 * pose history from how many really spawned, so that order matters. Update moves the segments
 * before it records the head's new pose. Once the head receives DEAD with chain destruction on,
 * Update stops moving anything and takes the chain apart from the tail. The segments are held by
 * handle, so one that has died is skipped.
 */
#include "game/components/combat/ComponentSnake.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/rules/RuleNames.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

std::span<const SKey<CComponentSnakeDef>> CComponentSnakeDef::Keys()
{
    using T = CComponentSnakeDef;
    // The defaults repeat the member initialisers in the header, so change both together.
    // TAIL_ARCH is not in the table because its default is the value of another key.
    static const SKey<T> keys[] = {
        String("LINK_ARCH", &T::linkArchetype, ""),
        Unsigned("NUM_SEGMENTS", &T::numSegments, 5),
        Float("SEGMENT_DIST", &T::segmentDist, 1.0f),
        Bool("CHAIN_DESTRUCTION", &T::chainDestruction, false),
        Float("CHAIN_DESTRUCTION_TIME", &T::chainDestructionTime, 0.25f),
        Bool("DESTROY_WITH_LAST_LINK", &T::destroyWithLastLink, false),
        Bool("RENORMALIZE_VEL", &T::renormalizeVel, true),
        Bool("USE_HISTORY", &T::useHistory, true),
    };
    return keys;
}

bool CComponentSnakeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        ReadKeys(*this, params, Keys());
        // Has to follow ReadKeys: linkArchetype is the fallback and must already be filled.
        const char* tail = params.GetString("TAIL_ARCH", linkArchetype.c_str());
        tailArchetype = tail ? tail : "";
        // Keeps the spacing above zero, which the step count and the drag distance both rely on.
        segmentDist = std::max(segmentDist, 0.1f);
    }
    SetLoaded(ok);
    return ok;
}

// ReleaseResources passes the same two names, so the lists must stay alike. Without TAIL_ARCH both
// entries are the same name.
bool CComponentSnakeDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {linkArchetype.c_str(), tailArchetype.c_str()});
}

void CComponentSnakeDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {linkArchetype.c_str(), tailArchetype.c_str()});
}

bool CComponentSnake::Init()
{
    const bool ok = IComponent::Init();
    CEntity* head = GetEntity();
    const CComponentSnakeDef* def = Def();
    CEntityManager* entities = head ? head->GetEntityManager() : nullptr;
    if (ok && def && entities && def->GetNumSegments() >= 1) {
        CComponentParamsMap params;
        // The segments are given the kind the head has at this moment, by name, through their
        // spawn parameters. A plain head passes nothing on.
        const auto* special = dynamic_cast<const CComponentSpecialEnemy*>(head->GetComponent(COMPONENT_SPECIAL_ENEMY));
        if (special && special->GetSpecialType() != SPECIAL_ENEMY_NONE)
            params.AddParams(COMPONENT_SPECIAL_ENEMY)
                .SetCString("SPECIAL_ENEMY_TYPE", SpecialEnemyTypeName(special->GetSpecialType()));
        const std::uint32_t count = def->GetNumSegments();
        for (std::uint32_t i = 0; i < count; ++i) {
            // The last segment takes the tail archetype: with 5 segments, 0 to 3 are links and 4
            // is the tail. With 1 there is only a tail.
            const std::string& archetype = i + 1 < count ? def->GetLinkArchetype() : def->GetTailArchetype();
            const CHandle<CEntity> segment =
                entities->SpawnEntity(head->GetTeam(), archetype, head->GetPosition(), CVector3::ZERO,
                                      head->GetHandle(), head->GetZoneId(), params, 0, false, 0, 0);
            // A failed spawn leaves no gap in the list, so the chain is just shorter.
            if (segment.Get())
                segments.push_back(segment);
        }
    }
    SetInitialised(ok);
    return ok;
}

bool CComponentSnake::PostInit()
{
    const bool ok = IComponent::PostInit();
    CEntity* head = GetEntity();
    const CComponentSnakeDef* def = Def();
    CComponentStats* stats = CComponentStats::Of(head);
    if (!ok || def == nullptr || !def->UsesHistory() || stats == nullptr)
        return ok;
    // Without a live segment or a speed there is nothing to replay (and no
    // spacing in steps): the segments are dragged instead.
    const float speed = stats->GetStat(STAT_MOVEMENT_SPEED);
    const std::uint32_t count = static_cast<std::uint32_t>(segments.size());
    if (count == 0 || !(speed > GetEpsilon()))
        return ok;
    // Travel time over one spacing, times 30, gives the delay in Update calls: spacing 1 at speed
    // 5 makes 6 steps. At least one step is kept, as a fast head would round to 0 and put the
    // segments on its own pose.
    const double steps = std::max(1.0, std::round(static_cast<double>(def->GetSegmentDist()) / speed * 30.0));
    // Tested while still a double, so a huge step count is turned away before the narrowing cast
    // and the unsigned product.
    if (steps * count > kMaxHistory)
        return ok;
    stepsPerSegment = static_cast<std::uint32_t>(steps);
    const std::uint32_t records = count * stepsPerSegment;
    historyIndex = records - 1;
    // Rounds the record count up to a power of two by filling every bit below the highest one. 5
    // segments of 6 steps need 30 records: 29 becomes 31, and 31 + 1 gives 32. Starting from
    // records - 1 leaves an exact power of two as it is.
    std::uint32_t capacity = records - 1;
    for (std::uint32_t shift = 1; shift < 32; shift <<= 1)
        capacity |= capacity >> shift;
    historyCapacity = capacity + 1;
    history = std::make_unique<SPose[]>(historyCapacity);
    // Every slot gets a valid pose, because the segments read records the head has yet to write
    // during the first updates.
    for (std::uint32_t i = 0; i < historyCapacity; ++i)
        history[i] = {head->GetPosition(), CVector3::ZERO, head->GetYaw()};
    return ok;
}

void CComponentSnake::Update(float dt)
{
    IComponent::Update(dt);
    CEntity* head = GetEntity();
    const CComponentSnakeDef* def = Def();
    if (head == nullptr || def == nullptr)
        return;
    if (chainDestroying) {
        UpdateChainDestruction(dt);
        return;
    }
    if (def->RenormalizesVel())
        Renormalize();
    // Must come before the write below. When the records fill the whole capacity, the last segment
    // reads the very slot that is about to be overwritten.
    const std::uint32_t moved = MoveSegments(dt);
    if (history) {
        const CVector3 velocity = head->GetComponent(COMPONENT_PHYSIC) ? head->GetVelocity() : CVector3::ZERO;
        history[historyIndex & (historyCapacity - 1)] = {head->GetPosition(), velocity, head->GetYaw()};
        ++historyIndex;
    }
    // Also true when no segment ever spawned, in which case the head goes on its first update.
    if (moved == 0 && def->DestroysWithLastLink()) {
        if (CEntityManager* entities = head->GetEntityManager())
            entities->DestroyEntity(head, true, false);
    }
}

// Removes at most one entity per call, the rearmost live segment first and the head once none is
// left. With a period of 0.25 and a dt of 0.1, the timer reaches 0.3 after three calls; the fourth
// destroys one and carries 0.05 over.
void CComponentSnake::UpdateChainDestruction(float dt)
{
    const CComponentSnakeDef* def = Def();
    CEntity* head = GetEntity();
    if (chainTimer >= def->GetChainDestructionTime()) {
        auto last = std::find_if(segments.rbegin(), segments.rend(),
                                 [](const CHandle<CEntity>& segment) { return segment.Get() != nullptr; });
        if (last != segments.rend())
            DestroyOwnedEntity(head, *last);
        else if (CEntityManager* entities = head->GetEntityManager())
            entities->DestroyEntity(head, true, false);
        chainTimer -= def->GetChainDestructionTime();
    }
    chainTimer += dt;
}

// Drops the vertical part and sets the length to the current movement speed. A head with no
// horizontal motion has no direction to scale, so its velocity is left untouched.
void CComponentSnake::Renormalize()
{
    CEntity* head = GetEntity();
    CComponentStats* stats = CComponentStats::Of(head);
    if (stats == nullptr || head->GetComponent(COMPONENT_PHYSIC) == nullptr)
        return;
    CVector3 velocity = head->GetVelocity();
    velocity.y = 0.0f;
    const float length = velocity.Length();
    if (length > 0.0f)
        head->SetVelocity(velocity / length * stats->GetStat(STAT_MOVEMENT_SPEED));
}

std::uint32_t CComponentSnake::MoveSegments(float dt)
{
    const CComponentSnakeDef* def = Def();
    CVector3 previous = GetEntity()->GetPosition();
    std::uint32_t moved = 0;
    for (const CHandle<CEntity>& handle : segments) {
        CEntity* segment = handle.Get();
        if (segment == nullptr)
            continue;
        const bool physic = segment->GetComponent(COMPONENT_PHYSIC) != nullptr;
        if (history) {
            // Each live segment lags the one ahead by stepsPerSegment records. With 6 steps,
            // capacity 32 and index 40, the first reads 34 and the second 28, masked to slots 2
            // and 28. Counting moved rather than the list position lets the segments behind a dead
            // one close up.
            const SPose& pose =
                history[(historyIndex + historyCapacity - (moved + 1) * stepsPerSegment) & (historyCapacity - 1)];
            segment->MoveTo(pose.position);
            segment->SetYaw(pose.yaw, false);
            if (physic)
                segment->SetVelocity(pose.velocity);
        } else {
            const CVector3 old = segment->GetPosition();
            const CVector3 offset = old - previous;
            const float distance = offset.Length();
            const float spacing = def->GetSegmentDist();
            // Pulls only when the gap is too wide: with spacing 1, a segment 4 away ends 1 away on
            // the same line. A closer one is neither pushed back nor turned. The test also keeps
            // the division away from zero.
            if (distance > spacing) {
                const CVector3 placed = previous + offset * (spacing / distance);
                segment->MoveTo(placed);
                const CVector3 facing(previous.x - placed.x, 0.0f, previous.z - placed.z);
                segment->SetYaw(facing.GetYaw(), false);
                if (physic && dt > 0.0f)
                    segment->SetVelocity((placed - old) / dt);
            }
        }
        // Read back from the entity, so the next segment follows where this one stands, whether it
        // moved or not.
        previous = segment->GetPosition();
        ++moved;
    }
    return moved;
}

void CComponentSnake::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    const CComponentSnakeDef* def = Def();
    if (event.type != ENTITY_EVENT_DEAD || def == nullptr)
        return;
    // Runs from the tail towards the head, passing on the event's other entity.
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        CEntity* segment = it->Get();
        if (segment == nullptr)
            continue;
        segment->SendEntityEvent(SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DEAD, *it, event.other, ""));
        // The event may have destroyed it.
        if (CEntity* still = it->Get(); still && still->GetComponent(COMPONENT_PHYSIC))
            still->SetVelocity(CVector3::ZERO);
    }
    // Set only after the segments have had their event. From here Update no longer moves them, and
    // the zeroed timer gives a full period before the first removal.
    chainDestroying = def->HasChainDestruction();
    chainTimer = 0.0f;
}

void CComponentSnake::SetSegmentsActive(bool on, float delay)
{
    for (const CHandle<CEntity>& handle : segments) {
        if (CEntity* segment = handle.Get())
            segment->SetActive(on, delay);
    }
}

void CComponentSnake::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    // Asks IsEnabled after the base call rather than trusting the argument, so the segments follow
    // the state that really resulted.
    SetSegmentsActive(IsEnabled(), 0.0f);
}

void CComponentSnake::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    const bool on = active && IsEnabled();
    // The head's own delay is not passed on: waking uses kActivationDelay, going to sleep is
    // immediate.
    SetSegmentsActive(on, on ? kActivationDelay : 0.0f);
}

// Runs from the destructor too, so it leaves everything empty and can be repeated. With the
// history gone, MoveSegments would drag until PostInit builds a new one.
void CComponentSnake::Deinit()
{
    for (CHandle<CEntity>& segment : segments)
        DestroyOwnedEntity(GetEntity(), segment);
    segments.clear();
    history.reset();
    historyIndex = 0;
    historyCapacity = 0;
    stepsPerSegment = 0;
    chainTimer = 0.0f;
    chainDestroying = false;
    IComponent::Deinit();
}
