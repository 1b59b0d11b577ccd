// The GUI manager as the layout resource manager and control-tree factory:
// layouts loaded from packs and shared, trees instantiated from them holding
// the layout, failures that leave nothing behind, and the program's instance
// with its screen-sized root.

#include "gui/Control.h"
#include "gui/ControlDef.h"
#include "gui/GUIDef.h"
#include "gui/GUIManager.h"
#include "tests/core/defs/DefTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace GUI;

namespace {

// "Title" is a leaf, while "Play" and "Quit" sit one level further down, so the tests reach them
// through "Buttons". The root's SIZE_X of 300 is read back later as the width of the control built
// from it.
constexpr const char* kMenu = R"(
*TYPE "NULL" *NAME "Menu" *SIZE_X 300 *SIZE_Y 200
*CHILDREN {
    { *NAME "Title" *PRIORITY 2 }
    { *NAME "Buttons" *CHILDREN { { *NAME "Play" } { *NAME "Quit" } } }
}
)";

class GUILayouts : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Menu.gui is the layout that loads. Fancy.gui is present in the pack but is refused,
        // which separates a failed load from a missing file. Order.gui lists "B" before "A", so
        // file order and name order give different results.
        WritePack({{"GUI/Menu.gui", kMenu},
                   {"GUI/Fancy.gui", "*TYPE \"FANCY\" *CHILDREN { { *NAME \"A\" } }\n"},
                   {"GUI/Order.gui", "*CHILDREN { { *NAME \"B\" *CHILDREN { { } } } { *NAME \"A\" *CHILDREN { { } } } }\n"}});
        ASSERT_TRUE(manager.Init());
    }
    // The resource is dereferenced without a check, so pass only a handle that is still loaded.
    std::int32_t Count(std::int32_t handle) { return manager.GetResource(handle)->GetRefCount(); }
};

using GUIManagerInstance = GUITest::ManagerFixture;

// Skips the 16 characters of the prefix by length alone, so the name must be a generated one:
// "DEFAULT_CONTROL_12" gives 12. Comparing numbers matters because as text "10" would sort before
// "9".
std::uint32_t GeneratedNumber(const std::string& name)
{
    return static_cast<std::uint32_t>(std::strtoul(name.c_str() + std::string("DEFAULT_CONTROL_").size(), nullptr, 10));
}

} // namespace

TEST_F(GUILayouts, ALayoutLoadsOnceUnderItsNormalisedName)
{
    const std::int32_t handle = manager.Acquire("GUI/Menu.gui");
    ASSERT_NE(handle, -1);
    CGUIDef* layout = manager.GetResource(handle);
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->IsReady());
    EXPECT_EQ(layout->GetKind(), 24);
    EXPECT_EQ(layout->GetName(), "GUI/Menu.gui");
    ASSERT_NE(layout->GetRootDef(), nullptr);
    EXPECT_EQ(layout->GetRootDef()->GetName(), "Menu");
    EXPECT_NE(layout->GetRootDef()->FindChildDef("Buttons")->FindChildDef("Quit"), nullptr);
    // Case and slash direction do not make a different layout: this finds the entry already loaded
    // and adds a reference to it.
    EXPECT_EQ(manager.Acquire("gui\\MENU.gui"), handle);
    EXPECT_EQ(Count(handle), 2);
    // Each Acquire is paired with one Release. The count goes from 2 to 1 to 0, and only the last
    // step takes the layout out of the manager.
    manager.Release(handle);
    manager.Release(handle);
    EXPECT_EQ(manager.Find("GUI/Menu.gui"), -1);
}

TEST_F(GUILayouts, TwoInstancesShareTheLayoutAndKeepItLoaded)
{
    const std::int32_t handle = manager.Acquire("GUI/Menu.gui");
    ASSERT_NE(handle, -1);
    CControl* first = manager.InstantiateGUI(handle);
    CControl* second = manager.InstantiateGUI(handle);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // One reference from Acquire and one for each of the two instances.
    EXPECT_EQ(Count(handle), 3);
    EXPECT_EQ(first->GetGUIResource(), handle);
    // One definition tree, two control trees.
    EXPECT_EQ(first->GetDef(), second->GetDef());
    EXPECT_EQ(first->GetDef(), manager.GetResource(handle)->GetRootDef());
    CControl* play = first->FindChild("Buttons")->FindChild("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_NE(play, second->FindChild("Buttons")->FindChild("Play"));
    EXPECT_EQ(play->GetDef(), second->FindChild("Buttons")->FindChild("Play")->GetDef());
    // Position belongs to the control and not to the shared definition, so moving one "Title"
    // leaves the other at 0.
    first->FindChild("Title")->SetPositionImmediate(CVector2(5, 5));
    EXPECT_EQ(second->FindChild("Title")->GetPosition().x, 0.0f);
    // Children hold no layout handle of their own.
    EXPECT_EQ(play->GetGUIResource(), -1);

    // Once the load's reference is gone, the instances keep the layout.
    manager.Release(handle);
    // Two references remain here, one per instance. The first release leaves 1 and the layout
    // stays findable; the second takes the last one and unloads it.
    first->Release();
    EXPECT_EQ(manager.Find("GUI/Menu.gui"), handle);
    second->Release();
    EXPECT_EQ(manager.Find("GUI/Menu.gui"), -1);
}

TEST_F(GUILayouts, AFileInstanceHoldsTheOnlyReference)
{
    CControl* menu = manager.InstantiateGUIFile("GUI/Menu.gui");
    ASSERT_NE(menu, nullptr);
    const std::int32_t handle = manager.Find("GUI/Menu.gui");
    ASSERT_NE(handle, -1);
    // The count is 1 and not 2: the reference taken to load the file is not kept beside the
    // instance's own, so releasing the control is enough to unload the layout.
    EXPECT_EQ(Count(handle), 1);
    EXPECT_EQ(menu->GetSize().x, 300.0f);
    menu->Release();
    EXPECT_EQ(manager.Find("GUI/Menu.gui"), -1);
}

TEST_F(GUILayouts, FailuresGiveNothingAndKeepNothing)
{
    EXPECT_EQ(manager.Acquire("GUI/Missing.gui"), -1);
    EXPECT_EQ(manager.Acquire("GUI/Fancy.gui"), -1);
    // The refused file must not stay behind as an entry that a later Acquire could find.
    EXPECT_EQ(manager.Find("GUI/Fancy.gui"), -1);
    EXPECT_EQ(manager.InstantiateGUIFile("GUI/Fancy.gui"), nullptr);
    EXPECT_EQ(manager.InstantiateGUIFile("GUI/Missing.gui"), nullptr);
    EXPECT_EQ(manager.InstantiateGUIFile(nullptr), nullptr);
    // Neither handle names a loaded layout; both give null instead of a tree.
    EXPECT_EQ(manager.InstantiateGUI(-1), nullptr);
    EXPECT_EQ(manager.InstantiateGUI(12345), nullptr);
    EXPECT_EQ(manager.CreateControlTree(nullptr), nullptr);
    // A layout resource that was never loaded makes no tree.
    CGUIDef unloaded(0, &manager);
    EXPECT_FALSE(unloaded.IsReady());
    EXPECT_EQ(manager.CreateControlTree(unloaded.GetRootDef()), nullptr);
}

TEST_F(GUILayouts, ChildrenAreCreatedInNameOrder)
{
    CControl* tree = manager.InstantiateGUIFile("GUI/Order.gui");
    ASSERT_NE(tree, nullptr);
    // Each unnamed grandchild takes the next generated name as it is made.
    const std::string underA = tree->FindChild("A")->GetChildren().begin()->first;
    // "A" and "B" have one child each, so the first map entry is that child and its key is the
    // generated name. Creation in file order would give the one under "B" the lower number and
    // fail the comparison below.
    const std::string underB = tree->FindChild("B")->GetChildren().begin()->first;
    EXPECT_LT(GeneratedNumber(underA), GeneratedNumber(underB));
    tree->Release();
}

TEST_F(GUILayouts, UnloadingReleasesTheDefinitionsThatNoControlHolds)
{
    const std::int32_t handle = manager.Acquire("GUI/Menu.gui");
    ASSERT_NE(handle, -1);
    CGUIDef* layout = manager.GetResource(handle);
    CControlDef* root = layout->GetRootDef();
    // Built straight from the definition and not through a layout handle. The root definition then
    // has two holders, the layout and the new control.
    CControl* tree = manager.CreateControlTree(root);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(root->GetRefCount(), 2);
    layout->Unload();
    EXPECT_FALSE(layout->IsReady());
    // The control's own reference keeps its definition.
    EXPECT_EQ(tree->GetDef()->GetRefCount(), 1);
    EXPECT_EQ(tree->GetDef()->GetName(), "Menu");
    tree->Release();
    // Unload emptied the layout but did not give back the reference from Acquire, which is
    // returned here.
    manager.Release(handle);
}

TEST_F(GUIManagerInstance, TheProgramsManagerSpansTheScreenWithItsRoot)
{
    ASSERT_TRUE(CreateGUIManager());
    // This local hides the fixture's own manager for the rest of the test; the two are separate
    // objects.
    CGUIManager* manager = GetGUIManager();
    ASSERT_NE(manager, nullptr);
    CControl* root = manager->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetPivot(), CENTER);
    EXPECT_NE(manager->GetDefaultFont(), -1);
    // The back buffer's size until the application sets another.
    EXPECT_EQ(manager->GetScreenWidth(), 1280u);
    EXPECT_EQ(manager->GetScreenHeight(), 720u);
    EXPECT_EQ(root->GetAbsoluteSize().x, 1280.0f);
    EXPECT_TRUE(manager->SetResolution(1024, 768));
    EXPECT_EQ(manager->GetScreenWidth(), 1024u);
    EXPECT_EQ(root->GetAbsolutePosition().x, 0.0f);
    EXPECT_EQ(root->GetAbsolutePosition().y, 0.0f);
    EXPECT_EQ(root->GetAbsoluteSize().x, 1024.0f);
    EXPECT_EQ(root->GetAbsoluteSize().y, 768.0f);
    // The same size again changes nothing.
    root->SetPositionImmediate(CVector2(1, 1));
    EXPECT_TRUE(manager->SetResolution(1024, 768));
    // The moved position survives, which shows that the second call did not lay the root out
    // again.
    EXPECT_EQ(root->GetPosition().x, 1.0f);

    // A second Create replaces the instance.
    ASSERT_TRUE(CreateGUIManager());
    // The instance is fetched afresh because the local pointers belong to the one just replaced.
    EXPECT_NE(GetGUIManager()->GetRoot(), nullptr);
    DestroyGUIManager();
    EXPECT_EQ(GetGUIManager(), nullptr);
    // Destroying when there is no instance is allowed.
    DestroyGUIManager();
}

TEST_F(GUIManagerInstance, GeneratedNamesCountOnThroughInit)
{
    EXPECT_EQ(manager.GenerateDefaultName(), "DEFAULT_CONTROL_0");
    EXPECT_EQ(manager.GenerateDefaultName(), "DEFAULT_CONTROL_1");
    ASSERT_TRUE(manager.Init());
    const std::uint32_t afterFirst = GeneratedNumber(manager.GenerateDefaultName());
    ASSERT_TRUE(manager.Init());
    // The unnamed tooltip takes names too, but the count never starts over.
    EXPECT_GT(afterFirst, 1u);
    // With nothing in between, the next number would be exactly one higher: 5 after 4. The second
    // Init builds another unnamed tooltip, which uses up at least one number, so the result must
    // lie beyond that.
    EXPECT_GT(GeneratedNumber(manager.GenerateDefaultName()), afterFirst + 1);
    manager.Shutdown();
    EXPECT_EQ(manager.GetRoot(), nullptr);
}
