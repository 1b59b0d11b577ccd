// The new-game screen's quest page and character page, drawn by the 2D pass
// on llvmpipe at 1280 x 720 from the shipped layouts and recipes and compared
// with golden PNGs in golden/ (see FrontEndGoldenFixture.h for regenerating
// them).

#include "frontend/screens/NewGame.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "tests/frontend/FrontEndGoldenFixture.h"

#include <memory>

namespace {

// A mode with nothing but an id, used as the owner that CGUINewGame is built with.
class CScreenHost final : public IGameMode {
public:
    using IGameMode::IGameMode;
    // Shutdown runs here while the object is still a CScreenHost, so a virtual call made from it
    // still reaches GetModeId. Inside the base destructor it no longer would.
    ~CScreenHost() override { Shutdown(); }
    std::int32_t GetModeId() const override { return MODE_MENU; }
};

// Feeds one small game table and profile to the screen that both tests draw; the tests differ only
// in the page they pick.
class NewGameGolden : public FrontEndGolden::CGoldenFixture {
protected:
    void SetUp() override
    {
        // The inherited fields are filled before CGoldenFixture::SetUp runs; values given after it
        // would come too late for whatever it builds from them.
        useGlobalManager = true;
        // Names go without the folder and extension that the tables below use: "GUI/Quests/Quest0"
        // here is "Textures/GUI/Quests/Quest0.tex" there. A picture newly named below needs its
        // recipe here too.
        recipes = {"GUI/HUD/CardBackDefault",   "GUI/HUD/CardBackSelected",     "GUI/HUD/CardBackPressed",
                   "GUI/Panels/ArrowLeft",      "GUI/Panels/ArrowRight",        "GUI/Panels/ConsoleLine",
                   "GUI/Panels/TooltipFrame",   "GUI/MainQuests/locked",        "GUI/MainQuests/ProgressUnlocked",
                   "GUI/MainQuests/ProgressLocked", "GUI/NewGame/Checkmark",    "GUI/NewGame/CastFX",
                   "GUI/Quests/Quest0",         "GUI/Gods/Erzulie",             "GUI/Gods/DamballahLocked",
                   "GUI/Gods/GhedeLocked",      "GUI/Gods/ErzuliePassive",      "GUI/Skills/ErzulieGrace",
                   "GUI/Skills/ErzulieMirror",  "GUI/Pins/Extrahealth",         "GUI/Pins/ExtradamageLocked",
                   "GUI/Masks/Mask00",          "GUI/Masks/Mask01",             "GUI/Masks/Mask02",
                   "GUI/HUD/GaugeBack",         "GUI/HUD/JuvoFill",            "GUI/Library/NewMark",
                   "GUI/NewGame/BlinkFX"};
        layouts = {CGUINewGame::kLayout, CGUINewGame::kTooltipLayout, CGUINewGame::kMaskItemLayout};
        texts = {{"TEXT_NEWGAME_QUEST_TITLE", u"Choose your quest"},
                 {"TEXT_NEWGAME_NEXT", u"Next"},
                 {"TEXT_NEWGAME_HARDCORE", u"Hardcore"},
                 {"TEXT_PAUSE_BACK", u"Back"},
                 {"TEXT_QUEST_NAME_0", u"The long road"},
                 {"TEXT_QUEST_DESC_0", u"Cross the run map from the village to the old temple."},
                 {"TEXT_NEWGAME_LOAS", u"Loas"},
                 {"TEXT_NEWGAME_PINS", u"Pins"},
                 {"TEXT_NEWGAME_SKILLS", u"Passive and skills"},
                 {"TEXT_NEWGAME_PIN_HINT", u"Pick the pins you wear into the run"},
                 {"TEXT_CUSTOMIZE_NICKNAME", u"Nickname"},
                 {"TEXT_NEWGAME_MASK", u"Mask"},
                 {"TEXT_NEWGAME_HEALTH", u"Health"},
                 {"TEXT_NEWGAME_DAMAGE", u"Damage"},
                 {"TEXT_NEWGAME_RATE", u"Rate"},
                 {"TEXT_NEWGAME_SPEED", u"Speed"},
                 {"TEXT_NEWGAME_LEVEL", u"Level"},
                 {"TEXT_NEWGAME_GOLD", u"Gold:"},
                 {"TEXT_NEWGAME_MEDALS", u"Medals:"},
                 {"TEXT_NEWGAME_RESET", u"Reset stats"},
                 {"TEXT_NEWGAME_PLAY", u"Play"},
                 {"TEXT_PIN_INFO", u"Pins equipped"},
                 {"TEXT_GOD_NAME_ERZULIE", u"Erzulie"},
                 {"TEXT_GOD_DESC_ERZULIE", u"Loa of love and grace"}};
        CGoldenFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // code below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        SMainQuestInfo quest;
        quest.index = 0;
        quest.name = "TEXT_QUEST_NAME_0";
        quest.desc = "TEXT_QUEST_DESC_0";
        quest.texture = "Textures/GUI/Quests/Quest0.tex";
        quest.progression.resize(4);
        info.AddQuest(quest);
        // The order counts: the pictures are assigned by position below, Erzulie at 0, Damballah
        // at 1 and Ghede at 2.
        info.AddGod("TEXT_GOD_NAME_ERZULIE");
        info.AddGod("TEXT_GOD_NAME_DAMBALLAH");
        info.AddGod("TEXT_GOD_NAME_GHEDE");
        // The hand-filled table has no pictures for its gods: given here.
        auto& gods = const_cast<CGameInfo::GodTable&>(info.GetGodTable());
        gods[0].texture = "Textures/GUI/Gods/Erzulie.tex";
        gods[0].desc = "TEXT_GOD_DESC_ERZULIE";
        gods[0].passiveTexture = "Textures/GUI/Gods/ErzuliePassive.tex";
        // These two gods get only a locked picture, and the recipes hold no other for them.
        // Showing one unlocked would take a new recipe as well as a texture here.
        gods[1].textureLocked = "Textures/GUI/Gods/DamballahLocked.tex";
        gods[2].textureLocked = "Textures/GUI/Gods/GhedeLocked.tex";
        // Both pins share the same two pictures and differ only in their index.
        for (std::int32_t p = 0; p < 2; ++p) {
            SPinInfo pin;
            pin.index = p;
            pin.texture = "Textures/GUI/Pins/Extrahealth.tex";
            pin.textureLocked = "Textures/GUI/Pins/ExtradamageLocked.tex";
            info.AddPin(pin);
        }
        for (const char* texture :
             {"Textures/GUI/Masks/Mask00.tex", "Textures/GUI/Masks/Mask01.tex", "Textures/GUI/Masks/Mask02.tex"}) {
            SMaskInfo mask;
            mask.texture = texture;
            mask.price = 2;
            info.AddMask(mask);
        }
        // The profile is set before the screen is built and loaded, so those steps already find
        // these values. Pin 1 and masks 0 and 1 keep what the services start with.
        services.profile.questState[0] = 3;
        services.profile.pinLevel[0] = 1;
        services.profile.maskOwned[2] = 0;
        screen = std::make_unique<CGUINewGame>(mode.get());
        screen->SetGameInfo(&info);
        screen->Load(); // no audio here: the sound is missing, the rest is there
        // Load's result is not tested, because the missing sound is expected. The root is what the
        // tests need, and Settle dereferences it.
        ASSERT_NE(screen->GetRoot(), nullptr);
        ASSERT_TRUE(screen->OpenMessageBoxes());
        screen->FadeIn(0.0f);
        screen->SetVisible(true);
    }
    void BeforeManagerShutdown() override
    {
        // The screen goes before the mode whose pointer it was given. Left to the destructor, both
        // would live until after TearDown. Resetting an empty pointer does nothing, so this also
        // holds when SetUp stopped early.
        screen.reset();
        mode.reset();
    }
    // Brings the screen to rest, so that the compared pixels do not depend on a moment within an
    // animation. Call it after the page is chosen and before the frame is drawn.
    void Settle()
    {
        screen->GetRoot()->Update(1.0f); // past the fades and slides
        screen->GetRoot()->SnapInterpolation();
        GetGUIManager()->Update(0.0f);
    }

    // Declaration order matters from here on: the client takes the services' address and the mode
    // takes the client's, and destruction runs the other way round.
    CStandinClientServices services;
    CClient client{nullptr, &services};
    std::unique_ptr<CScreenHost> mode = std::make_unique<CScreenHost>(&client);
    CGameInfo info;
    std::unique_ptr<CGUINewGame> screen;
};

} // namespace

TEST_F(NewGameGolden, TheQuestPage)
{
    screen->Open(true);
    Settle();
    ExpectFrameMatches("NewGameQuest", [&] {
        screen->Render();
        GetGUIManager()->Render();
    });
}

TEST_F(NewGameGolden, TheCharacterPage)
{
    screen->Open(true);
    // Switched before Settle, so that the second passed there also covers the slide to this page.
    screen->SetPage(1);
    Settle();
    ExpectFrameMatches("NewGameCharacter", [&] {
        screen->Render();
        GetGUIManager()->Render();
    });
}
