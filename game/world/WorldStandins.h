#pragma once
// Stand-ins for the run map that the server reaches through the world, until
// the run-map model lands. Virtual so that the server's tests can record what
// it asks of them.

#include <cstddef>
#include <cstdint>

// The wire record of the run map's state (GO_TO_MAP, UPDATE_DUNGEON_MASTER_INFO).
// Stand-in: its 108 bytes as they go out; the model writes its fields.
struct SRunInfo {
    static constexpr std::size_t kSize = 108;
    std::uint8_t bytes[kSize] = {};
};

class CDungeonMaster {
public:
    virtual ~CDungeonMaster() = default;
    // Completes the played node. Stand-in: nothing to complete.
    virtual void CompleteCurrentNode() {}
    // Fills a record made by SRunInfo's constructor. Stand-in: leaves it as it is.
    virtual void GetRunInfo(SRunInfo&) const {}
};
