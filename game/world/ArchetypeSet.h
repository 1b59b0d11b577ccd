#pragma once
// A weighted list of archetypes to pick from at random: each entry has a
// weight and one or two archetypes, chosen by weight and then by an index
// the caller supplies. Read from the ARCHETYPES block of a definition file;
// refers to the archetypes of the manager that loaded it, which it must not
// outlive.

#include "core/defs/DefNode.h"

#include <cstdint>
#include <vector>

class CArchetype;
class CArchetypeManager;

struct SArchetypeSetEntry {
    // After loading, the cumulative fraction in (0, 1] (0 when all weights are 0).
    float probability = 1.0f;
    CArchetype* archetypes[2] = {nullptr, nullptr}; // not owned
    std::uint32_t count = 0;
    bool canBeFixed = true;
};

class CArchetypeSet {
public:
    static constexpr std::uint32_t kMaxNamesPerEntry = 2;

    explicit CArchetypeSet(CArchetypeManager* manager) : manager(manager) {}
    CArchetypeSet(const CArchetypeSet&) = delete;
    CArchetypeSet& operator=(const CArchetypeSet&) = delete;
    virtual ~CArchetypeSet() { Clear(); }

    bool LoadFromFile(const char* path);
    // Unknown names are skipped and entries left without an archetype
    // dropped; an empty list is a valid set.
    bool Load(const DefinitionBlock::CDefNodeRef& root);
    void Clear();
    // Turns the weights into cumulative fractions.
    void NormalizeProbabilities();

    // Every archetype of every entry (all are tried); released in reverse
    // entry order.
    bool AcquireArchetypes();
    void ReleaseArchetypes();

    // The first entry whose cumulative fraction reaches r (clamped to [0, 1]),
    // its archetype at index modulo its count; null when none does.
    CArchetype* Pick(float r, std::uint32_t index, bool* outCanBeFixed = nullptr) const;

    bool IsLoaded() const { return loaded; }
    const std::vector<SArchetypeSetEntry>& GetEntries() const { return entries; }

private:
    bool loaded = false;
    CArchetypeManager* manager; // not owned
    std::vector<SArchetypeSetEntry> entries;
};
