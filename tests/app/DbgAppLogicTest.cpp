/*
 * Finds entries of the built-in debug menu by label and calls their actions directly, without keys
 * or drawing. Each test initialises its own CDbgApp with null arguments, looks up a category under
 * the root and then an entry inside it. The service behind the entry is absent at first and
 * supplied afterwards, so the same entry is tried both ways.
 */
#include "app/DbgApp.h"
#include "app/Standins.h"
#include "core/Profiler.h"
#include "game/world/ClientWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SDebugMenuNode* Child(SDebugMenuNode* node, const std::string& name)
{
    for (SDebugMenuNode* child : node->children) {
        if (child->name == name)
            return child;
    }
    return nullptr;
}

SDebugMenuEntry* Entry(SDebugMenuNode* node, const std::string& name)
{
    for (SDebugMenuEntry* entry : node->entries) {
        if (entry->name == name)
            return entry;
    }
    return nullptr;
}

// Declared after the world it installs, so it is destroyed first and the global pointer is null
// again before the world goes.
struct SClientWorldStandin {
    explicit SClientWorldStandin(CClientWorld* world) { SetClientWorldStandin(world); }
    ~SClientWorldStandin() { SetClientWorldStandin(nullptr); }
};

TEST(DbgAppLogicTest, TheDungeonEntriesReachTheClientWorldWhenThereIsOne)
{
    CDbgApp app(nullptr, nullptr);
    ASSERT_TRUE(app.Init());
    SDebugMenuNode* logic = Child(app.GetRoot(), "[ Logic ]");
    ASSERT_NE(logic, nullptr);
    SDebugMenuEntry* draw = Entry(logic, "Draw Dungeon Debug");
    SDebugMenuEntry* rooms = Entry(logic, "Toggle Draw Room ID");
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(draw->kind, SDebugMenuEntry::kSwitch);
    EXPECT_EQ(rooms->kind, SDebugMenuEntry::kCommand);
    ASSERT_TRUE(draw->action);
    ASSERT_TRUE(rooms->action);

    // No client world: both do nothing.
    draw->action(true);
    rooms->action(false);

    // The menu was built before this world existed, so the action has to look the world up when it
    // runs.
    CClientWorld world(nullptr);
    SClientWorldStandin standin(&world);
    draw->action(true);
    EXPECT_TRUE(world.IsDrawingDungeonDebug());
    draw->action(false);
    EXPECT_FALSE(world.IsDrawingDungeonDebug());
    // Without a level the room numbers have no dungeon to flip.
    rooms->action(true);
    EXPECT_EQ(world.GetClientRandomDungeon(), nullptr);
}

TEST(DbgAppLogicTest, TheFrameCostEntryShowsTheProfilersRenderPasses)
{
    CDbgApp app(nullptr, nullptr);
    ASSERT_TRUE(app.Init());
    SDebugMenuNode* render = Child(app.GetRoot(), "[ Render ]");
    ASSERT_NE(render, nullptr);
    SDebugMenuEntry* show = Entry(render, "Show Frame Cost");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->kind, SDebugMenuEntry::kSwitch);
    ASSERT_TRUE(show->action && show->stateGetter);

    // No profiler: nothing to show, nothing happens.
    ASSERT_EQ(GetProfiler(), nullptr);
    show->action(true);
    EXPECT_FALSE(show->stateGetter());

    ASSERT_TRUE(CreateProfiler());
    show->action(true);
    EXPECT_TRUE(GetProfiler()->IsShowingRender());
    EXPECT_TRUE(show->stateGetter());
    show->action(false);
    EXPECT_FALSE(show->stateGetter());
    // The profiler is global, and the null check above would fail in a later run within the same
    // process if it stayed.
    DestroyProfiler();
}

} // namespace
