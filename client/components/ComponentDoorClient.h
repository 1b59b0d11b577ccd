#pragma once
// DOOR: a level door. Its model sinks into the floor when the server opens
// it; particles show open and closed and the circle the players gather in;
// a notice tells the local player why it stays shut; and a confirmation box
// asks before the party goes through.

#include "client/components/ClientPanel.h"
#include "core/math/Color.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"
#include "gui/MsgBox.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CComponentDoorDef;

namespace Engine {
class CEngineModelWrapper;
class CEngineParticleWrapper;
}

class CComponentDoorClient : public IClientComponent, public GUI::IMsgBoxOpener {
public:
    static constexpr std::int32_t kShowBoxCommand = 21;
    static constexpr std::uint16_t kGoAheadCommand = 22;
    static constexpr std::int32_t kHideBoxCommand = 23;
    static constexpr std::int32_t kBoxLayout = 1;
    static constexpr std::int32_t kBoxKind = 1;
    static constexpr float kSunkSlide = -2.0f;
    static constexpr float kNoticeRange = 2.0f;
    static constexpr float kNoticeFadeTime = 0.5f;
    static constexpr float kRadiusRaise = 0.25f;

    // In the order of the definition's handles and of Deinit's reverse.
    enum EParticles : std::size_t {
        PARTICLES_OPEN,
        PARTICLES_CLOSED,
        PARTICLES_RADIUS,
        PARTICLES_ROGUE_LIKE_OPEN,
        PARTICLES_ROGUE_LIKE_CLOSED,
        PARTICLES_ROGUE_LIKE_RADIUS,
        PARTICLES_COUNT,
    };

    CComponentDoorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentDoorClient() override { CComponentDoorClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_DOOR; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override;

    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;

    bool IsOpen() const { return open; }
    float GetSlide() const { return slide; }
    float GetClosedFade() const { return closedFade; }
    float GetRadiusAlpha() const { return radiusAlpha; }
    bool IsBoxShown() const { return boxShown; }
    bool IsNoticeWanted() const { return noticeWanted; }
    // The key the notice last got, empty before any.
    const std::string& GetNoticeText() const { return noticeText; }
    Engine::CEngineModelWrapper* GetModel() const { return model; }
    Engine::CEngineParticleWrapper* GetParticles(EParticles which) const { return particles[which]; }
    IClientPanel* GetNotice() const { return notice.get(); }

protected:
    // What the component asks of its world; replaced in tests.
    // False on a client without a renderer: the door still opens and
    // closes there, it only shows and asks nothing.
    virtual bool DrawsAnything() const;
    virtual Engine::CEngineModelWrapper* CreateModel(std::int32_t handle);
    virtual Engine::CEngineParticleWrapper* CreateParticles(EParticles which, std::int32_t handle);
    virtual std::unique_ptr<IClientPanel> LoadPanel(std::int32_t layoutHandle);
    virtual bool OpenBox(const std::string& textKey);
    virtual void ShowBox();
    virtual void HideBox();
    virtual void CloseBox();
    virtual CClientEntity* LocalPlayerEntity() const;
    virtual bool IsRogueLikeWorld() const;
    virtual void PlaySound(const char* name);
    virtual void SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size);
    // Render hooks: what is submitted this frame.
    virtual void SubmitParticles(EParticles which);
    virtual void SubmitModel();
    virtual void RenderNotice();

private:
    const CComponentDoorDef* Def() const;
    void PlaceParticles(EParticles which, const CColor& colour, bool immediate);
    void PlaceRadius(EParticles which, bool immediate);

    std::array<Engine::CEngineParticleWrapper*, PARTICLES_COUNT> particles{}; // owned
    Engine::CEngineModelWrapper* model = nullptr;                             // owned
    bool open = false;
    bool openBefore = false;
    float slide = 0.0f;
    GUI::CMsgBox* box = nullptr; // the GUI manager's, closed through it
    bool boxOpen = false;
    bool boxShown = false;
    std::unique_ptr<IClientPanel> notice;
    bool enemiesNear = false;
    bool closedByQuest = false;
    bool roomLocked = false;
    bool playersMissing = false;
    bool waitingForPlayers = false;
    float radiusAlpha = 0.0f;
    float closedFade = 0.0f;
    bool noticeWanted = false;
    std::string noticeText;
};
