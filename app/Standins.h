#pragma once
// Minimal stand-ins for neighbouring subsystems that are not built yet: each
// succeeds and does nothing, with just the state its callers read back. Every
// one of them is replaced, here, when its own subsystem arrives:
//   animation start and stop hooks, the audio manager, the GUI manager, the
//   client-side component factory, the level-info manager, the player profile
//   and the game-mode names, and the per-frame render calls into the managers
//   the rasterizer owns (environment, decals), whose own
//   stand-ins do not draw yet.

#include "app/StartupSettings.h"

#include <cstdint>

class CMainApp;
class IComponentDef;
class IResourceManager;

namespace Engine {
class CDecalManager;
} // namespace Engine

// Per-frame render step of the decal manager.
void SubmitDecals(Engine::CDecalManager* decals);

// Audio: the platform's mixer opened on its output (SDL, else the null
// back end); no voices yet.
namespace Platform::Audio {
class CAudioOutput;
class CMixer;
} // namespace Platform::Audio
class CAudioManager {
public:
    CAudioManager() = default;
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;
    bool Init(const SAudioSettings& audio);
    void Update(float dt);
    float GetMasterVolume() const { return masterVolume; }
    float GetFXVolume() const { return effectsVolume; }
    float GetMusicVolume() const { return musicVolume; }
    void SetMasterVolume(float volume) { masterVolume = volume; }
    void SetFXVolume(float volume) { effectsVolume = volume; }
    void SetMusicVolume(float volume) { musicVolume = volume; }
    void SetDrawDebug(bool on) { drawDebug = on; }
    bool GetDrawDebug() const { return drawDebug; }
    void CycleAttenuationCurve() { attenuationCurve = (attenuationCurve + 1) % 3; }
    Platform::Audio::CAudioOutput* GetOutput() const { return output; }

private:
    Platform::Audio::CMixer* mixer = nullptr;
    Platform::Audio::CAudioOutput* output = nullptr;
    float masterVolume = 1.0f;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;
    bool drawDebug = false;
    int attenuationCurve = 0;
};
bool CreateAudioManager(const SAudioSettings& audio);
void DestroyAudioManager();
CAudioManager* GetAudioManagerInstance();
// The sound-effect manager; none yet, so sound preloads are skipped.
IResourceManager* GetSoundFXManager();

// GUI.
namespace GUI {
class CGUIManager {
public:
    void Update(float dt);
    void Render();
    bool SetResolution(std::uint32_t width, std::uint32_t height);
    std::uint32_t GetWidth() const { return width; }
    std::uint32_t GetHeight() const { return height; }

private:
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
} // namespace GUI
bool CreateGUIManager();
void DestroyGUIManager();
GUI::CGUIManager* GetGUIManager();

// Component framework: the factory of client-side component definitions.
IComponentDef* CreateClientComponentDef(const char* componentName);

// Front end.
class CPlayerProfile {
public:
    void UpdateStorage(float dt);
};
bool CreatePlayerProfile(CMainApp* application);
void DestroyPlayerProfile();
CPlayerProfile* GetPlayerProfile();

class CLevelInfoManager {
public:
    virtual ~CLevelInfoManager() = default;
};
bool CreateLevelInfoManager();
void DestroyLevelInfoManager();
CLevelInfoManager* GetLevelInfoManager();

constexpr std::int32_t kGameModeIntro = 1;
constexpr std::int32_t kGameModeMenu = 2;
constexpr std::int32_t kGameModeMain = 3;
constexpr std::int32_t kGameModeTest = 4;
// "INTRO" 1, "MENU" 2, "MAIN" 3, "TEST" 4; "NONE" and unknown names 3.
std::int32_t GameModeFromName(const char* name);
