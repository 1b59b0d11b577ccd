#pragma once
// What the client reaches above itself: the front end's profile synchroniser
// and record, loading screen, challenge window, console, game modes, message
// boxes, music and the application's local server, and the controls it
// samples its input from. The front end installs the real ones; until then,
// and in tests, the recording stand-in of net/ClientStandins.h serves.

#include "core/math/Vector3.h"
#include "game/session/ProfileData.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CClient;
class CClientEntity;
class CClientWorld;
class CMusicPlayer;
class CSnapshot;
class IClientWorldClient;
class IGameMode;
class IRasterizerContext;

// The console as the client drives it: lines printed, shown while enabled,
// typed lines handed back through CClient::ExecuteChatCommand.
class IClientConsole {
public:
    virtual ~IClientConsole() = default;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void PrintLine(std::int32_t style, const char* text) = 0;
    // A line after a coloured sender name (no name: empty).
    virtual void PrintMessage(std::int32_t style, const char16_t* name, std::uint32_t colour,
                              const char16_t* text) = 0;
    virtual void Update(float dt) = 0;
    virtual void Interpolate(float, float) {}
    virtual void Render() = 0;
    // The input line is open.
    virtual bool IsTyping() const = 0;
};

// The controls as one step samples them.
struct SControlsState {
    // The pad's sticks, compass degrees (0 up, 90 right) and magnitude.
    bool usingPad = false;
    float moveAngle = 0.0f;
    float moveMagnitude = 0.0f;
    float fireAngle = 0.0f;
    float fireMagnitude = 0.0f;
    // Keyboard and mouse: virtual keys held (the mouse buttons also as their
    // virtual keys 1, 2 and 4) and mouse buttons 1 left, 2 middle, 3 right.
    std::bitset<256> keys;
    bool mouseButtons[4] = {};
    // The game camera's yaw in compass degrees: rows 1-4 move relative to it.
    float cameraYaw = 0.0f;
    // Where the cursor's ray meets the ground plane, and the local player's
    // position (false when either is unknown: the facing stays).
    bool hasAimPoint = false;
    CVector3 aimPoint;
    CVector3 playerPosition;
};

// What the loading screen shows: with a tip, "TipText" and "TipBitmap" hold
// the tip's text key and texture; without one, "DefBitmap" shows instead.
struct SLoadingScreenView {
    bool withTip = false;
    std::uint32_t bossId = 0;
    // Empty when the game info holds no tip to show.
    std::string tipText;
    std::string tipTexture;
};

class IClientServices {
public:
    virtual ~IClientServices() = default;

    // The client world, initialised; null when it does not initialise.
    virtual std::unique_ptr<CClientWorld> CreateClientWorld(IClientWorldClient& client) = 0;

    // Modes by id (EGameModeType); null for an id without a mode.
    virtual std::unique_ptr<IGameMode> CreateGameMode(std::int32_t id, CClient& client) = 0;
    // Null when the console's layout does not load: the client goes on without.
    virtual std::unique_ptr<IClientConsole> CreateConsole(CClient& client) = 0;

    // The loading screen of the layout; shown without a tip or with the tip
    // of a level's boss.
    virtual bool LoadLoadingScreen(const char* layout) = 0;
    virtual void ShowLoadingScreen(const SLoadingScreenView& view) = 0;
    virtual void HideLoadingScreen() = 0;
    virtual bool IsLoadingScreenShown() const = 0;
    virtual void UpdateLoadingScreen(float dt) = 0;
    virtual void RenderLoadingScreen() = 0;

    // The profile synchroniser, made right after the client world.
    virtual bool InitProfileSync(CClientWorld& world) = 0;
    virtual void UpdateProfileSync(float dt) = 0;
    virtual void OnProfileUpdate(const CSnapshot& snapshot) = 0;
    virtual void OnOnlineCommand(std::uint16_t commandId, const std::uint8_t* payload, std::size_t size) = 0;
    virtual void ReleaseProfileSync() = 0;
    // The save file read again (the menus ask at their first update, and
    // wait until it is done before their first screen).
    virtual void RequestProfileLoad() = 0;
    virtual bool IsProfileLoadDone() const = 0;
    // The local player's record, sent as SEND_LOCAL_INFO; its key bindings
    // drive the keyboard-and-mouse sampling.
    virtual const SProfileData& GetProfile() const = 0;
    // The same record to change in place; every change asks for a save.
    virtual SProfileData& GetProfileData() = 0;
    virtual void RequestProfileSave() = 0;
    // The profile's setters: gold at most 999999, medals at most 999.
    virtual void SetProfileGold(std::uint32_t gold) = 0;
    virtual void SetProfileMedals(std::uint32_t medals) = 0;

    virtual bool InitChallengeWindow(CClientWorld& world) = 0;
    virtual void UpdateChallengeWindow(float dt) = 0;
    virtual void RenderChallengeWindow() = 0;
    virtual void ReleaseChallengeWindow() = 0;
    // The challenge of a run-map node with its options, and the result of an option.
    virtual void ShowChallenge(std::uint32_t challengeId, std::uint8_t node) = 0;
    virtual void HideChallenge() = 0;
    virtual void ShowChallengeResult(std::uint32_t challengeId, std::uint32_t option) = 0;
    virtual void HideChallengeResult() = 0;

    // The text of a TEXT_ key in a message box; never blocks a test.
    virtual void ShowMessageBox(const char* textKey) = 0;
    // A finished quest's last progression step (image and text key), with
    // its "MSG_UNLOCK" part shown when another quest was unlocked.
    virtual void ShowQuestMessage(const std::string& image, const std::string& text, bool unlocked) = 0;
    // The local player's HUD (its PLAYER_GUI component).
    virtual void SetPlayerHUDVisible(CClientEntity& localPlayer, bool visible) = 0;
    // The application's music player (null: none); StopMusic stops one of its slots.
    virtual CMusicPlayer* GetMusicPlayer() = 0;
    virtual void StopMusic(std::int32_t slot) = 0;
    // The application's local server.
    virtual void StopServer() = 0;
    // A running local server whose command ring takes events; value is its u32.
    virtual bool IsLocalServerReady() const = 0;
    virtual void PostLocalServerEvent(std::uint32_t event, std::uint32_t value) = 0;

    // The rasterizer context of the client world's loader thread (null: none).
    virtual IRasterizerContext* GetLoaderContext() = 0;

    // The input manager's update of one step, and what the controls hold.
    virtual void UpdateInput(float dt) = 0;
    virtual void ReadControls(SControlsState& out) = 0;
};
