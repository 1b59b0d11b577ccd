// The GUI manager as the service of the wrapped trees and the boxes: Init's
// order and failures, layouts shared between wrappers, the box queues and
// their order, the resolution change, the listener registry and the help
// tooltip and its looked-up text.

#include "core/TextTable.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "gui/controls/Label.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace GUI;
using GUITest::CProbe;

namespace {

// A box whose root is a probe covering (0, 0) to (100, 100).
class CTestBox : public CMsgBox {
public:
    // The base gets null as its second argument and the root is set here instead, so these boxes
    // need no layout file. The log and the flag may both be null; a flag that is given must
    // outlive the box, since the destructor writes to it.
    CTestBox(CGUIManager* manager, std::int32_t boxPriority, const std::string& name, std::vector<std::string>* log,
             bool* deleted = nullptr)
        : CMsgBox(manager, nullptr, boxPriority), deleted(deleted)
    {
        auto* probe = new CProbe(manager, name, log);
        probe->Place(CVector2(0, 0), CVector2(100, 100));
        // Lets the front box use up a key press, which the input order test depends on.
        probe->consumeKeys = true;
        root = probe;
    }
    // The manager deletes the boxes, so this flag is how a test learns when that happened without
    // touching a dead pointer.
    ~CTestBox() override
    {
        if (deleted)
            *deleted = true;
    }

private:
    bool* deleted;
};

class GUIService : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{"GUI/Panel.gui", "*NAME \"Panel\" *CHILDREN { { *NAME \"A\" } }\n"}});
        ASSERT_TRUE(manager.Init());
    }
    std::int32_t Count(std::int32_t handle) { return manager.GetResource(handle)->GetRefCount(); }
    // Shared by the probes of a test, which append entries such as "input:High". One list for
    // several boxes is what makes their relative order visible.
    std::vector<std::string> log;
};

} // namespace

TEST_F(GUIService, InitLoadsTheFontTheBoxLayoutsAndTheTooltip)
{
    EXPECT_NE(manager.GetDefaultFont(), -1);
    for (int i = 0; i < CGUIManager::kMsgBoxLayoutCount; ++i) {
        ASSERT_NE(manager.GetMsgBoxLayout(i), -1) << i;
        // The slots follow the order of the path table, so index i must hold the layout named by
        // path i.
        EXPECT_EQ(manager.GetResource(manager.GetMsgBoxLayout(i))->GetName(), CGUIManager::kMsgBoxLayouts[i]);
    }
    ASSERT_NE(manager.GetHelpTooltip(), nullptr);
    EXPECT_FALSE(manager.GetHelpTooltip()->IsVisible());
    ASSERT_NE(manager.GetDragIcon(), nullptr);
    EXPECT_EQ(manager.GetDragIcon()->GetControlType(), GUI::CONTROL_TYPE_BITMAP);
    EXPECT_FALSE(manager.GetDragIcon()->IsVisible());
    manager.Shutdown();
    // Each slot must go back to -1, so that no handle from before the shutdown can be taken for a
    // loaded layout.
    for (int i = 0; i < CGUIManager::kMsgBoxLayoutCount; ++i)
        EXPECT_EQ(manager.GetMsgBoxLayout(i), -1);
    EXPECT_EQ(manager.GetDefaultFont(), -1);
    EXPECT_EQ(manager.GetHelpTooltip(), nullptr);
}

TEST_F(GUIService, TwoLoadsOfALayoutShareItAndEachWrapperLeavesTheListWhenDeleted)
{
    std::unique_ptr<CGUIControlWrapper> first(manager.LoadGUI("GUI/Panel.gui"));
    std::unique_ptr<CGUIControlWrapper> second(manager.LoadGUI("GUI/Panel.gui"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetControl(), second->GetControl());
    const std::int32_t handle = manager.Find("GUI/Panel.gui");
    ASSERT_NE(handle, -1);
    // One reference per wrapped tree; the loads leave none of their own behind.
    EXPECT_EQ(Count(handle), 2);
    EXPECT_EQ(first->GetControl()->GetRefCount(), 1);
    EXPECT_EQ(manager.GetWrapperCount(), 2u);
    EXPECT_EQ(manager.LoadGUI("GUI/Missing.gui"), nullptr);
    // The count constant is not itself a control type, so nothing is made for it.
    EXPECT_EQ(manager.CreateWrappedControl(CONTROL_TYPE_COUNT), nullptr);
    EXPECT_EQ(manager.CreateFromDef(nullptr), nullptr);
    // The three failed calls above must not add an entry to the wrapper list.
    EXPECT_EQ(manager.GetWrapperCount(), 2u);

    // Deleting the wrapper also lets go of its control, and with it that tree's reference on the
    // layout: 2 becomes 1 here and 0 after the second reset.
    first.reset();
    EXPECT_EQ(manager.GetWrapperCount(), 1u);
    EXPECT_EQ(Count(handle), 1);
    second.reset();
    EXPECT_EQ(manager.GetWrapperCount(), 0u);
    EXPECT_EQ(manager.Find("GUI/Panel.gui"), -1);
}

TEST_F(GUIService, ABoxOpenedAndClosedInOneFrameIsNeverSeenAndIsDeletedAtTheNextUpdate)
{
    bool deleted = false;
    // Not held by a smart pointer, because the manager deletes the box once it is queued.
    auto* box = new CTestBox(&manager, 0, "Box", &log, &deleted);
    manager.QueueMsgBoxOpen(box);
    manager.CloseMsgBox(box);
    manager.CloseMsgBox(nullptr);
    // Closing only marks the box for removal. It still exists until the next Update, so code that
    // closes a box may finish using it in the same frame.
    EXPECT_FALSE(deleted);
    manager.Update(0.1f);
    manager.Render();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(manager.GetOpenMsgBoxCount(), 0u);
    // The probe logs updates, renders and input, so an empty log shows that the box was removed
    // before any of them reached it.
    EXPECT_TRUE(log.empty());
}

TEST_F(GUIService, BoxesTakeInputByPriorityAndTheHighestIsDrawnLast)
{
    // Queued as 1, 5, 3, which is neither rising nor falling, so the order checked below can come
    // only from the priorities.
    for (const auto& [priority, name] : std::vector<std::pair<int, std::string>>{{1, "Low"}, {5, "High"}, {3, "Mid"}})
        manager.QueueMsgBoxOpen(new CTestBox(&manager, priority, name, &log));
    // Not open before the update processes the queue.
    EXPECT_FALSE(manager.HandleInput(GUITest::MakeEvent(EV_KEY_PRESSED, 'K')));
    EXPECT_TRUE(log.empty());
    manager.Update(0.0f);
    ASSERT_EQ(manager.GetOpenMsgBoxCount(), 3u);

    // Opening and updating the boxes has written to the log. It is cleared before each phase so
    // that the exact comparisons see that phase alone.
    log.clear();
    EXPECT_TRUE(manager.HandleInput(GUITest::MakeEvent(EV_KEY_PRESSED, 'K')));
    // "High" uses up the key, so the boxes below it are told to reset instead of receiving the
    // input.
    EXPECT_EQ(log, (std::vector<std::string>{"input:High", "reset:Mid", "reset:Low"}));
    log.clear();
    manager.Render();
    // The reverse of the input order: what is drawn last ends up on top, and that is the box asked
    // for input first.
    EXPECT_EQ(log, (std::vector<std::string>{"render:Low", "render:Mid", "render:High"}));
    log.clear();
    manager.Update(0.0f);
    // Every box is updated; the synthetic cursor move went to each first.
    for (const char* name : {"Low", "Mid", "High"})
        EXPECT_NE(std::find(log.begin(), log.end(), std::string("update:") + name), log.end()) << name;
}

TEST_F(GUIService, ShutdownDeletesTheBoxesNobodyClosed)
{
    bool deleted[2] = {false, false};
    manager.QueueMsgBoxOpen(new CTestBox(&manager, 0, "Open", nullptr, &deleted[0]));
    manager.Update(0.0f);
    // No Update follows, so this box is still waiting in the queue at Shutdown while the other is
    // already open. Both places have to be emptied.
    manager.QueueMsgBoxOpen(new CTestBox(&manager, 0, "Queued", nullptr, &deleted[1]));
    manager.Shutdown();
    EXPECT_TRUE(deleted[0]);
    EXPECT_TRUE(deleted[1]);
}

TEST_F(GUIService, ANewResolutionReLaysOutTheRootTheBoxesAndEveryWrappedTree)
{
    std::unique_ptr<CGUIControlWrapper> wrapper(manager.CreateWrappedControl(CONTROL_TYPE_NULL));
    ASSERT_NE(wrapper, nullptr);
    CProbe* part = GUITest::AddProbe(*wrapper->GetControl(), "Part", CVector2(), CVector2(10, 10));
    auto* box = new CTestBox(&manager, 0, "Box", nullptr);
    // The cast holds because the test box always makes its root a probe.
    auto* boxRoot = static_cast<CProbe*>(box->GetRoot());
    manager.QueueMsgBoxOpen(box);
    manager.Update(0.0f);

    const std::uint32_t width = manager.GetScreenWidth();
    const std::uint32_t height = manager.GetScreenHeight();
    // Setting the current size succeeds but tells nobody, so both counters stay at 0.
    EXPECT_TRUE(manager.SetResolution(width, height));
    EXPECT_EQ(part->resolutionChanges, 0);
    EXPECT_EQ(boxRoot->resolutionChanges, 0);

    EXPECT_TRUE(manager.SetResolution(800, 600));
    // Exactly 1: a tree reached by two routes during the change would count twice.
    EXPECT_EQ(part->resolutionChanges, 1);
    EXPECT_EQ(boxRoot->resolutionChanges, 1);
    EXPECT_EQ(manager.GetRoot()->GetAbsoluteSize().x, 800.0f);
    EXPECT_EQ(manager.GetRoot()->GetAbsoluteSize().y, 600.0f);
    EXPECT_EQ(manager.GetRoot()->GetAbsolutePosition().x, 0.0f);
}

TEST_F(GUIService, ListenersRegisterOnceAndOnesAddedDuringABroadcastHearIt)
{
    GUITest::CEventLog first, second, late;
    manager.AddEventListener(nullptr);
    manager.AddEventListener(&first);
    // The second registration is ignored. Otherwise this listener would hear the first broadcast
    // twice and the size check would find 2.
    manager.AddEventListener(&first);
    manager.AddEventListener(&second);
    first.onEvent = [&](const SGUIEvent&) { manager.AddEventListener(&late); };
    manager.SendGUIEvent(SGUIEvent(nullptr, GUI_EVENT_ACTIVATE, 2));
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 1u);
    // Fatal on failure, because the next line indexes the first event.
    ASSERT_EQ(late.events.size(), 1u);
    EXPECT_EQ(late.events[0].value, 2);

    // A listener leaving during the broadcast: the one after it is skipped
    // for this event, as the walk goes by index.
    first.onEvent = [&](const SGUIEvent&) { manager.RemoveEventListener(&first); };
    // The list is first, second, late. At index 0 the first removes itself, which moves second to
    // 0 and late to 1. The walk goes on to index 1, so late hears the event and second does not.
    manager.SendGUIEvent(SGUIEvent(nullptr, GUI_EVENT_ACTIVATE, 3));
    EXPECT_EQ(first.events.size(), 2u);
    EXPECT_EQ(second.events.size(), 1u);
    EXPECT_EQ(late.events.size(), 2u);
    manager.RemoveEventListener(&second);
    // Removing a listener that is no longer registered does nothing.
    manager.RemoveEventListener(&second);
    manager.SendGUIEvent(SGUIEvent(nullptr, GUI_EVENT_ACTIVATE, 4));
    EXPECT_EQ(second.events.size(), 1u);
    EXPECT_EQ(late.events.size(), 3u);
}

TEST(GUIEvent, ParametersAreCopiedAndNullGivesAnEmptyMap)
{
    CParamMap params;
    params.SetUInt("SLOT", 7);
    SGUIEvent event(nullptr, GUI_EVENT_SLOT_DROP, 0, &params);
    // Changed after the event was built. The event still answers 7, so a sender may reuse or drop
    // its map once the event exists.
    params.SetUInt("SLOT", 9);
    EXPECT_EQ(event.GetParams().GetUInt("SLOT", 0), 7u);
    // With no parameters given, the event still hands out a map that can be read, so listeners
    // need no null check.
    SGUIEvent empty(nullptr, GUI_EVENT_ACTIVATE, 1, nullptr);
    EXPECT_EQ(empty.GetParams().GetCount(), 0u);
}

TEST_F(GUIService, TheTooltipFitsItsTextAndOnlyItsOwnerHidesIt)
{
    CControl* tooltip = manager.GetHelpTooltip();
    ASSERT_NE(tooltip, nullptr);
    // The owner is only compared by identity; the two probes exist to be told apart.
    CProbe owner(&manager, "Owner");
    CProbe other(&manager, "Other");
    manager.ShowHelpTooltip("TEXT_HELP", &owner);
    EXPECT_TRUE(tooltip->IsVisible());
    // The text's size (60 x 12 in the test layout) plus the margins.
    EXPECT_EQ(tooltip->FindChild("TooltipBack")->GetSize().x, 80.0f);
    // The margins add 20 to the width and 8 to the height: 60 + 20 is 80 and 12 + 8 is 20.
    EXPECT_EQ(tooltip->FindChild("TooltipBack")->GetSize().y, 20.0f);
    // Above the cursor (no input manager: the origin).
    EXPECT_EQ(tooltip->GetPosition().y, -30.0f);
    // Neither another control nor null counts as the owner, so a control that loses the cursor
    // late cannot hide a tooltip that now belongs to a different one.
    manager.HideHelpTooltip(&other);
    manager.HideHelpTooltip(nullptr);
    EXPECT_TRUE(tooltip->IsVisible());
    manager.HideHelpTooltip(&owner);
    EXPECT_FALSE(tooltip->IsVisible());
}

TEST_F(GUIService, PadFlagsAndTextFocusAreKeptForGameCode)
{
    manager.SetPadFlag(3, 42);
    manager.SetPadFlag(4, 1);
    // A negative index must not write anywhere: flags 3 and 0 still read 42 and 0 afterwards.
    manager.SetPadFlag(-1, 1);
    EXPECT_EQ(manager.GetPadFlag(3), 42);
    EXPECT_EQ(manager.GetPadFlag(0), 0);
    EXPECT_EQ(GetGUIManagerInstance(), GetGUIManager());
}

namespace {

// One row says which files go into the pack, and from that the test works out what Init should do.
struct SInitCase {
    bool font;
    int layouts;
    bool tooltip;
};

// Field by field: gtest would otherwise print the padding bytes as well.
void PrintTo(const SInitCase& c, std::ostream* os)
{
    *os << "{font " << c.font << ", layouts " << c.layouts << ", tooltip " << c.tooltip << "}";
}

// Built on the texture fixture and not on the manager fixture, so that each case can write its own
// choice of files before Init runs.
class GUIServiceInit : public TexturesTest::TextureManagerFixture, public testing::WithParamInterface<SInitCase> {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    CGUIManager manager;
};

} // namespace

TEST_P(GUIServiceInit, InitNeedsTheFontAndEveryBoxLayoutButNotTheTooltip)
{
    const SInitCase& c = GetParam();
    GUITest::PackFiles files = GUITest::ManagerFiles(c.font, c.layouts);
    // Relies on the tooltip being the last entry of the list. If another file were added after it,
    // this would drop the wrong one.
    if (!c.tooltip)
        files.pop_back();
    WritePack(files);
    // The tooltip is left out on purpose: a pack without it still makes Init succeed, just with no
    // tooltip.
    const bool complete = c.font && c.layouts == CGUIManager::kMsgBoxLayoutCount;
    EXPECT_EQ(manager.Init(), complete);
    EXPECT_EQ(manager.IsInitialised(), complete);
    EXPECT_EQ(manager.GetRoot() != nullptr, complete);
    EXPECT_EQ(manager.GetDefaultFont() != -1, complete);
    EXPECT_EQ(manager.GetHelpTooltip() != nullptr, complete && c.tooltip);
    if (!complete) {
        // A failed Init keeps nothing it had loaded.
        EXPECT_EQ(manager.Find(CGUIManager::kMsgBoxLayouts[0]), -1);
        // The rows that have the font but too few layouts matter most here, since the font can
        // load before Init fails and then has to be given back.
        EXPECT_EQ(rasterizer->GetFontManager()->Find(CGUIManager::kDefaultFontPath), -1);
    }
    // Also runs after a failed Init, so Shutdown has to cope with a manager that holds nothing.
    manager.Shutdown();
}

// The 5 has to equal the number of box layouts. If that number grew to 6, no row would count as
// complete and a successful Init would go untested.
INSTANTIATE_TEST_SUITE_P(Cases, GUIServiceInit,
                         testing::Values(SInitCase{true, 5, true}, SInitCase{true, 5, false}, SInitCase{false, 5, true},
                                         SInitCase{true, 0, true}, SInitCase{true, 1, true}, SInitCase{true, 2, true},
                                         SInitCase{true, 3, true}, SInitCase{true, 4, true}),
                         [](const testing::TestParamInfo<SInitCase>& info) {
                             // Googletest wants unique names made of letters and digits, so all
                             // three fields go in: the second row becomes "FontLayouts5NoTooltip".
                             return std::string(info.param.font ? "Font" : "NoFont") + "Layouts" +
                                    std::to_string(info.param.layouts) + (info.param.tooltip ? "Tooltip" : "NoTooltip");
                         });

namespace {

// A tooltip whose text is a label sized to its text, over a text table.
class GUITooltipText : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Written under the path the manager loads its tooltip from, so Init builds the tooltip
        // from this text.
        WritePack({{CGUIManager::kHelpTooltipPath,
                    "*CHILDREN { { *NAME \"TooltipBack\" } { *TYPE \"LABEL\" *NAME \"TooltipText\" *TEXT \"\""
                    " *SIZE_X -1 *SIZE_Y -1 } }\n"}});
        ASSERT_TRUE(CreateTextTable());
        (*GetTextTable())["TEXT_HELP"] = u"AAA";
        ASSERT_TRUE(manager.Init());
    }
    // The reverse of SetUp: the text table stays until the manager fixture has been torn down.
    void TearDown() override
    {
        ManagerFixture::TearDown();
        DestroyTextTable();
    }
};

} // namespace

TEST_F(GUITooltipText, TheTextIsLookedUpAndTheBackingFitsIt)
{
    CControl* tooltip = manager.GetHelpTooltip();
    ASSERT_NE(tooltip, nullptr);
    CProbe owner(&manager, "Owner");
    manager.ShowHelpTooltip("TEXT_HELP", &owner);
    // The cast gives null if the layout's TYPE did not produce a label, and the check below then
    // ends the test before the pointer is used.
    auto* text = dynamic_cast<CLabel*>(tooltip->FindChild("TooltipText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), u"AAA");
    // Three letters of 8 in the test font, plus the margins.
    EXPECT_EQ(text->GetSize().x, 24.0f);
    // 3 letters of 8 make 24, and the width margin of 20 brings the backing to 44.
    EXPECT_EQ(tooltip->FindChild("TooltipBack")->GetSize().x, 44.0f);
    // Measured against the label's own height, so the check does not depend on the line height of
    // the test font.
    EXPECT_EQ(tooltip->FindChild("TooltipBack")->GetSize().y, text->GetSize().y + 8.0f);
}
