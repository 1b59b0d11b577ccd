#pragma once
// The client world's services in the running game: the level's environment
// and global light factor from the renderer, its two announcers from the GUI
// manager, texts from the text table, input and GUI events from the
// program's managers, and the audio listener. Each service that the program
// lacks (a headless run) answers as a world without a screen would: nothing
// drawn, nothing heard, the key for its text.

#include "game/world/ClientWorldServices.h"

class CEngineClientWorldServices final : public IClientWorldServices {
public:
    std::uint32_t GetEnvironmentTemplateCount() const override;
    void BlendEnvironmentToTemplate(std::uint32_t index, float seconds) override;
    void TriggerLightning() override;
    void SetEnvironmentTimeScale(float scale) override;
    float GetLightFactor() const override;
    void SetLightFactor(float factor) override;
    void SetListenerPosition(const CVector3& position) override;
    // Without a GUI manager the world gets a GUI that draws nothing.
    std::unique_ptr<IClientWorldGUI> LoadGUI(const char* path) override;
    bool HasGUIFile(const char* path) const override;
    std::u16string GetLocalisedText(const char* key) const override;
    void AddGUIListener(GUI::IGUIEventListener* listener) override;
    void RemoveGUIListener(GUI::IGUIEventListener* listener) override;
    void AddInputReceiver(IInputReceiver* receiver) override;
    void RemoveInputReceiver(IInputReceiver* receiver) override;
    IDbgDraw* GetDebugDraw() override;
};
