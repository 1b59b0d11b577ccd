// The options screen drawn at 1280 x 720 and compared with its golden (see
// FrontEndGoldenFixture.h for regenerating it): the rows of the table, the key
// bindings with their default keys, and the buttons. The resolution row is
// given one fixed entry, since the modes come from the machine's display.

#include "audio/AudioManager.h"
#include "frontend/screens/OptionsMenu.h"
#include "game/session/PlayerProfile.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Table.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "tests/frontend/FrontEndGoldenFixture.h"

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class CMenusMode final : public IGameMode {
public:
    using IGameMode::IGameMode;
    ~CMenusMode() override { Shutdown(); }
    std::int32_t GetModeId() const override { return MODE_MENU; }
};

// No save is read or written: the bindings stay the defaults.
class CNoStorage final : public IProfileStorage {
public:
    bool StartLoad(std::int32_t, void*, std::uint32_t) override { return false; }
    bool StartWrite(std::int32_t, const void*, std::uint32_t) override { return false; }
    bool StartDelete(std::int32_t) override { return false; }
    bool IsIdle() const override { return true; }
    std::int32_t GetStatus() const override { return 0; }
    std::uint32_t GetLoadedSize() const override { return 0; }
    bool LockFolder() override { return true; }
    void UnlockFolder() override {}
};

// The shipped English texts of the menus: a key line, a text line, a blank.
std::vector<std::pair<std::string, std::u16string>> ReadMenuTexts()
{
    std::ifstream file(FrontEndGolden::SourceData("Text/English/Menu.txt"));
    std::vector<std::pair<std::string, std::u16string>> texts;
    std::string key;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) {
            key.clear();
        } else if (key.empty()) {
            key = line;
        } else {
            texts.emplace_back(key, std::u16string(line.begin(), line.end())); // ASCII
            key.clear();
        }
    }
    return texts;
}

class OptionsMenuGolden : public FrontEndGolden::CGoldenFixture {
protected:
    void SetUp() override
    {
        recipes = {"GUI/Panels/ArrowLeft", "GUI/Panels/ArrowRight", "GUI/MsgBox/Panel", "GUI/Options/Row",
                   "GUI/Options/VolumeBack", "GUI/Options/VolumeBar"};
        layouts = {COptionsMenu::kLayout, COptionsMenu::kSelectorRow, COptionsMenu::kVolumeRow};
        // Every text of the menus, as the game shows them.
        texts = ReadMenuTexts();
        useGlobalManager = true;
        // The GUI manager's sounds come from the audio manager: it goes first and last.
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        CGoldenFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(CreatePlayerProfile(nullptr, nullptr, &storage));
    }
    void BeforeManagerShutdown() override
    {
        options.reset();
        mode.reset();
        client.Shutdown();
        DestroyPlayerProfile();
    }
    void TearDown() override
    {
        CGoldenFixture::TearDown();
        DestroyAudioManager();
    }

    CNoStorage storage;
    CStandinClientServices services;
    CClient client{nullptr, &services};
    std::unique_ptr<CMenusMode> mode;
    std::unique_ptr<COptionsMenu> options;
};

} // namespace

TEST_F(OptionsMenuGolden, TheOptionsScreen)
{
    mode = std::make_unique<CMenusMode>(&client);
    options = std::make_unique<COptionsMenu>(mode.get(), COptionsMenu::kContextMenu);
    ASSERT_TRUE(options->Load());
    ASSERT_TRUE(options->OpenBoxes());
    ASSERT_TRUE(options->BuildOptionsTable());
    GUI::CControl* table = options->GetRoot()->GetControl()->FindChild("OPTIONS_TABLE");
    ASSERT_NE(table, nullptr);
    auto* resolution = dynamic_cast<GUI::CSelector*>(
        static_cast<GUI::CTable*>(table)->GetSelector(0)->FindChild("OptionSelector"));
    ASSERT_NE(resolution, nullptr);
    resolution->ClearItems();
    resolution->AddValue("1280x720", false, 0);
    resolution->SetValue(0);
    options->Show(0.0f);
    // Past the volume bars' run to their levels.
    for (int i = 0; i < 30; ++i) {
        options->Update(1.0f / 30.0f);
        GetGUIManager()->Update(1.0f / 30.0f);
    }
    ExpectFrameMatches("OptionsMenu", [&] {
        options->Render();
        GetGUIManager()->Render();
    });
}
