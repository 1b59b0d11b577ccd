/*
 * Turns a level's model definitions into weighted tables, one per kind, and draws models from them
 * with integer arithmetic. Load rebuilds the tables, AcquireNamedModels then swaps file names for
 * handles, and PickModel reads the result without changing it. Until that middle step has run, an
 * entry given by name still draws as -1.
 */
#include "game/dungeon/RandomDungeonModelSet.h"

#include "core/files/Resource.h"
#include "core/math/Random.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by ERandomDungeonModelKind, so the order must follow the enum: Load and both name
// lookups use the position as the kind.
constexpr const char* kKindNames[DUNGEON_MODEL_KIND_COUNT] = {"CEIL_BIG", "CEIL_SMALL", "GROUND",
                                                              "WALL",     "CORNER",     "SECRET"};

} // namespace

std::int32_t DungeonModelKindFromName(const char* name)
{
    if (!name)
        return -1;
    for (std::int32_t i = 0; i < DUNGEON_MODEL_KIND_COUNT; ++i) {
        if (std::strcmp(name, kKindNames[i]) == 0)
            return i;
    }
    return -1;
}

const char* DungeonModelKindName(std::int32_t kind)
{
    return kind >= 0 && kind < DUNGEON_MODEL_KIND_COUNT ? kKindNames[kind] : "";
}

void CRandomDungeonModelSet::Clear()
{
    for (SKind& kind : kinds)
        kind = SKind();
}

bool CRandomDungeonModelSet::IsEmpty() const
{
    return std::all_of(std::begin(kinds), std::end(kinds), [](const SKind& kind) { return kind.models.empty(); });
}

void CRandomDungeonModelSet::Load(const DefinitionBlock::CDefNodeRef& block)
{
    Clear();
    for (std::int32_t k = 0; k < DUNGEON_MODEL_KIND_COUNT; ++k) {
        const DefinitionBlock::CDefNodeRef kindBlock = block.GetChild(kKindNames[k]);
        if (kindBlock.IsEmpty())
            continue;
        SKind& kind = kinds[k];
        // Clamped while still signed: -5 becomes 0, where a direct cast to unsigned would give a
        // huge chance.
        kind.probability = static_cast<std::uint32_t>(std::clamp(kindBlock.GetInt("PROBABILITY", 1000), 0, 1000));
        const std::uint32_t count = kindBlock.GetChildCount();
        // The limit counts kept models, so skipped entries do not use up places.
        for (std::uint32_t i = 0; i < count && kind.models.size() < kMaxModelsPerKind; ++i) {
            const DefinitionBlock::CDefNodeRef entry = kindBlock.GetChildAt(i);
            const bool named = entry.IsStringParam("MODEL");
            const char* name = named ? entry.GetString("MODEL", "") : "";
            const std::int32_t model = named ? -1 : entry.GetInt("MODEL", -1);
            const std::int32_t weight = std::clamp(entry.GetInt("WEIGHT", 1), 0, static_cast<std::int32_t>(kMaxWeight));
            if ((named ? *name == '\0' : model < 0) || weight == 0)
                continue;
            kind.models.push_back({model, static_cast<std::uint32_t>(weight), name});
            // Grows together with models and by at least 1, so a kind with models never has a
            // total of 0 for PickModel to divide by.
            kind.totalWeight += static_cast<std::uint32_t>(weight);
        }
    }
}

void CRandomDungeonModelSet::AcquireNamedModels(IResourceManager& models, std::vector<std::int32_t>& acquired)
{
    // Remembers failures as well, so a name that cannot be loaded is tried once per call.
    std::vector<std::pair<std::string, std::int32_t>> known;
    for (SKind& kind : kinds) {
        for (SModel& entry : kind.models) {
            if (entry.name.empty())
                continue;
            const auto found = std::find_if(known.begin(), known.end(),
                                            [&entry](const auto& item) { return item.first == entry.name; });
            if (found != known.end()) {
                entry.model = found->second;
                continue;
            }
            std::int32_t handle = models.Acquire(entry.name.c_str());
            // Two names of one file share its reference.
            if (handle >= 0 && std::find(acquired.begin(), acquired.end(), handle) != acquired.end())
                models.Release(handle);
            else if (handle >= 0)
                acquired.push_back(handle);
            handle = std::max(handle, -1);
            known.emplace_back(entry.name, handle);
            // A failed entry keeps its weight, so the other models do not become likelier.
            entry.model = handle;
        }
    }
}

std::int32_t CRandomDungeonModelSet::PickModel(std::int32_t kindIndex, CRandom& random) const
{
    if (kindIndex < 0 || kindIndex >= DUNGEON_MODEL_KIND_COUNT)
        return -1;
    const SKind& kind = kinds[kindIndex];
    // Residues run from 0 to 999, so a chance of 0 never passes and 1000 always does. An empty
    // kind returns before drawing and leaves the generator untouched.
    if (kind.models.empty() || random.Next() % 1000u >= kind.probability)
        return -1;
    // Two draws: the total weight may pass the generator's 15 bits.
    const std::uint32_t wide = (random.Next() << 15) | random.Next();
    std::uint32_t r = wide % kind.totalWeight;
    // With weights 5, 3 and 2, r = 6 passes the first entry, becomes 1 and falls in the second.
    for (const SModel& model : kind.models) {
        if (r < model.weight)
            return model.model;
        r -= model.weight;
    }
    return kind.models.back().model;
}
