/*
 * Checks how the resource manager hands out, shares and reuses handles, using test resources that
 * succeed or fail by their name. Acquire looks up name and param first and creates and loads a
 * resource when that finds nothing; Release counts down and deletes at zero, which frees the table
 * entry. The global counters of loads and destructions show which of these happened, and the
 * fixture zeroes them before each of its tests. The last test pins the constant answers of the
 * null manager.
 */
#include "engine/resources/NullResourceManager.h"
#include "engine/resources/ResourceManager.h"
#include "tests/engine/resources/ResourceManagerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ResourcesTest;

TEST_F(ResourceManager, SameNameSharesOneHandle)
{
    const int first = manager.Acquire("Textures\\Wall.TEX");
    ASSERT_EQ(first, 0);
    // Case and slash direction do not matter to the lookup, so this is a second reference to the
    // same resource and not a second load.
    EXPECT_EQ(manager.Acquire("textures/wall.tex"), first);
    EXPECT_EQ(manager.Find("TEXTURES/WALL.tex"), first);
    EXPECT_EQ(manager.Find("textures/wall"), -1); // the extension is part of the name
    EXPECT_EQ(loads, 1);
    CTestResource* resource = manager.GetResource(first);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetName(), "Textures\\Wall.TEX"); // kept as first asked for
    EXPECT_EQ(resource->GetRefCount(), 2);
    EXPECT_EQ(manager.Get(first), resource);
    // Find only looks: the count stays at the 2 left by the two Acquire calls.
    for (int i = 0; i < 5; ++i)
        manager.Find("textures/wall.tex");
    EXPECT_EQ(resource->GetRefCount(), 2);

    // Release returns the references that remain, so 1 keeps the resource and 0 means it has been
    // deleted.
    EXPECT_EQ(manager.Release(first), 1);
    EXPECT_EQ(manager.Get(first), resource);
    EXPECT_EQ(manager.Release(first), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.Find("textures/wall.tex"), -1);
    EXPECT_EQ(manager.Get(first), nullptr);
}

TEST_F(ResourceManager, ParamIsPartOfTheKey)
{
    const int plain = manager.Acquire("a.tex", 0);
    const int cube = manager.Acquire("a.tex", 8);
    EXPECT_NE(plain, cube);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(manager.GetResource(cube)->GetParam(), 8);
    EXPECT_EQ(manager.Find("a.tex", 8), cube);
}

TEST_F(ResourceManager, FailuresRegisterNothing)
{
    EXPECT_EQ(manager.Acquire("missing.tex"), -1);
    EXPECT_EQ(manager.Acquire("unready.tex"), -1);
    manager.failCreate = true;
    EXPECT_EQ(manager.Acquire("fine.tex"), -1);
    manager.failCreate = false;
    EXPECT_EQ(manager.GetTableSize(), 0u);
    // The missing and the unready resource were created and then deleted; with failCreate set
    // there was no object to delete.
    EXPECT_EQ(destroyed, 2); // both created resources were deleted
    EXPECT_EQ(manager.Acquire(nullptr), -1);
    EXPECT_EQ(manager.Find(nullptr), -1);
    // The next attempt tries again.
    EXPECT_EQ(manager.Acquire("missing.tex"), -1);
    // Two loads of the missing name and one of the unready name. The null name and the failed
    // creation never get as far as loading.
    EXPECT_EQ(loads, 3);
}

TEST_F(ResourceManager, FreedEntriesAreReusedLastFreedFirst)
{
    const int h0 = manager.Acquire("0");
    const int h1 = manager.Acquire("1");
    const int h2 = manager.Acquire("2");
    ASSERT_EQ(h0, 0);
    ASSERT_EQ(h2, 2);
    EXPECT_EQ(manager.Release(h0), 0);
    EXPECT_EQ(manager.Release(h2), 0);
    // Entry 2 was freed after entry 0, so it is handed out first. The table keeps its three
    // entries and the untouched handle 1 stays valid.
    EXPECT_EQ(manager.Acquire("3"), 2);
    EXPECT_EQ(manager.Acquire("4"), 0);
    EXPECT_EQ(manager.GetTableSize(), 3u);
    EXPECT_EQ(manager.Find("1"), h1);
}

TEST_F(ResourceManager, BadAndFreedHandlesAreOutsideTheTable)
{
    const int handle = manager.Acquire("x");
    const int other = manager.Acquire("y");
    ASSERT_EQ(manager.Release(handle), 0);
    // Covers negative handles, the freed entry 0, the first index past the two entries, and one
    // far beyond.
    for (int bad : {-1, -5, handle, 2, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(manager.AddRef(bad), 0);
        EXPECT_EQ(manager.Release(bad), 0);
        EXPECT_EQ(manager.Get(bad), nullptr);
        EXPECT_EQ(manager.GetResource(bad), nullptr);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(manager.AddRef(other), 2);
    EXPECT_EQ(manager.Release(other), 1);
}

TEST_F(ResourceManager, LongNamesAreFoundAgain)
{
    std::string name(300, 'A');
    name += "\\End.TEX";
    const int handle = manager.Acquire(name.c_str());
    ASSERT_GE(handle, 0);
    std::string lower(300, 'a');
    lower += "/end.tex";
    EXPECT_EQ(manager.Find(lower.c_str()), handle);
    EXPECT_EQ(manager.Acquire(name.c_str()), handle);
    EXPECT_EQ(loads, 1);
    // Names that differ only after the 255th character are two resources.
    std::string sibling(300, 'a');
    sibling += "/other.tex";
    EXPECT_NE(manager.Acquire(sibling.c_str()), handle);
}

TEST_F(ResourceManager, ShutdownForgetsWithoutDeleting)
{
    manager.Acquire("kept");
    manager.Acquire("kept2");
    // The pointers are taken before the shutdown, because no handle leads to these resources
    // afterwards.
    std::vector<CTestResource*> held{manager.GetResource(0), manager.GetResource(1)};
    manager.Shutdown();
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(manager.Get(0), nullptr);
    EXPECT_EQ(manager.Release(1), 0);
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.Acquire("new"), 0);
    // Each still has the single reference from its Acquire, so one Release deletes it.
    for (CTestResource* resource : held)
        resource->Release(); // the owners' part after a shutdown
    EXPECT_EQ(destroyed, 2);
}

TEST(NullResourceManager, FixedAnswers)
{
    CNullResourceManager null;
    // Called through the interface, as its users would, so the virtual overrides give the answers.
    IResourceManager& manager = null;
    EXPECT_EQ(manager.Acquire("anything"), 1);
    EXPECT_EQ(manager.Acquire("anything", 8), 1);
    EXPECT_EQ(manager.Find(nullptr), 1);
    EXPECT_EQ(manager.Find("x", 3), 1);
    EXPECT_EQ(manager.AddRef(-1), 2);
    EXPECT_EQ(manager.Release(1), 0);
    EXPECT_EQ(manager.Get(1), nullptr);
}
