// The library with four cards and an item tooltip, and the veve screen with
// its medallions turned, drawn by the 2D pass on llvmpipe at 1280 x 720 from
// the shipped layouts and recipes and compared with golden PNGs in golden/
// (see FrontEndGoldenFixture.h for regenerating them).

#include "client/hud/TooltipManager.h"
#include "frontend/screens/LibraryState.h"
#include "frontend/screens/MainVeveState.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "game/components/interaction/ComponentPickup.h"
#include "gui/hud/CardList.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "tests/frontend/FrontEndGoldenFixture.h"

#include <memory>

namespace {

// A mode that only hands its screens the client.
class CScreenHost final : public IGameMode {
public:
    using IGameMode::IGameMode;
    // Called from the final class, so that virtual calls made during Shutdown still find this
    // class's overrides.
    ~CScreenHost() override { Shutdown(); }
    std::int32_t GetModeId() const override { return MODE_MENU; }
};

// Each test builds its own screen in the shared state pointer; the fixture supplies the pictures,
// texts and client for both of them.
class ScreensGolden : public FrontEndGolden::CGoldenFixture {
protected:
    void SetUp() override
    {
        useGlobalManager = true;
        recipes = {"GUI/HUD/CardBackDefault", "GUI/HUD/CardBackSelected", "GUI/HUD/CardBackPressed",
                   "GUI/Panels/ArrowLeft",    "GUI/Panels/ArrowRight",    "GUI/Panels/TooltipFrame",
                   "GUI/Library/NewMark",     "GUI/Library/Relic",        "GUI/Library/Zumbra",
                   "GUI/Library/ResurrectionCharm"};
        // One picture per medallion value, from medal0 up to kMedalCount - 1, so the list follows
        // the constant. The veve test checks the same range after loading.
        for (int digit = 0; digit < CMainVeveState::kMedalCount; ++digit)
            recipes.push_back("GUI/MainVeve/medal" + std::to_string(digit));
        layouts = {CLibraryState::kLayout, CLibraryState::kTooltipLayout, CMainVeveState::kLayout};
        texts = {{"TEXT_LIBRARY_TITLE", u"Library of juvos"},
                 {"TEXT_UNLOCKED", u"Unlocked"},
                 {"TEXT_PAUSE_BACK", u"Back"},
                 {"TEXT_RELIC", u"Relic"},
                 {"TEXT_ITEM_NAME_RELIC", u"Relic of the first fire"},
                 {"TEXT_ITEM_DESC_RELIC", u"Burns a little brighter every level"},
                 {"TEXT_ITEM_QUOTE_RELIC", u"\"Keep it close.\""},
                 {"TEXT_MAINVEVE_TITLE", u"Veves"},
                 {"TEXT_MAINVEVE_HINT", u"Turn the medallions to draw a veve, then call on it"},
                 {"TEXT_MAINVEVE_TRYSPELL", u"Call the veve"}};
        // Nothing follows this call, so it needs no failure check: GoogleTest skips the test body
        // after a fatal failure in SetUp.
        CGoldenFixture::SetUp();
    }
    void BeforeManagerShutdown() override
    {
        // The state was built with the mode's raw pointer, so it has to go first.
        state.reset();
        mode.reset();
    }

    CStandinClientServices services;
    CClient client{nullptr, &services};
    std::unique_ptr<CScreenHost> mode = std::make_unique<CScreenHost>(&client);
    // Held by the base type so that either screen fits. The tests keep a typed raw pointer beside
    // it, which must not be deleted.
    std::unique_ptr<IGameModeState> state;
};

// Adds an entry under its name, or overwrites the one already there. All entries share the same
// three texts, so the cards differ only in index, picture and kind.
void AddEntry(CGameInfo::LibraryTable& table, const char* name, std::int32_t index, const char* picture,
              const char* kind)
{
    SLibraryEntry& entry = table[name];
    entry.index = index;
    entry.name = name;
    entry.itemName = "TEXT_ITEM_NAME_RELIC";
    entry.desc = "TEXT_ITEM_DESC_RELIC";
    entry.quote = "TEXT_ITEM_QUOTE_RELIC";
    entry.inventoryTexture = picture;
    entry.pickupType = kind;
}

} // namespace

TEST_F(ScreensGolden, TheLibraryWithFourCardsAndATooltip)
{
    CGameInfo::LibraryTable table;
    AddEntry(table, "A", 0, "Textures/GUI/Library/Relic.tex", "RELIC");
    AddEntry(table, "B", 1, "Textures/GUI/Library/Zumbra.tex", "ZUMBRA");
    AddEntry(table, "C", 2, "Textures/GUI/Library/ResurrectionCharm.tex", "OBJECT");
    AddEntry(table, "D", 3, "Textures/GUI/Library/Relic.tex", "RELIC");
    // Slots 0 to 3 are the index values given above. Four cards cover the three states, with seen
    // used twice.
    services.profile.libraryCards[0] = CLibraryState::kCardSeen;
    services.profile.libraryCards[1] = CLibraryState::kCardNew;
    services.profile.libraryCards[2] = CLibraryState::kCardLocked;
    services.profile.libraryCards[3] = CLibraryState::kCardSeen;
    auto* library = new CLibraryState(mode.get());
    state.reset(library);
    // The table is handed over before Load and Enter, so that both can already use it.
    library->SetLibraryTable(&table);
    ASSERT_TRUE(library->Load());
    ASSERT_NE(library->GetPanel(), nullptr);
    library->Enter();
    auto* list = static_cast<GUI::CCardList*>(library->GetPanel()->FindChild("JuvosList")->GetControl());
    // The locked card counts too. The check also guards the access to the first card further down.
    ASSERT_EQ(list->GetCards().size(), 4u);
    library->GetLayout()->Update(1.0f); // past the fade-in
    library->GetLayout()->SnapInterpolation();
    // The tooltip the first card shows, placed at its card as the cursor would place it.
    SItemTooltipInfo info;
    // Unlike the index operator, at does not insert an empty entry when the key is missing; it
    // throws.
    const SLibraryEntry& entry = table.at("A");
    info.name = entry.itemName;
    info.bitmap = entry.inventoryTexture;
    info.desc1 = entry.desc;
    info.desc3 = entry.quote;
    info.kindText = CTooltipManager::GetItemKindText(PICKUP_RELIC, false, info.kindColour, nullptr);
    // Taken only after the layout has settled, since the card's position is read here. A card at
    // (100, 200) gives the anchor (164, 264).
    info.anchor = CVector2(list->GetCards()[0]->GetAbsolutePosition().x + 64.0f,
                           list->GetCards()[0]->GetAbsolutePosition().y + 64.0f);
    info.anchored = true;
    library->GetTooltips()->ShowInfo(info);
    // Zero time lets the tooltip and the manager take in the new content without moving any
    // animation on.
    library->GetTooltips()->Update(0.0f);
    GetGUIManager()->Update(0.0f);
    ExpectFrameMatches("Library", [&] {
        library->Render();
        GetGUIManager()->Render();
    });
}

TEST_F(ScreensGolden, TheVeveScreen)
{
    auto* veve = new CMainVeveState(mode.get());
    state.reset(veve);
    ASSERT_TRUE(veve->Load());
    // An index of -1 means the picture was not found. Failing here names the digit, where the
    // golden would only show differing pixels.
    for (int digit = 0; digit < CMainVeveState::kMedalCount; ++digit)
        ASSERT_NE(veve->GetMedalTexture(digit), -1) << digit;
    veve->Enter();
    // Six different values, so that a medallion drawn with another's picture changes the frame.
    // They are set before the one-second update, which carries the medallions past their turn.
    veve->SetDigits({0, 2, 4, 5, 7, 9});
    veve->GetLayout()->Update(1.0f);
    veve->GetLayout()->SnapInterpolation();
    GetGUIManager()->Update(0.0f);
    ExpectFrameMatches("MainVeve", [&] {
        veve->Render();
        GetGUIManager()->Render();
    });
}
