#pragma once
// The Steam client library's place on this platform. No Steam client exists
// here, so the API never starts and the game runs with its Steam features off;
// the calls the game makes without a running Steam still answer sensibly.

#include <string>

namespace Platform::Steam {

// Starting the API: always false here ("not running").
bool Init();
void Shutdown();
// Runs pending callbacks; nothing ever arrives without a Steam client.
void RunCallbacks();

// The player's display name: the operating-system user's name.
std::string GetPersonaName();

// The game language as Steam's lower-case name ("english", "german" ...). The
// game sets it from its own settings; "english" until then.
void SetGameLanguage(const std::string& language);
std::string GetCurrentGameLanguage();

// Callback registration by Steam callback id. Registered callbacks are only
// ever run by RunCallbacks while Steam runs, i.e. never here.
class CCallbackBase {
public:
    virtual ~CCallbackBase() = default;
    virtual void Run(const void* data) = 0;
    virtual int GetCallbackSizeBytes() const = 0;
};
void RegisterCallback(CCallbackBase* callback, int id);
void UnregisterCallback(CCallbackBase* callback);
int GetRegisteredCallbackCount();

} // namespace Platform::Steam
