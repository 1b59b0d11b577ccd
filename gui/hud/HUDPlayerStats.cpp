/*
 * Shows a player's health, gold, medals, lives and stat numbers by writing into named child
 * controls, and passes over a child that is absent or of another kind. SetPlayerStats writes most
 * values at once but merely stores targets for gold and medals. Update then moves the shown
 * figures towards those targets and writes their labels. The sound bank taken in InitFromDef
 * serves the buy and gold sounds, which stay silent without it.
 */
#include "gui/hud/HUDPlayerStats.h"

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/ControlParts.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace GUI {

namespace {

// The control at a path of child names below root, or null.
CControl* FindPath(const CControl* root, std::initializer_list<const char*> path)
{
    const CControl* at = root;
    for (const char* step : path) {
        at = at ? at->FindChild(step) : nullptr;
        if (!at)
            return nullptr;
    }
    return const_cast<CControl*>(at);
}

// kind has to be the one that belongs to T, since the static_cast rests on this comparison alone.
template <typename T> T* OfKind(CControl* control, EGUIControlType kind)
{
    return control && control->GetControlType() == kind ? static_cast<T*>(control) : nullptr;
}

CLabel* FindLabel(const CControl* root, std::initializer_list<const char*> path)
{
    return OfKind<CLabel>(FindPath(root, path), CONTROL_TYPE_LABEL);
}

CProgressBar* FindBar(const CControl* root, std::initializer_list<const char*> path)
{
    return OfKind<CProgressBar>(FindPath(root, path), CONTROL_TYPE_PROGRESS_BAR);
}

void SetPlain(CLabel* label, const char* text)
{
    if (label)
        label->SetText(text, false);
}

} // namespace

CHUDPlayerStatsDef::~CHUDPlayerStatsDef() { ReleasePart(life); }

void CHUDPlayerStatsDef::Clear()
{
    ReleasePart(life);
    CControlDef::Clear();
}

void CHUDPlayerStatsDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleasePart(life);
    life = ReadPartDef(GetManager(), block, "LIFES");
    // Only a bitmap may serve as the life icon, so a template of another kind is given up at once.
    if (life && life->GetType() != CONTROL_TYPE_BITMAP)
        ReleasePart(life);
}

CHUDPlayerStats::~CHUDPlayerStats()
{
    if (soundBankHandle != -1) {
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            banks->Release(soundBankHandle);
        soundBankHandle = -1;
    }
    delete soundBank;
    soundBank = nullptr;
    // The list holds the creation reference of each icon, and this gives it back.
    for (CControl* icon : lifeIcons)
        icon->Release();
    lifeIcons.clear();
}

void CHUDPlayerStats::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    // A repeated call keeps the bank already held, as acquiring again would overwrite its handle.
    // After a failed acquisition the handle is still -1, so a later call tries again.
    if (soundBankHandle != -1)
        return;
    if (Audio::CSoundBankManager* banks = GetSoundBankManager()) {
        soundBankHandle = banks->Acquire(kSoundBankPath);
        if (soundBankHandle != -1)
            soundBank = banks->CreateInstance(soundBankHandle);
    }
}

void CHUDPlayerStats::Update(float dt)
{
    CControl::Update(dt);
    UpdateGold(dt);
    UpdateMedals(dt);
}

void CHUDPlayerStats::SetMaskTexture(const std::string& texture)
{
    if (auto* mask = OfKind<CBitmap>(FindPath(this, {"PlayerInfo", "PlayerMask"}), CONTROL_TYPE_BITMAP))
        mask->SetTexture(texture);
}

void CHUDPlayerStats::SetPlayerStats(const std::u16string& playerName, std::uint32_t health,
                                     std::uint32_t maxHealth, float juvo, std::uint32_t gold, std::uint32_t medals,
                                     std::int16_t lives, std::uint32_t extraLives)
{
    if (CLabel* nameLabel = FindLabel(this, {"PlayerInfo", "NameBck", "PlayerName"}))
        nameLabel->SetTextW(playerName);
    // Health 50 of 200 gives 25 percent; a maximum of 0 is caught before the division.
    if (CProgressBar* healthBar = FindBar(this, {"PlayerInfo", "HealthBar"}))
        healthBar->SetPercent(maxHealth == 0 ? 0.0f
                                             : static_cast<float>(static_cast<double>(health) / maxHealth * 100.0));
    char text[16];
    std::snprintf(text, sizeof(text), "%u / %u", health, maxHealth);
    SetPlain(FindLabel(this, {"PlayerInfo", "HealthText"}), text);
    if (CProgressBar* juvoBar = FindBar(this, {"PlayerInfo", "JuvoBar"})) {
        juvoBar->SetPercent(juvo);
        // NaN and values outside the range print as their nearest bound.
        const float shown = std::isnan(juvo) ? 0.0f : std::clamp(juvo, 0.0f, 4294967040.0f);
        // The cast drops the fraction, so 99.9 prints as "99 / 100". It needs the bounds above,
        // because converting a float outside the 32-bit range is undefined.
        std::snprintf(text, sizeof(text), "%u / 100", static_cast<std::uint32_t>(shown));
        juvoBar->SetHelpTooltip(text);
    }
    if (CLabel* extra = FindLabel(this, {"PlayerInfo", "ExtraLifes"})) {
        std::snprintf(text, sizeof(text), "+%u", extraLives);
        extra->SetText(text, false);
        extra->SetVisible(extraLives > 0);
    }
    targetGold = gold;
    targetMedals = medals;
    // A negative count leaves the icons as they are; SetLifeCount would turn it into a huge
    // unsigned number.
    if (lives >= 0)
        SetLifeCount(lives);
}

// Icons are added and removed at the end of the list only, so those that stay keep their places.
void CHUDPlayerStats::SetLifeCount(std::int32_t lives)
{
    const auto wanted = static_cast<std::size_t>(lives);
    if (lifeIcons.size() < wanted) {
        const auto* statsDef = dynamic_cast<const CHUDPlayerStatsDef*>(GetDef());
        CControlDef* lifeDef = statsDef ? statsDef->GetLifeDef() : nullptr;
        CGUIManager* manager = GetManager();
        if (!lifeDef || !manager)
            return;
        // Starts from the last icon, or from x 45 in an empty row, and advances by an icon's width
        // before placing it. Icons 20 wide sit at 65, 85 and so on.
        CVector2 p = lifeIcons.empty() ? CVector2(45.0f, 95.0f) : lifeIcons.back()->GetPosition();
        while (lifeIcons.size() < wanted) {
            CControl* icon = manager->CreateControlTree(lifeDef);
            if (!icon)
                return;
            p.x += icon->GetSize().x;
            icon->SetPosition(p);
            // The list keeps the creation reference, so the pointer stays valid until the icon is
            // released below or in the destructor.
            lifeIcons.push_back(icon);
            AddChild(icon);
        }
        return;
    }
    while (lifeIcons.size() > wanted) {
        CControl* icon = lifeIcons.back();
        lifeIcons.pop_back();
        RemoveChild(icon);
        icon->Release();
    }
}

void CHUDPlayerStats::SetStatValues(std::int32_t health, std::int32_t damage, float speed, float rate)
{
    char text[8];
    std::snprintf(text, sizeof(text), "%d", health);
    SetPlain(FindLabel(this, {"Stats", "Stat_Health"}), text);
    std::snprintf(text, sizeof(text), "%d", damage);
    SetPlain(FindLabel(this, {"Stats", "Stat_Damage"}), text);
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(speed));
    SetPlain(FindLabel(this, {"Stats", "Stat_Speed"}), text);
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(rate));
    SetPlain(FindLabel(this, {"Stats", "Stat_Rate"}), text);
}

void CHUDPlayerStats::PlayBuySound()
{
    if (soundBank)
        soundBank->Play("BUY_ITEM", true, 1.0f, 1.0f);
}

void CHUDPlayerStats::UpdateGold(float dt)
{
    CControl* gold = FindPath(this, {"GoldContainer", "Gold"});
    if (!gold)
        return;
    const double target = targetGold;
    // Compares whole numbers. On the way down 100.4 already matches a target of 100 and snaps to
    // it, while on the way up 99.7 goes on counting.
    if (static_cast<std::uint32_t>(shownGold) == targetGold) {
        shownGold = target;
    } else {
        if (auto* pulse = OfKind<CBitmap>(FindPath(this, {"GoldContainer", "GoldFX"}), CONTROL_TYPE_BITMAP))
            pulse->StartPulse();
        const double step = static_cast<double>(kGoldRate) * dt;
        if (shownGold < target) {
            // The sound marks a gain in the printed number, at most once per update. With a step
            // of 0.4 from 10, the values run 10.4, 10.8, 11.2 and only the third plays it.
            const auto before = static_cast<std::uint32_t>(shownGold);
            shownGold = std::min(shownGold + step, target);
            if (static_cast<std::uint32_t>(shownGold) > before && soundBank)
                soundBank->Play("GOLD_PICKUP", true, 1.0f, 1.0f);
        } else {
            // Like the minimum above, this stops at the target, so a long frame cannot overshoot
            // it. Counting down plays no sound.
            shownGold = std::max(shownGold - step, target);
        }
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%u", static_cast<std::uint32_t>(shownGold));
    SetPlain(OfKind<CLabel>(gold->FindChild("GoldNum"), CONTROL_TYPE_LABEL), text);
}

void CHUDPlayerStats::UpdateMedals(float dt)
{
    CControl* medals = FindPath(this, {"MedalsContainer", "Medals"});
    if (!medals)
        return;
    // Cannot be null here, because the path above has already gone through this child.
    CControl* container = FindChild("MedalsContainer");
    const auto target = static_cast<float>(targetMedals);
    if (static_cast<std::uint32_t>(shownMedals) == targetMedals) {
        shownMedals = target;
        if (medalsVisible) {
            // The timer runs only while the count rests at its target, and each counting update
            // sets it back to full. The container therefore stays for kMedalsShowTime after the
            // count settles.
            medalsTimer -= dt;
            if (medalsTimer <= 0.0f) {
                medalsVisible = false;
                container->FadeOut(kMedalsFadeTime);
            }
        }
    } else {
        medalsVisible = true;
        medalsTimer = kMedalsShowTime;
        const float step = kMedalsRate * dt;
        shownMedals = shownMedals < target ? std::min(shownMedals + step, target) : std::max(shownMedals - step, target);
    }
    // Not reached in the update that starts the fade-out, since medalsVisible has just been
    // cleared there.
    if (medalsVisible && !container->IsVisible())
        container->FadeIn(kMedalsFadeTime);
    char text[16];
    std::snprintf(text, sizeof(text), "%u", static_cast<std::uint32_t>(shownMedals));
    SetPlain(OfKind<CLabel>(medals->FindChild("MedalsNum"), CONTROL_TYPE_LABEL), text);
}

} // namespace GUI
