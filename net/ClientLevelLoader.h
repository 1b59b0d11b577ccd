#pragma once
// The client world's level as the server announces it, built on the loader
// thread while the main thread goes on drawing the loading screen. From the
// start until the join the thread owns the world's level; the main thread
// only polls and joins.

#include "core/RasterizerContext.h"
#include "core/Threads.h"
#include "game/dungeon/LevelRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CClientWorld;

class CClientLevelLoader {
public:
    // The libraries the dungeon's build runs need more than a small stack (DESIGN).
    static constexpr std::uint32_t kStackBytes = 256 * 1024;

    enum class EPoll {
        Idle,    // no build runs
        Running, // the thread is still building
        Failed,  // joined: the level did not build
        Built,   // joined: the level is the world's
    };

    CClientLevelLoader() = default;
    CClientLevelLoader(const CClientLevelLoader&) = delete;
    CClientLevelLoader& operator=(const CClientLevelLoader&) = delete;
    ~CClientLevelLoader() { Stop(); }

    // SERVER_START_LOAD_LEVEL's record becomes the next level. False, and
    // nothing changes, for a record this client cannot build. A level
    // announced while another builds waits for that build to end.
    bool Announce(const std::uint8_t* payload, std::size_t size);
    // The announced level's build on the loader thread, in the context given
    // (null: none); the resource managers lock until the join. False when the
    // thread does not start.
    bool Start(CClientWorld& world, IRasterizerContext* context);
    // The thread joined once it is done.
    EPoll Poll();
    // Waits for a running build.
    void Stop();
    // The link ended: no level is announced or waits for its end.
    void Forget();

    bool IsRunning() const { return started; }
    // From the level's announcement until it is built, world messages wait.
    bool HoldsWorldMessages() const { return announced || started; }
    // SERVER_END_LOAD_LEVEL came before the level was built.
    bool IsEndPending() const { return endPending; }
    void SetEndPending(bool pending) { endPending = pending; }
    const SLevelRecord& GetRecord() const { return record; }
    // Whether the level is built and taken into the world (what the client
    // tells the server); the world's own answer replaces the thread's.
    bool IsLevelReady() const { return result; }
    void SetLevelReady(bool ready) { result = ready; }
    // For tests: the start fails as a thread that does not start would.
    void SetStartFails(bool fails) { startFails = fails; }

private:
    static void Run(void* argument);

    SLevelRecord record;
    bool announced = false;
    bool endPending = false;
    CThread thread;
    bool started = false;
    bool startFails = false;
    // The thread's inputs, set before it starts, and its result, read after the join.
    CClientWorld* world = nullptr;
    IRasterizerContext* context = nullptr;
    bool result = false;
    std::atomic<bool> done{false};
};
