#pragma once
// The player's portrait panel of the HUD: name, mask, health and Juvo bars,
// life icons, the gold and medal counters and four statistics. The player
// interface pushes values; the counters run toward them in Update, gold with
// a pulse and a pickup sound per whole unit, medals in a box that fades away
// five seconds after the count last changed. The panel holds the HUD's sound
// bank and plays the shop's purchase sound for the game.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Audio {
class CSoundBankInstance;
}

namespace GUI {

class CHUDPlayerStatsDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CHUDPlayerStatsDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_PLAYER_STATS; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;
    void Clear() override;

    // The life icon's template; only a bitmap is kept.
    CControlDef* GetLifeDef() const { return life; }

private:
    CControlDef* life = nullptr;
};

class CHUDPlayerStats : public CControl {
public:
    static constexpr const char* kSoundBankPath = "SoundBanks/HUD.def";
    static constexpr float kGoldRate = 30.0f;
    static constexpr float kMedalsRate = 20.0f;
    static constexpr float kMedalsShowTime = 5.0f;
    static constexpr float kMedalsFadeTime = 0.75f;

    using CControl::CControl;
    ~CHUDPlayerStats() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_PLAYER_STATS; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;

    void SetMaskTexture(const std::string& texture);
    // lives < 0 leaves the life icons as they are.
    void SetPlayerStats(const std::u16string& playerName, std::uint32_t health, std::uint32_t maxHealth, float juvo,
                        std::uint32_t gold, std::uint32_t medals, std::int16_t lives, std::uint32_t extraLives);
    void SetStatValues(std::int32_t health, std::int32_t damage, float speed, float rate);
    // Shown and target counters at once, so they do not count up to a saved value.
    void SnapCounters(std::uint32_t gold, std::uint32_t medals)
    {
        shownGold = targetGold = gold;
        shownMedals = static_cast<float>(targetMedals = medals);
    }
    void PlayBuySound();

    double GetShownGold() const { return shownGold; }
    float GetShownMedals() const { return shownMedals; }
    bool AreMedalsVisible() const { return medalsVisible; }
    float GetMedalsTimer() const { return medalsTimer; }
    const std::vector<CControl*>& GetLifeIcons() const { return lifeIcons; }
    Audio::CSoundBankInstance* GetSounds() const { return soundBank; }

private:
    void UpdateGold(float dt);
    void UpdateMedals(float dt);
    void SetLifeCount(std::int32_t lives);

    // Double, so that the counter still moves by fractions of a unit at
    // counts a float no longer resolves.
    double shownGold = 0.0;
    std::uint32_t targetGold = 0;
    float shownMedals = 0.0f;
    std::uint32_t targetMedals = 0;
    std::vector<CControl*> lifeIcons;
    bool medalsVisible = true;
    float medalsTimer = kMedalsShowTime;
    Audio::CSoundBankInstance* soundBank = nullptr;
    std::int32_t soundBankHandle = -1;
};

} // namespace GUI
