/*
 * Builds an announced level into the client world on a thread of its own. Announce keeps the
 * record, Start hands it to the thread, Poll asks whether the build has ended, and Stop joins. The
 * thread reads record, world and context straight from this object, so they must not change
 * between a start and its join.
 */
#include "net/ClientLevelLoader.h"

#include "core/WorkerPool.h"
#include "game/world/ClientWorld.h"

bool CClientLevelLoader::Announce(const std::uint8_t* payload, std::size_t size)
{
    SLevelRecord next;
    if (next.Read(payload, size) != ELevelRecordError::NONE)
        return false;
    // The running build reads record by reference, so it is joined before the new one overwrites
    // it.
    Stop();
    record = next;
    announced = true;
    endPending = false;
    return true;
}

bool CClientLevelLoader::Start(CClientWorld& target, IRasterizerContext* threadContext)
{
    Stop();
    announced = false;
    done = false;
    result = false;
    world = &target;
    context = threadContext;
    // The level's models and their textures load on that thread while this
    // one draws: the resource managers lock until it is joined.
    BeginBackgroundLoading();
    if (startFails || !thread.Start(Run, this, kStackBytes, CThread::kPriorityNormal)) {
        EndBackgroundLoading();
        return false;
    }
    started = true;
    return true;
}

void CClientLevelLoader::Run(void* argument)
{
    auto* loader = static_cast<CClientLevelLoader*>(argument);
    const SLevelRecord& record = loader->record;
    if (loader->context)
        loader->context->OnThreadStart();
    const bool result =
        loader->world->CreateRandomDungeon(record, record.seed, record.levelIndex, record.stage, record.params.flags);
    if (loader->context)
        loader->context->OnThreadEnd();
    loader->result = result;
    // Stored last, with release, so a Poll that sees done finds the world's work finished.
    loader->done.store(true, std::memory_order_release);
}

CClientLevelLoader::EPoll CClientLevelLoader::Poll()
{
    if (!started)
        return EPoll::Idle;
    if (!done.load(std::memory_order_acquire))
        return EPoll::Running;
    // Joining clears started, so an outcome is reported once and later polls answer Idle.
    Stop();
    return result ? EPoll::Built : EPoll::Failed;
}

void CClientLevelLoader::Stop()
{
    if (!started)
        return;
    thread.Join();
    started = false;
    EndBackgroundLoading();
}

void CClientLevelLoader::Forget()
{
    announced = false;
    endPending = false;
}
