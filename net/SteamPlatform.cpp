/*
 * Owns the process's single platform object and delivers deferred calls through it.
 * CreateSteamPlatform starts the API, Update pumps its callbacks and then the queue, and
 * DestroySteamPlatform stops it. Waiting calls move from queued to delivering as one batch, so
 * calls made during delivery join the next batch. The running state is mirrored in an atomic,
 * which IsSteamRunning reads without touching the object.
 */
#include "net/SteamPlatform.h"

#include "platform/steam/SteamApi.h"

#include <atomic>
#include <cstddef>
#include <utility>

namespace {
CSteamPlatform* steamPlatform = nullptr;
std::atomic<bool> steamRunning{false};
} // namespace

void CSteamPlatform::Start()
{
    running = Platform::Steam::Init();
    steamRunning.store(running);
}

void CSteamPlatform::Stop()
{
    if (running)
        Platform::Steam::Shutdown();
    running = false;
    steamRunning.store(false);
}

void CSteamPlatform::Update(float)
{
    if (running)
        Platform::Steam::RunCallbacks();
    if (queued.empty() || !delivering.empty())
        return; // nothing to do, or an update from inside a delivered call
    // After the swap QueueCall appends to the other vector, so the one walked below never grows
    // and its indices stay valid.
    delivering.swap(queued);
    for (std::size_t i = 0; i < delivering.size(); ++i) {
        if (!delivering[i].owner)
            continue;
        // Moved out first: the call may cancel its own owner's calls.
        std::function<void()> call = std::move(delivering[i].call);
        // Clearing the owner before the call takes it out of GetQueuedCallCount while it runs.
        delivering[i].owner = nullptr;
        call();
    }
    delivering.clear();
}

void CSteamPlatform::QueueCall(const void* owner, std::function<void()> call)
{
    if (owner && call)
        queued.push_back({owner, std::move(call)});
}

void CSteamPlatform::CancelCalls(const void* owner)
{
    if (!owner)
        return;
    std::erase_if(queued, [owner](const SQueuedCall& entry) { return entry.owner == owner; });
    // These entries are blanked, not erased, because Update may be walking this vector by index;
    // it skips those without an owner.
    for (SQueuedCall& entry : delivering)
        if (entry.owner == owner) {
            entry.owner = nullptr;
            entry.call = nullptr;
        }
}

int CSteamPlatform::GetQueuedCallCount(const void* owner) const
{
    int count = 0;
    for (const SQueuedCall& entry : queued)
        count += entry.owner == owner ? 1 : 0;
    for (const SQueuedCall& entry : delivering)
        count += entry.owner == owner ? 1 : 0;
    return count;
}

std::string CSteamPlatform::GetPersonaName() const
{
    return Platform::Steam::GetPersonaName();
}

bool CreateSteamPlatform()
{
    // The old object must stop first, or its Stop would later shut down the API that the new one
    // had started.
    DestroySteamPlatform();
    steamPlatform = new CSteamPlatform();
    steamPlatform->Start();
    return true;
}

void DestroySteamPlatform()
{
    if (!steamPlatform)
        return;
    steamPlatform->Stop();
    delete steamPlatform;
    steamPlatform = nullptr;
}

CSteamPlatform* GetSteamPlatform()
{
    return steamPlatform;
}

bool IsSteamRunning()
{
    return steamRunning.load();
}

std::string GetSteamLanguageName()
{
    if (!IsSteamRunning())
        return "ENGLISH";
    static const char* const kNames[][2] = {{"english", "ENGLISH"}, {"german", "GERMAN"},   {"french", "FRENCH"},
                                            {"spanish", "SPANISH"}, {"italian", "ITALIAN"}, {"dutch", "DUTCH"}};
    const std::string language = Platform::Steam::GetCurrentGameLanguage();
    for (const auto& pair : kNames)
        if (language == pair[0])
            return pair[1];
    return "ENGLISH";
}
