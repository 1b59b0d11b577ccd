#pragma once
// Stand-ins until their own work lands, each virtual or plain as its callers
// need: the run map that the server reaches through the world (virtual so that
// the server's tests can record what it asks of them), and the start that a
// drop's physics component is given.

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

class CEntity;
template <typename T> class CHandle;
class CVector3;

// The physics component's hand-over of a drop's start: the velocity its body
// starts with and the entity it dropped from. Stand-in until the physics
// component lands: nothing moves; a watcher (the tests) hears each call.
class IDropStartWatcher {
public:
    virtual void OnDropStart(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner) = 0;

protected:
    ~IDropStartWatcher() = default;
};
void SetDropStartWatcher(IDropStartWatcher* watcher);
void StartDropBody(CEntity& drop, const CVector3& velocity, const CHandle<CEntity>& owner);
