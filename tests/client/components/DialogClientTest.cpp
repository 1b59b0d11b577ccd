// The speaker box of a talking entity: which lines the server's commands
// show, with which buttons and portrait, and the answers sent back: once per
// press, only from the box that was pressed, only while it speaks.

#include "client/components/ComponentDialogClient.h"
#include "core/BitStream.h"
#include "game/components/interaction/ComponentDialog.h"
#include "game/presentation/LogicEvent.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Dialog.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using ComponentTest::ParseBlock;

// Both ids fit in one byte, so the hand-written payloads further down can spell one as {kSpeaker,
// 0}: low byte first, then a zero high byte. A value above 255 would not fit those byte lists.
constexpr std::uint16_t kSpeaker = 7;
constexpr std::uint16_t kOtherSpeaker = 8;

// A box of plain containers with the dialog's buttons, for who pressed what.
const char* const kBox = "*TYPE \"NULL\" *NAME \"Box\" *CHILDREN { { *TYPE \"NULL\" *NAME \"DialogBackground\"\n"
                         "*CHILDREN {\n"
                         "{ *TYPE \"NULL\" *NAME \"OK\" *LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"DIALOG_OK\" }\n"
                         "{ *TYPE \"NULL\" *NAME \"CANCEL\" *LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"DIALOG_CANCEL\" }\n"
                         "{ *TYPE \"NULL\" *NAME \"NEXT\" *LOGIC_BUTTON \"MENU\" *LOGIC_DATA \"DIALOG_NEXT\" }\n"
                         "} } }\n";

// One dialog, index 0, with steps 0 to 2. Step 0 has separate start and idle lines, step 1 asks
// for confirmation, and step 2 has three lines with a camera shake on the middle one. The tests
// address dialogs and steps by these positions, so reordering the text changes what they check.
const char* const kDialogs =
    "*DIALOG {\n"
    "{ *TAG \"talk\" *STEP {\n"
    "  { *START_CONVERSATION { { *CHARACTER \"WANDERER\" *TEXT \"ONE\" } }\n"
    "    *IDLE_CONVERSATION { { *CHARACTER \"PLAYER\" *TEXT \"IDLE\" } } }\n"
    "  { *REQUIRE_CONFIRMATION 1 *START_CONVERSATION { { *CHARACTER \"NOBODY\" *TEXT \"ASK\" *VOX \"HUM\" } } }\n"
    "  { *START_CONVERSATION { { *TEXT \"A\" } { *CHARACTER \"PLAYER\" *TEXT \"B\" *CAMERA_SHAKE 1 } { *TEXT \"C\" } } }\n"
    "} } }\n";

struct SShown {
    std::int32_t portrait;
    std::string text;
    std::int32_t buttons;
};

// Replaces the component's links to the box, textures, sound, camera and network with recorders,
// so a test drives the real command and event handling and then reads what came out.
class CTestDialog : public CComponentDialogClient {
public:
    CTestDialog(CClientEntity* owner, const IComponentDef* def, GUI::CGUIManager* gui)
        : CComponentDialogClient(owner, def), gui(gui)
    {
    }
    // Deinit has to run here, while the overrides and the vectors they fill still exist. Once the
    // base destructor has begun, virtual calls no longer reach this class.
    ~CTestDialog() override { Deinit(); }

    // The portraits that load: a handle per path, the mask's among them.
    std::map<std::string, std::int32_t> textures = {{"Textures/GUI/Dialogs/Warn_Icon.tex", 1},
                                                    {"Textures/GUI/Dialogs/Wanderer_Icon.tex", 8},
                                                    {"Textures/Masks/Owl.tex", 20},
                                                    {"Textures/Masks/Fox.tex", 21}};
    std::string mask = "Textures/Masks/Owl.tex";
    // Read during Init, so it must be set before that call to have an effect.
    bool failBox = false;
    std::vector<SShown> shown;
    std::vector<std::string> log;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> sent; // command, entity id
    std::vector<std::int32_t> released;

protected:
    // Builds a real control tree from kBox, so that presses can be told apart by the control they
    // came from. The definition is released as soon as the box has been created from it.
    GUI::CGUIControlWrapper* LoadSpeakerBox(bool& failed) override
    {
        failed = failBox;
        if (failBox)
            return nullptr;
        GUI::CControlDef* def = GUITest::ReadTree(*gui, kBox);
        GUI::CGUIControlWrapper* box = def ? gui->CreateFromDef(def) : nullptr;
        if (def)
            def->Release();
        return box;
    }
    void ShowInBox(std::int32_t portrait, const std::u16string& text, std::int32_t buttons) override
    {
        // Narrows each UTF-16 unit to a char, which keeps the text intact only because the keys in
        // kDialogs are plain ASCII.
        shown.push_back({portrait, std::string(text.begin(), text.end()), buttons});
    }
    void HideBox() override { log.push_back("hide"); }
    // Returns the key itself as the text, so a test can compare what was shown with the TEXT entry
    // in kDialogs.
    std::u16string Localise(const std::string& key) const override { return std::u16string(key.begin(), key.end()); }
    std::int32_t LoadTexture(const std::string& path) override
    {
        log.push_back("load " + path);
        const auto found = textures.find(path);
        // A path that is not in the map gives -1, the handle for a texture that did not load.
        return found == textures.end() ? -1 : found->second;
    }
    void ReleaseTexture(std::int32_t handle) override { released.push_back(handle); }
    std::string WornMaskTexture() const override { return mask; }
    void ShakeCamera(float duration, float amplitude) override
    {
        // std::to_string writes six decimals, so 0.6 becomes "0.600000" and is cut to "0.6". Three
        // characters are enough only for values below ten.
        log.push_back("shake " + std::to_string(duration).substr(0, 3) + " " + std::to_string(amplitude).substr(0, 3));
    }
    void PlaySound(const char* name) override { log.push_back(std::string("sound ") + name); }
    bool SendCommand(std::uint16_t commandId, const void* payload, std::uint32_t size) override
    {
        EXPECT_EQ(size, 2u);
        const auto* bytes = static_cast<const std::uint8_t*>(payload);
        // Puts the entity id together from two bytes, low byte first: {7, 0} gives 7.
        sent.emplace_back(commandId, static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
        return true;
    }

private:
    GUI::CGUIManager* gui;
};

class DialogClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        def = std::make_unique<CComponentDialogDef>(&world.GetArchetypeManager());
        ASSERT_TRUE(def->Load(ParseBlock(kDialogs), "TEST"));
        dialog = Make(entity);
    }
    // The components go first because their Deinit still works with the definition, the entities
    // and the GUI, which the fixture owns.
    void TearDown() override
    {
        dialog.reset();
        second.reset();
    }
    // Init runs here, so a component from this helper has already loaded its icons and its box. A
    // test that needs Init to fail has to construct its own.
    std::unique_ptr<CTestDialog> Make(CClientEntity& owner)
    {
        auto made = std::make_unique<CTestDialog>(&owner, def.get(), &gui);
        EXPECT_TRUE(made->Init(0));
        return made;
    }
    // The payload is taken by value so that the bytes outlive the reader, which points into them
    // for the whole call.
    static void Command(CComponentDialogClient& target, std::int32_t id, std::vector<std::uint8_t> payload)
    {
        CBitReader reader(payload.data(), payload.size());
        target.ProcessOnlineCommand(id, reader);
    }
    // Command 24 carries six bytes: entity id low and high, dialog index, step index, start flag
    // and a zero. Start(*dialog, kSpeaker, 0, 2) sends {7, 0, 0, 2, 1, 0}. With start false the
    // step's idle lines are shown in place of its start lines.
    static void Start(CComponentDialogClient& target, std::uint16_t entity, std::uint8_t dialogId, std::uint8_t step,
                      bool start = true)
    {
        Command(target, 24,
                {static_cast<std::uint8_t>(entity & 0xFF), static_cast<std::uint8_t>(entity >> 8), dialogId, step,
                 static_cast<std::uint8_t>(start ? 1 : 0), 0});
    }
    static void Next(CComponentDialogClient& target, std::uint16_t entity = kSpeaker)
    {
        Command(target, 27, {static_cast<std::uint8_t>(entity & 0xFF), static_cast<std::uint8_t>(entity >> 8)});
    }
    // The name must be one of the buttons in kBox, since the result of the inner lookup is used
    // directly.
    static GUI::CControl* Button(CComponentDialogClient& owner, const char* name)
    {
        GUI::CGUIControlWrapper* back = owner.GetSpeakerBox()->FindChild("DialogBackground");
        return back ? back->FindChild(name)->GetControl() : nullptr;
    }
    // A press as the GUI reports it, then the playing state's logic event for it.
    static void Press(std::initializer_list<CComponentDialogClient*> listeners, GUI::CControl* button)
    {
        const GUI::SGUIEvent activation(button, GUI::GUI_EVENT_ACTIVATE, 0);
        // Every listener gets the activation before any gets the logic event. The activation names
        // the control pressed, while the logic event holds just an action number that is the same
        // for both boxes, so the first event is what tells a component that the press was its own.
        for (CComponentDialogClient* listener : listeners)
            listener->OnGUIEvent(activation);
        SInputEvent logic;
        logic.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
        logic.payload[0] = button->GetLogicData();
        // False means the event was not consumed, so the other listeners still get to see it.
        for (CComponentDialogClient* listener : listeners)
            EXPECT_FALSE(listener->OnInputEvent(logic));
    }

    TestSupport::CFakeMetaManager meta;
    CClientWorld world{&meta};
    GUI::CGUIManager gui;
    CClientEntity entity{nullptr, kSpeaker, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    CClientEntity otherEntity{nullptr, kOtherSpeaker, 0xFFFF, 255, CVector3(), 0.0f, 2, 0, false};
    // Declared before the two components, which hold a raw pointer to it, so that it is also
    // destroyed after them.
    std::unique_ptr<CComponentDialogDef> def;
    std::unique_ptr<CTestDialog> dialog;
    std::unique_ptr<CTestDialog> second;
};

TEST_F(DialogClient, TheLastLineAsksOkAndCancelOnlyWhenTheStepNeedsConfirmation)
{
    const struct {
        std::uint8_t step;
        std::int32_t buttons;
    } cases[] = {{0, GUI::DIALOG_BUTTON_OK}, {1, GUI::DIALOG_BUTTON_OK | GUI::DIALOG_BUTTON_CANCEL}};
    for (const auto& c : cases) {
        // The same component is used for both cases, and the second Start arrives while step 0 is
        // still speaking. Clearing the record shows that the new step replaces the old one at
        // once, with a single line.
        dialog->shown.clear();
        Start(*dialog, kSpeaker, 0, c.step);
        ASSERT_EQ(dialog->shown.size(), 1u) << int{c.step};
        EXPECT_EQ(dialog->shown[0].buttons, c.buttons) << int{c.step};
        EXPECT_TRUE(dialog->IsSpeaking());
    }
    // A speaker without a portrait of its own shows the default one; its
    // VOX plays.
    EXPECT_EQ(dialog->shown[0].portrait, 1);
    EXPECT_EQ(dialog->shown[0].text, "ASK");
    EXPECT_NE(std::find(dialog->log.begin(), dialog->log.end(), "sound HUM"), dialog->log.end());
}

TEST_F(DialogClient, ThreeLinesShowNextNextThenOkAndAFourthNextLineDoesNothing)
{
    Start(*dialog, kSpeaker, 0, 2);
    Next(*dialog);
    Next(*dialog);
    // The step has three lines: Start shows A and the first two calls show B and C. This one finds
    // nothing left to show, so the record stays at three and the line index stands at 3, the
    // number of lines.
    Next(*dialog);
    ASSERT_EQ(dialog->shown.size(), 3u);
    EXPECT_EQ(dialog->shown[0].buttons, GUI::DIALOG_BUTTON_NEXT);
    EXPECT_EQ(dialog->shown[1].buttons, GUI::DIALOG_BUTTON_NEXT);
    EXPECT_EQ(dialog->shown[2].buttons, GUI::DIALOG_BUTTON_OK);
    EXPECT_EQ(dialog->shown[2].text, "C");
    EXPECT_EQ(dialog->GetLineIndex(), 3);
    // The box stays on its last line until the server closes it.
    EXPECT_TRUE(dialog->IsSpeaking());
    Command(*dialog, 26, {kSpeaker, 0});
    EXPECT_FALSE(dialog->IsSpeaking());
    EXPECT_EQ(dialog->GetCurrentStep(), nullptr);
    // After the close there is no current step, so a late command 27 must neither show a line nor
    // reopen the box.
    Next(*dialog);
    EXPECT_EQ(dialog->shown.size(), 3u);
}

TEST_F(DialogClient, APlayerLineShowsTheMaskWornWhenFirstNeededAndKeepsIt)
{
    Start(*dialog, kSpeaker, 0, 0, false);
    ASSERT_EQ(dialog->shown.size(), 1u);
    EXPECT_EQ(dialog->shown[0].text, "IDLE");
    EXPECT_EQ(dialog->shown[0].portrait, 20);
    // Fox would load as handle 21, so seeing 20 again below proves that the mask is not looked up
    // a second time.
    dialog->mask = "Textures/Masks/Fox.tex";
    Start(*dialog, kSpeaker, 0, 0, false);
    EXPECT_EQ(dialog->shown.back().portrait, 20);
    // Kept until the component goes, and then given back with the others.
    dialog->Deinit();
    // Two lines used the handle, yet it is released once, because both shared a single load.
    EXPECT_EQ(std::count(dialog->released.begin(), dialog->released.end(), 20), 1);
}

TEST_F(DialogClient, ACameraShakeLineShakesForSixTenthsAtAmplitudeOne)
{
    Start(*dialog, kSpeaker, 0, 2);
    // The shake belongs to the second line, so the counts run 0, 1, 1: nothing at the start, one
    // when B appears and no repeat when C follows.
    EXPECT_EQ(std::count(dialog->log.begin(), dialog->log.end(), "shake 0.6 1.0"), 0);
    Next(*dialog);
    EXPECT_EQ(std::count(dialog->log.begin(), dialog->log.end(), "shake 0.6 1.0"), 1);
    Next(*dialog);
    EXPECT_EQ(std::count(dialog->log.begin(), dialog->log.end(), "shake 0.6 1.0"), 1);
}

// What the server sends for another entity, for a dialog or step it does
// not have, or cut short, changes nothing.
TEST_F(DialogClient, CommandsForAnotherEntityOrAMissingStepOrCutShortChangeNothing)
{
    const struct {
        const char* what;
        std::int32_t id;
        std::vector<std::uint8_t> payload;
    } cases[] = {
        {"another entity", 24, {kOtherSpeaker, 0, 0, 0, 1, 0}},
        {"a missing dialog", 24, {kSpeaker, 0, 3, 0, 1, 0}},
        {"a missing step", 24, {kSpeaker, 0, 0, 9, 1, 0}},
        {"cut short", 24, {kSpeaker, 0, 0}},
        {"no payload", 24, {}},
    };
    for (const auto& c : cases) {
        // The cases share one component, so a command that wrongly took effect would also show up
        // in the cases after it.
        Command(*dialog, c.id, c.payload);
        EXPECT_FALSE(dialog->IsSpeaking()) << c.what;
        EXPECT_TRUE(dialog->shown.empty()) << c.what;
    }
    Start(*dialog, kSpeaker, 0, 2);
    for (const std::int32_t id : {25, 26, 27}) {
        Command(*dialog, id, {kOtherSpeaker, 0});
        // This payload has the right entity but one byte of the two, so the length alone must be
        // enough to refuse it.
        Command(*dialog, id, {kSpeaker});
    }
    EXPECT_TRUE(dialog->IsSpeaking());
    EXPECT_EQ(dialog->shown.size(), 1u);
    // Command 25 with the full, matching id does close the box, which shows that the id and length
    // were what stopped the earlier ones.
    Command(*dialog, 25, {kSpeaker, 0});
    EXPECT_FALSE(dialog->IsSpeaking());
}

TEST_F(DialogClient, OnePressOfOneBoxSendsOneAnswerForItsOwnEntity)
{
    // Both components share the definition and the GUI and differ in their entity, so only the
    // control pressed and the owner's id can separate their answers.
    second = Make(otherEntity);
    Start(*dialog, kSpeaker, 0, 2);
    Start(*second, kOtherSpeaker, 0, 2);
    Press({dialog.get(), second.get()}, Button(*dialog, "NEXT"));
    ASSERT_EQ(dialog->sent.size(), 1u);
    EXPECT_EQ(dialog->sent[0], std::make_pair(std::uint16_t{27}, kSpeaker));
    EXPECT_TRUE(second->sent.empty());

    // A second logic event for the same press sends nothing more.
    SInputEvent again;
    again.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
    again.payload[0] = GUI::BUTTON_ACTION_DIALOG_NEXT;
    dialog->OnInputEvent(again);
    EXPECT_EQ(dialog->sent.size(), 1u);

    // The other box's OK answers for its own entity.
    Press({dialog.get(), second.get()}, Button(*second, "OK"));
    ASSERT_EQ(second->sent.size(), 1u);
    EXPECT_EQ(second->sent[0], std::make_pair(std::uint16_t{26}, kOtherSpeaker));
    EXPECT_EQ(dialog->sent.size(), 1u);
}

TEST_F(DialogClient, AnIdleBoxSendsNoAnswer)
{
    // No dialog has started, so this press must be dropped, not kept for later: after the start
    // below, one press gives exactly one answer, command 25.
    Press({dialog.get()}, Button(*dialog, "CANCEL"));
    EXPECT_TRUE(dialog->sent.empty());
    Start(*dialog, kSpeaker, 0, 1);
    Press({dialog.get()}, Button(*dialog, "CANCEL"));
    ASSERT_EQ(dialog->sent.size(), 1u);
    EXPECT_EQ(dialog->sent[0].first, 25);
}

TEST_F(DialogClient, ABoxThatDoesNotLoadFailsInitAndGivesItsIconsBack)
{
    // Built by hand because Make expects Init to succeed.
    auto failing = std::make_unique<CTestDialog>(&entity, def.get(), &gui);
    failing->failBox = true;
    EXPECT_FALSE(failing->Init(0));
    EXPECT_FALSE(failing->IsInitialised());

    // The icons that loaded are released with the component.
    dialog->released.clear();
    dialog->Deinit();
    std::sort(dialog->released.begin(), dialog->released.end());
    // Handle 20 is absent because no player line was shown, so the mask was never loaded. Sorting
    // first leaves the order of release out of the check.
    EXPECT_EQ(dialog->released, (std::vector<std::int32_t>{1, 8}));
}

} // namespace
