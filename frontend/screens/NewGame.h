#pragma once
// The screen on which a run is prepared. Its quest page picks one of the main
// quests (and, once completed, its hardcore variant); its character page picks
// a god with its passive and skills, equips pins and chooses a mask. It is not
// a state itself: a menu state owns one and forwards its operations to it.
// Everything it shows comes from the game info and the profile, which it edits
// in place, asking for a save after every change.

#include "core/input/InputEvent.h"
#include "core/math/Color.h"
#include "game/rules/GameInfo.h"
#include "gui/GUIEvent.h"
#include "gui/MsgBox.h"
#include "net/GameMode.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace GUI {
class CControl;
class CCardList;
class CCoolSlider;
class CGUIControlWrapper;
}
class CTooltipManager;
struct SProfileData;

class CGUINewGame : public GUI::IMsgBoxOpener {
public:
    static constexpr const char* kLayout = "GUI/NewGame.gui";
    static constexpr const char* kTooltipLayout = "GUI/ItemTooltip.gui";
    static constexpr const char* kMaskItemLayout = "GUI/SelectMaskButton.gui";
    static constexpr const char* kStepBoxLayout = "GUI/MessageBoxes/MapTutorial.gui";
    static constexpr const char* kLockedQuestTexture = "Textures/GUI/MainQuests/locked.tex";
    static constexpr const char* kReachedTexture = "Textures/GUI/MainQuests/ProgressUnlocked.tex";
    static constexpr const char* kUnreachedTexture = "Textures/GUI/MainQuests/ProgressLocked.tex";
    static constexpr const char* kUnlockSound = "Sounds/MenuFX/menu_unlock.wav";
    static constexpr const char* kFocusCamera = "FOCUS_CAMERA";
    static constexpr std::uint32_t kTextureFlag = 2;
    static constexpr float kReferenceHeight = 768.0f;
    static constexpr float kCameraSeconds = 2.0f;
    static constexpr float kHelpFadeIn = 0.3f;
    static constexpr float kHelpFadeOut = 0.1f;
    static constexpr std::uint32_t kGodPrice = 5;
    static constexpr std::uint8_t kNoGod = 255;
    static constexpr std::uint32_t kQuestPageCount = 4;
    static constexpr int kProgressMarkers = 6;
    // Card kinds, carried as a card's logic parameter 3.
    static constexpr std::uint32_t kCardGod = 1;
    static constexpr std::uint32_t kCardPin = 2;
    static constexpr std::uint32_t kCardAchievement = 3;
    // What the confirmation box asks.
    static constexpr std::int32_t kPendingNone = 0;
    static constexpr std::int32_t kPendingResetStats = 1;
    static constexpr std::int32_t kPendingStart = 2;
    static constexpr std::int32_t kPendingBuyMask = 3;
    static constexpr std::int32_t kPendingBuyGod = 4;
    // Level-ups and stats: speed and rate levels stop at their caps, pins
    // cannot take the shown speed and rate past theirs.
    static constexpr std::uint8_t kMaxLevel = 15;
    static constexpr std::uint32_t kMaxLevelExperience = 98000;
    static constexpr std::uint8_t kMaxSpeedLevel = 8;
    static constexpr std::uint8_t kMaxRateLevel = 12;
    static constexpr float kMaxPinnedSpeed = 11.0f;
    static constexpr float kMaxPinnedRate = 10.0f;
    static constexpr std::uint32_t kUnlockSoundPriority = 16;
    static constexpr const char* kDefaultNickname = "Juvito";
    static constexpr const char* kSinglePlayerServerName = "Single Player Server";

    // The experience that takes a player from this level to the next.
    static std::uint32_t GetLevelUpExperience(std::uint32_t level) { return level * level * 500; }
    static std::uint32_t GetResetStatsCost(std::uint32_t level) { return level * level * 5; }
    static std::uint32_t GetPinUpgradeCost(const SPinInfo& pin, std::uint32_t level) { return level * pin.upgradeCost; }

    // The stats panel's values for a profile and its equipped pins, in order.
    struct SStats {
        std::int32_t health = 0;
        std::int32_t damage = 0;
        float rate = 0.0f;
        float speed = 0.0f;
        // Whether an equipped pin changed the value.
        bool pinnedHealth = false;
        bool pinnedDamage = false;
        bool pinnedRate = false;
        bool pinnedSpeed = false;
    };
    static SStats ComputeStats(const SProfileData& profile, const std::deque<std::int32_t>& pins,
                               const CGameInfo* info);

    explicit CGUINewGame(IGameMode* owner);
    void OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result) override;
    ~CGUINewGame() override;
    CGUINewGame(const CGUINewGame&) = delete;
    CGUINewGame& operator=(const CGUINewGame&) = delete;

    // Builds the layout, the tooltips and the pictures; may run on the
    // creator thread, so the message boxes wait for OpenMessageBoxes.
    virtual bool Load();
    virtual void Unload();
    virtual void Update(float dt);
    virtual void Interpolate(float dt, float alpha);
    virtual void Render();
    virtual bool OnInputEvent(const SInputEvent& event);
    virtual void OnGUIEvent(const GUI::SGUIEvent& event);

    // On the main thread, from the owning state's Init; true when the three
    // boxes exist.
    bool OpenMessageBoxes();
    void Open(bool withQuestPage);
    void SetPage(std::int32_t newPage);
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    void SetVisible(bool visible);
    void StartLocalGame();

    void ShowProgressStep(std::uint32_t step);
    void RefreshGodCards();
    void SelectGod(std::uint8_t god);
    void ShowGodDetails(std::uint8_t god);
    void RefreshSkillIcons();
    void RefreshPinCards();
    void TogglePin(std::int32_t pin);
    void SelectMask(std::int32_t mask);
    void ShowMaskMenu();
    void HideMaskMenu();

    // What spends gold or medals. Money never goes below 0; what cannot be
    // paid shows its price in the notice box (gods, masks, resets) or does
    // nothing (skills, pins, upgrades).
    void BuyGod(std::uint8_t god);
    void BuyGodSkill(std::uint32_t skill);
    void BuyMask(std::int32_t mask);
    void BuyPin(std::int32_t pin);
    void UpgradePin(std::int32_t pin);
    void RequestResetStats();
    void ResetStats();

    bool CanLevelUp() const;
    void ShowLevelUpIfReady();
    void LevelUpHealth();
    void LevelUpDamage();
    void LevelUpSpeed();
    void LevelUpRate();
    void RefreshStats();

    // PLAY: the nickname, then the warning about free pin slots or the
    // owner's start.
    void CheckStart();
    void PlayUnlockSound();
    std::int32_t GetPendingConfirmation() const { return pendingConfirmation; }
    std::int32_t GetPendingMask() const { return pendingMask; }
    std::int32_t GetPendingGod() const { return pendingGod; }

    // The tables the screen shows; null: the owner's game info.
    void SetGameInfo(const CGameInfo* info) { infoOverride = info; }

    GUI::CGUIControlWrapper* GetRoot() const { return root.get(); }
    GUI::CGUIControlWrapper* GetQuestPanel() const { return questPanel; }
    GUI::CGUIControlWrapper* GetGodPanel() const { return godPanel; }
    GUI::CGUIControlWrapper* GetPinsPanel() const { return pinsPanel; }
    GUI::CGUIControlWrapper* GetCustomizePanel() const { return customizePanel; }
    GUI::CGUIControlWrapper* GetMaskMenu() const { return maskMenu; }
    GUI::CCardList* GetGodCards() const;
    GUI::CCardList* GetPinCards() const;
    GUI::CCardList* GetAchievementCards() const;
    GUI::CCoolSlider* GetMaskCarousel() const;
    CTooltipManager* GetTooltips() const { return tooltips.get(); }
    GUI::CMsgBox* GetStepBox() const { return stepBox; }
    GUI::CMsgBox* GetConfirmBox() const { return confirmBox; }
    GUI::CMsgBox* GetNoticeBox() const { return noticeBox; }
    std::int32_t GetPage() const { return page; }
    bool HasQuestPage() const { return questPage; }
    bool IsHardcore() const { return hardcore; }
    std::uint8_t GetSelectedGod() const { return selectedGod; }
    std::uint8_t GetShownGod() const { return shownGod; }
    const std::deque<std::int32_t>& GetEquippedPins() const { return equippedPins; }
    std::int32_t GetUnlockSound() const { return unlockSound; }
    std::int32_t GetReachedTexture() const { return reachedTexture; }
    std::int32_t GetUnreachedTexture() const { return unreachedTexture; }
    std::int32_t GetLockedQuestTexture() const { return lockedQuestTexture; }

protected:
    // The menu scene's camera and character, through the owner when it is
    // the menu mode.
    virtual void MoveMenuCamera(const char* dummy, float seconds);
    virtual void WearMask(std::int32_t mask);

private:
    const CGameInfo* Info() const;
    SProfileData& Profile() const;
    void RequestSave() const;
    bool GodUnlocked(std::uint32_t god) const;
    GUI::CControl* RootControl(const char* name) const;
    void RefreshQuestPage();
    void FillGodCards();
    void FillPinCards();
    void FillMaskCarousel();
    void RefreshMaskCarousel();
    void CentreMask(std::int32_t mask);
    bool PinEquipped(std::int32_t pin) const;
    void OnQuestPageEvent(GUI::CControl* sender);
    void OnCharacterPageEvent(GUI::CControl* sender);
    std::uint32_t MaskCount() const;

    // Hover help: each handler returns true when its control is hovered.
    void UpdateHoverHelp();
    bool HoverGodCards();
    bool HoverSkills();
    bool HoverPinCards();
    bool HoverMasks();
    bool HoverResetButton();
    void SetHelp(const std::u16string& first, const CColor& firstColour, const std::u16string& second,
                 const CColor& secondColour);
    std::u16string PinBonusLine(const SPinInfo& pin, std::uint8_t level) const;

    // One level-up spent on the stat of that stats-panel label.
    void LevelUp(const std::string& stat);
    void ShowNotice(const std::u16string& text);
    void ShowConfirmation(const std::u16string& text, std::int32_t kind);
    void SetMedals(std::uint32_t medals) const;
    void SetGold(std::uint32_t gold) const;
    void OnConfirmedMask();
    void OnConfirmedGod();

    IGameMode* owner;
    std::int32_t page = 0;
    std::unique_ptr<GUI::CGUIControlWrapper> root;
    GUI::CGUIControlWrapper* pinsPanel = nullptr;
    GUI::CGUIControlWrapper* questPanel = nullptr;
    GUI::CGUIControlWrapper* godPanel = nullptr;
    GUI::CGUIControlWrapper* customizePanel = nullptr;
    GUI::CGUIControlWrapper* resetButton = nullptr;
    GUI::CGUIControlWrapper* maskMenu = nullptr;
    bool questPage = true;
    std::unique_ptr<CTooltipManager> tooltips;
    std::int32_t itemTooltipGui = -1;
    std::deque<std::int32_t> equippedPins;
    std::uint8_t selectedGod = 0;
    std::uint8_t shownGod = kNoGod;
    std::int32_t lockedQuestTexture = -1;
    std::int32_t reachedTexture = -1;
    std::int32_t unreachedTexture = -1;
    GUI::CMsgBox* stepBox = nullptr;
    GUI::CMsgBox* confirmBox = nullptr;
    GUI::CMsgBox* noticeBox = nullptr;
    bool hardcore = false;
    std::int32_t pendingConfirmation = kPendingNone;
    std::int32_t pendingMask = -1;
    std::int32_t pendingGod = -1;
    std::int32_t unlockSound = -1;
    const CGameInfo* infoOverride = nullptr;
};
