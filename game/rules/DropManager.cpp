/*
 * Turns a mask of drop types into at most one new entity per call: a type is picked, then an
 * archetype of that type, then the entity manager makes the entity. RollDrops does the two picks
 * alone and SpawnDrops builds on it, so both draw on the shared generator in the same way. A spawn
 * that succeeds also leaves its position in a small ring, which debug drawing reads back.
 */
#include "game/rules/DropManager.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "core/math/Random.h"
#include "game/components/ComponentParams.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

#include <cmath>

namespace {

// The generator gives 15 bits a call: three make a draw wide enough that the
// remainder over any total of the tables (at most 64 x 1,000,000) is all but
// unbiased.
std::uint64_t Draw45(CRandom& random)
{
    const std::uint64_t a = random.Next();
    const std::uint64_t b = random.Next();
    const std::uint64_t c = random.Next();
    // The first draw fills bits 30 to 44, the second 15 to 29, the third 0 to 14. Separate locals
    // fix the order of the three calls, which a single expression would leave open.
    return (a << 30) | (b << 15) | c;
}

// In [0, 1), from 30 bits.
double Fraction(CRandom& random)
{
    const std::uint64_t a = random.Next();
    const std::uint64_t b = random.Next();
    // The largest numerator is 2^30 - 1, so the quotient stays below 1, and a double holds all 30
    // bits exactly.
    return static_cast<double>((a << 15) | b) / static_cast<double>(1u << 30);
}

constexpr float kCrossHalfSize = 0.5f;

} // namespace

CDropManager::CDropManager(CEntityManager* entities, CDropManagerDef* dropDefs, CRandom* random)
    : entities(entities), dropDefs(dropDefs), random(random)
{
}

bool CDropManager::Init()
{
    // Old positions stay in the array, but with a count of 0 nothing reads them.
    debugPointCount = 0;
    debugPointNext = 0;
    return true;
}

void CDropManager::Update(float) {}

void CDropManager::DrawDebug(IDbgDraw& drawer) const
{
    if (!debugDraw)
        return;
    const CColor colour(1.0f, 0.8f, 0.1f, 1.0f);
    for (const CVector3& point : GetDebugPoints()) {
        drawer.DrawLine(point - CVector3(kCrossHalfSize, 0, 0), point + CVector3(kCrossHalfSize, 0, 0), colour);
        drawer.DrawLine(point - CVector3(0, kCrossHalfSize, 0), point + CVector3(0, kCrossHalfSize, 0), colour);
        drawer.DrawLine(point - CVector3(0, 0, kCrossHalfSize), point + CVector3(0, 0, kCrossHalfSize), colour);
    }
}

std::vector<CVector3> CDropManager::GetDebugPoints() const
{
    std::vector<CVector3> points;
    // The size is added before the subtraction so the unsigned value cannot drop below zero. With
    // 3 points and the next slot at 3 this gives slot 0; with a full ring and the next slot at 5
    // it gives 5, the oldest point.
    const std::size_t first = (debugPointNext + kDebugPointCount - debugPointCount) % kDebugPointCount;
    for (std::size_t i = 0; i < debugPointCount; ++i)
        points.push_back(debugPoints[(first + i) % kDebugPointCount]);
    return points;
}

bool CDropManager::AreDropTypesReady(std::uint32_t mask) const
{
    const CArchetypeManager* archetypes = entities ? entities->GetArchetypeManager() : nullptr;
    // Without tables there is nothing to wait for, so any mask is ready. Without an archetype
    // manager a set type that has entries is not.
    if (!dropDefs)
        return true;
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        if ((mask & (1u << type)) == 0)
            continue;
        for (const CDropManagerDef::SEntry& entry : dropDefs->GetEntries(type)) {
            const CArchetype* archetype = archetypes ? archetypes->GetArchetype(entry.archetypeId) : nullptr;
            if (!archetype || !archetype->AreResourcesLoaded())
                return false;
        }
    }
    return true;
}

std::int32_t CDropManager::PickType(std::uint32_t mask, const std::vector<SProbDropType>& weights)
{
    if (!dropDefs || !random)
        return -1;
    // The range check stands before the shift, so an out-of-range type in the caller's list never
    // reaches it.
    const auto candidate = [&](std::int32_t type) {
        return type >= 0 && type < DROP_TYPE_COUNT && (mask & (1u << type)) != 0 && dropDefs->HasEntries(type);
    };

    // The weighted list, over the elements that can drop something now.
    double total = 0.0;
    for (const SProbDropType& element : weights) {
        const float current = element.GetCurrent();
        // The second pass repeats this same test, so its running sum covers the same elements as
        // the total.
        if (candidate(element.type) && std::isfinite(current) && current > 0.0f)
            total += current;
    }
    if (total > 0.0 && std::isfinite(total)) {
        // With GOLD at 1 and JUVO at 3 the total is 4: a draw of 0.9 gives GOLD, a draw of 1.0 or
        // more gives JUVO.
        const double draw = Fraction(*random) * total;
        double cumulative = 0.0;
        std::int32_t last = -1;
        for (const SProbDropType& element : weights) {
            const float current = element.GetCurrent();
            if (!candidate(element.type) || !std::isfinite(current) || current <= 0.0f)
                continue;
            cumulative += current;
            last = element.type;
            if (draw < cumulative)
                return element.type;
        }
        return last; // rounding at the top end
    }

    // Uniform among the set types that have entries: also what an empty
    // list, a list of unset types or all-zero weights come to.
    std::int32_t types[DROP_TYPE_COUNT];
    std::uint32_t count = 0;
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        if (candidate(type))
            types[count++] = type;
    }
    if (count == 0)
        return -1;
    return types[random->RangeInt(0, count - 1)];
}

bool CDropManager::PickArchetype(std::int32_t type, std::uint16_t& archetypeId)
{
    // No null checks here: PickType returns a type only when both the tables and the generator
    // exist.
    const std::uint64_t total = dropDefs->GetTotalWeight(type);
    if (total == 0)
        return false;
    const std::uint64_t draw = Draw45(*random) % total;
    std::uint64_t cumulative = 0;
    // Entries of weight 10, 30 and 60 answer to the draws 0 to 9, 10 to 39 and 40 to 99.
    for (const CDropManagerDef::SEntry& entry : dropDefs->GetEntries(type)) {
        cumulative += entry.weight;
        if (draw < cumulative) {
            archetypeId = entry.archetypeId;
            return true;
        }
    }
    return false;
}

bool CDropManager::RollDrops(std::uint32_t mask, std::uint16_t* archetypeId, const std::vector<SProbDropType>& weights)
{
    if (!archetypeId)
        return false;
    const std::int32_t type = PickType(mask, weights);
    return type >= 0 && PickArchetype(type, *archetypeId);
}

void CDropManager::SpawnDrops(std::uint32_t mask, const CVector3& position, const CVector3& velocity,
                              const CHandle<CEntity>& /*owner*/, std::vector<std::uint16_t>* spawned,
                              const std::vector<SProbDropType>& weights)
{
    std::uint16_t archetypeId = 0;
    // The manager is tested first, so a call that could not spawn leaves the generator untouched.
    if (!entities || !RollDrops(mask, &archetypeId, weights))
        return;
    CArchetypeManager* archetypes = entities->GetArchetypeManager();
    CArchetype* archetype = archetypes ? archetypes->GetArchetype(archetypeId) : nullptr;
    if (!archetype)
        return;
    // The owner is not the drop's parent: a drop outlives what it fell from.
    // The start velocity goes to the drop's body as the entity is made.
    const CHandle<CEntity> made = entities->CreateEntityWithDefaultTeam(
        archetype, position, velocity, CHandle<CEntity>(), -1, CComponentParamsMap(), 0, false, 0, 0);
    CEntity* drop = made.Get();
    if (!drop)
        return;

    // Reached only with an entity that exists, so a failed spawn leaves neither a cross nor an id.
    // After slot 15 comes slot 0, which overwrites the oldest point once 16 are held.
    debugPoints[debugPointNext] = position;
    debugPointNext = (debugPointNext + 1) % kDebugPointCount;
    if (debugPointCount < kDebugPointCount)
        ++debugPointCount;
    if (spawned)
        spawned->push_back(drop->GetId());
}
