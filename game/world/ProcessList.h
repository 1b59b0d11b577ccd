#pragma once
// The running steps of every started script, in the order they were started.
// The scripts own the steps; the list only points at them.

#include <cstddef>
#include <cstdint>
#include <vector>

class CProcess;

class CProcessList {
public:
    // Appended with the source's id unless already running (then unchanged).
    void Add(CProcess* process, std::uint16_t sourceId);
    // Updates each running step from the front, reaching the steps started
    // during the walk; a finished step starts its successors and leaves.
    void Update(float dt);
    // Every running step forgets its successors; the list empties.
    void StopAll();
    bool IsEmpty() const { return running.empty(); }
    std::size_t GetCount() const { return running.size(); }
    bool Contains(const CProcess* process) const;

private:
    std::vector<CProcess*> running;
};
