#pragma once
// The drop tables of one side: per drop type the archetypes it may leave,
// each with an integer weight, read from "Archetypes/Drops.def":
//   { *TYPE "GOLD" *ENTRIES { { *ARCHETYPE "GOLD" *WEIGHT 10 } ... } }
// one unnamed block per type. Also acquires and releases the archetypes of
// a mask of types on behalf of the definitions that drop them.

#include "game/rules/DropType.h"

#include <array>
#include <cstdint>
#include <vector>

class CArchetypeManager;

class CDropManagerDef {
public:
    static constexpr const char* kFile = "Archetypes/Drops.def";
    static constexpr std::size_t kMaxEntriesPerType = 64;
    static constexpr std::uint32_t kMaxWeight = 1000000;

    struct SEntry {
        std::uint16_t archetypeId = 0;
        std::uint32_t weight = 0; // 1 to kMaxWeight
    };

    CDropManagerDef() = default;
    CDropManagerDef(const CDropManagerDef&) = delete;
    CDropManagerDef& operator=(const CDropManagerDef&) = delete;
    // Gives back whatever is still held through the tables.
    ~CDropManagerDef();

    // Replaces the tables with the file's. A missing file leaves them empty
    // and still succeeds; a bad entry is skipped with one line on stderr.
    // False only without a manager.
    bool Load(CArchetypeManager* manager, const char* path = kFile);
    // Releases everything still held, then empties the tables.
    void Clear();

    const std::vector<SEntry>& GetEntries(std::int32_t type) const;
    bool HasEntries(std::int32_t type) const { return !GetEntries(type).empty(); }
    // The sum of the type's weights; 0 for a type without entries.
    std::uint64_t GetTotalWeight(std::int32_t type) const;

    // For each set type in order, every archetype of it, stopping at the
    // first that fails (that one stays counted: the manager's count rose).
    // Bits above the known types are ignored.
    bool AcquireDropTypes(std::uint32_t mask);
    // Releases exactly what AcquireDropTypes took for those types, one
    // acquisition of each archetype still held, so a call after a failed
    // acquisition never releases what was not acquired.
    void ReleaseDropTypes(std::uint32_t mask);

    CArchetypeManager* GetArchetypeManager() const { return manager; }

private:
    struct STable {
        std::vector<SEntry> entries;
        // Acquisitions held per entry, parallel to entries.
        std::vector<std::uint32_t> held;
    };

    CArchetypeManager* manager = nullptr; // not owned
    std::array<STable, DROP_TYPE_COUNT> tables;
};
