/*
 * Checks which markers the minimap component queues on a real CMinimapManager and what the
 * off-screen arrow component draws on a recording canvas. Test subclasses override the components'
 * protected hooks to hand in the minimap, the local-player answer, the view and the canvas, so no
 * client world is needed. A test loads a definition from a parameter block, builds a component on
 * it, calls Init, then feeds it snapshots and updates by hand. Definitions are held by the test
 * and passed as raw pointers, so they are declared before the components that use them. The arrow
 * fixture builds on the marker fixture and shares its managers and canvas.
 */
#include "client/components/ComponentOffScreenArrowClient.h"
#include "client/components/ComponentUpdateMinimap.h"
#include "game/components/ClientComponentDefs.h"
#include "game/components/ComponentOffScreenArrow.h"
#include "game/components/SnapshotLayout.h"
#include "game/presentation/MinimapManager.h"
#include "game/presentation/OffScreenArrow.h"
#include "game/session/ProfileData.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ClientEntity.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/game/presentation/RecordingScreenCanvas.h"
#include "tests/support/FakeMetaManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A minimap world that offers nothing: no level, no blocked rays and null key bindings. The marker
// checks need just the manager's queue and its player position.
class CNoLevel : public IMinimapWorld {
public:
    bool GetMinimapLevel(SMinimapLevel&) override { return false; }
    bool IsRayBlocked(const CVector3&, const CVector3&) override { return false; }
    const SKeyBindings* GetKeyBindings() override { return nullptr; }
    std::int32_t GetActivePad() override { return 0; }
    void AddInputReceiver(IInputReceiver*) override {}
    void RemoveInputReceiver(IInputReceiver*) override {}
};

// The marker component with the minimap a test gives it.
class CTestMarker : public CComponentUpdateMinimap {
public:
    CTestMarker(CClientEntity* owner, const IComponentDef* def, CMinimapManager* minimap, bool local)
        : CComponentUpdateMinimap(owner, def), minimap(minimap), local(local)
    {
    }

protected:
    // Both hooks hand out the same pointer, so what the component queues is what the test reads
    // back from its manager. A null pointer stands for a client without a minimap.
    IMatchMinimap* Minimap() const override { return minimap; }
    CMinimapManager* MinimapManager() const override { return minimap; }
    bool IsLocalPlayer() const override { return local; }

private:
    CMinimapManager* minimap;
    bool local;
};

// Sets the flag word through the pointer to member that SnapshotLayout names, so the helper needs
// no knowledge of which field holds it.
SNetEntityState Flags(std::uint32_t flags)
{
    SNetEntityState state;
    state.*SnapshotLayout::kFlags = flags;
    return state;
}

class MinimapMarkerTest : public ::testing::Test {
protected:
    // The returned definition is loaded but has acquired no resources, so a texture handle is
    // still -1 here. EXPECT is used because ASSERT returns void and cannot stand in a function
    // with a result.
    std::unique_ptr<CComponentUpdateMinimapDef> Def(const char* params)
    {
        auto def = std::make_unique<CComponentUpdateMinimapDef>(&archetypes);
        EXPECT_TRUE(def->Load(ComponentTest::ParseBlock(params), "CRATE"));
        return def;
    }

    TestSupport::CFakeMetaManager meta;
    CArchetypeManager archetypes{&meta, nullptr, nullptr, nullptr};
    CNoLevel level;
    CRecordingScreenCanvas canvas;
    // Takes the addresses of level and canvas, so it is declared after them and is destroyed
    // before them.
    CMinimapManager minimap{&level, &canvas};
    CClientEntity entity{nullptr, 5, 0xFFFF, 255, CVector3(6.0f, 0.0f, 4.0f), 0.0f, 2, 0, false};
};

TEST_F(MinimapMarkerTest, QueuesItsMarkerEachFrameUnlessUsedUpOrHidden)
{
    auto def = Def("*COLOR_R 0.5 *COLOR_G 0.25 *SCALE 6");
    EXPECT_FLOAT_EQ(def->colour.r, 0.5f);
    // COLOR_B is not in the block, so this checks its default of 1.
    EXPECT_FLOAT_EQ(def->colour.b, 1.0f);
    EXPECT_EQ(def->texture, -1);
    CTestMarker marker(&entity, def.get(), &minimap, false);
    ASSERT_TRUE(marker.Init(0));
    marker.Update(0.033f);
    ASSERT_EQ(minimap.GetMarkers().size(), 1u);
    const SMinimapMarker& queued = minimap.GetMarkers()[0];
    EXPECT_FLOAT_EQ(queued.scale, 6.0f);
    EXPECT_EQ(queued.texture, -1); // a filled square
    EXPECT_FALSE(queued.alwaysVisible);
    EXPECT_FLOAT_EQ(queued.colour.g, 0.25f);
    // Empties the queue between frames. Without it the marker of this frame would still be counted
    // after the next Update. The reference queued points into that list and must not be read after
    // this call.
    minimap.ReleaseMarkerTextures();

    // Bit 19 of the first word hides it until a state clears it again.
    marker.ApplySnapshot(Flags(1u << 19), Flags(0), false);
    marker.Update(0.033f);
    EXPECT_TRUE(minimap.GetMarkers().empty());
    // The bit is now set just in the second state, and the marker is expected back: the first
    // state decides, not the second.
    marker.ApplySnapshot(Flags(0), Flags(1u << 19), false);
    marker.Update(0.033f);
    EXPECT_EQ(minimap.GetMarkers().size(), 1u);
    minimap.ReleaseMarkerTextures();
    marker.SetHidden(true);
    marker.Update(0.033f);
    EXPECT_TRUE(minimap.GetMarkers().empty());
}

TEST_F(MinimapMarkerTest, DrawByDefaultOffNoMinimapAndTheLocalPlayersFirstCentre)
{
    auto quiet = Def("*DRAW_BY_DEFAULT 0");
    CTestMarker off(&entity, quiet.get(), &minimap, false);
    ASSERT_TRUE(off.Init(0));
    off.Update(0.033f);
    EXPECT_TRUE(minimap.GetMarkers().empty());

    auto plain = Def("*NONE 0");
    // A null minimap must not fail Init, and Update must get by without one.
    CTestMarker headless(&entity, plain.get(), nullptr, true);
    EXPECT_TRUE(headless.Init(0));
    headless.Update(0.033f);

    CTestMarker local(&entity, plain.get(), &minimap, true);
    ASSERT_TRUE(local.Init(0));
    // Read straight after Init, with no Update in between, so Init itself must centre the minimap
    // on the local player.
    EXPECT_NEAR(minimap.GetPlayerPosition().x, entity.GetSmoothedPosition().x, 1e-5f);
    EXPECT_NEAR(minimap.GetPlayerPosition().z, entity.GetSmoothedPosition().z, 1e-5f);
}

TEST_F(MinimapMarkerTest, ATextureThatCannotBeLoadedFailsTheAcquisition)
{
    meta.textures.missing.insert("Textures/Missing.tex");
    auto missing = Def("*TEXTURE \"Textures/Missing.tex\"");
    // Loading the definition succeeds even though the texture is missing; the failure shows up
    // when the resources are acquired.
    EXPECT_FALSE(missing->AcquireResources());
    auto icon = Def("*TEXTURE \"Textures/Crate.tex\"");
    ASSERT_TRUE(icon->AcquireResources());
    EXPECT_NE(icon->texture, -1);
    icon->ReleaseResources();
    EXPECT_EQ(icon->texture, -1);
}

// The arrow component over a fixed camera looking down +z from the origin.
class CFixedView : public IArrowView {
public:
    bool GetArrowView(SArrowView& out) override
    {
        out.right = CVector3(1.0f, 0.0f, 0.0f);
        out.up = CVector3(0.0f, 1.0f, 0.0f);
        out.aspect = 16.0f / 9.0f;
        out.viewport = CVector2(1280.0f, 720.0f);
        return true;
    }
    // Reports the target as out of view whatever its position, so the arrow always has a reason to
    // show.
    bool IsInView(const CVector3&) override { return false; }
};

class CTestArrowClient : public CComponentOffScreenArrowClient {
public:
    CTestArrowClient(CClientEntity* owner, const IComponentDef* def, IScreenCanvas* canvas)
        : CComponentOffScreenArrowClient(owner, def), canvas(canvas)
    {
    }
    // Deinit is called while this class's overrides still apply. Once the base destructor runs, a
    // virtual call no longer reaches them.
    ~CTestArrowClient() override { Deinit(); }

protected:
    std::unique_ptr<IArrowView> MakeView() override { return std::make_unique<CFixedView>(); }
    IScreenCanvas* Canvas() override { return canvas; }

private:
    IScreenCanvas* canvas;
};

class ArrowClientTest : public MinimapMarkerTest {
protected:
    std::unique_ptr<CComponentOffScreenArrowDef> ArrowDef(const char* params)
    {
        // Unlike Def, this also acquires the resources, because the component makes no arrow from
        // a definition without its picture. The caller gives them back with ReleaseResources.
        auto def = std::make_unique<CComponentOffScreenArrowDef>(&archetypes);
        EXPECT_TRUE(def->Load(ComponentTest::ParseBlock(params), "EXIT"));
        EXPECT_TRUE(def->AcquireResources());
        return def;
    }
    // One client frame in order: the state, the logic, the visuals, then the drawing. Both states
    // carry the same flags, so the frame holds no change of flags between them.
    void Frame(CTestArrowClient& arrow, std::uint32_t flags, bool rogueLike)
    {
        arrow.ApplySnapshot(Flags(flags), Flags(flags), false);
        arrow.Update(0.1f);
        arrow.UpdateVisuals(0.1f, 1.0f);
        arrow.RenderAlways(rogueLike);
    }
    CClientEntity exit{nullptr, 9, 0xFFFF, 255, CVector3(60.0f, 0.0f, 5.0f), 0.0f, 2, 0, false};
};

TEST_F(ArrowClientTest, DrawsOnlyWithBitTwelveOutsideRogueLikeLevelsAndWithoutAnIconAlone)
{
    auto def = ArrowDef("*ARROW_COLOR_G 0.5");
    CTestArrowClient arrow(&exit, def.get(), &canvas);
    ASSERT_TRUE(arrow.Init(0));
    ASSERT_NE(arrow.GetArrow(), nullptr);
    EXPECT_EQ(arrow.GetArrow()->GetIcon(), -1);
    EXPECT_FLOAT_EQ(arrow.GetArrow()->GetArrowColour().g, 0.5f);
    CVector3 target;
    EXPECT_TRUE(arrow.GetArrowTarget(target, 0));

    // Without the bit the arrow still goes through its update and counts as visible; just the
    // drawing is held back.
    Frame(arrow, 0, false);
    EXPECT_TRUE(arrow.GetArrow()->IsVisible()); // it keeps computing
    EXPECT_TRUE(canvas.draws.empty());
    Frame(arrow, SnapshotLayout::kWord0OffScreenArrow, true);
    EXPECT_TRUE(canvas.draws.empty());
    Frame(arrow, SnapshotLayout::kWord0OffScreenArrow, false);
    ASSERT_EQ(canvas.draws.size(), 1u);
    // The exit lies at height 0, level with the camera, so the arrow sits halfway down the 720
    // pixel viewport: 720 / 2 = 360.
    EXPECT_NEAR(canvas.draws[0].a.y, 360.0f, 1e-3f);

    auto withIcon = ArrowDef("*ICON_TEXTURE \"Textures/Door.tex\"");
    CTestArrowClient iconArrow(&exit, withIcon.get(), &canvas);
    ASSERT_TRUE(iconArrow.Init(0));
    canvas.draws.clear();
    Frame(iconArrow, SnapshotLayout::kWord0OffScreenArrow, false);
    // One draw for the arrow and one for its icon; the definition without an icon gave a single
    // draw above.
    EXPECT_EQ(canvas.draws.size(), 2u);
    withIcon->ReleaseResources();
    def->ReleaseResources();
}

// A client without a renderer holds no picture (its definition acquires
// none): the entity must still play there, only without its arrow.
TEST_F(ArrowClientTest, WithoutAPictureTheEntityStillPlaysAndDrawsNoArrow)
{
    CComponentOffScreenArrowDef def(&archetypes);
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*NONE 0"), "EXIT")); // never acquired: no handle
    CTestArrowClient arrow(&exit, &def, &canvas);
    // Init must succeed although no arrow is made, since a failure here would count against the
    // whole entity. The frame below then runs through with a null arrow.
    EXPECT_TRUE(arrow.Init(0));
    EXPECT_EQ(arrow.GetArrow(), nullptr);
    Frame(arrow, SnapshotLayout::kWord0OffScreenArrow, false);
    EXPECT_TRUE(canvas.draws.empty());
}

} // namespace
