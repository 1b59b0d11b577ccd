#pragma once
// Stand-ins for what the client world drives before its own work lands: the
// interpolation of two snapshots,
// and a client and engine services that record what they are asked. Each
// records its calls so that the client world's tests can see its order.

#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/presentation/DialogBox.h"
#include "game/world/ClientWorldServices.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchetypeManager;
class CClientRandomDungeon;
class CClientWorld;
class CSnapshot;
struct SInputEvent;
namespace GUI {
struct SGUIEvent;
}

// A shared call log for the stand-ins.
std::vector<std::string>& ClientWorldStandinLog();

// A client that answers from its fields and records what it is asked to send.
class CRecordingClientWorldClient : public IClientWorldClient {
public:
    std::uint8_t GetLocalPlayerIndex() const override { return localPlayerIndex; }
    bool IsPaused() const override { return paused; }
    bool IsInGame() const override { return inGame; }
    bool IsConsoleTyping() const override { return consoleTyping; }
    bool IsColorBlindMode() const override { return false; }
    void FinishLevelLoad() override { calls.push_back("FinishLevelLoad"); }
    void FinishLevelLoadAlt() override { calls.push_back("FinishLevelLoadAlt"); }
    void HandleDialogAction(std::int32_t optionIndex, std::int32_t nodeIndex) override;
    void HandleDialogAction(std::int32_t param1, std::int32_t param2, std::int32_t param3) override;
    bool IsServerThreadRunning() const override { return serverThreadRunning; }
    void SendMapNodeChoice(std::uint8_t node) override;
    void SendGoToMapNode(std::uint8_t node) override;
    void HideChallengeResult() override { calls.push_back("HideChallengeResult"); }

    std::uint8_t localPlayerIndex = 0;
    bool paused = false;
    bool inGame = false;
    bool consoleTyping = false;
    bool serverThreadRunning = false;
    std::vector<std::string> calls;
};

// An announcer GUI that records its announcements.
class CRecordingAnnouncerGUI final : public IClientWorldGUI {
public:
    explicit CRecordingAnnouncerGUI(std::string path, bool announcer = true) : path(std::move(path)), announcer(announcer) {}
    void Update(float) override { ++updates; }
    void Interpolate(float, float) override { ++interpolations; }
    void Render() override { ++renders; }
    bool IsAnnouncer() const override { return announcer; }
    void Announce(const std::u16string& text, const CColor& colour) override;
    void Clear() override { ++clears; }

    struct SAnnouncement {
        std::u16string text;
        CColor colour;
    };
    std::string path;
    bool announcer;
    std::vector<SAnnouncement> announcements;
    std::int32_t updates = 0;
    std::int32_t interpolations = 0;
    std::int32_t renders = 0;
    std::int32_t clears = 0;
};

// Engine services that record what they are asked; the GUIs of the missing
// paths fail to load, the others load as recording announcers.
class CRecordingClientWorldServices : public IClientWorldServices {
public:
    std::uint32_t GetEnvironmentTemplateCount() const override { return templateCount; }
    void BlendEnvironmentToTemplate(std::uint32_t index, float seconds) override;
    void TriggerLightning() override { calls.push_back("TriggerLightning"); }
    void SetEnvironmentTimeScale(float scale) override { timeScale = scale; }
    float GetLightFactor() const override { return lightFactor; }
    void SetLightFactor(float factor) override { lightFactor = factor; }
    void SetListenerPosition(const CVector3& position) override;
    std::unique_ptr<IClientWorldGUI> LoadGUI(const char* path) override;
    bool HasGUIFile(const char* path) const override;
    std::u16string GetLocalisedText(const char* key) const override;
    void AddGUIListener(GUI::IGUIEventListener* listener) override;
    void RemoveGUIListener(GUI::IGUIEventListener* listener) override;
    void AddInputReceiver(IInputReceiver* receiver) override;
    void RemoveInputReceiver(IInputReceiver* receiver) override;
    IDbgDraw* GetDebugDraw() override { return debugDraw; }

    std::uint32_t templateCount = 4;
    float timeScale = 1.0f;
    float lightFactor = 1.0f;
    CVector3 listenerPosition;
    std::int32_t listenerUpdates = 0;
    std::vector<std::string> missingGUIs;
    bool announcersAreAnnouncers = true;
    // Key to text; a key not listed gives the key itself.
    std::vector<std::pair<std::string, std::u16string>> texts;
    // Not owned: valid while the world keeps them.
    std::vector<CRecordingAnnouncerGUI*> loaded;
    std::int32_t guiListeners = 0;
    std::int32_t inputReceivers = 0;
    IDbgDraw* debugDraw = nullptr;
    std::vector<std::string> calls;
};
