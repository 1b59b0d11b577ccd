// Entities die on the server's thread: their handle records, pool items of
// the memory manager, go back from there.

#include "game/world/Handle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace {

struct SThing : CHandled<SThing> {};

TEST(HandleRecordThreads, APooledRecordMadeAndReleasedOnAnotherThreadGoesBackToTheManager)
{
    ASSERT_TRUE(CreateMemoryManager());
    std::promise<bool> pooled;
    std::future<bool> done = pooled.get_future();
    std::thread worker([&pooled] {
        // Several, so that some lie inside the pool's pages, not at their start.
        constexpr int kThings = 8;
        std::unique_ptr<SThing> things[kThings];
        CHandle<SThing> handles[kThings];
        CMemoryManager* manager = GetMemoryManager();
        bool fromPool = manager != nullptr;
        for (int i = 0; i < kThings; ++i) {
            things[i] = std::make_unique<SThing>();
            handles[i] = things[i]->GetHandle();
            fromPool = fromPool && handles[i].IsValid() &&
                       manager->GetBlockSize(handles[i].GetData()) == manager->GetPool(0)->GetStride();
        }
        // The object's release and then the handle's, the last one.
        for (int i = 0; i < kThings; ++i) {
            things[i].reset();
            handles[i].Reset();
        }
        pooled.set_value(fromPool);
    });
    const bool finished = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!finished) {
        worker.detach();
        FAIL() << "timed out after 30 s waiting for the worker to release its record";
    }
    worker.join();
    EXPECT_TRUE(done.get()) << "the record was not an item of the manager's smallest pool";
    DestroyMemoryManager();
}

} // namespace
