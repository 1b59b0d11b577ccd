#pragma once
// The player's own page: the nickname, and masks bought with gold and chosen
// in a popup carousel that shows each mask's price until it is owned.

#include "game/components/ClientComponentInterfaces.h"
#include "game/rules/GameInfo.h"
#include "net/GameMode.h"

#include <cstdint>
#include <memory>

namespace GUI {
class CCoolSlider;
class CGUIControlWrapper;
}

class CCustomizePlayerState : public IGameModeState, public IDialogBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/Customize.gui";
    static constexpr const char* kPopupLayout = "GUI/SelectMask.gui";
    static constexpr const char* kItemLayout = "GUI/SelectMaskButton.gui";
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr std::size_t kNicknameChars = 16;

    explicit CCustomizePlayerState(IGameMode* mode) : IGameModeState(mode) {}
    ~CCustomizePlayerState() override { CCustomizePlayerState::Unload(); }

    bool Load() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_CUSTOMIZE_PLAYER; }
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;

    void OnDialogShown() override;
    void OnDialogResult(CDialogBox*, std::int32_t, std::int32_t) override;

    // The masks the screen offers; null: the client's game info.
    void SetMaskTable(const CGameInfo::MaskTable* table) { masksOverride = table; }

    GUI::CGUIControlWrapper* GetLayout() const { return root.get(); }
    GUI::CGUIControlWrapper* GetPopup() const { return popup.get(); }
    GUI::CCoolSlider* GetCarousel() const;

private:
    const CGameInfo::MaskTable* Masks() const;
    const SMaskInfo* Mask(std::int64_t index) const;
    void ShowNickname();
    void SaveNickname();
    void OpenPopup();
    void ClosePopup();
    void ConfirmSelection();
    void BuyMask(std::int32_t mask);
    void ShowGold();
    // Made once per load: the carousel keeps them until the next load.
    void FillCarousel();
    void CentreOn(std::int32_t mask);

    std::unique_ptr<GUI::CGUIControlWrapper> root;
    std::unique_ptr<GUI::CGUIControlWrapper> popup;
    const CGameInfo::MaskTable* masksOverride = nullptr;
};
