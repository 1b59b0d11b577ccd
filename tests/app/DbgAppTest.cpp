/*
 * Checks how the menu tree is put together and how long the font is held, with a counting resource
 * manager in place of a real one. The first test builds a tree by hand, where a new entry or
 * category goes into whichever category is open. The second follows the font's reference count
 * through Init, destruction and replacement, for a local application and for the global ones.
 */
#include "app/DbgApp.h"
#include "engine/resources/ResourceManager.h"

#include <gtest/gtest.h>

namespace {

// Loads nothing: an acquire adds one reference and answers handle 7, a release takes one off. With
// loads set to false an acquire answers -1 and leaves the count alone.
class CFontManager : public IResourceManager {
public:
    int references = 0;
    bool loads = true;
    int Acquire(const char* name, int) override { return Acquire(name); }
    int Acquire(const char*) override
    {
        if (!loads)
            return -1;
        ++references;
        return 7;
    }
    int Find(const char*, int) override { return -1; }
    int Find(const char*) override { return -1; }
    int AddRef(int) override { return ++references; }
    int Release(int handle) override
    {
        EXPECT_EQ(handle, 7);
        return --references;
    }
    IManagedResource* Get(int) override { return nullptr; }
};

TEST(DbgApp, MenuTreeKeepsOrderAndParents)
{
    CDbgApp app(nullptr, nullptr);
    app.BeginCategory("[ Root ]");
    app.AddEntry("command", [](bool) {}, nullptr, SDebugMenuEntry::kCommand);
    app.BeginCategory("[ A ]");
    app.AddEntry("switch", [](bool) {}, [] { return true; }, SDebugMenuEntry::kSwitch);
    app.AddLevelEntry("level", [](int) {}, [] { return 2; });
    // Closing "[ A ]" makes the root current again, so "[ B ]" becomes its sibling and not its
    // child.
    app.EndCategory();
    app.BeginCategory("[ B ]");
    app.AddValueEntry("value", 42);
    app.EndCategory();
    app.EndCategory();

    SDebugMenuNode* root = app.GetRoot();
    ASSERT_NE(root, nullptr);
    // Three categories were begun and three ended, so none is open, while the tree stays reachable
    // through the root.
    EXPECT_EQ(app.GetCurrent(), nullptr);
    EXPECT_EQ(root->name, "[ Root ]");
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->name, "[ A ]");
    EXPECT_EQ(root->children[1]->name, "[ B ]");
    EXPECT_EQ(root->children[0]->parent, root);
    ASSERT_EQ(root->entries.size(), 1u);
    EXPECT_EQ(root->entries[0]->kind, SDebugMenuEntry::kCommand);
    ASSERT_EQ(root->children[0]->entries.size(), 2u);
    EXPECT_EQ(root->children[0]->entries[0]->kind, SDebugMenuEntry::kSwitch);
    EXPECT_TRUE(root->children[0]->entries[0]->stateGetter());
    EXPECT_EQ(root->children[0]->entries[1]->kind, SDebugMenuEntry::kLevel);
    EXPECT_EQ(root->children[0]->entries[1]->levelGetter(), 2);
    EXPECT_EQ(root->children[1]->entries[0]->valueArgument, 42);
    app.EndCategory(); // one too many: harmless
    app.AddEntry("lost", nullptr, nullptr, 0); // no current category: nothing added
}

TEST(DbgApp, FontIsHeldForTheWholeRun)
{
    CFontManager fonts;
    {
        CDbgApp app(nullptr, &fonts);
        EXPECT_TRUE(app.Init());
        EXPECT_EQ(app.GetFont(), 7);
        EXPECT_EQ(app.GetCurrent(), app.GetRoot());
        ASSERT_NE(app.GetRoot(), nullptr);
        EXPECT_EQ(app.GetRoot()->name, "[ Debug Console ]");
        EXPECT_EQ(fonts.references, 1);
        SInputEvent event;
        EXPECT_FALSE(app.OnInputEvent(event));
    }
    EXPECT_EQ(fonts.references, 0);

    ASSERT_TRUE(CreateDebugOverlay(nullptr, &fonts));
    ASSERT_TRUE(CreateDebugOverlay(nullptr, &fonts)); // replaces the first
    // Two creations leave one reference, because the replaced overlay gave its own back.
    EXPECT_EQ(fonts.references, 1);
    DestroyDebugOverlay();
    EXPECT_EQ(fonts.references, 0);
    EXPECT_EQ(GetDebugOverlay(), nullptr);

    fonts.loads = false;
    ASSERT_TRUE(CreateDebugApp(nullptr, &fonts)); // a missing font is no failure
    EXPECT_EQ(GetDbgApp()->GetFont(), -1);
    DestroyDbgApp();
    EXPECT_EQ(GetDbgApp(), nullptr);
}

} // namespace
