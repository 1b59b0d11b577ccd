#pragma once
// The Steam platform object of the process: starts the Steam API at start-up
// and runs its callbacks once per frame. Without a Steam client the game runs
// with its Steam features off; that is no failure.

#include <string>

class CSteamPlatform {
public:
    // Starts the API; records whether Steam runs.
    void Start();
    void Stop();
    // Runs the Steam callbacks (nothing without Steam).
    void Update(float deltaSeconds);
    bool IsRunning() const { return running; }
    std::string GetPersonaName() const;

private:
    bool running = false;
};

// Replaces any earlier object; true whether or not Steam started.
bool CreateSteamPlatform();
void DestroySteamPlatform();
CSteamPlatform* GetSteamPlatform();
bool IsSteamRunning();

// Steam's game language mapped to a LANGUAGE name ("ENGLISH" ... "DUTCH");
// "ENGLISH" when Steam does not run or the language has no text of ours.
std::string GetSteamLanguageName();
