/*
 * Runs CPreloadList against fake resource managers that count references, so that a test can
 * compare the counts before, during and after a load. A test writes phase files to a source
 * folder, Mount packs them and opens the file system on the pack, and the list then loads through
 * the manager pointers the fixture filled in. Phase files for the pack must be written before
 * Mount, because the archive is built from what the source folder holds at that moment. The
 * managers belong to the fixture and outlive a list in a test body, which gives its references
 * back when destroyed.
 */
#include "app/PreloadList.h"
#include "core/files/FileSystem.h"
#include "engine/resources/ResourceManager.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names in "missing" do not load; everything else loads with count 1.
class CCountingManager : public IResourceManager {
public:
    // A name keeps its entry here after its last release; the count in the other map tells whether
    // it is loaded.
    std::map<std::string, int> handles;
    std::map<int, int> counts;
    std::set<std::string> missing;

    int Acquire(const char* name, int) override { return Acquire(name); }
    int Acquire(const char* name) override
    {
        const int found = Find(name);
        if (found != -1) {
            ++counts[found];
            return found;
        }
        if (missing.count(name))
            return -1;
        const int handle = static_cast<int>(handles.size());
        handles[name] = handle;
        counts[handle] = 1;
        return handle;
    }
    int Find(const char* name, int) override { return Find(name); }
    int Find(const char* name) override
    {
        const auto it = handles.find(name);
        // A count of zero reads as not loaded, the same as an unknown name, so a later Acquire
        // goes through the loading path again.
        return it == handles.end() || counts[it->second] == 0 ? -1 : it->second;
    }
    int AddRef(int handle) override { return ++counts[handle]; }
    // The count stops at zero, and a released or unknown handle gives 0.
    int Release(int handle) override { return counts[handle] > 0 ? --counts[handle] : 0; }
    IManagedResource* Get(int) override { return nullptr; }

    int Count(const std::string& name)
    {
        const auto it = handles.find(name);
        return it == handles.end() ? 0 : counts[it->second];
    }
};

class PreloadListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestSupport::MakeScratchFolder("fjt-preload");
        ASSERT_FALSE(root.empty());
        fs::create_directories(root / "save");
        managers.textures = &textures;
        managers.particles = &particles;
        managers.fonts = &fonts;
        managers.sounds = &sounds;
    }
    void TearDown() override
    {
        DestroyFileSystem();
        fs::remove_all(root);
    }
    // The phase number is used directly as the index into the list's own file names, so it must be
    // a valid phase.
    void WritePhase(int phase, const std::string& text)
    {
        TestSupport::WriteFile(root / "source" / CPreloadList::kPhaseFiles[phase], text);
    }
    // The lists come from the pack archives only: pack the phase files and mount them.
    void Mount()
    {
        fs::create_directories(root / "source");
        fs::create_directories(root / "DataCommon");
        ASSERT_EQ(TestSupport::RunTool("pakbuild", "build " + TestSupport::Quote((root / "DataCommon" / "Base.pak").string()) +
                                                       " " + TestSupport::Quote((root / "source").string())),
                  0);
        ASSERT_TRUE(CreateFileSystem(94));
        // The data root has to be known before Init, which mounts the archive from DataCommon
        // below it.
        GetFileSystem()->SetDataRoot(root.string());
        ASSERT_TRUE(GetFileSystem()->Init(94));
        GetFileSystem()->SetBasePath((root / "save").string() + "/");
    }

    fs::path root;
    CCountingManager textures, particles, fonts, sounds;
    SPreloadManagers managers;
};

TEST_F(PreloadListTest, TakesOneReferencePerResourceAndGivesItBack)
{
    // Three special entries: a.tex twice, one without *FILE, and gone.tex, which the manager
    // refuses. The skipped count expected below is 1, so neither the repeat nor the *OTHER entry
    // adds to it.
    WritePhase(0, "*TEXTURES\n{\n  { *FILE \"a.tex\" }\n  { *FILE \"a.tex\" }\n  { *FILE \"b.tex\" }\n"
                  "  { *OTHER 1 }\n  { *FILE \"gone.tex\" }\n}\n"
                  "*FONTS\n{\n  { *FILE \"f.fnt\" }\n}\n*SOUNDS\n{\n  { *FILE \"s.wav\" }\n}\n");
    Mount();
    textures.missing.insert("gone.tex");
    textures.Acquire("b.tex"); // someone else holds it already
    {
        // The inner block ends the list's life before the last four checks, which look at what its
        // destructor gave back.
        CPreloadList list;
        list.SetManagers(managers);
        ASSERT_TRUE(list.Load(0));
        EXPECT_EQ(textures.Count("a.tex"), 1); // named twice, one reference
        EXPECT_EQ(textures.Count("b.tex"), 2); // one extra for the list
        EXPECT_EQ(list.GetTextures(0).size(), 2u);
        EXPECT_EQ(fonts.Count("f.fnt"), 1);
        EXPECT_EQ(sounds.Count("s.wav"), 1);
        EXPECT_TRUE(list.GetParticles(0).empty());
        EXPECT_EQ(list.GetSkipped(0), 1u) << "gone.tex";

        // Loading again first gives the phase's references back.
        ASSERT_TRUE(list.Load(0));
        // Without that release a.tex would stand at 2 and b.tex at 3.
        EXPECT_EQ(textures.Count("a.tex"), 1);
        EXPECT_EQ(textures.Count("b.tex"), 2);
    }
    // The destructor released only the list's own references.
    EXPECT_EQ(textures.Count("a.tex"), 0);
    EXPECT_EQ(textures.Count("b.tex"), 1);
    EXPECT_EQ(fonts.Count("f.fnt"), 0);
    EXPECT_EQ(sounds.Count("s.wav"), 0);
}

// The same file in two phases is shared by name but counted per phase: 1 + 1 = 2. Unloading phase
// 0 must leave phase 1's reference, or the resource would vanish while still listed there.
TEST_F(PreloadListTest, EachPhaseHoldsItsOwnReference)
{
    WritePhase(0, "*PARTICLES\n{\n  { *FILE \"p.ps\" }\n}\n");
    WritePhase(1, "*PARTICLES\n{\n  { *FILE \"p.ps\" }\n}\n");
    Mount();
    CPreloadList list;
    list.SetManagers(managers);
    ASSERT_TRUE(list.Load(0));
    ASSERT_TRUE(list.Load(1));
    EXPECT_EQ(particles.Count("p.ps"), 2);
    list.Unload(0);
    EXPECT_EQ(particles.Count("p.ps"), 1);
    list.UnloadAll();
    EXPECT_EQ(particles.Count("p.ps"), 0);
}

// A kind whose manager is not there yet is skipped and counted; the other
// sections load as usual.
TEST_F(PreloadListTest, AKindWithoutAManagerIsCountedAsSkipped)
{
    WritePhase(0, "*SOUNDS\n{\n  { *FILE \"s.wav\" }\n  { *FILE \"t.wav\" }\n}\n"
                  "*FONTS\n{\n  { *FILE \"f.fnt\" }\n}\n");
    Mount();
    managers.sounds = nullptr;
    CPreloadList list;
    list.SetManagers(managers);
    ASSERT_TRUE(list.Load(0));
    // Both sound entries count as skipped, although Load itself still reports success.
    EXPECT_EQ(list.GetSkipped(0), 2u);
    EXPECT_EQ(list.GetFonts(0).size(), 1u);
    EXPECT_EQ(fonts.Count("f.fnt"), 1);
    list.Unload(0);
    // Unload also resets the skipped count, so a later load of the phase starts from zero.
    EXPECT_EQ(list.GetSkipped(0), 0u);
}

TEST_F(PreloadListTest, MissingFileFailsTheLoad)
{
    WritePhase(1, "// nothing to keep\n*TEXTURES\n{\n}\n");
    // On disk only, not in a pack: not found.
    fs::create_directories(root / "DataCommon");
    std::ofstream(root / "DataCommon" / "PreloadPhase1.def") << "*TEXTURES\n{\n}\n";
    Mount();
    CPreloadList list;
    list.SetManagers(managers);
    // Phases 0 and 2 have no file in the pack and fail. Phase 1 has one with an empty section,
    // which succeeds: having nothing to load is not an error.
    EXPECT_FALSE(list.Load(0));
    EXPECT_TRUE(list.Load(1));
    EXPECT_FALSE(list.Load(2));
}

} // namespace
