#pragma once
// The models a generated level dresses its cells with: per model kind a
// chance in per mille that the cell gets a model at all, then integer weights
// over the kind's models. Everything is an integer so that every machine
// picks the same model from the same generator.

#include "core/defs/DefNode.h"

#include <cstdint>
#include <string>
#include <vector>

class CRandom;
class IResourceManager;

enum ERandomDungeonModelKind : std::int32_t {
    DUNGEON_MODEL_CEIL_BIG = 0,
    DUNGEON_MODEL_CEIL_SMALL = 1,
    DUNGEON_MODEL_GROUND = 2,
    DUNGEON_MODEL_WALL = 3,
    DUNGEON_MODEL_CORNER = 4,
    DUNGEON_MODEL_SECRET = 5,
    DUNGEON_MODEL_KIND_COUNT = 6,
};

class CRandomDungeonModelSet {
public:
    static constexpr std::uint32_t kMaxModelsPerKind = 64;
    static constexpr std::uint32_t kMaxWeight = 10000;

    struct SModel {
        std::int32_t model = -1;
        std::uint32_t weight = 0;
        // A model named by its file: -1 until AcquireNamedModels finds it.
        std::string name;
    };
    struct SKind {
        // Per mille, 0-1000.
        std::uint32_t probability = 0;
        std::vector<SModel> models;
        std::uint32_t totalWeight = 0;
    };

    // Reads one block per kind (CEIL_BIG, CEIL_SMALL, GROUND, WALL, CORNER,
    // SECRET), each with PROBABILITY and unnamed { MODEL WEIGHT } entries.
    // MODEL is a model id or a model file's name. Negative model ids, empty
    // names and zero weights are skipped, values clamped, and at most 64
    // models are kept per kind.
    void Load(const DefinitionBlock::CDefNodeRef& block);
    void Clear();

    // Gives every entry named by file the id models knows it by, loading it:
    // one reference per distinct model, appended to acquired for the caller
    // to release. An entry whose model cannot be loaded gets -1 and draws as
    // none. Ids given as numbers are left as they are.
    void AcquireNamedModels(IResourceManager& models, std::vector<std::int32_t>& acquired);

    // A draw of 0-999 against the kind's chance, then a model by cumulative
    // weight; -1 for none or an unknown kind.
    std::int32_t PickModel(std::int32_t kind, CRandom& random) const;

    const SKind& GetKind(std::int32_t kind) const { return kinds[kind]; }
    bool IsEmpty() const;

private:
    SKind kinds[DUNGEON_MODEL_KIND_COUNT];
};

// The kind of a block name, -1 for any other.
std::int32_t DungeonModelKindFromName(const char* name);
const char* DungeonModelKindName(std::int32_t kind);
