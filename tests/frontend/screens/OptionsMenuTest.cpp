// The options screen on its shipped layouts over a recording rasterizer, the
// offline audio manager, a client, a profile kept in memory and a recording
// application: key capture, the rows and what they change at once, APPLY with
// its keep box and countdown, a display mode that fails, the send limits, the
// quality presets, BACK and the delete control in the pause menu, deleting
// the save, and ConfigPC.cfg written through the shell's writer.

#include "app/Config.h"
#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "core/files/FileSystem.h"
#include "core/files/SaveStorage.h"
#include "engine/device/Rasterizer.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/MainGameMode.h"
#include "frontend/screens/InGameMenu.h"
#include "frontend/screens/OptionsMenu.h"
#include "game/session/PlayerProfile.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Table.h"
#include "gui/controls/VolumeSelector.h"
#include "net/Client.h"
#include "net/ClientStandins.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The time step for Steps: thirty of them make one second, which the countdown test relies on when
// it turns seconds into a number of steps.
constexpr float kStep = 1.0f / 30.0f;

// Every operation ends at once and keeps the file in memory.
class CMemoryStorage final : public IProfileStorage {
public:
    // True says that the operation was started; its outcome is read through GetStatus. The load
    // therefore starts well and ends as a failed open, and nothing is written to the caller's
    // buffer.
    bool StartLoad(std::int32_t, void*, std::uint32_t) override
    {
        status = kSaveStatusOpenFailed;
        return true;
    }
    // Takes a copy of the bytes before returning, so the caller's buffer need not live any longer.
    // The copy replaces the last one whole, and the counter lets a test tell a new write from an
    // earlier one.
    bool StartWrite(std::int32_t, const void* data, std::uint32_t size) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        file.assign(bytes, bytes + size);
        ++writes;
        status = kSaveStatusOk;
        return true;
    }
    // Touches neither the kept bytes nor the counter, so whatever a test finds there afterwards
    // came from a write.
    bool StartDelete(std::int32_t) override
    {
        status = kSaveStatusOk;
        return true;
    }
    // Idle at every query, because each operation is over by the time its Start call returns; the
    // profile can pick up the status at its next look.
    bool IsIdle() const override { return true; }
    std::int32_t GetStatus() const override { return status; }
    std::uint32_t GetLoadedSize() const override { return 0; }
    bool LockFolder() override { return true; }
    void UnlockFolder() override {}

    std::vector<std::uint8_t> file;
    int writes = 0;

private:
    std::int32_t status = kSaveStatusOk;
};

// The application as the menus reach it: display changes reach the
// rasterizer unless told to fail; ConfigPC.cfg goes through the shell's
// writer into the test's save folder.
class CRecordingApplication final : public IFrontEndApplication {
public:
    bool ApplyDisplayMode(const SDisplayMode& mode, bool fullScreen, bool verticalSync, bool) override
    {
        // Recorded before the failure is decided, so a refused mode counts as well. A failed
        // change followed by its undoing makes two entries.
        applied.push_back(mode);
        if (failNext) {
            // The flag clears itself, so just one call fails and the call that restores the old
            // mode goes through to the rasterizer.
            failNext = false;
            return false;
        }
        return Engine::GetRasterizer()->SetDisplayMode(mode, fullScreen, verticalSync, false);
    }
    bool SaveOptions(const SOptionsConfig& values) override
    {
        // The values are recorded even if the writer then fails, so the size of this list counts
        // attempts. Whether the file really changed has to be read from the disk.
        saved.push_back(values);
        return WriteOptionsConfig(settings, values, folder.c_str());
    }

    // Passed to the writer beside the options. It supplies the values the options screen has no
    // row for, such as the language.
    SStartupSettings settings;
    // Set in SetUp to the test's data root. ConfigText puts the file's name directly behind it,
    // with nothing added in between.
    std::string folder;
    std::vector<SDisplayMode> applied;
    std::vector<SOptionsConfig> saved;
    bool failNext = false;
};

// Stands in for the client on the game's side. Posted events are only stored, not delivered, so a
// test can look at what a button sent and then hand it to the mode itself.
class CRecordingLink final : public IMainModeClient {
public:
    void ShowConsole() override {}
    void HideConsole() override {}
    void StopMusic(std::int32_t) override {}
    void FadeOutMusic(float) override {}
    void FadeInMusic(float) override {}
    void Disconnect() override {}
    void SendGameRestartStart() override {}
    bool IsServerThreadRunning() const override { return false; }
    bool IsMultiplayerHost() const override { return false; }
    void SetPauseMenuFlag() override {}
    void ClearPauseFlags() override {}
    std::int32_t GetActivePad() const override { return 0; }
    void PostInputEvent(const SInputEvent& event) override { posted.push_back(event); }

    std::vector<SInputEvent> posted;
};

// A menu mode that owns only the options screen.
class COptionsOnlyMode final : public IGameMode {
public:
    using IGameMode::IGameMode;
    // Shuts down here, while the object is still whole: once the base destructor runs, virtual
    // calls no longer reach this class.
    ~COptionsOnlyMode() override { Shutdown(); }
    bool Load() override { return CreateState(STATE_OPTIONS); }
    std::int32_t GetModeId() const override { return MODE_MENU; }
};

// The factory that SetUp installs for both modes. It makes the three states these tests use and
// answers null for other ids.
std::unique_ptr<IGameModeState> MakeState(std::int32_t id, IGameMode& mode)
{
    if (id == STATE_OPTIONS)
        return std::make_unique<COptionsState>(&mode);
    if (id == STATE_PLAYING)
        return std::make_unique<CPlayingState>(&mode);
    if (id == STATE_IN_GAME_MENU)
        return std::make_unique<CInGameMenuState>(&mode);
    return nullptr;
}

// Builds an event with its second data word 0. Tests that need an action set payload[0] themselves
// afterwards.
SInputEvent Event(std::int32_t kind, std::int32_t data0)
{
    SInputEvent event;
    event.Set(kind, data0, 0);
    return event;
}

// Opened as binary, so the text is the file's bytes without any newline conversion, which the
// byte-for-byte comparison needs. A file that does not exist gives an empty string and no error.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class OptionsMenu : public ContentTest::CDataRootTest {
protected:
    // Builds the global services one after another, with the rasterizer first. An ASSERT that
    // fails here ends SetUp, and the test body is then not run on half-built services.
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // Has to be set before CreateRasterizer, so that the rasterizer is made on the recording
        // system and needs no real graphics device.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        settings.fullScreen = true;
        // Preset 2 is the entry shown as HIGH. The screen has to find this very preset again when
        // it opens.
        settings.graphics = COptionsMenu::GetQualityPreset(2);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        // The tests choose resolutions by position, 0 for 1280x720 and 1 for 1920x1080, so another
        // number of modes would make them meaningless.
        ASSERT_EQ(Engine::GetRasterizer()->GetDisplayModes().size(), 2u);
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        ASSERT_TRUE(CreatePlayerProfile(nullptr, nullptr, &storage));
        // The storage answers this load with a failed open, so the tests work on a profile without
        // a save file. Updates of 0 seconds are enough because no operation takes time.
        GetPlayerProfile()->RequestLoad();
        GetPlayerProfile()->UpdateStorage(0.0f);
        GetPlayerProfile()->UpdateStorage(0.0f);
        // The factory is global to the process, so the old one is kept and TearDown puts it back
        // for the tests that follow.
        previousFactory = GetGameModeStateFactory();
        SetGameModeStateFactory(&MakeState);
        application.folder = GetFileSystem()->GetBasePath();
        SetFrontEndApplication(&application);
    }
    // Runs the other way round from SetUp. The modes go first: they hold pointers to the client
    // and the link, and their screens use the profile, the GUI and the rasterizer, which are
    // destroyed further down.
    void TearDown() override
    {
        mode.reset();
        mainMode.reset();
        SetFrontEndApplication(nullptr);
        SetGameModeStateFactory(previousFactory);
        client.Shutdown();
        DestroyPlayerProfile();
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // The options screen of the menus, entered.
    COptionsMenu* OpenInMenus()
    {
        mode = std::make_unique<COptionsOnlyMode>(&client);
        if (!mode->Load() || !mode->Init())
            return nullptr;
        mode->ChangeState(STATE_OPTIONS);
        auto* state = dynamic_cast<COptionsState*>(mode->GetState(STATE_OPTIONS));
        return state ? state->GetMenu() : nullptr;
    }
    // The same for the main game mode, with the recording link as its client. Steps does not
    // update this mode; the pause tests work through events alone.
    CInGameMenuState* OpenPauseMenu()
    {
        mainMode = std::make_unique<CMainGameMode>(&client, &link);
        if (!mainMode->Load() || !mainMode->Init())
            return nullptr;
        mainMode->ChangeState(STATE_IN_GAME_MENU);
        return dynamic_cast<CInGameMenuState*>(mainMode->GetState(STATE_IN_GAME_MENU));
    }
    static GUI::CTable* Table(COptionsMenu& menu)
    {
        return static_cast<GUI::CTable*>(menu.GetRoot()->GetControl()->FindChild("OPTIONS_TABLE"));
    }
    // Looks a row up by name, so the tests do not depend on the order of the table. A missing
    // table and a missing row both give null.
    static GUI::CControl* Row(COptionsMenu& menu, const char* name)
    {
        GUI::CTable* table = Table(menu);
        for (std::uint32_t i = 0; table && i < table->GetRowCount(); ++i)
            if (table->GetSelector(i)->GetName() == name)
                return table->GetSelector(i);
        return nullptr;
    }
    // The control has the name "OptionSelector" in more than one row, so it is searched for below
    // its own row and not from the root. On a volume row the cast gives null.
    static GUI::CSelector* Selector(COptionsMenu& menu, const char* row)
    {
        GUI::CControl* found = Row(menu, row);
        return found ? dynamic_cast<GUI::CSelector*>(found->FindChild("OptionSelector")) : nullptr;
    }
    static GUI::CVolumeSelector* Volume(COptionsMenu& menu, const char* row)
    {
        GUI::CControl* found = Row(menu, row);
        return found ? dynamic_cast<GUI::CVolumeSelector*>(found->FindChild("OptionSelector")) : nullptr;
    }
    // The selector moved to the entry of that position, as the player does it.
    static void Choose(COptionsMenu& menu, const char* row, std::uint32_t position)
    {
        GUI::CSelector* selector = Selector(menu, row);
        ASSERT_NE(selector, nullptr) << row;
        while (selector->GetCurrentIndex() > position)
            selector->StepPrev();
        while (selector->GetCurrentIndex() < position)
            selector->StepNext();
    }
    // Hands the event straight to the menu, as an activation of that button, without passing
    // through the GUI manager or the mode.
    static void Press(COptionsMenu& menu, GUI::CControl* button)
    {
        ASSERT_NE(button, nullptr);
        menu.OnGUIEvent(GUI::SGUIEvent(button, GUI::GUI_EVENT_ACTIVATE, 0));
    }
    static GUI::CControl* Named(COptionsMenu& menu, const char* name)
    {
        return menu.GetRoot()->GetControl()->FindChild(name);
    }
    // Reads the label inside the button's default image, which is what the player sees, and not
    // the binding. The characters are narrowed one by one to char, so this suits plain ASCII names
    // such as "W". The text for a missing label makes a failed comparison easy to read.
    static std::string KeyLabel(COptionsMenu& menu, std::int32_t row)
    {
        auto* button = dynamic_cast<GUI::CButton*>(menu.FindKeyButton(row));
        auto* label = button ? dynamic_cast<GUI::CLabel*>(button->GetDefaultImage()->FindChild("LabelKey")) : nullptr;
        if (!label)
            return "<missing>";
        return std::string(label->GetText().begin(), label->GetText().end());
    }
    std::string ConfigText() const { return ReadText(application.folder + kPCConfigFile); }
    // Advances the GUI manager and then the options mode by the same step, so message boxes and
    // menu see the same time pass.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            GetGUIManager()->Update(kStep);
            if (mode)
                mode->Update(kStep);
        }
    }

    TestSupport::CHeadlessWindow window;
    CStandinClientServices services;
    CClient client{nullptr, &services};
    CMemoryStorage storage;
    CRecordingApplication application;
    CRecordingLink link;
    std::unique_ptr<COptionsOnlyMode> mode;
    std::unique_ptr<CMainGameMode> mainMode;
    FGameModeStateFactory previousFactory = nullptr;
};

TEST_F(OptionsMenu, BuildsItsEightRowsAndTwentyOneKeyButtonsShowingTheCurrentChoices)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(Table(*menu), nullptr);
    ASSERT_EQ(Table(*menu)->GetRowCount(), 8u);
    // The index ties a row's place in the table to its name, so the order of the rows is checked
    // along with their presence.
    for (std::int32_t i = 0; i < COptionsMenu::kTableRowCount; ++i)
        EXPECT_EQ(Table(*menu)->GetSelector(static_cast<std::uint32_t>(i))->GetName(),
                  COptionsMenu::GetTableRowName(i));
    // Key rows count from 1, unlike the table rows above, and the last number is included.
    for (std::int32_t row = 1; row <= COptionsMenu::kKeyRowCount; ++row)
        EXPECT_NE(menu->FindKeyButton(row), nullptr) << row;
    EXPECT_EQ(KeyLabel(*menu, 1), GetBoundKeyName(1));
    for (const char* name : {"APPLY", "BACK", "DELETE_SAVEGAME", "PressKey_Dialog"})
        EXPECT_NE(Named(*menu, name), nullptr) << name;
    EXPECT_FALSE(Named(*menu, "PressKey_Dialog")->IsVisible());
    // 1280 x 720 is the first of the rasterizer's modes; full screen; HIGH.
    EXPECT_EQ(Selector(*menu, "SCREENRESOLUTION")->GetValueCount(), 2u);
    EXPECT_EQ(Selector(*menu, "SCREENRESOLUTION")->GetCurrent()->text, u"1280x720");
    EXPECT_EQ(Selector(*menu, "FULLSCREEN")->GetCurrentIndex(), 1u);
    EXPECT_EQ(Selector(*menu, "GRAPHIC_QUALITY")->GetCurrentIndex(), 2u);
    EXPECT_FLOAT_EQ(Volume(*menu, "MUSIC")->GetVolume(), GetAudioManager()->GetMusicVolume());
    EXPECT_TRUE(menu->IsOpen());
    // The menus keep the delete control.
    EXPECT_TRUE(Named(*menu, "DELETE_SAVEGAME")->IsVisible());
}

// The three cases run on one profile and build on each other. Key codes and mouse buttons share
// the code field and are told apart by the kind: 0 for a key, 1 for a mouse button. A clash needs
// both to match.
TEST_F(OptionsMenu, KeyCaptureBindsClearsTheRowThatHadTheKeyAndEscapeCancels)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    SKeyBindings& keys = GetPlayerProfile()->GetData().keyBindings;
    constexpr std::int32_t kShoot = 6;
    constexpr std::int32_t kUp = 1;
    constexpr std::int32_t kSkill2 = 10; // 2 as a virtual key: the right mouse button's number
    struct SCase {
        const char* what;
        SInputEvent event;
        std::int32_t code, kind;
        std::int32_t clearedRow; // 0: none
    };
    // The array reads the move-up key while it is still bound. The first case then takes that key
    // away, so reading it later would give 0.
    const SCase cases[] = {
        {"a key the move-up row has", Event(EV_KEY_PRESSED, keys.code[kUp]), keys.code[kUp], 0, kUp},
        {"mouse button 2: no clash with the key of code 2", Event(EV_MOUSE_PRESSED, 2), 2, 1, 0},
        {"Escape cancels", Event(EV_KEY_PRESSED, kEscapeKey), 2, 1, 0},
    };
    const std::int32_t skill2Code = keys.code[kSkill2];
    // Guards the second case: it says something about clashes only if the second skill really has
    // code 2 as a key.
    ASSERT_EQ(skill2Code, 2);
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        Press(*menu, menu->FindKeyButton(kShoot));
        ASSERT_TRUE(menu->IsCapturing());
        EXPECT_TRUE(Named(*menu, "PressKey_Dialog")->IsVisible());
        // Nothing else reacts while a key is awaited.
        Press(*menu, Named(*menu, "APPLY"));
        EXPECT_TRUE(application.saved.empty());
        // A release does not end the capture.
        EXPECT_FALSE(menu->OnInputEvent(Event(EV_KEY_RELEASED, 65)));
        EXPECT_TRUE(menu->IsCapturing());
        // The result is false for the captured input too, so it does not tell whether the capture
        // took it; IsCapturing does.
        EXPECT_FALSE(menu->OnInputEvent(c.event));
        EXPECT_FALSE(menu->IsCapturing());
        EXPECT_FALSE(Named(*menu, "PressKey_Dialog")->IsVisible());
        EXPECT_EQ(keys.code[kShoot], c.code);
        EXPECT_EQ(keys.kind[kShoot], c.kind);
        if (c.clearedRow != 0) {
            EXPECT_EQ(keys.code[c.clearedRow], 0);
            EXPECT_EQ(keys.kind[c.clearedRow], 0);
        }
        EXPECT_EQ(KeyLabel(*menu, kShoot), GetBoundKeyName(kShoot));
    }
    EXPECT_EQ(keys.code[kSkill2], skill2Code);
    EXPECT_EQ(keys.kind[kSkill2], SKeyBindings::kKindKey);
}

// Sends Escape through the mode instead of straight to the menu, so the path through the current
// state is covered as well. The capture must end and the options must stay the current state.
TEST_F(OptionsMenu, EscapeDuringACaptureInTheMenusCancelsItAndStaysOnTheScreen)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    Press(*menu, menu->FindKeyButton(3));
    ASSERT_TRUE(menu->IsCapturing());
    mode->OnInputEvent(Event(EV_KEY_PRESSED, kEscapeKey));
    EXPECT_FALSE(menu->IsCapturing());
    EXPECT_EQ(mode->GetCurrentState()->GetStateId(), STATE_OPTIONS);
}

// Volumes take two ways: the slider reaches the audio manager at once, while the file waits for
// APPLY. The first checks therefore want new volumes and no file at all.
TEST_F(OptionsMenu, VolumesChangeAtOnceAndNothingIsWrittenUntilApply)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    Volume(*menu, "MUSIC")->SetVolume(0.25f);
    Volume(*menu, "SOUNDFX")->SetVolume(0.5f);
    // The volume selectors broadcast; the mode passes the events on.
    EXPECT_FLOAT_EQ(GetAudioManager()->GetMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(GetAudioManager()->GetSoundVolume(), 0.5f);
    EXPECT_TRUE(application.saved.empty());
    EXPECT_FALSE(std::filesystem::exists(application.folder + kPCConfigFile));

    // APPLY with the display unchanged: no keep box, no display change.
    Press(*menu, Named(*menu, "APPLY"));
    // Volumes are no display change, so APPLY must skip ApplyDisplayMode and go straight to
    // writing, once.
    EXPECT_TRUE(application.applied.empty());
    EXPECT_FALSE(menu->GetKeepBox()->IsShown());
    ASSERT_EQ(application.saved.size(), 1u);
    EXPECT_FLOAT_EQ(application.saved[0].musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(application.saved[0].soundVolume, 0.5f);
    // Volumes are written with four decimals, so 0.25 appears as 0.2500.
    EXPECT_NE(ConfigText().find("*MUSIC_VOLUME 0.2500"), std::string::npos) << ConfigText();
}

// The first and the last entry both mean a limit of 0, so the limit alone cannot tell which one is
// selected. The menu keeps the index beside it: at entry 7 the client has 0 and the index is still
// 7.
TEST_F(OptionsMenu, ColourBlindModeAndTheSendLimitReachTheClientAtOnce)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    GUI::CSelector* limits = Selector(*menu, "MAX_KBS_PER_CLIENT");
    ASSERT_NE(limits, nullptr);
    ASSERT_EQ(limits->GetValueCount(), 8u);
    const std::uint32_t expected[] = {0, 7, 10, 15, 20, 25, 30, 0};
    for (std::uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        Choose(*menu, "MAX_KBS_PER_CLIENT", i);
        EXPECT_EQ(client.GetServerOption(), expected[i]);
        EXPECT_EQ(menu->GetSendLimitIndex(), static_cast<std::int32_t>(i));
    }
    EXPECT_EQ(limits->GetCurrent()->text, u"TEXT_UNLIMITED");
    Choose(*menu, "MAX_KBS_PER_CLIENT", 1);
    EXPECT_EQ(limits->GetCurrent()->text, u"7 KB/s");
    Choose(*menu, "COLOR_BLIND_MODE", 1);
    EXPECT_TRUE(client.IsColorBlindMode());
    EXPECT_TRUE(application.saved.empty());

    // Shown again: a limit of 0 selects the first entry.
    client.SetServerOption(0);
    menu->Hide();
    menu->Show(0.0f);
    EXPECT_EQ(menu->GetSendLimitIndex(), 0);
    client.SetServerOption(25);
    // Shown a second time without Hide, so the limit is read at each Show and not only when the
    // screen was closed before.
    menu->Show(0.0f);
    EXPECT_EQ(menu->GetSendLimitIndex(), 5);
}

// Settings are compared as a whole, so preset 1 with motion blur switched on matches no preset and
// the row falls back to position 2. The rasterizer is changed before the menu opens, because the
// menu takes its choice from there.
TEST_F(OptionsMenu, AGraphicsSettingOfNoPresetShowsHighAndApplyingAPresetReachesTheRasterizer)
{
    SGraphicsSettings odd = COptionsMenu::GetQualityPreset(1);
    odd.motionBlur = 1;
    Engine::GetRasterizer()->ApplyGraphicsSettings(odd);
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetQualityIndex(), 2);
    Choose(*menu, "GRAPHIC_QUALITY", 0);
    Press(*menu, Named(*menu, "APPLY"));
    EXPECT_TRUE(COptionsMenu::SameGraphics(Engine::GetRasterizer()->GetGraphicsSettings(),
                                           COptionsMenu::GetQualityPreset(0)));
    EXPECT_EQ(menu->GetQualityIndex(), 0);
    ASSERT_EQ(application.saved.size(), 1u);
    // The option and the file say the same thing in opposite terms: a forward path of 1 is written
    // as a deferred path of 0.
    EXPECT_EQ(application.saved[0].graphics.forwardPath, 1u);
    EXPECT_NE(ConfigText().find("*DEFERRED_PATH 0"), std::string::npos);
}

// The display changes at APPLY, but the file gets the new mode only after the player confirms it.
// In between, the rasterizer runs at 1920 while the file still says 1280, so a restart during the
// countdown would come up in the mode that was known to work.
TEST_F(OptionsMenu, ANewModeReachesTheDiskOnlyOnceKept)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    Choose(*menu, "SCREENRESOLUTION", 1);
    Press(*menu, Named(*menu, "APPLY"));
    ASSERT_EQ(application.applied.size(), 1u);
    EXPECT_EQ(application.applied[0], ::SDisplayMode(1920, 1080, 11));
    EXPECT_EQ(Engine::GetRasterizer()->GetDisplayMode().width, 1920u);
    EXPECT_TRUE(menu->GetKeepBox()->IsShown());
    EXPECT_FLOAT_EQ(menu->GetKeepBox()->GetRemaining(), COptionsMenu::kKeepSeconds);
    // Written at APPLY with the mode the player last kept.
    EXPECT_NE(ConfigText().find("*WIDTH 1280"), std::string::npos) << ConfigText();

    // Result 1 is the answer that keeps the mode. It is given to the menu directly, without a
    // press in the box.
    menu->OnMsgBoxResult(menu->GetKeepBox(), 1);
    EXPECT_FALSE(menu->IsKeepPending());
    EXPECT_NE(ConfigText().find("*WIDTH 1920"), std::string::npos) << ConfigText();
    EXPECT_NE(ConfigText().find("*HEIGHT 1080"), std::string::npos);
}

// Changes the resolution and the full-screen choice together, since both must come back. Restoring
// covers the rasterizer, the two selectors and the file, which would otherwise contradict each
// other.
TEST_F(OptionsMenu, TheCountdownRunningOutRestoresAndWritesTheOldMode)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    Choose(*menu, "SCREENRESOLUTION", 1);
    Choose(*menu, "FULLSCREEN", 0);
    Press(*menu, Named(*menu, "APPLY"));
    ASSERT_TRUE(menu->GetKeepBox()->IsShown());
    EXPECT_FALSE(Engine::GetRasterizer()->IsFullScreen());
    // Five steps more than the countdown needs, so rounding in the added-up thirtieths cannot
    // leave it just short of its end. A countdown of ten seconds, for example, would make 305
    // steps.
    Steps(static_cast<int>(COptionsMenu::kKeepSeconds * 30.0f) + 5);
    EXPECT_FALSE(menu->GetKeepBox()->IsShown());
    ASSERT_EQ(application.applied.size(), 2u);
    EXPECT_EQ(application.applied[1], ::SDisplayMode(1280, 720, 11));
    EXPECT_EQ(Engine::GetRasterizer()->GetDisplayMode().width, 1280u);
    EXPECT_TRUE(Engine::GetRasterizer()->IsFullScreen());
    EXPECT_EQ(Selector(*menu, "SCREENRESOLUTION")->GetCurrentIndex(), 0u);
    EXPECT_EQ(Selector(*menu, "FULLSCREEN")->GetCurrentIndex(), 1u);
    EXPECT_NE(ConfigText().find("*WIDTH 1280"), std::string::npos) << ConfigText();
    EXPECT_NE(ConfigText().find("*FULLSCREEN 1"), std::string::npos);
}

// A mode that never came up gives nothing to keep, so the menu restores the old one itself and
// asks no question. The two recorded calls are the refused mode and the return to 1280x720.
TEST_F(OptionsMenu, AModeThatFailsIsUndoneWithoutAKeepBoxAndThePlayerIsTold)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    const std::int32_t boxesBefore = GetGUIManager()->GetOwnMsgBoxCount();
    Choose(*menu, "SCREENRESOLUTION", 1);
    application.failNext = true;
    Press(*menu, Named(*menu, "APPLY"));
    EXPECT_FALSE(menu->GetKeepBox()->IsShown());
    EXPECT_FALSE(menu->IsKeepPending());
    ASSERT_EQ(application.applied.size(), 2u);
    EXPECT_EQ(application.applied[1], ::SDisplayMode(1280, 720, 11));
    // One more box than before is the message to the player. The count is taken before APPLY, so
    // boxes the screens already own do not matter.
    EXPECT_EQ(GetGUIManager()->GetOwnMsgBoxCount(), boxesBefore + 1);
    EXPECT_EQ(Selector(*menu, "SCREENRESOLUTION")->GetCurrentIndex(), 0u);
    EXPECT_NE(ConfigText().find("*WIDTH 1280"), std::string::npos) << ConfigText();
}

// A round trip through reader, screen and writer. The options screen has no row for the language,
// the master and video volumes, the profiler page, the random seed or the 3D switch, so these must
// travel through application.settings and come out again.
TEST_F(OptionsMenu, AfterApplyConfigPCKeepsEveryKeyTheReaderKnows)
{
    const std::string path = application.folder + kPCConfigFile;
    {
        std::ofstream file(path);
        file << "*LANGUAGE \"GERMAN\"\n*MASTER_VOLUME 0.3\n*VIDEO_VOLUME 0.6\n*PROFILER_FIRST_INDEX 4\n"
                "*RANDOM_SEED 0\n*DISABLE_DRAW_3D 1\n*FULLSCREEN 1\n*WIDTH 1280\n*HEIGHT 720\n";
    }
    SDisplayInfo display;
    display.desktop = ::SDisplayMode(1280, 720, 11);
    display.modes = Engine::GetRasterizer()->GetDisplayModes();
    // Must run before APPLY: the writer takes the values without a row from application.settings
    // and not from the old file.
    ReadPCConfig(application.settings, display);
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    Choose(*menu, "VSYNC", 1);
    Choose(*menu, "MAX_KBS_PER_CLIENT", 3);
    Volume(*menu, "MUSIC")->SetVolume(0.35f);
    Press(*menu, Named(*menu, "APPLY"));
    menu->OnMsgBoxResult(menu->GetKeepBox(), 1);
    const std::string text = ConfigText();
    for (const char* key :
         {"WIDTH", "HEIGHT", "FULLSCREEN", "VSYNC", "COLOR_BLIND_MODE", "MAX_KBS_PER_CLIENT", "DEFERRED_PATH", "BLOOM",
          "DOF", "EDGE_AA", "HEAT_DIST", "SUN_RAYS", "SOFT_ALPHA", "MOTION_BLUR", "DECALS", "LIGHTS", "SHADOWS",
          "SSAO", "MUSIC_VOLUME", "FX_VOLUME", "LANGUAGE", "MASTER_VOLUME", "VIDEO_VOLUME", "PROFILER_FIRST_INDEX",
          "RANDOM_SEED", "DISABLE_DRAW_3D"})
        EXPECT_NE(text.find(std::string("*") + key + " "), std::string::npos) << key << "\n" << text;
    // Read into fresh settings, so a value found here can have come only from the written file or
    // the defaults, not from the earlier reading.
    SStartupSettings read;
    ReadPCConfig(read, display);
    EXPECT_EQ(read.language, application.settings.language);
    EXPECT_EQ(std::string(LanguageNameFromNumber(read.language)), "GERMAN");
    EXPECT_NEAR(read.audio.masterVolume, 0.3f, 1e-4f);
    EXPECT_NEAR(read.audio.videoVolume, 0.6f, 1e-4f);
    EXPECT_EQ(read.firstProfilerPage, 4u);
    EXPECT_EQ(read.randomSeed, 0);
    EXPECT_EQ(read.disableDraw3D, 1);
    EXPECT_EQ(read.verticalSync, 1);
    // Position 3 of the list is 15 kilobytes. The file holds the amount, not the position.
    EXPECT_EQ(read.kilobytesPerClient, 15u);
    EXPECT_NEAR(read.audio.musicVolume, 0.35f, 1e-4f);
}

// The write must fail before it touches the real file. Only the quality changes, so there is no
// keep box, and the single additional box is the message about the failed write.
TEST_F(OptionsMenu, AFailedWriteLeavesTheOldFileByteForByteAndTellsThePlayer)
{
    const std::string path = application.folder + kPCConfigFile;
    {
        std::ofstream file(path);
        file << "*LANGUAGE \"FRENCH\"\n*SSAO 1\n";
    }
    const std::string before = ReadText(path);
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    // A read-only folder, and, since root writes there all the same, the
    // temporary file's name taken by a folder.
    namespace fs = std::filesystem;
    const fs::path folder(application.folder);
    fs::create_directories(folder / "ConfigPC.cfg.tmp");
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const std::int32_t boxesBefore = GetGUIManager()->GetOwnMsgBoxCount();
    Choose(*menu, "GRAPHIC_QUALITY", 0);
    Press(*menu, Named(*menu, "APPLY"));
    // Given back before the checks, so the folder can be changed again whether they pass or fail.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(GetGUIManager()->GetOwnMsgBoxCount(), boxesBefore + 1);
    EXPECT_EQ(ReadText(path), before);
    // The running game keeps the preset all the same.
    EXPECT_EQ(menu->GetQualityIndex(), 0);
}

// Asks twice: answer 0 must change nothing, and answer 1 puts the defaults back. The reference to
// the data is used after the reset too, so the reset has to work in place.
TEST_F(OptionsMenu, DeletingTheSaveLeavesADefaultProfileNamedJuvitoWrittenAtTheNextPass)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    SProfileData& data = GetPlayerProfile()->GetData();
    data.gold = 500;
    // A binding that differs from the default, so the label "W" further down proves two things:
    // the keys were reset, and the screen drew them again.
    data.keyBindings.code[1] = 0x26;
    Press(*menu, Named(*menu, "DELETE_SAVEGAME"));
    EXPECT_TRUE(menu->GetDeleteBox()->IsShown());
    menu->OnMsgBoxResult(menu->GetDeleteBox(), 0);
    EXPECT_EQ(data.gold, 500u);
    menu->OnMsgBoxResult(menu->GetDeleteBox(), 1);
    EXPECT_EQ(data.gold, SProfileData().gold);
    EXPECT_EQ(std::u16string(data.nickname), u"Juvito");
    EXPECT_EQ(KeyLabel(*menu, 1), "W");
    // Counted after the reset and before the updates, so the write must come from the storage
    // passes and not from the answer itself.
    const int writes = storage.writes;
    GetPlayerProfile()->UpdateStorage(0.0f);
    GetPlayerProfile()->UpdateStorage(0.0f);
    ASSERT_GT(storage.writes, writes);
    // The nickname's UTF-16 at offset 8 of the record, after the 8-byte head.
    ASSERT_GE(storage.file.size(), 16u + 12u);
    std::u16string written;
    for (std::size_t i = 0; i < 6; ++i)
        written += static_cast<char16_t>(storage.file[16 + 2 * i] | (storage.file[17 + 2 * i] << 8));
    EXPECT_EQ(written, u"Juvito");
}

// Builds by hand the event that stands for BACK in the menus, with the menu context as its first
// word and the action in the payload.
TEST_F(OptionsMenu, BackInTheMenusGoesBackThroughTheLogicEvent)
{
    COptionsMenu* menu = OpenInMenus();
    ASSERT_NE(menu, nullptr);
    SInputEvent back = Event(EV_LOGIC_EVENT, COptionsMenu::kContextMenu);
    back.payload[0] = GUI::BUTTON_ACTION_BACK;
    auto* state = mode->GetState(STATE_OPTIONS);
    EXPECT_FALSE(state->OnInputEvent(back));
    // At the bottom of the history there is nowhere to go: nothing changes.
    EXPECT_EQ(mode->GetCurrentState(), state);
}

// In the pause menu the options are a layer over the state and not a state of their own. Opening
// and closing them must therefore leave the mode in the in-game menu.
TEST_F(OptionsMenu, ThePauseMenuOpensItsOptionsWithoutTheDeleteControlAndClosesThemFirst)
{
    CInGameMenuState* pause = OpenPauseMenu();
    ASSERT_NE(pause, nullptr);
    COptionsMenu* options = pause->GetOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(options->IsOpen());
    SInputEvent open = Event(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME);
    open.payload[0] = GUI::BUTTON_ACTION_OPTIONS;
    EXPECT_TRUE(mainMode->OnInputEvent(open));
    ASSERT_TRUE(options->IsOpen());
    EXPECT_FALSE(Named(*options, "DELETE_SAVEGAME")->IsVisible());
    EXPECT_EQ(Table(*options)->GetRowCount(), 8u);

    // BACK posts its event with the first word 5, which closes only the options.
    Press(*options, Named(*options, "BACK"));
    // The press itself closes nothing. The link only stored the event, and the options close once
    // the test passes it to the mode.
    ASSERT_EQ(link.posted.size(), 1u);
    EXPECT_EQ(link.posted[0].kind, EV_LOGIC_EVENT);
    EXPECT_EQ(link.posted[0].data0, COptionsMenu::kContextGame);
    EXPECT_EQ(link.posted[0].payload[0], GUI::BUTTON_ACTION_BACK);
    EXPECT_TRUE(mainMode->OnInputEvent(link.posted[0]));
    EXPECT_FALSE(options->IsOpen());
    EXPECT_EQ(mainMode->GetCurrentState()->GetStateId(), STATE_IN_GAME_MENU);

    // Escape with the options open closes only them; then it leaves the pause menu.
    mainMode->ChangeState(STATE_PLAYING);
    mainMode->ChangeState(STATE_IN_GAME_MENU);
    EXPECT_TRUE(mainMode->OnInputEvent(open));
    EXPECT_TRUE(mainMode->OnInputEvent(Event(EV_KEY_PRESSED, kEscapeKey)));
    EXPECT_FALSE(options->IsOpen());
    EXPECT_EQ(mainMode->GetCurrentState()->GetStateId(), STATE_IN_GAME_MENU);
    EXPECT_TRUE(mainMode->OnInputEvent(Event(EV_KEY_PRESSED, kEscapeKey)));
    EXPECT_EQ(mainMode->GetCurrentState()->GetStateId(), STATE_PLAYING);
}

} // namespace
