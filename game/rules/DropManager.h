#pragma once
// The server world's drops: rolls the drop tables for a mask of drop types
// and spawns what comes out through the entity manager. One type is picked
// among the set types that have entries, by the caller's weighted list when
// it gives one a chance, else uniformly; then one archetype of that type by
// the table's weights.

#include "core/math/Vector3.h"
#include "game/rules/ProbElem.h"
#include "game/world/Handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CDropManagerDef;
class CEntity;
class CEntityManager;
class CRandom;
class IDbgDraw;

class CDropManager {
public:
    static constexpr std::size_t kDebugPointCount = 16;

    // None is owned. The entity manager gives the archetypes too; the
    // generator is the world's.
    CDropManager(CEntityManager* entities, CDropManagerDef* dropDefs, CRandom* random);
    CDropManager(const CDropManager&) = delete;
    CDropManager& operator=(const CDropManager&) = delete;

    // Forgets the spawn points drawn for debugging.
    bool Init();
    // Nothing recovers between drops: the tables keep no state of their own.
    void Update(float dt);
    // The last spawn points as crosses, while debug drawing is on.
    void DrawDebug(IDbgDraw& drawer) const;
    void SetDebugDraw(bool on) { debugDraw = on; }

    // Every archetype of every set type is loaded in the archetype manager;
    // a type without entries counts as ready.
    bool AreDropTypesReady(std::uint32_t mask) const;

    // One drop of the mask at the position, started with the velocity and
    // the owner; its id is appended to spawned when given. Nothing when no
    // set type has entries or the entity cannot be made.
    void SpawnDrops(std::uint32_t mask, const CVector3& position, const CVector3& velocity,
                    const CHandle<CEntity>& owner, std::vector<std::uint16_t>* spawned,
                    const std::vector<SProbDropType>& weights);
    // The same pick without spawning. False when nothing can be picked or
    // there is no output.
    bool RollDrops(std::uint32_t mask, std::uint16_t* archetypeId, const std::vector<SProbDropType>& weights = {});

    // The remembered spawn points, oldest first.
    std::vector<CVector3> GetDebugPoints() const;

private:
    // The drop type, or -1 when no set type has entries.
    std::int32_t PickType(std::uint32_t mask, const std::vector<SProbDropType>& weights);
    bool PickArchetype(std::int32_t type, std::uint16_t& archetypeId);

    CEntityManager* entities;   // not owned
    CDropManagerDef* dropDefs;  // not owned
    CRandom* random;            // not owned
    std::array<CVector3, kDebugPointCount> debugPoints;
    std::size_t debugPointCount = 0;
    std::size_t debugPointNext = 0;
    bool debugDraw = false;
};
