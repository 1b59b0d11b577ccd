#pragma once
// One step of a world-event script. A step waits for its predecessors (the
// pending count), runs in the running list once started, and when it marks
// itself finished starts the steps that name it (its successors), each link
// firing once.

#include <cstdint>
#include <vector>

namespace DefinitionBlock {
class CDefNodeRef;
}

enum EProcessType : std::int32_t {
    PROCESS_TYPE_NONE = 0,
    PROCESS_TYPE_SPAWN = 1,
    PROCESS_TYPE_EXPERIENCE = 2,
    PROCESS_TYPE_DOOR_STATE = 3,
};

// Exact, case-sensitive; NONE for an unknown or null name.
EProcessType ProcessTypeFromName(const char* name);

class CProcess {
public:
    CProcess() = default;
    virtual ~CProcess() = default;
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Reads the step's own keys.
    virtual bool Load(const DefinitionBlock::CDefNodeRef& node);
    virtual bool PostLoad() { return true; }
    // Called once per finished predecessor: true when this call let the step
    // start (no predecessor left; always for a root or a step started again).
    virtual bool Start();
    virtual void Update(float dt);
    // Forgets the successors, so that a link fires only once.
    virtual void Clear() { successors.clear(); }
    virtual bool CanDelete() const { return true; }

    bool IsReady() const { return pending == 0; }
    bool IsFinished() const { return finished; }
    void SetFinished() { finished = true; }
    void SetPending(std::uint32_t count) { pending = count; }
    std::uint32_t GetPending() const { return pending; }
    std::uint16_t GetSourceId() const { return sourceId; }
    void SetSourceId(std::uint16_t id) { sourceId = id; }
    // Appended unless already listed; false when it was.
    bool AddSuccessor(CProcess* process);
    const std::vector<CProcess*>& GetSuccessors() const { return successors; }

private:
    // The entity that started the script, given when the step enters the running list.
    std::uint16_t sourceId = 0;
    std::uint32_t pending = 0;
    bool finished = false;
    // Not owned; in file order.
    std::vector<CProcess*> successors;
};
