#pragma once
// What the client world reaches above and beside itself: the client session
// (net/ implements it) and the engine services of the level's look and sound
// (the environment, the lights, the GUI, the input and the audio listener).
// Both are interfaces so that the world runs headless in its tests.

#include "game/session/Client.h"

#include <cstdint>
#include <memory>
#include <string>

class CColor;
class CVector3;
class IDbgDraw;
class IInputReceiver;
namespace GUI {
class IGUIEventListener;
}

// The client's operations the client world calls, beyond those every client
// component may call.
class IClientWorldClient : public IClient {
public:
    using IClient::HandleDialogAction;
    // The three logic parameters of a challenge option's control.
    virtual void HandleDialogAction(std::int32_t param1, std::int32_t param2, std::int32_t param3) = 0;
    // This process runs the server.
    virtual bool IsServerThreadRunning() const = 0;
    // The run-map node the player picked.
    virtual void SendMapNodeChoice(std::uint8_t node) = 0;
    // The player's current run-map node, to go back to it.
    virtual void SendGoToMapNode(std::uint8_t node) = 0;
    // The challenge window hides its result.
    virtual void HideChallengeResult() = 0;
};

// A loaded GUI the world owns (the two announcers).
class IClientWorldGUI {
public:
    virtual ~IClientWorldGUI() = default;
    virtual void Update(float dt) = 0;
    virtual void Interpolate(float dt, float alpha) = 0;
    virtual void Render() = 0;
    // The root control is an announcer control.
    virtual bool IsAnnouncer() const = 0;
    virtual void Announce(const std::u16string& text, const CColor& colour) = 0;
    virtual void Clear() = 0;
};

class IClientWorldServices {
public:
    virtual ~IClientWorldServices() = default;
    virtual std::uint32_t GetEnvironmentTemplateCount() const = 0;
    virtual void BlendEnvironmentToTemplate(std::uint32_t index, float seconds) = 0;
    virtual void TriggerLightning() = 0;
    virtual void SetEnvironmentTimeScale(float scale) = 0;
    // The light manager's global factor.
    virtual float GetLightFactor() const = 0;
    virtual void SetLightFactor(float factor) = 0;
    virtual void SetListenerPosition(const CVector3& position) = 0;
    // Null when the file is missing or does not load.
    virtual std::unique_ptr<IClientWorldGUI> LoadGUI(const char* path) = 0;
    // The GUI file can be loaded (the end-of-life dialog checks its layout).
    virtual bool HasGUIFile(const char* path) const = 0;
    // The localised text of a key (the key itself when it has none).
    virtual std::u16string GetLocalisedText(const char* key) const = 0;
    virtual void AddGUIListener(GUI::IGUIEventListener* listener) = 0;
    virtual void RemoveGUIListener(GUI::IGUIEventListener* listener) = 0;
    virtual void AddInputReceiver(IInputReceiver* receiver) = 0;
    virtual void RemoveInputReceiver(IInputReceiver* receiver) = 0;
    // The rasterizer's debug drawing; null draws nothing.
    virtual IDbgDraw* GetDebugDraw() = 0;
};
