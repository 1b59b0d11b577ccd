#pragma once
// AUTOMATIC_DOOR: a door between rooms that opens by itself when a room is
// cleared. Its model sinks when open; a player who has waited in front of
// it for a second learns why it stays shut.

#include "client/components/ClientPanel.h"
#include "game/components/ClientComponent.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine {
class CEngineModelWrapper;
}

class CComponentAutomaticDoorClient : public IClientComponent {
public:
    static constexpr float kSunkSlide = -2.0f;
    static constexpr float kNoticeRange = 2.0f;
    static constexpr float kNoticeDelay = 1.0f;
    static constexpr float kNoticeFadeTime = 0.5f;

    CComponentAutomaticDoorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentAutomaticDoorClient() override { CComponentAutomaticDoorClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    bool IsOpen() const { return open; }
    bool IsRoomLocked() const { return roomLocked; }
    float GetSlide() const { return slide; }
    float GetNearTime() const { return nearTime; }
    bool IsNoticeWanted() const { return noticeWanted; }
    const std::string& GetNoticeText() const { return noticeText; }
    Engine::CEngineModelWrapper* GetModel() const { return model; }
    IClientPanel* GetNotice() const { return notice.get(); }

protected:
    // What the component asks of its world; replaced in tests.
    virtual Engine::CEngineModelWrapper* CreateModel(std::int32_t handle);
    virtual std::unique_ptr<IClientPanel> LoadPanel(std::int32_t layoutHandle);
    virtual CClientEntity* LocalPlayerEntity() const;
    virtual void PlaySound(const char* name);
    virtual void SubmitModel();

private:
    Engine::CEngineModelWrapper* model = nullptr; // owned
    bool roomLocked = false;
    bool open = false;
    bool openBefore = false;
    float slide = 0.0f;
    std::unique_ptr<IClientPanel> notice;
    float nearTime = 0.0f;
    bool noticeWanted = false;
    std::string noticeText;
};
