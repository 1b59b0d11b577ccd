#pragma once
// What the world-event scripts and the server's dungeon ask of the level-info
// table, until the table is read from its file (the level-info work).

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CWorld;

// A random event script of the world's act, for a usable that names none.
// Stand-in until the level-info table lands: no name.
std::string PickActEventOf(CWorld& world);

// The level-info table. Stand-in until its file is read: no entries unless a
// test adds them.
struct SLevelInfoEntry {
    std::vector<std::string> dungeonTemplates;
};

class CLevelInfoManager {
public:
    virtual ~CLevelInfoManager() = default;

    // The dungeon template for the act, quest and three values; empty for none.
    // Stand-in until the level-info table lands: the template a test set for
    // the act, else none.
    virtual std::string PickTemplate(CWorld* world, const std::string& act, std::uint8_t quest, std::int32_t a,
                                     std::int32_t b, std::int32_t c);
    // The act's entry of the index; null for none.
    const SLevelInfoEntry* FindLevel(const std::string& act, std::int32_t index) const;

    // Filling by hand, and what was asked, for the callers' tests.
    void AddLevel(const std::string& act, std::int32_t index, SLevelInfoEntry entry);
    void SetPickedTemplate(const std::string& act, const std::string& templateName);
    void Clear();
    struct SPickAsked {
        std::string act;
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t c = 0;
    };
    const std::vector<SPickAsked>& GetAskedPicks() const { return asked; }

private:
    std::map<std::pair<std::string, std::int32_t>, SLevelInfoEntry> levels;
    std::map<std::string, std::string> picks;
    std::vector<SPickAsked> asked;
};
