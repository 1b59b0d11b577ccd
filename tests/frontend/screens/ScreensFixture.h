#pragma once
// The menu screens on their shipped layouts over the built packs, as the
// front end's factory makes them, with the client's profile in memory and
// game-info tables the tests write themselves.

#include "frontend/GameModeFactory.h"
#include "frontend/screens/CustomizePlayerState.h"
#include "frontend/screens/LibraryState.h"
#include "frontend/screens/MainVeveState.h"
#include "tests/frontend/screens/MainMenuFixture.h"

#include <string>

namespace ScreensTest {

class CScreensFixture : public MainMenuTest::CMainMenuFixture {
protected:
    void SetUp() override
    {
        CMainMenuFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetGameModeStateFactory(&CreateFrontEndState);
        GetGUIManager()->SetResolution(1280, 720);
        GetTextTable()->Load(0); // the shipped English texts
    }
    void TearDown() override
    {
        mode.reset();
        CMainMenuFixture::TearDown();
    }
    template <class T> T* OpenState(std::int32_t id)
    {
        if (!Open())
            return nullptr;
        return dynamic_cast<T*>(mode->GetState(id));
    }
    SProfileData& Profile() { return services.profile; }
    static void AddEntry(CGameInfo::LibraryTable& table, const std::string& name, std::int32_t index,
                         const std::string& kind)
    {
        SLibraryEntry& entry = table[name];
        entry.index = index;
        entry.name = name;
        entry.itemName = "TEXT_ITEM_NAME_" + name;
        entry.desc = "TEXT_ITEM_DESC_" + name;
        entry.quote = "TEXT_ITEM_QUOTE_" + name;
        entry.inventoryTexture = "Textures/GUI/Library/Relic.tex";
        entry.pickupType = kind;
    }
};

} // namespace ScreensTest
