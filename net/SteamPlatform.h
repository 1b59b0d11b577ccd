#pragma once
// The Steam platform object of the process: starts the Steam API at start-up
// and runs its callbacks once per frame. Without a Steam client the game runs
// with its Steam features off; that is no failure.

#include <functional>
#include <string>
#include <vector>

class CSteamPlatform {
public:
    CSteamPlatform() = default;
    CSteamPlatform(const CSteamPlatform&) = delete;
    CSteamPlatform& operator=(const CSteamPlatform&) = delete;

    // Starts the API; records whether Steam runs.
    void Start();
    void Stop();
    // Runs the Steam callbacks (nothing without Steam), then the calls queued
    // before this update began; calls queued while they run wait for the next.
    void Update(float deltaSeconds);
    bool IsRunning() const { return running; }
    std::string GetPersonaName() const;

    // Answers Steam gives through its callbacks are delivered the same way when
    // they are made here: queued for the next Update, on the main thread, never
    // inside the request. The owner is an object that may go away first: it
    // cancels its calls when it does.
    void QueueCall(const void* owner, std::function<void()> call);
    void CancelCalls(const void* owner);
    int GetQueuedCallCount(const void* owner) const;

private:
    struct SQueuedCall {
        const void* owner;
        std::function<void()> call;
    };

    bool running = false;
    std::vector<SQueuedCall> queued;
    // The calls of the update that is running; a cancelled one loses its owner.
    std::vector<SQueuedCall> delivering;
};

// Replaces any earlier object; true whether or not Steam started.
bool CreateSteamPlatform();
void DestroySteamPlatform();
CSteamPlatform* GetSteamPlatform();
bool IsSteamRunning();

// Steam's game language mapped to a LANGUAGE name ("ENGLISH" ... "DUTCH");
// "ENGLISH" when Steam does not run or the language has no text of ours.
std::string GetSteamLanguageName();
