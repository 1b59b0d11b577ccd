/*
 * Reads a weighted list of archetypes from a definition block and picks from it by a number from 0
 * to 1 and an index. Load resolves the names through the manager, then turns the weights into
 * running totals, which Pick scans from the front. Loading takes no hold on the archetypes: the
 * acquire and release calls do that, in pairs around the use of one loaded list.
 */
#include "game/world/ArchetypeSet.h"

#include "core/math/MathUtils.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"

#include <algorithm>

bool CArchetypeSet::LoadFromFile(const char* path)
{
    DefinitionBlock::CDefNodeRef root;
    if (!LoadDataDefFile(root, path))
        return false;
    return Load(root);
}

bool CArchetypeSet::Load(const DefinitionBlock::CDefNodeRef& root)
{
    Clear();
    const DefinitionBlock::CDefNodeRef list = root.GetChild("ARCHETYPES");
    const std::uint32_t count = list.GetChildCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const DefinitionBlock::CDefNodeRef block = list.GetChildAt(i);
        SArchetypeSetEntry entry;
        entry.probability = block.GetFloat("PROBABILITY", 1.0f);
        entry.canBeFixed = block.GetBool("CAN_BE_FIXED", true);
        auto add = [this, &entry](const char* name) {
            CArchetype* archetype = manager ? manager->FindArchetype(name) : nullptr;
            if (archetype)
                entry.archetypes[entry.count++] = archetype;
        };
        // Names come from child blocks, of which the first two count, or else from the block's own
        // NAME.
        const std::uint32_t children = block.GetChildCount();
        if (children > 0) {
            for (std::uint32_t j = 0; j < std::min(children, kMaxNamesPerEntry); ++j)
                add(block.GetChildAt(j).GetString("NAME", ""));
        } else {
            add(block.GetString("NAME", ""));
        }
        // Pick takes the index modulo the entry's count, so an entry with none must stay out.
        if (entry.count > 0)
            entries.push_back(entry);
    }
    NormalizeProbabilities();
    loaded = true;
    return true;
}

void CArchetypeSet::Clear()
{
    entries.clear();
    loaded = false;
}

// Weights 1 and 3 sum to 4 and become 0.25 and 1.0. A sum of zero is replaced by 1 to avoid
// dividing by it.
void CArchetypeSet::NormalizeProbabilities()
{
    float sum = 0.0f;
    for (const SArchetypeSetEntry& entry : entries)
        sum += entry.probability;
    if (CompareFloats(sum, 0.0f, GetEpsilon()) == 0)
        sum = 1.0f;
    float running = 0.0f;
    for (SArchetypeSetEntry& entry : entries) {
        running += entry.probability / sum;
        entry.probability = running;
    }
}

bool CArchetypeSet::AcquireArchetypes()
{
    bool ok = true;
    for (const SArchetypeSetEntry& entry : entries) {
        // The manager call stands before ok, so one failure does not stop the acquisitions after
        // it.
        for (std::uint32_t i = 0; i < entry.count; ++i)
            ok = manager && manager->AcquireArchetype(entry.archetypes[i]->GetId()) && ok;
    }
    return ok;
}

void CArchetypeSet::ReleaseArchetypes()
{
    if (!manager)
        return;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        for (std::uint32_t i = 0; i < it->count; ++i)
            manager->ReleaseArchetype(it->archetypes[i]->GetId());
    }
}

CArchetype* CArchetypeSet::Pick(float r, std::uint32_t index, bool* outCanBeFixed) const
{
    r = Clamp(r, 0.0f, 1.0f);
    for (const SArchetypeSetEntry& entry : entries) {
        // With totals 0.25 and 1.0, r = 0.25 picks the first entry and 0.3 the second.
        if (CompareFloats(r, entry.probability, GetEpsilon()) < 1) {
            if (outCanBeFixed)
                *outCanBeFixed = entry.canBeFixed;
            return entry.archetypes[index % entry.count];
        }
    }
    return nullptr;
}
