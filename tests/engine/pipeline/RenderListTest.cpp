// Render elements and lists against fake renderables and a recording
// material binder: the two sort orders, the grouping rules, the draw loop's
// material begins and bindings, instanced against element-by-element groups,
// the list choices and the references elements hold.

#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/MaterialRecord.h"
#include "engine/resources/MultiMaterial.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/pipeline/RenderListTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

using namespace Engine;
using namespace RenderListTest;

namespace {

// Follows render elements from submission to the draw: SortRenderList orders a list,
// GroupRenderList cuts the result into runs of neighbours that share state and material, and
// DrawRenderList begins a material type per state change and calls the renderables, one by one or
// instanced. Fake renderables and materials write their calls into a shared log, which the tests
// compare whole or by position. The renderer tests add the collecting side: references held by
// queued elements, shadow caster bounds and the camera a draw needs. FakeMaterial only makes
// distinct non-null addresses for comparing; they must not be dereferenced.
CMultiMaterial* FakeMaterial(std::uintptr_t n) { return reinterpret_cast<CMultiMaterial*>(n * 64); }

} // namespace

TEST(RenderListSortTest, StateOrderTakesEachKeyInTurn)
{
    CFakeRenderable a("a", nullptr);
    // Each pair: the first must sort before the second, the keys before the differing one equal.
    auto base = [&] { return MakeElem(&a, 2, 0x10, 1, 1, 5.0f); };
    struct SCase {
        const char* what;
        std::function<void(SRenderElem&)> first, second;
    };
    // Several pairs pick values that order differently when signed and unsigned are mixed up.
    // Flags 0x80000000 must follow 0x1, though it is negative as a signed number, while type -1
    // must precede 0. Instance key -1 counts as 0xFFFFFFFF and comes after 100000.
    const SCase cases[] = {
        {"type, signed", [](SRenderElem& e) { e.Properties.MaterialType = -1; },
         [](SRenderElem& e) { e.Properties.MaterialType = 0; }},
        {"flags, unsigned", [](SRenderElem& e) { e.Properties.Flags = 0x1; },
         [](SRenderElem& e) { e.Properties.Flags = 0x80000000u; }},
        {"texture mask", [](SRenderElem& e) { e.Properties.TextureMask = 0x1; },
         [](SRenderElem& e) { e.Properties.TextureMask = 0x80000000u; }},
        {"source blend", [](SRenderElem& e) { e.Properties.SrcBlend = 1; },
         [](SRenderElem& e) { e.Properties.SrcBlend = 4; }},
        {"destination blend", [](SRenderElem& e) { e.Properties.DstBlend = 0; },
         [](SRenderElem& e) { e.Properties.DstBlend = 5; }},
        {"depth, signed", [](SRenderElem& e) { e.Properties.DepthFunc = -3; },
         [](SRenderElem& e) { e.Properties.DepthFunc = 3; }},
        {"key, unsigned: -1 last", [](SRenderElem& e) { e.InstanceKey = 100000; },
         [](SRenderElem& e) { e.InstanceKey = -1; }},
        {"mesh", [](SRenderElem& e) { e.MeshIndex = 0; }, [](SRenderElem& e) { e.MeshIndex = 2; }},
        {"part", [](SRenderElem& e) { e.PartIndex = 0; }, [](SRenderElem& e) { e.PartIndex = 2; }},
        {"depth, nearest first", [](SRenderElem& e) { e.ViewDepth = -1.0f; },
         [](SRenderElem& e) { e.ViewDepth = 3.0f; }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SRenderElem first = base();
        SRenderElem second = base();
        c.first(first);
        c.second(second);
        EXPECT_TRUE(CompareRenderElemsByState(first, second));
        EXPECT_FALSE(CompareRenderElemsByState(second, first));
        first.Priority = 1; // marks it
        SRenderList list;
        // Added in the wrong order, so a sort that does nothing fails.
        list.Elements.push_back(second);
        list.Elements.push_back(first);
        std::vector<SRenderElem> scratch;
        SortRenderList(RENDER_LIST_FORWARD, list, scratch);
        EXPECT_EQ(list.Elements[0].Priority, 1u);
        // A later key never outweighs an earlier one.
        second.ViewDepth = -100.0f;
        // second now has the smallest part and depth, so it would win on the late keys alone. The
        // part and depth cases are left out, because there these lines overwrite or outrank the
        // very key that put first ahead.
        second.PartIndex = 0;
        if (std::strcmp(c.what, "depth, nearest first") != 0 && std::strcmp(c.what, "part") != 0) {
            EXPECT_TRUE(CompareRenderElemsByState(first, second));
        }
    }
}

TEST(RenderListSortTest, BackToFrontKeepsAMeshsPartsInOrderWhateverTheirDepth)
{
    CFakeRenderable a("a", nullptr);
    CFakeRenderable b("b", nullptr);
    SRenderList list;
    auto add = [&](CFakeRenderable* r, std::uint32_t mesh, std::uint32_t part, float depth, std::uint32_t priority) {
        SRenderElem elem = MakeElem(r, 2, 0x20, mesh, part, depth);
        elem.Priority = priority;
        list.Elements.push_back(elem);
    };
    // By depth alone part 1 at 50 would be drawn before part 0 at 10; the part order has to win
    // within one mesh.
    add(&a, 0, 1, 50.0f, 0); // 0
    add(&a, 0, 0, 10.0f, 0); // 1: same mesh, earlier part, nearer: still first of the two
    add(&b, 0, 0, 30.0f, 0); // 2
    add(&a, 1, 0, 90.0f, 0); // 3: another mesh, farthest
    add(&b, 0, 5, 1.0f, 2);  // 4: the highest priority, whatever its depth
    add(&a, 1, 2, 5.0f, 1);  // 5
    std::vector<SRenderElem> scratch;
    for (std::uint32_t index : {RENDER_LIST_BLENDED, RENDER_LIST_SILHOUETTE}) {
        SRenderList sorted = list;
        SortRenderList(index, sorted, scratch);
        auto at = [&](std::size_t i) { return std::make_tuple(sorted.Elements[i].Renderable, sorted.Elements[i].MeshIndex, sorted.Elements[i].PartIndex); };
        EXPECT_EQ(at(0), std::make_tuple(static_cast<IRenderable*>(&b), 0u, 5u));
        // Part 2 comes before part 0 of the same mesh here, since its priority 1 beats 0: part
        // order holds only among equal priorities.
        EXPECT_EQ(at(1), std::make_tuple(static_cast<IRenderable*>(&a), 1u, 2u));
        EXPECT_EQ(at(2), std::make_tuple(static_cast<IRenderable*>(&a), 1u, 0u));
        // Parts 0 and 1 of a's mesh 0 keep their order; b's piece goes by depth around them.
        std::vector<std::uint32_t> aMesh0;
        for (const SRenderElem& e : sorted.Elements) {
            if (e.Renderable == &a && e.MeshIndex == 0)
                aMesh0.push_back(e.PartIndex);
        }
        EXPECT_EQ(aMesh0, (std::vector<std::uint32_t>{0, 1}));
    }
}

// The state order is a strict order: the merge sort gives what a stable sort
// gives, for any length (odd lengths and runs of equal keys included).
TEST(RenderListSortTest, MergeSortIsStableForEveryLength)
{
    std::mt19937 random(7);
    CFakeRenderable a("a", nullptr);
    std::vector<SRenderElem> scratch;
    for (std::size_t count : {0u, 1u, 2u, 3u, 12u, 13u, 31u, 64u, 257u, 1000u}) {
        SCOPED_TRACE(count);
        SRenderList list;
        for (std::size_t i = 0; i < count; ++i) {
            // The drawn values allow 3 * 2 * 4 * 2 * 3 = 144 combinations, so the lists of 257 and
            // 1000 must hold repeats, where only stability decides the order.
            SRenderElem elem = MakeElem(&a, static_cast<std::int32_t>(random() % 3), (random() % 2) * 0x2000,
                                        random() % 4, random() % 2, static_cast<float>(random() % 3));
            elem.Priority = static_cast<std::uint32_t>(i); // submission order, to check stability
            list.Elements.push_back(elem);
        }
        std::vector<SRenderElem> expected = list.Elements;
        std::stable_sort(expected.begin(), expected.end(), CompareRenderElemsByState);
        SortRenderList(RENDER_LIST_DEFERRED, list, scratch);
        ASSERT_EQ(list.Elements.size(), expected.size());
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(list.Elements[i].Priority, expected[i].Priority) << i;
    }
    // scratch is still alive here, so 0 also means that the sort left no element behind in it that
    // holds a reference.
    EXPECT_EQ(a.references, 0) << "sorting moves references, it neither adds nor drops any";
}

TEST(RenderListGroupTest, GroupsFollowStateMaterialAndForInstancingTheGeometry)
{
    CFakeRenderable a("a", nullptr);
    struct SCase {
        const char* what;
        std::vector<SRenderElem> elems;
        std::vector<std::uint32_t> counts;
    };
    auto elem = [&](std::uint32_t flags, std::uint32_t mesh, std::uint32_t part = 0, std::int32_t key = 7,
                    std::uintptr_t material = 1, std::int32_t sub = 0) {
        SRenderElem e = MakeElem(&a, 0, flags, mesh, part);
        e.InstanceKey = key;
        e.Material = FakeMaterial(material);
        e.SubMaterial = sub;
        return e;
    };
    // 0x2000 is the flag that makes the geometry count. The six instanceable elements split into
    // two of mesh 0, one of mesh 1 part 0, one of part 1 with key 7 and two with key 8, giving 2,
    // 1, 1, 2. Without the flag three different meshes stay in one group.
    const SCase cases[] = {
        {"empty", {}, {}},
        {"same state, meshes differ", {elem(0, 0), elem(0, 1), elem(0, 2)}, {3}},
        {"instanceable: split at each key, mesh or part change",
         {elem(0x2000, 0), elem(0x2000, 0), elem(0x2000, 1), elem(0x2000, 1, 1), elem(0x2000, 1, 1, 8),
          elem(0x2000, 1, 1, 8)},
         {2, 1, 1, 2}},
        {"flags differ", {elem(0, 0), elem(0x10, 0)}, {1, 1}},
        {"material differs", {elem(0, 0), elem(0, 0, 0, 7, 2)}, {1, 1}},
        {"sub-material differs", {elem(0, 0), elem(0, 0, 0, 7, 1, 1), elem(0, 0, 0, 7, 1, 1)}, {1, 2}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        SRenderList list;
        list.Elements = c.elems;
        list.Groups.resize(3); // emptied first
        GroupRenderList(list);
        std::vector<std::uint32_t> counts;
        std::uint32_t next = 0;
        for (const SRenderElemGroup& group : list.Groups) {
            counts.push_back(group.Count);
            // Groups follow one another without gap or overlap: with counts 2, 1, 1, 2 they start
            // at 0, 2, 3 and 4.
            EXPECT_EQ(group.First, next);
            EXPECT_EQ(group.Properties, list.Elements[group.First].Properties);
            EXPECT_EQ(group.Material, list.Elements[group.First].Material);
            EXPECT_EQ(group.SubMaterial, list.Elements[group.First].SubMaterial);
            next += group.Count;
        }
        EXPECT_EQ(counts, c.counts);
    }
    // An instance differs: its own group.
    CMultiMaterialInstance instance(nullptr);
    SRenderList list;
    list.Elements = {elem(0, 0), elem(0, 0)};
    // The element takes a reference on an instance that lives on the stack. The list is declared
    // after it and so destroyed first, which gives the reference back in time.
    list.Elements[1].SetMaterialInstance(&instance);
    GroupRenderList(list);
    EXPECT_EQ(list.Groups.size(), 2u);
    EXPECT_EQ(list.Groups[1].MaterialInstance, &instance);
}

TEST(RenderListDrawTest, OneBeginPerStateChangeAndRenderablesBracketedPerMesh)
{
    CallLog log;
    CFakeRenderable a("a", &log);
    CFakeRenderable b("b", &log);
    CRecordingMaterials materials(&log);
    SRenderList list;
    // Parts 0 and 1 of a's mesh 0 share one BeginRender; the next mesh and the next renderable
    // each get their own, even where b uses the same mesh index 1 as a.
    list.Elements = {MakeElem(&a, 0, 0, 0, 0), MakeElem(&a, 0, 0, 0, 1), MakeElem(&a, 0, 0, 1, 0),
                     MakeElem(&b, 0, 0, 1, 0)};
    // Equal properties, another material: a group of its own, no new begin.
    SRenderElem other = MakeElem(&b, 0, 0, 2, 0);
    other.Material = FakeMaterial(3);
    other.SubMaterial = 4;
    list.Elements.push_back(other);
    list.Elements.push_back(MakeElem(&b, 1, 0x8, 0, 0));
    GroupRenderList(list);
    ASSERT_EQ(list.Groups.size(), 3u);

    SRenderListPass pass;
    pass.materials = &materials;
    pass.velocityOutput = true;
    DrawRenderList(list, pass);
    // The first two groups have equal properties, so one Begin covers both and only the second is
    // wrapped in Apply and Restore. The register passed to BeginRender is c10 until Apply changes
    // it to c104, and Restore has to come before End. The last group differs in type and flags and
    // begins anew with c11.
    EXPECT_EQ(log, (CallLog{"Begin 0 0x0 velocity", "a BeginRender 0 velocity c10", "a Render 0.0", "a Render 0.1",
                            "a EndRender 0", "a BeginRender 1 velocity c10", "a Render 1.0", "a EndRender 1",
                            "b BeginRender 1 velocity c10", "b Render 1.0", "b EndRender 1", "Apply 4",
                            "b BeginRender 2 velocity c104", "b Render 2.0", "b EndRender 2", "Restore", "End",
                            "Begin 1 0x8 velocity", "b BeginRender 0 velocity c11", "b Render 0.0", "b EndRender 0",
                            "End"}));

    log.clear();
    SRenderList empty;
    GroupRenderList(empty);
    DrawRenderList(empty, pass);
    EXPECT_TRUE(log.empty()) << "an empty list begins and ends nothing";
}

namespace {

class RenderListInstancingTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(64, 32));
    }
    void TearDown() override
    {
        if (buffer)
            buffer->Release();
        CPipelineFixture::TearDown();
    }
    // count elements of a, all instanceable with the same geometry.
    SRenderList Instanceable(CFakeRenderable& a, std::uint32_t count)
    {
        SRenderList list;
        for (std::uint32_t i = 0; i < count; ++i) {
            SRenderElem elem = MakeElem(&a, 0, 0x2000, 3, 1);
            elem.Material = nullptr;
            list.Elements.push_back(elem);
        }
        GroupRenderList(list);
        return list;
    }

    CInstancingBuffer* buffer = nullptr;
};

} // namespace

TEST_F(RenderListInstancingTest, ThirtyOneElementsOneByOneThirtyTwoInOneDraw)
{
    // Room for 48 records: one batch of 32 fits, a second would need 64.
    buffer = rasterizer->CreateInstancingBuffer(48);
    ASSERT_NE(buffer, nullptr);
    CallLog log;
    CFakeRenderable a("a", &log);
    a.transform = CMatrix44(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    a.color = CColor(1.0f, 0.0f, 0.0f, 0.5f);
    CRecordingMaterials materials(&log);
    SRenderListPass pass;
    pass.materials = &materials;
    pass.instancing = buffer;

    // 32 is the smallest group drawn instanced; 31 stays below it although the buffer has room.
    SRenderList small = Instanceable(a, 31);
    ASSERT_EQ(small.Groups.size(), 1u);
    DrawRenderList(small, pass);
    EXPECT_EQ(log.front(), "Begin 0 0x0") << "a group drawn one by one is begun without 0x2000";
    EXPECT_EQ(std::count(log.begin(), log.end(), "a Render 3.1"), 31);
    EXPECT_TRUE(a.batches.empty());

    log.clear();
    SRenderList enough = Instanceable(a, 32);
    DrawRenderList(enough, pass);
    EXPECT_EQ(log, (CallLog{"Begin 0 0x2000", "a RenderInstanced 3.1 x32", "End"}));
    ASSERT_EQ(a.batches.size(), 1u);
    // The records: the world matrix's four columns, then the packed colour.
    const std::uint32_t bytes = 32 * kInstanceRecordBytes;
    auto* records = static_cast<const unsigned char*>(
        Recording().LockBuffer(buffer->GetDeviceBuffer(), a.batches[0].start, bytes, 0));
    ASSERT_NE(records, nullptr);
    for (std::uint32_t i = 0; i < 32; ++i) {
        float columns[16];
        std::uint32_t color = 0;
        std::memcpy(columns, records + i * kInstanceRecordBytes, sizeof(columns));
        std::memcpy(&color, records + i * kInstanceRecordBytes + 64, 4);
        // The first column of the matrix is 1, 5, 9, 13, so columns[1] is 5 where rows would give
        // 2, and columns[4] begins the second column with 2. The colour follows the 16 floats, at
        // byte 16 * 4 = 64.
        EXPECT_EQ(columns[0], 1.0f);
        EXPECT_EQ(columns[1], 5.0f);
        EXPECT_EQ(columns[4], 2.0f);
        EXPECT_EQ(columns[15], 16.0f);
        EXPECT_EQ(color, CColor(1.0f, 0.0f, 0.0f, 0.5f).ToARGB());
    }
    Recording().UnlockBuffer(buffer->GetDeviceBuffer());

    // 32 more no longer fit behind the 32 written: one by one.
    log.clear();
    // 32 + 32 = 64 is more than 48. The whole group falls back to single draws, no partial batch
    // is made, and the buffer remembers that it ran out.
    DrawRenderList(enough, pass);
    EXPECT_EQ(log.front(), "Begin 0 0x0");
    EXPECT_EQ(std::count(log.begin(), log.end(), "a Render 3.1"), 32);
    EXPECT_EQ(a.batches.size(), 1u);
    EXPECT_TRUE(buffer->HasOverflowed());
}

TEST_F(RenderListInstancingTest, RenderInstancedWritesAsFarAsTheBufferGrants)
{
    CallLog log;
    CFakeRenderable a("a", nullptr);
    CRecordingMaterials materials(&log);
    buffer = rasterizer->CreateInstancingBuffer(4096);
    ASSERT_NE(buffer, nullptr);
    SRenderListPass pass;
    pass.materials = &materials;
    pass.instancing = buffer;
    // Room for all only when the buffer is large enough: the 4096 here grant
    // none for 10,000, so the group goes one by one.
    SRenderList list = Instanceable(a, 10000);
    DrawRenderList(list, pass);
    EXPECT_TRUE(a.batches.empty());
    // RenderInstanced itself writes as far as the buffer grants.
    RenderInstanced(list, buffer, 0, 10000, CMatrix44(), false, false);
    // The 10000 records go out as 4096 + 4096 + 1808, so the same room in the buffer is used more
    // than once when RenderInstanced is called directly.
    ASSERT_EQ(a.batches.size(), 3u);
    EXPECT_EQ(a.batches[0].count, 4096u);
    EXPECT_EQ(a.batches[1].count, 4096u);
    EXPECT_EQ(a.batches[2].count, 10000u - 8192u);
}

TEST_F(RenderListInstancingTest, TheRendererDrawsAListOnlyThroughACamera)
{
    // SetUp has already started a rasterizer and released what its renderer made, so the flag is
    // set first and the rasterizer started again.
    keepRenderer = true;
    Stop();
    ASSERT_TRUE(Start(64, 32));
    CRenderer* renderer = rasterizer->GetRenderer();
    ASSERT_TRUE(renderer->IsReady());
    CallLog log;
    CFakeRenderable a("a", &log);
    CRecordingMaterials materials(&log);
    renderer->SetRenderListMaterials(&materials);
    for (std::uint32_t list : {RENDER_LIST_DEFERRED, RENDER_LIST_SILHOUETTE})
        renderer->AddRenderElem(list, MakeElem(&a, 0, 0, 0, 0));
    EXPECT_EQ(a.references, 2);
    renderer->AddRenderElem(7, MakeElem(&a, 0)); // outside the seven: ignored
    EXPECT_EQ(a.references, 2);
    // The current camera is shared beyond this test, so one left by earlier code would make the
    // draw happen.
    CCamera::ClearCurrentCamera();
    renderer->BuildRenderLists();
    renderer->RenderList(RENDER_LIST_DEFERRED);
    EXPECT_TRUE(log.empty()) << "no camera, no draw";

    {
        CCamera camera(rasterizer);
        camera.Apply();
        renderer->SetMotionBlur(1);
        renderer->RenderList(RENDER_LIST_DEFERRED);
        renderer->RenderList(RENDER_LIST_SILHOUETTE);
        const bool keeps = camera.KeepsLastFrameMatrices();
        // Each draw logs five lines, Begin, BeginRender, Render, EndRender and End, so the
        // BeginRender lines are at 1 and 5 + 1 = 6. Velocity is expected only if the camera keeps
        // last frame's matrices, even with motion blur on.
        EXPECT_EQ(log[1], std::string("a BeginRender 0") + (keeps ? " velocity" : "") + " c10");
        EXPECT_EQ(log[6], "a BeginRender 0 silhouette c10") << "list 6 draws the silhouette pass, without velocity";
        // The camera is about to go out of scope and must not stay the current one.
        CCamera::ClearCurrentCamera();
    }
    renderer->ResetFrame();
    EXPECT_EQ(a.references, 0) << "the end of the frame lets the elements go";
    EXPECT_EQ(renderer->GetCurrentInstancingBufferIndex(), 1u);
    // The renderer lives on until TearDown, longer than materials on the stack, so it must not
    // keep the pointer.
    renderer->SetRenderListMaterials(nullptr);
}

TEST(RenderElemTest, CopiesCountReferencesAndMovesHandThemOver)
{
    CFakeRenderable a("a", nullptr);
    // The test owns the first reference, so the counts below read one more than the number of
    // elements holding the instance.
    CMultiMaterialInstance* instance = new CMultiMaterialInstance(nullptr);
    {
        SRenderElem elem;
        elem.SetRenderable(&a);
        elem.SetMaterialInstance(instance);
        EXPECT_EQ(a.references, 1);
        EXPECT_EQ(instance->GetRefCount(), 2);
        SRenderElem copy = elem;
        EXPECT_EQ(a.references, 2);
        // A move takes the pointer over and empties the source, so the count stays at 2 and the
        // source has nothing left to release.
        SRenderElem moved = std::move(copy);
        EXPECT_EQ(a.references, 2);
        EXPECT_EQ(copy.Renderable, nullptr);
        copy = moved;
        EXPECT_EQ(a.references, 3);
        // Assigning an element to itself must leave the count alone. Dropping the reference before
        // taking it again could destroy an object with no other holder.
        SRenderElem& same = copy;
        copy = same;
        EXPECT_EQ(a.references, 3);
        EXPECT_EQ(instance->GetRefCount(), 4);
    }
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(instance->GetRefCount(), 1);
    instance->Release();
}

TEST(RenderElemTest, ShadowCasterBoundsGrowFromActiveCastersOnly)
{
    CRenderer renderer(nullptr);
    CFakeRenderable caster("caster", nullptr);
    caster.castsShadows = true;
    caster.box = CBoundingBox(CVector3(0, 0, 0), CVector3(1, 1, 1));
    CFakeRenderable other("other", nullptr);
    other.castsShadows = true;
    other.box = CBoundingBox(CVector3(-5, 2, 2), CVector3(-4, 3, 3));
    CFakeRenderable idle("idle", nullptr);
    idle.castsShadows = true;
    idle.active = false;
    idle.box = CBoundingBox(CVector3(50, 50, 50), CVector3(60, 60, 60));
    // idle and plain share a box far out at 50 to 60, so either of them slipping into the bounds
    // would push the maximum past 3.
    CFakeRenderable plain("plain", nullptr);
    plain.box = idle.box;
    EXPECT_TRUE(renderer.AreShadowCasterBoundsEmpty());
    for (CFakeRenderable* r : {&idle, &plain})
        renderer.AddRenderElem(RENDER_LIST_DEFERRED, MakeElem(r, 0));
    EXPECT_TRUE(renderer.AreShadowCasterBoundsEmpty());
    renderer.AddRenderElem(RENDER_LIST_DEFERRED, MakeElem(&caster, 0));
    EXPECT_FALSE(renderer.AreShadowCasterBoundsEmpty());
    EXPECT_EQ(renderer.GetShadowCasterBounds().max.x, 1.0f);
    // The bounds are shared between the lists: a caster in the blended list widens those begun by
    // the deferred one, to x from -5 to 1 and z from 0 to 3.
    renderer.AddRenderElem(RENDER_LIST_BLENDED, MakeElem(&other, 0));
    EXPECT_EQ(renderer.GetShadowCasterBounds().min.x, -5.0f);
    EXPECT_EQ(renderer.GetShadowCasterBounds().max.z, 3.0f);
    // renderer is declared before the fakes and destroyed after them, so its elements have to be
    // let go here while the renderables still exist.
    renderer.ResetFrame();
    EXPECT_TRUE(renderer.AreShadowCasterBoundsEmpty());
    EXPECT_EQ(caster.references + other.references + idle.references + plain.references, 0);
}

TEST(RenderElemTest, ListChoicesAndForwardRemaps)
{
    SMaterialRecord record;
    for (bool forward : {false, true}) {
        record.flags = 0;
        EXPECT_EQ(SelectRenderList(forward, record), forward ? RENDER_LIST_FORWARD : RENDER_LIST_DEFERRED);
        record.flags = 0x20 | 0x8;
        EXPECT_EQ(SelectRenderList(forward, record), RENDER_LIST_BLENDED);
    }
    // (flags, forced, colour) -> second pass wanted.
    const struct {
        std::uint32_t flags;
        bool forced;
        CColor color;
        bool wanted;
    } cases[] = {
        {0, false, CColor(0, 0, 0, 1), false},
        {0, false, CColor(0.00001f, -0.00001f, 0, 1.000009f), false},
        {0, false, CColor(0, 0, 0, 0.99f), true},
        {0, false, CColor(0, 0.0001f, 0, 1), true},
        {0x1, false, CColor(0, 0, 0, 1), true},
        {0x2, false, CColor(0, 0, 0, 1), true},
        {0x4, false, CColor(0, 0, 0, 1), true},
        {0x8 | 0x20, false, CColor(0, 0, 0, 1), false},
        {0, true, CColor(0, 0, 0, 1), true},
    };
    // A second pass is wanted for flag 0x1, 0x2 or 0x4, when forced, or when the colour differs
    // from 0, 0, 0, 1. The colour is compared with a tolerance: 0.00001 off still counts as equal,
    // 0.0001 off doesn't. Flags 0x8 and 0x20 together ask for none.
    for (const auto& c : cases) {
        record.flags = c.flags;
        for (bool forward : {false, true}) {
            const std::uint32_t expected =
                c.wanted ? (forward ? RENDER_LIST_FORWARD_ADD : RENDER_LIST_DEFERRED_ADD) : kNoRenderList;
            EXPECT_EQ(GetTranslucentRenderList(forward, record, c.forced, c.color), expected)
                << "flags 0x" << std::hex << c.flags << " forced " << c.forced << " alpha " << c.color.a;
        }
    }
    // Of the types listed only 0 and 10 change, and their results 5 and 11 map to themselves, so
    // remapping a type twice gives the same as once.
    const std::int32_t remaps[][2] = {{0, 5}, {10, 11}, {2, 2}, {1, 1}, {5, 5}, {11, 11}};
    for (const auto& r : remaps) {
        EXPECT_EQ(RemapForwardMaterialType(true, r[0]), r[1]);
        EXPECT_EQ(RemapForwardMaterialType(false, r[0]), r[0]);
    }
    EXPECT_EQ(GetTranslucentMaterialType(true), 12);
    EXPECT_EQ(GetTranslucentMaterialType(false), 1);

    // The third row holds 2, 3, 4, 5 and each other row gives 1 for this point, so the depth is 2
    // + 3 + 4 + 5 = 14 only if that row, offset included, is used.
    const CMatrix44 view(1, 0, 0, 0, 0, 1, 0, 0, 2, 3, 4, 5, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(GetViewDepth(view, CVector3(1, 1, 1)), 2 + 3 + 4 + 5);
}
