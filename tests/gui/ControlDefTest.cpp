// Control definitions read from layout text: the name tables, the common keys
// with their defaults and derived flags, child definitions by name, the kinds
// without classes, and the sound bank a definition holds.

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "gui/ControlDef.h"
#include "gui/ControlFactory.h"
#include "gui/ControlTypes.h"
#include "gui/GUIManager.h"
#include "gui/NullControl.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GUI;

namespace {

// Releases the tree at the end of the test.
struct STree {
    // Takes over the caller's reference without adding one. Null is accepted, because reading a
    // tree can fail.
    explicit STree(CControlDef* def) : def(def) {}
    ~STree()
    {
        if (def)
            def->Release();
    }
    // Does not check for null, so the tests assert on the def member before they use the arrow.
    CControlDef* operator->() const { return def; }
    CControlDef* def;
};

} // namespace

TEST(GUINames, TablesMatchExactlyAndGiveEntryZeroOtherwise)
{
    // Name to number and back must agree for every entry. A word standing twice in a table would
    // come back with one number and fail for the other.
    for (std::int32_t type = 0; type < CONTROL_TYPE_COUNT; ++type)
        EXPECT_EQ(ControlTypeFromName(ControlTypeName(type)), type) << ControlTypeName(type);
    for (std::int32_t anchor = 0; anchor < ANCHOR_COUNT; ++anchor)
        EXPECT_EQ(AnchorFromName(AnchorName(anchor)), anchor) << AnchorName(anchor);

    // Each word is put to all three tables at once. A word that belongs to one of them must give 0
    // in the other two, so the vocabularies do not leak into each other.
    struct SCase {
        const char* name;
        std::int32_t type, anchor, state;
    };
    const SCase cases[] = {
        {"BUTTON", CONTROL_TYPE_BUTTON, 0, 0},
        {"ANNOUNCER", CONTROL_TYPE_ANNOUNCER, 0, 0},
        {"FANCY", CONTROL_TYPE_FANCY, 0, 0},
        {"button", 0, 0, 0},
        {"BOTTOM_RIGHT", 0, BOTTOM_RIGHT, 0},
        {"CENTER", 0, CENTER, 0},
        {"center", 0, 0, 0},
        {"PRESSED", 0, 0, BUTTON_STATE_PRESSED},
        {"DISABLED", 0, 0, BUTTON_STATE_DISABLED},
        {"SELECTED ", 0, 0, 0},
        {"", 0, 0, 0},
        {nullptr, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        // A null pointer must not be streamed as text, so it gets a readable label.
        const std::string label = c.name ? c.name : "(null)";
        EXPECT_EQ(ControlTypeFromName(c.name), c.type) << label;
        EXPECT_EQ(AnchorFromName(c.name), c.anchor) << label;
        EXPECT_EQ(ButtonStateFromName(c.name), c.state) << label;
    }
    EXPECT_STREQ(ControlTypeName(33), "NULL");
    // Numbers without an entry, above or below the table, also give a usable name instead of
    // reading outside it.
    EXPECT_STREQ(ControlTypeName(-1), "NULL");
}

TEST(GUIFactory, OnlyKindsWithEntriesAreMade)
{
    CGUIManager manager;
    // The kinds with classes are 0 to 4 and the announcer; any other number must give null.
    const auto built = [](std::int32_t type) { return (type >= 0 && type <= 4) || type == CONTROL_TYPE_ANNOUNCER; };
    // The list takes in numbers on both sides of the known kinds as well as kinds without classes.
    // Definition and control must agree on each, since a definition without a matching control
    // could not be built.
    for (std::int32_t type : {-1, 0, 1, 2, 3, 4, 7, 12, 13, 14, 32, 33, 1000}) {
        CControlDef* def = CreateControlDef(&manager, type);
        CControl* control = CreateControl(&manager, type);
        EXPECT_EQ(def != nullptr, built(type)) << type;
        EXPECT_EQ(control != nullptr, built(type)) << type;
        if (def) {
            EXPECT_EQ(def->GetType(), type);
            // The caller gets the one reference there is and has to release it.
            EXPECT_EQ(def->GetRefCount(), 1);
            def->Release();
        }
        if (control) {
            EXPECT_EQ(control->GetControlType(), type);
            EXPECT_EQ(control->GetManager(), &manager);
            control->Release();
        }
    }
}

TEST(GUIControlDef, BlockWithoutKeysTakesEveryDefault)
{
    CGUIManager manager;
    // A text with nothing but a comment still parses to a block, so a definition comes back
    // instead of null.
    STree def(GUITest::ReadTree(manager, "// nothing\n"));
    ASSERT_NE(def.def, nullptr);
    EXPECT_EQ(def->GetType(), CONTROL_TYPE_NULL);
    EXPECT_EQ(def->GetName(), "");
    EXPECT_EQ(def->GetPriority(), 0);
    EXPECT_TRUE(def->IsVisible());
    EXPECT_TRUE(def->IsEnabled());
    EXPECT_EQ(def->GetColor().a, 1.0f);
    EXPECT_FALSE(def->HasSelectedColor());
    // Without a selected colour of its own, the definition reports its normal colour.
    EXPECT_EQ(def->GetSelectedColor().r, 1.0f);
    EXPECT_EQ(def->GetFader(), 1.0f);
    // A size of -1 stands for "not given" and makes the axis automatic.
    EXPECT_EQ(def->GetSize().x, -1.0f);
    EXPECT_EQ(def->GetSize().y, -1.0f);
    EXPECT_TRUE(def->IsAutoSizeX());
    EXPECT_TRUE(def->IsAutoSizeY());
    EXPECT_EQ(def->GetScale().x, 1.0f);
    EXPECT_EQ(def->GetScaleReferenceX(), -1.0f);
    EXPECT_EQ(def->GetPivot(), TOP_LEFT);
    // This is the value for no bound key; a key name that is unknown gives it as well.
    EXPECT_EQ(def->GetBindedKey(), 256);
    EXPECT_EQ(def->GetLogicButton(), 0);
    // -1 is the handle for no bank.
    EXPECT_EQ(def->GetSoundBank(), -1);
    EXPECT_EQ(def->GetSoundBankPath(), "");
    EXPECT_TRUE(def->GetChildDefs().empty());
}

TEST(GUIControlDef, CommonKeysAreRead)
{
    CGUIManager manager;
    // Values such as priority 7 for 0 or visible 0 for 1 lie away from the defaults, so a key that
    // was not read would show.
    STree def(GUITest::ReadTree(manager, R"(
*TYPE "NULL" *NAME "Panel" *PRIORITY 7 *VISIBLE 0 *ENABLE 0 *IGNORE_PARENT_COLOR 1 *IGNORE_PARENT_VISIBLE 1
*SCALE_TO_GAME_RESOLUTION 1 *SCALE_REFERENCE_X 640 *ONLY_VISIBLE_WITH_GAMEPAD 1 *ONLY_VISIBLE_WITHOUT_GAMEPAD 1
*CAPTURE_GAMEPAD_INPUT 1 *COLOR_R 0.5 *COLOR_G 0.25 *COLOR_B 0.125 *COLOR_A 0.75 *FADER 0.5
*POS_X 10 *POS_Y -20 *ROT 45 *SIZE_X 100 *SIZE_Y 50 *SCALE_X 2 *SCALE_Y 3 *PIVOT "CENTER"
*PARENT_PIVOT "BOTTOM_RIGHT" *DRAGGABLE 1 *ISDRAGTARGET 1 *BINDED_KEY "KEY_ESCAPE" *LOGIC_PARAM1 4
*LOGIC_PARAM2 5 *LOGIC_PARAM3 -6 *SEND_PULSED_EVENT 1 *HELPTOOLTIP "HELP_KEY" *IGNORE_CURSOR 1
)"));
    ASSERT_NE(def.def, nullptr);
    EXPECT_EQ(def->GetName(), "Panel");
    EXPECT_EQ(def->GetPriority(), 7);
    EXPECT_FALSE(def->IsVisible());
    EXPECT_FALSE(def->IsEnabled());
    EXPECT_TRUE(def->IgnoresParentColor());
    EXPECT_TRUE(def->IgnoresParentVisible());
    EXPECT_TRUE(def->ScalesToResolution());
    // Scaling to the resolution and taking the resolution as size are separate keys, and setting
    // the first must not switch on the second.
    EXPECT_FALSE(def->SizesToResolution());
    EXPECT_EQ(def->GetScaleReferenceX(), 640.0f);
    EXPECT_TRUE(def->IsOnlyWithGamepad());
    EXPECT_TRUE(def->IsOnlyWithoutGamepad());
    EXPECT_TRUE(def->CapturesGamepadInput());
    EXPECT_FLOAT_EQ(def->GetColor().g, 0.25f);
    EXPECT_FLOAT_EQ(def->GetColor().a, 0.75f);
    EXPECT_FLOAT_EQ(def->GetFader(), 0.5f);
    EXPECT_EQ(def->GetPosition().y, -20.0f);
    EXPECT_EQ(def->GetRotation(), 45.0f);
    EXPECT_EQ(def->GetSize().x, 100.0f);
    EXPECT_FALSE(def->IsAutoSizeX());
    EXPECT_EQ(def->GetScale().y, 3.0f);
    EXPECT_EQ(def->GetPivot(), CENTER);
    EXPECT_EQ(def->GetParentPivot(), BOTTOM_RIGHT);
    EXPECT_TRUE(def->IsDraggable());
    EXPECT_TRUE(def->IsDragTarget());
    // The name is turned into a key code while reading: "KEY_ESCAPE" becomes 27.
    EXPECT_EQ(def->GetBindedKey(), 27);
    EXPECT_EQ(def->GetLogicParam1(), 4u);
    EXPECT_EQ(def->GetLogicParam2(), 5u);
    EXPECT_TRUE(def->SendsPulsedEvent());
    EXPECT_EQ(def->GetHelpTooltip(), "HELP_KEY");
    EXPECT_TRUE(def->IgnoresCursor());
    // Names outside the tables give entry 0.
    STree unknown(GUITest::ReadTree(manager, "*TYPE \"SPINNER\" *PIVOT \"MIDDLE\" *BINDED_KEY \"KEY_NOPE\"\n"));
    ASSERT_NE(unknown.def, nullptr);
    EXPECT_EQ(unknown->GetType(), CONTROL_TYPE_NULL);
    EXPECT_EQ(unknown->GetPivot(), TOP_LEFT);
    EXPECT_EQ(unknown->GetBindedKey(), 256);
}

TEST(GUIControlDef, SizesAndTheirAutoFlags)
{
    CGUIManager manager;
    // Set before any text is read, because the resolution is copied into the size at that moment.
    ASSERT_TRUE(manager.SetResolution(800, 600));
    struct SCase {
        const char* keys;
        float x, y;
        bool autoX, autoY;
    };
    // An axis is automatic when its size is negative, so -0.5 counts as automatic and 0 is a real,
    // fixed size. The resolution only replaces the default of -1: a size key still wins on its own
    // axis, as in the fifth case, where x is 800 and -2 makes y automatic again.
    const SCase cases[] = {
        {"// no size keys", -1, -1, true, true},
        {"*SIZE_X 0 *SIZE_Y 10", 0, 10, false, false},
        {"*SIZE_X -0.5", -0.5f, -1, true, true},
        {"*SET_SIZE_TO_GAME_RESOLUTION 1", 800, 600, false, false},
        {"*SET_SIZE_TO_GAME_RESOLUTION 1 *SIZE_Y -2", 800, -2, false, true},
        // The resolution flag is read before the sizes whatever the order in the file.
        {"*SIZE_X 5 *SET_SIZE_TO_GAME_RESOLUTION 1", 5, 600, false, false},
    };
    for (const SCase& c : cases) {
        STree def(GUITest::ReadTree(manager, c.keys));
        ASSERT_NE(def.def, nullptr) << c.keys;
        EXPECT_EQ(def->GetSize().x, c.x) << c.keys;
        EXPECT_EQ(def->GetSize().y, c.y) << c.keys;
        EXPECT_EQ(def->IsAutoSizeX(), c.autoX) << c.keys;
        EXPECT_EQ(def->IsAutoSizeY(), c.autoY) << c.keys;
    }
}

TEST(GUIControlDef, SelectedColourDefaultsToTheColourPerChannel)
{
    CGUIManager manager;
    // One selected channel is enough to set the flag. Green is taken from its own key, and the
    // other three fall back to the normal colour.
    STree one(GUITest::ReadTree(manager, "*COLOR_R 0.1 *COLOR_G 0.2 *COLOR_B 0.3 *COLOR_A 0.4 *SELECTED_COLOR_G 0.9"));
    ASSERT_NE(one.def, nullptr);
    EXPECT_TRUE(one->HasSelectedColor());
    EXPECT_FLOAT_EQ(one->GetSelectedColor().r, 0.1f);
    EXPECT_FLOAT_EQ(one->GetSelectedColor().g, 0.9f);
    EXPECT_FLOAT_EQ(one->GetSelectedColor().b, 0.3f);
    EXPECT_FLOAT_EQ(one->GetSelectedColor().a, 0.4f);
    STree none(GUITest::ReadTree(manager, "*COLOR_R 0.1"));
    ASSERT_NE(none.def, nullptr);
    EXPECT_FALSE(none->HasSelectedColor());
    // The flag is off, yet the getter still gives the normal colour, so a caller need not test the
    // flag before reading it.
    EXPECT_FLOAT_EQ(none->GetSelectedColor().r, 0.1f);
}

TEST(GUIControlDef, ChildrenAreKeyedByNameWithGeneratedNamesAndFirstOneWins)
{
    CGUIManager manager;
    // Every generated name comes from the one running counter.
    const std::string before = manager.GenerateDefaultName();
    EXPECT_EQ(before, "DEFAULT_CONTROL_0");
    // Traced through: the first "A" is kept, the first unnamed child becomes number 1, the second
    // "A" is dropped and the next unnamed child becomes number 2. "Fancy" and the credits have no
    // classes and vanish, children included. The unknown type word counts as "NULL", so "Plain"
    // stays.
    STree def(GUITest::ReadTree(manager, R"(
*NAME "Root"
*CHILDREN {
    { *NAME "A" *PRIORITY 1 *CHILDREN { { *NAME "Deep" } } }
    { *PRIORITY 2 }
    { *NAME "A" *PRIORITY 3 }
    { *PRIORITY 4 }
    { *TYPE "FANCY" *NAME "Fancy" *CHILDREN { { *NAME "Lost" } } }
    { *TYPE "CREDITS" }
    { *TYPE "nonsense" *NAME "Plain" }
}
)"));
    ASSERT_NE(def.def, nullptr);
    std::vector<std::string> names;
    for (const auto& [key, child] : def->GetChildDefs())
        names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "DEFAULT_CONTROL_1", "DEFAULT_CONTROL_2", "Plain"}));
    ASSERT_NE(def->FindChildDef("A"), nullptr);
    // Priority 1 is that of the first "A"; the second would have brought 3.
    EXPECT_EQ(def->FindChildDef("A")->GetPriority(), 1);
    EXPECT_NE(def->FindChildDef("A")->FindChildDef("Deep"), nullptr);
    EXPECT_EQ(def->FindChildDef("DEFAULT_CONTROL_1")->GetPriority(), 2);
    EXPECT_EQ(def->FindChildDef("DEFAULT_CONTROL_2")->GetPriority(), 4);
    // The generated name is the key only: the definition's own name stays empty.
    EXPECT_EQ(def->FindChildDef("DEFAULT_CONTROL_1")->GetName(), "");
    EXPECT_EQ(def->FindChildDef("Fancy"), nullptr);
    EXPECT_EQ(def->FindChildDef("Missing"), nullptr);
    // The parent holds the only reference of each child.
    EXPECT_EQ(def->FindChildDef("A")->GetRefCount(), 1);
    // The counter went from 2 to 3, so the dropped children, the unnamed credits among them, used
    // up no name.
    EXPECT_EQ(manager.GenerateDefaultName(), "DEFAULT_CONTROL_3");

    // AddChildDef refuses null and taken names, and takes a reference otherwise.
    CControlDef* extra = CreateControlDef(&manager, CONTROL_TYPE_NULL);
    EXPECT_FALSE(def->AddChildDef(nullptr));
    EXPECT_TRUE(def->AddChildDef(extra));
    // One reference is the test's and one the parent's. The definition has no name, so it is filed
    // under the next generated one, number 4.
    EXPECT_EQ(extra->GetRefCount(), 2);
    EXPECT_TRUE(def->FindChildDef("DEFAULT_CONTROL_4") == extra);
    extra->Release();
}

TEST(GUIControlDef, KindWithoutClassesAtTheRootGivesNoTree)
{
    CGUIManager manager;
    // The whole tree is given up, not only the root: the child block inside does not come back in
    // its place.
    for (const char* type : {"FANCY", "BUTTON_CONTAINER", "FANCY_LOGO", "CREDITS"})
        EXPECT_EQ(GUITest::ReadTree(manager, std::string("*TYPE \"") + type + "\" *CHILDREN { { } }"), nullptr)
            << type;
    // An empty node is refused in the same way.
    EXPECT_EQ(ReadControlDefTree(&manager, DefinitionBlock::CDefNodeRef()), nullptr);
}

TEST(GUIControlDef, ReadingAgainDropsTheChildren)
{
    CGUIManager manager;
    STree def(GUITest::ReadTree(manager, "*NAME \"R\" *CHILDREN { { *NAME \"A\" } }"));
    ASSERT_NE(def.def, nullptr);
    CControlDef* child = def->FindChildDef("A");
    ASSERT_NE(child, nullptr);
    // The extra reference keeps the child alive after its parent lets go, so that its count can
    // still be read.
    child->AddRef();
    def->Read(DefTest::Parse("*NAME \"Again\""));
    EXPECT_EQ(def->GetName(), "Again");
    EXPECT_TRUE(def->GetChildDefs().empty());
    // Down from 2 to 1: reading again gave back the parent's reference exactly once.
    EXPECT_EQ(child->GetRefCount(), 1);
    child->Release();
}

TEST(GUIControlDef, LayoutsNestedTooDeepAreCutAtTheLimit)
{
    CGUIManager manager;
    std::string text;
    const std::uint32_t levels = kMaxControlTreeDepth + 10;
    // Each level opens two braces, one for the list of children and one for the child's own block,
    // and the second loop closes both. The text is 10 levels deeper than the limit.
    for (std::uint32_t i = 0; i < levels; ++i)
        text += "*NAME \"L" + std::to_string(i) + "\" *CHILDREN { {\n";
    for (std::uint32_t i = 0; i < levels; ++i)
        text += "} }\n";
    STree def(GUITest::ReadTree(manager, text));
    ASSERT_NE(def.def, nullptr);
    std::uint32_t depth = 1;
    // Each definition has a single child, so following the first one walks the whole chain.
    // Counting starts at 1 because the root is a level too.
    for (const CControlDef* at = def.def; !at->GetChildDefs().empty(); at = at->GetChildDefs().begin()->second)
        ++depth;
    EXPECT_EQ(depth, kMaxControlTreeDepth);
}

// Gives the definitions a real bank in a pack and an audio manager without a device. The pack is
// written first, so the bank is there to be found once definitions are read.
class GUISoundBankDef : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        WritePack({{"SoundBanks/Panel.def", "*NODES { { *NAME \"ON_VISIBLE\" } }\n"}});
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        banks = GetSoundBankManager();
        ASSERT_NE(banks, nullptr);
    }
    void TearDown() override
    {
        DestroyAudioManager();
        DataFolderTest::TearDown();
    }
    // Borrowed from the audio manager and valid until TearDown destroys that.
    Audio::CSoundBankManager* banks = nullptr;
};

TEST_F(GUISoundBankDef, TheBankIsHeldUntilClearedAndNoneMeansNone)
{
    CGUIManager manager;
    STree def(GUITest::ReadTree(manager, "*SOUND_BANK \"SoundBanks/Panel.def\""));
    ASSERT_NE(def.def, nullptr);
    const std::int32_t handle = def->GetSoundBank();
    ASSERT_NE(handle, -1);
    // The definition is the one holder of the bank, so the counts below show its references
    // directly.
    EXPECT_EQ(banks->GetResource(handle)->GetRefCount(), 1);

    // Without the key the previous path is the default: read again, the bank
    // is given back and taken once more.
    def->Read(DefTest::Parse("*NAME \"Again\""));
    EXPECT_EQ(def->GetSoundBankPath(), "SoundBanks/Panel.def");
    ASSERT_NE(def->GetSoundBank(), -1);
    // A second reading that did not give back the first reference would leave the count at 2.
    EXPECT_EQ(banks->GetResource(def->GetSoundBank())->GetRefCount(), 1);

    def->Read(DefTest::Parse("*SOUND_BANK \"NONE\""));
    EXPECT_EQ(def->GetSoundBank(), -1);
    // "NONE" gave back the last reference, and with it the bank left the manager.
    EXPECT_EQ(banks->Find("SoundBanks/Panel.def"), -1);

    STree missing(GUITest::ReadTree(manager, "*SOUND_BANK \"SoundBanks/Missing.def\""));
    ASSERT_NE(missing.def, nullptr);
    // A bank that cannot be loaded costs the definition its sounds and nothing else.
    EXPECT_EQ(missing->GetSoundBank(), -1);
}

TEST_F(GUISoundBankDef, ControlsMakeTheirOwnInstanceOfTheBank)
{
    CGUIManager manager;
    CControl* control = GUITest::BuildTree(manager, "*SOUND_BANK \"SoundBanks/Panel.def\"");
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->GetSoundBank(), nullptr);
    EXPECT_TRUE(control->GetSoundBank()->IsBound());
    // Controls are visible by default, so this one is hidden first to make the next call a real
    // appearance.
    control->SetVisible(false);
    control->SetVisible(true); // plays "ON_VISIBLE"
    control->Release();
    // Nothing else held the bank, so releasing the control frees it, along with whatever hold its
    // definition had.
    EXPECT_EQ(banks->Find("SoundBanks/Panel.def"), -1);

    CControl* silent = GUITest::BuildTree(manager, "*SOUND_BANK \"NONE\"");
    ASSERT_NE(silent, nullptr);
    // With no bank there is no instance either, so code that plays a sound must expect null here.
    EXPECT_EQ(silent->GetSoundBank(), nullptr);
    silent->SetVisible(true);
    silent->Release();
}
