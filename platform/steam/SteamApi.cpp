/*
 * Answers the game's Steam calls from local data. Init reports failure, Shutdown and RunCallbacks
 * do nothing, and the player's name comes from the system's user database. The language and the
 * callback registrations are shared state under one mutex; registrations are stored and counted,
 * but nothing here runs them.
 */
#include "platform/steam/SteamApi.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace Platform::Steam {

namespace {

struct SRegistration {
    CCallbackBase* callback;
    int id;
};

std::mutex stateLock;
std::string gameLanguage = "english";
// The caller must hold stateLock for as long as it uses the returned list.
std::vector<SRegistration>& Registrations()
{
    // Callbacks register from static constructors and unregister from static
    // destructors: the list is built on first use and outlives them all.
    static auto* registrations = new std::vector<SRegistration>();
    return *registrations;
}

} // namespace

bool Init()
{
    return false;
}

void Shutdown()
{
}

void RunCallbacks()
{
}

std::string GetPersonaName()
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user id without an entry also returns 0 but leaves found null, so both are tested. The
    // name points into the local buffer and is copied into the returned string.
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return found->pw_name;
    const char* user = std::getenv("USER");
    return user && user[0] ? user : "Player";
}

void SetGameLanguage(const std::string& language)
{
    std::lock_guard<std::mutex> guard(stateLock);
    gameLanguage = language;
}

std::string GetCurrentGameLanguage()
{
    std::lock_guard<std::mutex> guard(stateLock);
    return gameLanguage;
}

void RegisterCallback(CCallbackBase* callback, int id)
{
    if (!callback)
        return;
    std::lock_guard<std::mutex> guard(stateLock);
    // Duplicates are kept: one object may be registered under several ids, and each counts.
    // UnregisterCallback removes them all at once.
    Registrations().push_back({callback, id});
}

void UnregisterCallback(CCallbackBase* callback)
{
    std::lock_guard<std::mutex> guard(stateLock);
    auto& list = Registrations();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [callback](const SRegistration& entry) { return entry.callback == callback; }),
               list.end());
}

int GetRegisteredCallbackCount()
{
    std::lock_guard<std::mutex> guard(stateLock);
    return static_cast<int>(Registrations().size());
}

} // namespace Platform::Steam
