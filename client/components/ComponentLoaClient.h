#pragma once
// LOA: the local player's god speaking to them; made only on the local
// player's own entity. A god message shows the god's portrait and one line
// for a few seconds.

#include "game/components/ClientComponent.h"

#include <cstdint>

namespace GUI {
class CGUIControlWrapper;
}
struct SGodInfo;

// The text key of a god message; null for an index the table lacks.
const char* GodMessageTextKey(std::uint32_t index);

class CComponentLoaClient : public IClientComponent {
public:
    static constexpr std::uint16_t kGodMessageCommand = 43;
    static constexpr std::uint32_t kMessageCount = 16;
    static constexpr float kMessageTime = 3.0f;
    static constexpr float kFadeOutTime = 0.25f;

    CComponentLoaClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentLoaClient() override;

    EComponentType GetType() const override { return COMPONENT_LOA; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void RenderLocalPlayer(bool rogueLike) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;

    void ShowMessage(std::uint32_t index);
    GUI::CGUIControlWrapper* GetPanel() const { return panel; }
    float GetMessageTimer() const { return timer; }
    // Installs the panel in place of the layout Init builds (owned).
    void SetPanel(GUI::CGUIControlWrapper* wrapper);

protected:
    // What the panel reaches outside itself; the tests give their own.
    virtual bool HasGUI() const;
    // Null when the layout cannot be built: Init then fails.
    virtual GUI::CGUIControlWrapper* LoadPanel();
    virtual const SGodInfo* FindSelectedGod() const;

private:
    GUI::CGUIControlWrapper* panel = nullptr; // owned
    float timer = 0.0f;
};
