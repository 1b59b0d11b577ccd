#pragma once
// USABLE_COMPOUND: one object offering several uses, each a usable client
// component of its own inside the compound's set. The compound shows what
// every use shares: the prompt naming the interact key, the progress of a
// timed use, the lock mark and its notice, the circle of a usable that waits
// for every player, the start-of-use sound and the dissolving once used up.

#include "client/components/ClientPanel.h"
#include "client/components/ComponentCompoundClient.h"
#include "client/components/ComponentUsableClient.h"
#include "core/math/Vector3.h"
#include "game/components/ComponentUsable.h"

#include <cstdint>
#include <memory>
#include <string>

class CComponentUsableCompoundDef;

namespace Engine {
class CEngineParticleWrapper;
}

class CComponentUsableCompoundClient : public CComponentCompoundClient<CComponentUsableDef, CComponentUsableClient,
                                                                       COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND> {
public:
    using Compound = CComponentCompoundClient<CComponentUsableDef, CComponentUsableClient, COMPONENT_USABLE,
                                              COMPONENT_USABLE_COMPOUND>;

    // Interact is this row of the profile's key bindings.
    static constexpr int kInteractBindingRow = 7;
    static constexpr float kStartSoundPause = 1.0f;
    static constexpr float kLockedNoticeRange = 2.0f;
    static constexpr float kPlayersNoticeRange = 4.0f;
    static constexpr float kNoticeFadeTime = 0.5f;
    static constexpr float kRadiusParticlesRaise = 0.25f;

    CComponentUsableCompoundClient(CClientEntity* owner, const IComponentDef* def) : Compound(owner, def) {}
    ~CComponentUsableCompoundClient() override { CComponentUsableCompoundClient::Deinit(); }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    // The use sound ("PLAY_SOUND_ON_USE"), when the server reports a use.
    void PlayUseSound();

    bool IsInUse() const { return inUse; }
    float GetRemainingUseTime() const { return remainingUseTime; }
    bool IsPromptOn() const { return promptOn; }
    bool IsPromptHidden() const { return promptHidden; }
    bool IsExhausted() const { return exhausted; }
    bool IsLocked() const { return locked; }
    bool IsWaitingForPlayers() const { return waitingForPlayers; }
    float GetRadiusAlpha() const { return radiusAlpha; }
    bool IsLockEmitting() const { return lockEmitting; }
    IClientPanel* GetPromptPanel() const { return promptGUI.get(); }
    IClientPanel* GetProgressPanel() const { return progressGUI.get(); }
    IClientPanel* GetLockedPanel() const { return lockedGUI.get(); }
    IClientPanel* GetPlayersPanel() const { return playersGUI.get(); }
    Engine::CEngineParticleWrapper* GetLockParticles() const { return lockParticles; }
    Engine::CEngineParticleWrapper* GetRadiusParticles() const { return radiusParticles; }

protected:
    // What the component asks of its world; replaced in tests.
    // The layout's name tells tests which one is asked for.
    virtual std::unique_ptr<IClientPanel> LoadPanel(std::int32_t layoutHandle, const char* layout);
    virtual Engine::CEngineParticleWrapper* CreateParticles(std::int32_t handle, const std::string& name);
    virtual bool ProjectToScreen(const CVector3& point, std::int32_t out[2]) const;
    virtual std::string InteractKeyName() const;
    virtual int PlayerCount() const;
    virtual CClientEntity* LocalPlayerEntity() const;
    virtual void PlaySound(const std::string& name);
    virtual void HideMinimapMarker();
    virtual void HideModels();
    virtual void DissolveModels();

private:
    const CComponentUsableCompoundDef* Def() const;
    CVector3 Position() const;
    void UpdatePrompt(float dt);
    void UpdateProgress(float dt);
    void FadeNotice(IClientPanel* panel, bool wanted, float range);

    bool inUse = false;
    float remainingUseTime = 0.0f;
    float useTime = 0.0f;
    bool promptOn = false;
    bool promptHidden = true;
    bool exhausted = false;
    bool locked = false;
    std::unique_ptr<IClientPanel> promptGUI;
    std::unique_ptr<IClientPanel> progressGUI;
    Engine::CEngineParticleWrapper* lockParticles = nullptr; // owned
    std::unique_ptr<IClientPanel> lockedGUI;
    std::unique_ptr<IClientPanel> playersGUI;
    Engine::CEngineParticleWrapper* radiusParticles = nullptr; // owned
    bool waitingForPlayers = false;
    float radiusAlpha = 0.0f;
    bool exhaustedBefore = false;
    bool exhaustedAtReset = false;
    float soundPause = -1.0f;
    bool lockEmitting = false;
};
