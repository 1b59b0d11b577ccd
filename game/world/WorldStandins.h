#pragma once
// Stand-ins until their own work lands, each virtual or plain as its callers
// need: the run map that the server reaches through the world (virtual so that
// the server's tests can record what it asks of them), and the drop
// definitions' holder that both worlds derive from (a loaded flag and an empty
// table; the drops work replaces both classes).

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

class CArchetypeManager;

class CDropManagerDef {
public:
    bool IsEmpty() const { return true; }
};

class CDropDefsOwner {
public:
    CDropDefsOwner() = default;
    CDropDefsOwner(const CDropDefsOwner&) = delete;
    CDropDefsOwner& operator=(const CDropDefsOwner&) = delete;
    virtual ~CDropDefsOwner() { Unload(); }

    bool Load(CArchetypeManager* manager);
    void Unload();
    bool IsLoaded() const { return loaded; }
    const CDropManagerDef* GetDropDefs() const { return dropDefs; }

private:
    bool loaded = false;
    CDropManagerDef* dropDefs = nullptr; // owned
};
