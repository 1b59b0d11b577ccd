#pragma once
// The new-game screen on the shipped layouts with a profile and game-info
// tables made in memory, and a subclass that records where the menu camera
// went and which mask the character wore.

#include "tests/frontend/screens/ScreensFixture.h"

#include "frontend/screens/NewGame.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace NewGameTest {

inline bool Shown(GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE) != 0; }
inline bool Shown(GUI::CGUIControlWrapper* wrapper) { return wrapper && Shown(wrapper->GetControl()); }

inline GUI::CControl* Find(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    return found ? found->GetControl() : nullptr;
}

inline std::string Text(GUI::CControl* control)
{
    if (!control)
        return "<missing>";
    const std::u16string& text = static_cast<GUI::CLabel*>(control)->GetText();
    std::string narrow(text.begin(), text.end());
    if (!narrow.empty() && narrow.back() == '\n')
        narrow.pop_back();
    return narrow;
}

inline bool Same(const CColor& a, const CColor& b)
{
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

inline const CColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
inline const CColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
inline const CColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);

inline GUI::CControl* Checkmark(GUI::CControl* button)
{
    auto* image = static_cast<GUI::CButton*>(button)->GetDefaultImage();
    return image ? image->FindChild("Checkmark") : nullptr;
}

// Records where the menu camera was sent and which mask the character wore.
class CRecordingNewGame final : public CGUINewGame {
public:
    using CGUINewGame::CGUINewGame;
    ~CRecordingNewGame() override { Unload(); }
    std::vector<std::pair<std::string, float>> moves;
    std::vector<std::int32_t> worn;

protected:
    void MoveMenuCamera(const char* dummy, float seconds) override { moves.emplace_back(dummy, seconds); }
    void WearMask(std::int32_t mask) override { worn.push_back(mask); }
};

class NewGame : public ScreensTest::CScreensFixture {
protected:
    void SetUp() override
    {
        CScreensFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Open(), nullptr);
        // Quest 0: a main quest of three steps; 1 a main quest of none; 2 a
        // side quest; 3 a main quest of seven steps.
        const std::size_t steps[] = {3, 0, 1, 7};
        for (std::int32_t q = 0; q < 4; ++q) {
            SMainQuestInfo quest;
            quest.index = q;
            quest.name = "TEXT_QUEST_NAME_" + std::to_string(q);
            quest.desc = "TEXT_QUEST_DESC_" + std::to_string(q);
            quest.mainQuest = q != 2;
            quest.texture = "Textures/GUI/Quests/Quest0.tex";
            for (std::size_t s = 0; s < steps[q]; ++s)
                quest.progression.push_back({"Textures/GUI/Quests/Quest0Step0.tex", "TEXT_QUEST_STEP_0_0"});
            quest.achievements = {"FIRST_STEPS", "CROSSROADS"};
            info.AddQuest(quest);
        }
        for (const char* god : {"TEXT_GOD_NAME_ERZULIE", "TEXT_GOD_NAME_DAMBALLAH", "TEXT_GOD_NAME_GHEDE"})
            info.AddGod(god);
        for (std::int32_t p = 0; p < 10; ++p) {
            SPinInfo pin;
            pin.index = p;
            pin.name = "TEXT_PIN_NAME_EXTRAHEALTH";
            pin.levels = 3;
            pin.upgradeCost = 10;
            pin.price = 5;
            pin.bonuses.push_back({"EXTRAHEALTH", "TEXT_PIN_BONUS_EXTRAHEALTH", 10.0f});
            info.AddPin(pin);
        }
        for (std::uint32_t price : {0u, 3u, 50u, 4u}) {
            SMaskInfo mask;
            mask.name = "TEXT_MASK_NAME_00";
            mask.desc = "TEXT_MASK_DESC_00";
            mask.texture = "Textures/GUI/Masks/Mask00.tex";
            mask.price = price;
            mask.canUnlock = price != 4;
            info.AddMask(mask);
        }
        screen = std::make_unique<CRecordingNewGame>(mode.get());
        screen->SetGameInfo(&info);
        ASSERT_TRUE(screen->Load());
        ASSERT_TRUE(screen->OpenMessageBoxes());
        screen->SetVisible(true);
    }
    void TearDown() override
    {
        screen.reset();
        CScreensFixture::TearDown();
    }
    void Press(GUI::CControl* control)
    {
        ASSERT_NE(control, nullptr);
        screen->OnGUIEvent(GUI::SGUIEvent(control, GUI::GUI_EVENT_ACTIVATE, 0));
    }
    GUI::CGUIControlWrapper* Quest() { return screen->GetQuestPanel(); }
    GUI::CControl* Marker(int i) { return Find(Quest(), ("Progress" + std::to_string(i)).c_str()); }
    int ShownMarkers()
    {
        int shown = 0;
        for (int i = 1; i <= 6; ++i)
            shown += Shown(Marker(i)) ? 1 : 0;
        return shown;
    }

    CGameInfo info;
    std::unique_ptr<CRecordingNewGame> screen;
};

} // namespace NewGameTest
