#include "net/SteamPlatform.h"

#include "platform/steam/SteamApi.h"

#include <atomic>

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
}

std::string CSteamPlatform::GetPersonaName() const
{
    return Platform::Steam::GetPersonaName();
}

bool CreateSteamPlatform()
{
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
