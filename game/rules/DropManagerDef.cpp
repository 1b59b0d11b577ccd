/*
 * Reads the weighted drop tables from a definition file and keeps a tally of the archetype
 * acquisitions made through them. Load turns archetype names into ids, so the archetype manager
 * must know the archetypes beforehand. Acquiring and releasing walk the entries type by type and
 * change the tally beside each call to the manager, which is how Clear knows what is still
 * outstanding. The manager is a bare pointer and must outlive whatever the tables hold.
 */
#include "game/rules/DropManagerDef.h"

#include "core/defs/DefNode.h"
#include "core/defs/ParamMap.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"

#include <cstdio>
#include <cstring>

namespace {

// GetEntries returns a reference, so an out-of-range type needs a list that lives as long as the
// program.
const std::vector<CDropManagerDef::SEntry> kNoEntries;

// The weight when it is an integer of 1 to the maximum, else 0.
std::uint32_t ReadWeight(const DefinitionBlock::CDefNodeRef& entry)
{
    const DefinitionBlock::CDefNode* node = entry.GetNode();
    if (!node)
        return 0;
    // The stored type selects the getter. A value of a type not listed counts as no weight, and a
    // negative integer is refused before it could become a huge unsigned one.
    switch (node->GetParams().GetType("WEIGHT")) {
    case SParamValue::kUInt8:
    case SParamValue::kUInt16:
    case SParamValue::kUInt32:
    case SParamValue::kUInt32Alt: {
        const std::uint32_t weight = entry.GetUInt("WEIGHT", 0);
        return weight <= CDropManagerDef::kMaxWeight ? weight : 0;
    }
    case SParamValue::kInt32:
    case SParamValue::kInt32Alt: {
        const std::int32_t weight = entry.GetInt("WEIGHT", 0);
        return weight > 0 && static_cast<std::uint32_t>(weight) <= CDropManagerDef::kMaxWeight
                   ? static_cast<std::uint32_t>(weight)
                   : 0;
    }
    default:
        return 0;
    }
}

} // namespace

CDropManagerDef::~CDropManagerDef() { Clear(); }

bool CDropManagerDef::Load(CArchetypeManager* archetypes, const char* path)
{
    // Must run while the old manager is still set, since what is held has to go back to the
    // manager it came from.
    Clear();
    manager = archetypes;
    if (!manager)
        return false;
    DefinitionBlock::CDefNodeRef root;
    if (!LoadDataDefFile(root, path))
        return true;

    std::array<bool, DROP_TYPE_COUNT> seen = {};
    const std::uint32_t blockCount = root.GetChildCount();
    for (std::uint32_t b = 0; b < blockCount; ++b) {
        const DefinitionBlock::CDefNodeRef block = root.GetChildAt(b);
        const char* typeName = block.GetString("TYPE", "");
        const EDropType type = DropTypeFromName(typeName);
        // An unknown name also comes back as DROP_TYPE_NULL, so the text is compared to tell it
        // from a block that really says NULL.
        if (type == DROP_TYPE_NULL && std::strcmp(typeName, DropTypeName(DROP_TYPE_NULL)) != 0) {
            std::fprintf(stderr, "%s: block %u: unknown drop type \"%s\", skipped\n", path, b, typeName);
            continue;
        }
        // The first block of a type wins, even if none of its entries turned out usable.
        if (seen[type]) {
            std::fprintf(stderr, "%s: block %u: drop type %s given again, skipped\n", path, b, typeName);
            continue;
        }
        seen[type] = true;

        STable& table = tables[type];
        const DefinitionBlock::CDefNodeRef list = block.GetChild("ENTRIES");
        const std::uint32_t entryCount = list.GetChildCount();
        for (std::uint32_t e = 0; e < entryCount; ++e) {
            const DefinitionBlock::CDefNodeRef entry = list.GetChildAt(e);
            const char* name = entry.GetString("ARCHETYPE", "");
            // Only accepted entries fill places; skipped ones do not count towards the limit.
            if (table.entries.size() >= kMaxEntriesPerType) {
                std::fprintf(stderr, "%s: %s entry %u \"%s\": more than %zu entries, skipped\n", path, typeName, e,
                             name, kMaxEntriesPerType);
                continue;
            }
            const CArchetype* archetype = manager->FindArchetype(name);
            if (!archetype) {
                std::fprintf(stderr, "%s: %s entry %u: unknown archetype \"%s\", skipped\n", path, typeName, e, name);
                continue;
            }
            const std::uint32_t weight = ReadWeight(entry);
            if (weight == 0) {
                std::fprintf(stderr, "%s: %s entry %u \"%s\": WEIGHT must be an integer of 1 to %u, skipped\n",
                             path, typeName, e, name, kMaxWeight);
                continue;
            }
            table.entries.push_back({archetype->GetId(), weight});
            // Grows in step with entries, because both are read with the same index.
            table.held.push_back(0);
        }
    }
    return true;
}

void CDropManagerDef::Clear()
{
    for (STable& table : tables) {
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            // One release for each acquisition: an entry held 3 times is released 3 times.
            for (; table.held[i] > 0; --table.held[i]) {
                if (manager)
                    manager->ReleaseArchetype(table.entries[i].archetypeId);
            }
        }
        table.entries.clear();
        table.held.clear();
    }
}

const std::vector<CDropManagerDef::SEntry>& CDropManagerDef::GetEntries(std::int32_t type) const
{
    return type >= 0 && type < DROP_TYPE_COUNT ? tables[type].entries : kNoEntries;
}

std::uint64_t CDropManagerDef::GetTotalWeight(std::int32_t type) const
{
    std::uint64_t total = 0;
    for (const SEntry& entry : GetEntries(type))
        total += entry.weight;
    return total;
}

bool CDropManagerDef::AcquireDropTypes(std::uint32_t mask)
{
    if (!manager)
        return mask == 0;
    // A failure undoes nothing here. What was taken before it stays held until ReleaseDropTypes or
    // Clear gives it back.
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        if ((mask & (1u << type)) == 0)
            continue;
        STable& table = tables[type];
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            // Counted before the answer: a failed acquisition still raised
            // the archetype's count, and its release must follow.
            ++table.held[i];
            if (!manager->AcquireArchetype(table.entries[i].archetypeId))
                return false;
        }
    }
    return true;
}

void CDropManagerDef::ReleaseDropTypes(std::uint32_t mask)
{
    if (!manager)
        return;
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        if ((mask & (1u << type)) == 0)
            continue;
        STable& table = tables[type];
        // Counts from the size down to 1 and uses i - 1, so the unsigned index never passes below
        // 0.
        for (std::size_t i = table.entries.size(); i > 0; --i) {
            // If the second of three first-time acquisitions failed, the tallies are 1, 1 and 0:
            // the first two entries are released and the third is passed over.
            if (table.held[i - 1] == 0)
                continue;
            --table.held[i - 1];
            manager->ReleaseArchetype(table.entries[i - 1].archetypeId);
        }
    }
}
