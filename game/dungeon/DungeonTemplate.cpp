/*
 * Turns a dungeon definition into an in-memory template and answers lookups on it. A file passes
 * through LoadFromFile, LoadFromMemory and Load in turn; the last two clear the old contents
 * first, so a failed parse leaves an empty template, not a mix of two. The archetype sets built on
 * the way stay owned by the template and are handed out as plain pointers. PickStage only reads
 * the loaded stage list and keeps no random state between calls.
 */
#include "game/dungeon/DungeonTemplate.h"

#include "core/StringUtils.h"
#include "core/math/Random.h"
#include "game/dungeon/DungeonCell.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/world/ArchetypeSet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

std::int32_t DungeonKindFromName(const char* name)
{
    // The position in this table is the kind number that is stored and sent, so SINGLE_ROOM is 3
    // and reordering the names changes what a record means. Matching is case-sensitive.
    static constexpr const char* kNames[] = {"DUNGEON", "CAVE", "EXTERIOR", "SINGLE_ROOM", "BOSS"};
    if (!name)
        return -1;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kNames)); ++i) {
        if (std::strcmp(name, kNames[i]) == 0)
            return i;
    }
    return -1;
}

CDungeonTemplate::CDungeonTemplate(CArchetypeManager* manager) : manager(manager) {}

// Defined here because destroying the unique_ptr members needs the complete CArchetypeSet, which
// the header only declares.
CDungeonTemplate::~CDungeonTemplate() = default;

void CDungeonTemplate::Clear()
{
    kind = 0;
    generationTemplate.clear();
    roomTemplate.clear();
    title.clear();
    environment.clear();
    quest.clear();
    rogueLike = false;
    fogOfWar = false;
    modelSet.Clear();
    tileSets.clear();
    stages.clear();
    crc = 0;
}

bool CDungeonTemplate::LoadFromFile(const char* path)
{
    DefinitionBlock::CDefInputBuffer buffer;
    if (!path || !*path || (!buffer.Load(path, false) && !buffer.Load(path, true)))
        return false;
    return LoadFromMemory(path, buffer.GetText(), buffer.GetSize());
}

bool CDungeonTemplate::LoadFromMemory(const char* path, const char* text, std::uint64_t size)
{
    Clear();
    DefinitionBlock::CDefNodeRef root;
    if (!text || !root.LoadDefFromMemory(path, text, size, -1))
        return false;
    if (!Load(root))
        return false;
    // Must follow Load, whose Clear sets the checksum back to zero.
    crc = ~Crc32(text, static_cast<std::size_t>(size), kCrc32Start);
    return true;
}

bool CDungeonTemplate::Load(const DefinitionBlock::CDefNodeRef& root)
{
    Clear();
    const char* kindName = root.GetString("KIND", "DUNGEON");
    kind = DungeonKindFromName(kindName);
    if (kind < 0) {
        std::fprintf(stderr, "dungeon template: unknown KIND \"%s\"\n", kindName);
        Clear();
        return false;
    }
    generationTemplate = root.GetString("GENERATION_TEMPLATE", "");
    roomTemplate = root.GetString("ROOM_TEMPLATE", "");
    title = root.GetString("TITLE", "");
    environment = root.GetString("ENVIRONMENT", "");
    quest = root.GetString("QUEST", "");
    rogueLike = root.GetBool("ROGUE_LIKE", false);
    fogOfWar = root.GetBool("FOG_OF_WAR", false);
    modelSet.Load(root.GetChild("MODEL_SET"));
    for (const char* name : kTileSetNames) {
        const DefinitionBlock::CDefNodeRef block = root.GetChild(name);
        if (block.IsEmpty())
            continue;
        auto set = std::make_unique<CArchetypeSet>(manager);
        if (set->Load(block))
            tileSets.push_back({name, std::move(set)});
    }
    const DefinitionBlock::CDefNodeRef stageList = root.GetChild("STAGES");
    // Entries without a TEMPLATE still use up one of the eight places: with ten children and the
    // third unnamed, children 0 to 7 are read and seven are kept.
    const std::uint32_t stageCount = std::min(stageList.GetChildCount(), kMaxStages);
    for (std::uint32_t i = 0; i < stageCount; ++i) {
        const DefinitionBlock::CDefNodeRef stage = stageList.GetChildAt(i);
        const char* name = stage.GetString("TEMPLATE", "");
        if (!*name)
            continue;
        // The clamp keeps a negative weight from wrapping to a huge unsigned one, and bounds the
        // sum in PickStage to 8 * 1000.
        stages.push_back(
            {name, static_cast<std::uint32_t>(std::clamp(stage.GetInt("PROBABILITY", 1000), 0, 1000))});
    }
    return true;
}

// The pointer stays valid only until the next Clear or load of this template.
CArchetypeSet* CDungeonTemplate::FindTileSet(const char* name) const
{
    if (!name)
        return nullptr;
    for (const STileSet& tileSet : tileSets) {
        if (tileSet.name == name)
            return tileSet.set.get();
    }
    return nullptr;
}

std::int32_t CDungeonTemplate::PickStage(std::uint32_t seed, std::uint32_t stage) const
{
    std::uint32_t total = 0;
    for (const SStage& entry : stages)
        total += entry.probability;
    if (total == 0)
        return -1;
    CRandom random(MixDungeonSeed(seed, stage));
    // Weights 500, 300 and 200 with r = 650: 650 is not below 500, so r becomes 150, which is
    // below 300, and index 1 is returned. An entry of weight 0 can't be picked.
    std::uint32_t r = random.Next() % total;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        if (r < stages[i].probability)
            return static_cast<std::int32_t>(i);
        r -= stages[i].probability;
    }
    return static_cast<std::int32_t>(stages.size()) - 1;
}
