#pragma once
// The veve screen: six medallions, each turned through ten medals by mouse
// or pad, make a six-digit spell that the player casts with a button. A few
// spells unlock masks in the profile, one only answers with a joke, anything
// else is an invalid spell; the answer shows in a message box.

#include "gui/MsgBox.h"
#include "net/GameMode.h"

#include <array>
#include <cstdint>
#include <memory>

namespace GUI {
class CGUIControlWrapper;
}

class CMainVeveState : public IGameModeState, public GUI::IMsgBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/MainVeve.gui";
    static constexpr int kVeveCount = 6;
    static constexpr int kMedalCount = 10;
    static constexpr int kMaskSpellCount = 5;
    static constexpr std::uint32_t kMedalTextureFlag = 2;
    static constexpr std::uint32_t kMsgBoxOkOnly = 4;
    static constexpr std::int32_t kMsgBoxValue = 4;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr const char* kInvalidSpellText = "TEXT_MAINVEVE_INVALIDSPELL";
    static constexpr const char* kJokeText = "TEXT_MAINVEVE_BIGHEAD";
    static constexpr const char* kSpellUsedText = "TEXT_MAINVEVE_SPELLUSED";
    static constexpr const char* kMaskUnlockedText = "TEXT_MAINVEVE_MASKUNLOCKED";
    // The profile's mask places the five mask spells unlock.
    static constexpr std::array<std::int32_t, kMaskSpellCount> kSpellMasks = {11, 12, 14, 17, 18};

    using Digits = std::array<std::uint8_t, kVeveCount>;

    explicit CMainVeveState(IGameMode* mode) : IGameModeState(mode) {}
    ~CMainVeveState() override { CMainVeveState::Unload(); }

    bool Load() override;
    // Opens the message box: boxes are opened on the main thread only.
    bool Init() override;
    void Unload() override;
    void ActiveUpdate(float dt) override;
    void Interpolate(float dt, float alpha) override;
    void Render() override;
    std::int32_t GetStateId() const override { return STATE_MAIN_VEVE; }
    void Enter() override;
    void Leave() override;
    bool OnInputEvent(const SInputEvent& event) override;
    void OnGUIEvent(const GUI::SGUIEvent& event) override;
    void OnMsgBoxResult(GUI::CMsgBox*, std::int32_t) override {}

    void CycleDigit(int index, bool up);
    void SetDigits(const Digits& value);
    bool MatchesDigits(const Digits& value) const { return digits == value; }
    void RefreshVeves();
    void TrySpell();

    // The joke spell and the spell of each of the five masks.
    static const Digits& GetJokeSpell();
    static const Digits& GetMaskSpell(int spell);

    const Digits& GetDigits() const { return digits; }
    int GetSelected() const { return selected; }
    GUI::CGUIControlWrapper* GetLayout() const { return layout.get(); }
    GUI::CMsgBox* GetMsgBox() const { return msgBox; }
    std::int32_t GetMedalTexture(int digit) const;

private:
    GUI::CControl* VeveButton(int index) const;
    void ShowAnswer(const char* textKey);

    std::unique_ptr<GUI::CGUIControlWrapper> layout;
    Digits digits = {};
    std::array<std::int32_t, kMedalCount> medals = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Owned by the GUI manager, closed through it.
    GUI::CMsgBox* msgBox = nullptr;
    int selected = 0;
    bool padInUse = false;
};
