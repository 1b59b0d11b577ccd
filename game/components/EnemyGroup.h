#pragma once
// Enemy-group tables: the file an ambush names (ENEMY_GROUP), a list of
// groups of enemies, each weighted within the groups of its size. A wave is
// filled greedily from the largest group that fits the positions left;
// each member's archetype is drawn from the current dungeon's set of its name.
//
// File:
//   { *PROBABILITY 1 { *NAME "ENEMIES" *LEVEL 2 } { *NAME "ENEMIES" } }
//   { *PROBABILITY 3 { ... } }

#include "core/defs/DefNode.h"
#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDungeonTemplate;
class CEntity;
class CEntityManager;
class CRandom;

struct SEnemyGroupMember {
    std::uint32_t level = 1;
    // An archetype set of the dungeon template.
    std::string name;
};

// What one wave is spawned with, besides its positions.
struct SEnemyWave {
    const CDungeonTemplate* dungeon = nullptr;
    CRandom* random = nullptr;
    std::int32_t levelOffset = 0;
    std::int32_t zone = 0;
    CHandle<CEntity> parent;
    bool activate = false;
    // Every entity made is appended when given.
    std::vector<CHandle<CEntity>>* spawned = nullptr;
    // One member of the first group gets FORCE_SPECIAL_ENEMY.
    bool forceSpecial = false;
};

class CEnemyGroup {
public:
    // Always true: every unnamed child is one member.
    bool Load(const DefinitionBlock::CDefNodeRef& block);
    void Clear();
    std::uint32_t GetMemberCount() const { return static_cast<std::uint32_t>(members.size()); }
    // Members name sets of the dungeon, whose archetypes the dungeon holds.
    bool AcquireResources() { return true; }
    void ReleaseResources() {}

    // Member i at positions[i] (the caller gives at least the member count),
    // in member order. With forceSpecial one member, drawn first, gets
    // FORCE_SPECIAL_ENEMY. A member whose set or archetype is missing, or
    // whose entity cannot be made, is skipped.
    void Spawn(CEntityManager* entities, const std::vector<CVector3>& positions, const SEnemyWave& wave) const;

    bool IsLoaded() const { return loaded; }
    const std::vector<SEnemyGroupMember>& GetMembers() const { return members; }

private:
    bool loaded = false;
    std::vector<SEnemyGroupMember> members;
};

struct SEnemyGroupChoice {
    // After loading, cumulative within the bucket.
    float probability = 1.0f;
    std::unique_ptr<CEnemyGroup> group;
};

class CEnemyGroupTable {
public:
    CEnemyGroupTable() = default;
    CEnemyGroupTable(const CEnemyGroupTable&) = delete;
    CEnemyGroupTable& operator=(const CEnemyGroupTable&) = delete;
    ~CEnemyGroupTable() { Clear(); }

    // False when the file cannot be read or parsed (an empty path too).
    bool LoadFile(const char* path);
    bool Load(const DefinitionBlock::CDefNodeRef& root);
    // Each bucket's probabilities become cumulative over their sum (1 when
    // they sum to 0 within the tolerance).
    void NormalizeProbabilities();
    bool AcquireResources();
    void ReleaseResources();
    void Clear();

    // Groups are spawned while positions remain, each the largest that fits,
    // drawn within its size; each takes its positions off the front.
    void SpawnGroups(CEntityManager* entities, std::vector<CVector3> positions, SEnemyWave wave) const;

    bool IsLoaded() const { return loaded; }
    // By group size, ascending.
    const std::map<std::uint32_t, std::vector<SEnemyGroupChoice>>& GetBuckets() const { return buckets; }

private:
    bool loaded = false;
    std::map<std::uint32_t, std::vector<SEnemyGroupChoice>> buckets;
};

// How an ambush keeps its table, its entity manager and the positions of
// its next wave.
class CEnemyGroupSpawner {
public:
    // Neither is owned.
    CEnemyGroupSpawner(const CEnemyGroupTable* table, CEntityManager* entities) : table(table), entities(entities) {}
    ~CEnemyGroupSpawner() { Reset(); }

    bool Init();
    void Reset();
    void AddPosition(const CVector3& position) { positions.push_back(position); }
    // The table's SpawnGroups over the collected positions, which are forgotten.
    void SpawnAndClear(const SEnemyWave& wave);

    bool IsReady() const { return ready; }
    const std::vector<CVector3>& GetPositions() const { return positions; }

private:
    bool ready = false;
    const CEnemyGroupTable* table;
    CEntityManager* entities;
    std::vector<CVector3> positions;
};
