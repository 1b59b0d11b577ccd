// The aggregated shadow model: which models it takes, what it counts, the
// merged world-space buffers with the two-sided parts behind, the width of
// its indices, and its two draws with culling off for the second only.

#include "engine/scene/models/AggregatedShadowModel.h"

#include "engine/pipeline/lights/LightManager.h"
#include "engine/resources/Mesh.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/engine/scene/models/ModelInstanceTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

using namespace Engine;
using namespace ModelInstanceTest;

namespace {

// Counted from the start of the record: 64 bytes of name and three 32-bit fields make 64 + 3 x 4 =
// 76.
constexpr std::size_t kMaterialFlagsAt = 76; // after the name, type and two blend factors

// A material made two-sided in the compiled file: its record is found by its name.
void MakeTwoSided(Bytes& file, const std::string& material)
{
    std::string key = material;
    // Padding with zeros to the full 64-byte name field makes the search match a whole name, so
    // "leaf" cannot match the start of a longer name or a stray mention of the word.
    key.resize(64, '\0');
    const auto at = std::search(file.begin(), file.end(), key.begin(), key.end());
    // A failed ASSERT leaves only this helper; the calling test goes on with the file unchanged.
    ASSERT_NE(at, file.end());
    const std::size_t flags = static_cast<std::size_t>(at - file.begin()) + kMaterialFlagsAt;
    // The bit is OR-ed in, so the flags the compiler already wrote stay set.
    WriteLittleEndian32(file.data() + flags, ReadLittleEndian32(file.data() + flags) | 0x8);
}

// Reads one index from the buffer's CPU copy in whichever width the buffer uses, so the tests can
// treat 16-bit and 32-bit buffers alike. The caller must keep i below the index count, as nothing
// is checked here.
std::uint32_t IndexAt(const CIndexBuffer& buffer, std::uint32_t i)
{
    const std::uint8_t* p = buffer.GetCopy() + std::size_t(i) * buffer.GetDeviceIndexSize();
    // The low byte comes first: bytes 0x34 0x12 give 0x1234. A 4-byte index adds its upper half
    // below.
    std::uint32_t value = p[0] | (p[1] << 8);
    if (buffer.GetDeviceIndexSize() == 4)
        value |= (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return value;
}

// Works only on a buffer of bare positions, since the stride is fixed at 12 bytes (three floats).
// A source mesh with more data per vertex has to be read with its own vertex size.
CVector3 PositionAt(const CVertexBuffer& buffer, std::uint32_t i)
{
    float xyz[3];
    std::memcpy(xyz, buffer.GetCopy() + std::size_t(i) * 12, 12);
    return CVector3(xyz[0], xyz[1], xyz[2]);
}

// Owns the merged model under test and the wrappers offered to it. The test names below use this
// class as their suite.
class AggregatedShadowModel : public ModelInstanceFixture {
protected:
    // Order matters: the merged model goes first because it may still hold references to the
    // wrappers' nodes, then the wrappers, and the base fixture is torn down last.
    void TearDown() override
    {
        merged.reset();
        wrappers.clear();
        ModelInstanceFixture::TearDown();
    }
    // Every model of the list compiled into the pack, then a wrapper of the first.
    void WritePackOf(const std::vector<std::pair<std::string, Bytes>>& files) { WriteModels(files); }
    // Creates a wrapper, places its node and runs one update so the placement is in effect before
    // AddModel reads it. The fixture keeps ownership and the returned pointer is borrowed. Null
    // comes back on failure, so callers assert on it.
    CEngineModelWrapper* Wrap(const char* path, const CVector3& at, bool aggregatable = true,
                              std::uint32_t nodeFlags = CDrawableEngineNode::kStatic)
    {
        CEngineModelWrapper* wrapper = models->CreateModelWrapperByName(path, nodeFlags);
        // EXPECT and an explicit return are used because ASSERT works only in functions returning
        // void.
        EXPECT_NE(wrapper, nullptr) << path;
        if (!wrapper)
            return nullptr;
        wrapper->GetNode()->SetPosition(at);
        wrapper->GetNode()->SetAggregatable(aggregatable);
        wrapper->GetNode()->Update(0.0f);
        wrappers.emplace_back(wrapper);
        return wrapper;
    }
    // The model is reference counted, so the deleter calls Release instead of delete. A unique_ptr
    // with a function pointer as deleter cannot be default constructed, hence the first object
    // without a rasterizer; SetUp replaces it and the deleter stays.
    std::unique_ptr<CAggregatedShadowModel, void (*)(CAggregatedShadowModel*)> merged{
        new CAggregatedShadowModel(nullptr, 10), [](CAggregatedShadowModel* m) { m->Release(); }};
    std::vector<std::unique_ptr<CEngineModelWrapper>> wrappers;

    void SetUp() override
    {
        ModelInstanceFixture::SetUp();
        // Must follow the base SetUp, which has to run before the rasterizer is used. The reset
        // releases the object made by the member initializer.
        merged.reset(new CAggregatedShadowModel(rasterizer, 10));
    }
};

// One mesh with two parts in a fixed order: part 0 is the wooden box around the origin, part 1 the
// leaf plane raised to y = 1. The leaf becomes two-sided only when a test calls MakeTwoSided on
// the compiled file.
const char* const kCrateAndLeaves = "material wood\n"
                                    "material leaf\n"
                                    "mesh\n"
                                    "usemtl wood\n"
                                    "box 1 1 1\n"
                                    "usemtl leaf\n"
                                    "offset 0 1 0\n"
                                    "plane 1 1\n";

} // namespace

// All cases are offered to the same merged model, so anything a refused model left behind would
// also show up in the cases after it.
TEST_F(AggregatedShadowModel, ModelsThatCannotMergeAreRefusedAndChangeNothing)
{
    Bytes leavesOnly = Compile("material leaf\nmesh\nplane 1 1\n");
    MakeTwoSided(leavesOnly, "leaf");
    WritePackOf({{"Models/Crate.mdl", Compile(kCrate)},
                 {"Models/Leaves.mdl", leavesOnly},
                 {"Models/Figure.mdl", Compile(kFigure)},
                 {"Models/Waving.mdl", Compile("material a\nmesh -1 vertexanim1\nbox 1 1 1\n")},
                 {"Models/Facing.mdl", Compile("material a\nmesh -1 billboard\nplane 1 1\n")},
                 {"Models/Hidden.mdl", Compile("material a\nmesh -1 noshadow\nbox 1 1 1\n")}});
    struct SCase {
        const char* name;
        const char* path;
        bool aggregatable;
        std::uint32_t nodeFlags;
        // Null when the case needs no change beyond its path and flags; otherwise it alters the
        // node just before the model is offered.
        void (*prepare)(CModelInstance&);
    };
    const SCase cases[] = {
        {"two-sided parts only", "Models/Leaves.mdl", true, CDrawableEngineNode::kStatic, nullptr},
        {"skinned", "Models/Figure.mdl", true, CDrawableEngineNode::kStatic, nullptr},
        {"vertex animation", "Models/Waving.mdl", true, CDrawableEngineNode::kStatic, nullptr},
        {"billboard", "Models/Facing.mdl", true, CDrawableEngineNode::kStatic, nullptr},
        {"no mesh casts a shadow", "Models/Hidden.mdl", true, CDrawableEngineNode::kStatic, nullptr},
        {"not aggregatable", "Models/Crate.mdl", false, CDrawableEngineNode::kStatic, nullptr},
        // Dynamic instances take light mask 2, not the static shadows' 1.
        {"not a static caster", "Models/Crate.mdl", true, 0, nullptr},
        {"casts no shadows", "Models/Crate.mdl", true, CDrawableEngineNode::kStatic,
         [](CModelInstance& i) { i.SetCastShadows(false); }},
        {"clip plane", "Models/Crate.mdl", true, CDrawableEngineNode::kStatic,
         [](CModelInstance& i) { i.AddClipPlane({0, 1, 0, 0}); }},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEngineModelWrapper* wrapper = Wrap(c.path, {0, 0, 0}, c.aggregatable, c.nodeFlags);
        ASSERT_NE(wrapper, nullptr);
        if (c.prepare)
            c.prepare(*wrapper->GetNode());
        // AddRef's result less one is taken as the count before the call, and the Release that
        // follows undoes the probe. The same probe after AddModel shows whether a refusal kept a
        // reference.
        const std::int32_t references = wrapper->GetNode()->AddRef() - 1;
        wrapper->GetNode()->Release();
        EXPECT_FALSE(merged->AddModel(wrapper));
        EXPECT_EQ(merged->GetModelCount(), 0u);
        EXPECT_EQ(merged->GetVertexCount(), 0u);
        EXPECT_FALSE(merged->IsActive());
        EXPECT_EQ(wrapper->GetNode()->AddRef() - 1, references);
        wrapper->GetNode()->Release();
    }
    EXPECT_FALSE(merged->AddModel(nullptr));
    // Nothing taken: nothing to build, and that is no failure.
    EXPECT_TRUE(merged->Build());
    EXPECT_EQ(merged->GetVertexBuffer(), nullptr);
}

// Two copies of one model and a third model are merged, so the expected layout is left bush, right
// bush, split box, first for all one-sided indices and then for the two-sided ones.
TEST_F(AggregatedShadowModel, MergedBuffersHoldWorldPositionsWithTwoSidedPartsBehind)
{
    Bytes file = Compile(kCrateAndLeaves);
    MakeTwoSided(file, "leaf");
    WritePackOf({{"Models/Bush.mdl", file},
                 {"Models/Split.mdl", Compile("material a\nmesh -1 noshadow\nbox 5 5 5\nmesh\nbox 1 1 1\n")}});
    CEngineModelWrapper* left = Wrap("Models/Bush.mdl", {-4, 0, 0});
    CEngineModelWrapper* right = Wrap("Models/Bush.mdl", {4, 0, 2});
    CEngineModelWrapper* split = Wrap("Models/Split.mdl", {0, 0, 10});
    ASSERT_TRUE(left && right && split);
    ASSERT_TRUE(merged->AddModel(left));
    ASSERT_TRUE(merged->AddModel(right));
    ASSERT_TRUE(merged->AddModel(split)); // only its plain mesh counts
    // Both bushes come from the same file, so the left one's mesh gives the counts for both.
    const CMesh& bush = *left->GetNode()->GetMeshInstance(0)->Mesh;
    const std::uint32_t bushVertices = bush.GetVertexBuffer()->GetVertexCount();
    const std::uint32_t boxIndices = bush.GetSubMesh(0)->indexCount;
    const std::uint32_t leafIndices = bush.GetSubMesh(1)->indexCount;
    // Mesh 0 of this model is the shadowless one, so the vertices that count are those of mesh 1.
    const std::uint32_t splitVertices = split->GetNode()->GetMeshInstance(1)->Mesh->GetVertexBuffer()->GetVertexCount();
    EXPECT_EQ(merged->GetVertexCount(), 2 * bushVertices + splitVertices);
    // The 36 is the split model's small box: 6 faces x 2 triangles x 3 indices.
    EXPECT_EQ(merged->GetOneSidedIndexCount(), 2 * boxIndices + 36);
    EXPECT_EQ(merged->GetTwoSidedIndexCount(), 2 * leafIndices);
    EXPECT_TRUE(merged->IsActive());
    // Whole instance boxes, the shadowless mesh included.
    SceneTest::ExpectNear(merged->GetMergedBox().min, {-4.5f, -2.5f, -0.5f});
    // In x the bushes reach 4 + 0.5 = 4.5. The 5-unit box sets the others: 2.5 in y, and 10 + 2.5
    // = 12.5 in z. Without the shadowless mesh, z would end at 10.5.
    SceneTest::ExpectNear(merged->GetMergedBox().max, {4.5f, 2.5f, 12.5f});

    ASSERT_TRUE(merged->Build());
    const CVertexBuffer& vertices = *merged->GetVertexBuffer();
    const CIndexBuffer& indices = *merged->GetIndexBuffer();
    EXPECT_EQ(vertices.GetFormat(), kFormatPosition);
    EXPECT_EQ(indices.GetIndexType(), static_cast<std::uint32_t>(INDEX_TYPE_16));
    ASSERT_EQ(indices.GetIndexCount(), merged->GetOneSidedIndexCount() + merged->GetTwoSidedIndexCount());
    // The right bush's first box index names its own vertices, moved into the world.
    const std::uint32_t rightFirst = IndexAt(indices, boxIndices);
    // One-sided parts follow each other in the order the models were added, so position boxIndices
    // starts the right bush. Its indices are raised by the vertices of the bush before it; an
    // index left as in the source would fall below bushVertices.
    EXPECT_GE(rightFirst, bushVertices);
    // Goes back to the source vertex by taking the offset off again. The source format may carry
    // more than a position, so the step is its vertex size, and the position is read from the
    // first 12 bytes.
    const CVector3 local = [&] {
        float xyz[3];
        std::memcpy(xyz, bush.GetVertexBuffer()->GetCopy() + std::size_t(rightFirst - bushVertices) *
                                                                  GetVertexSize(bush.GetVertexBuffer()->GetFormat()),
                    12);
        return CVector3(xyz[0], xyz[1], xyz[2]);
    }();
    // The node is only moved, never turned or scaled, so adding its position is the whole world
    // transform.
    SceneTest::ExpectNear(PositionAt(vertices, rightFirst), local + CVector3(4, 0, 2));
    // The two-sided range starts after every one-sided index; the leaves sit at y = 1.
    for (std::uint32_t i = merged->GetOneSidedIndexCount(); i < indices.GetIndexCount(); ++i)
        EXPECT_NEAR(PositionAt(vertices, IndexAt(indices, i)).y, 1.0f, 1e-5f);
    for (std::uint32_t i = 0; i < indices.GetIndexCount(); ++i)
        ASSERT_LT(IndexAt(indices, i), merged->GetVertexCount());

    // After DetachAll nothing is left, and the models' references are given back.
    merged->Reset();
    // Reset must clear the counts and the built buffers together; a buffer left behind would still
    // describe models that are gone.
    EXPECT_FALSE(merged->IsActive());
    EXPECT_EQ(merged->GetModelCount(), 0u);
    EXPECT_EQ(merged->GetVertexBuffer(), nullptr);
    EXPECT_EQ(merged->GetOneSidedIndexCount(), 0u);
}

// Guards the choice of index width: it has to follow the largest vertex number, which the
// two-sided parts raise here, and not the number of one-sided indices alone.
TEST_F(AggregatedShadowModel, ManyVerticesUseLongIndicesWhateverTheOneSidedCount)
{
    // Few one-sided indices, many two-sided vertices: the merged vertex count
    // passes 65,535 while the one-sided count stays far below it.
    Bytes file = Compile("material wood\nmaterial leaf\nmesh\nusemtl wood\nbox 1 1 1\nusemtl leaf\nsphere 1 120\n");
    MakeTwoSided(file, "leaf");
    WritePackOf({{"Models/Tree.mdl", file}});
    std::uint32_t added = 0;
    // The limit of 20 ends the loop if the trees turn out too small; the assertion after it then
    // reports that, where an open loop might never finish.
    while (merged->GetVertexCount() <= 65535u && added < 20) {
        CEngineModelWrapper* tree = Wrap("Models/Tree.mdl", {2.0f * added, 0, 0});
        ASSERT_NE(tree, nullptr);
        // The sources are 16-bit, so a 32-bit result can only come from merging.
        ASSERT_EQ(tree->GetNode()->GetMeshInstance(0)->Mesh->GetIndexBuffer()->GetIndexType(),
                  static_cast<std::uint32_t>(INDEX_TYPE_16));
        ASSERT_TRUE(merged->AddModel(tree));
        ++added;
    }
    ASSERT_GT(merged->GetVertexCount(), 65535u);
    // Twenty boxes at most give 20 x 36 = 720 one-sided indices, so a width chosen from this count
    // would be 16 bits and wrong.
    ASSERT_LT(merged->GetOneSidedIndexCount(), 65535u);
    ASSERT_TRUE(merged->Build());
    const CIndexBuffer& indices = *merged->GetIndexBuffer();
    EXPECT_EQ(indices.GetIndexType(), static_cast<std::uint32_t>(INDEX_TYPE_32));
    // The last tree's indices name the last vertices, not wrapped ones.
    std::uint32_t highest = 0;
    for (std::uint32_t i = 0; i < indices.GetIndexCount(); ++i)
        highest = std::max(highest, IndexAt(indices, i));
    // In 16 bits, vertex 65,536 would wrap to 0 and the highest value could never pass 65,535.
    // Equality also shows that the last vertex is really used.
    EXPECT_EQ(highest, merged->GetVertexCount() - 1);
}

// The opposite case to the test above: the vertices fit in 16 bits, but the one-sided index count
// passes 65,535, and that alone must select 32-bit indices.
TEST_F(AggregatedShadowModel, SeventyThousandOneSidedIndicesAreLongFromShortSources)
{
    std::string boxes = "material stone\nmesh\n";
    // Fifty boxes give 50 x 36 = 1,800 indices. Drawn four times that is 7,200 for each wall, so
    // ten walls reach 72,000.
    for (int i = 0; i < 50; ++i)
        boxes += "offset " + std::to_string(i) + " 0 0\nbox 1 1 1\n";
    Bytes file = Compile(boxes);
    // The compiler shares no vertex, so its one part is drawn four times to
    // have more indices than vertices.
    for (const ModelTest::SResourceSpan& span : ModelTest::ListResources(file)) {
        if (span.tag != "MESH")
            continue;
        // Offsets inside the resource are counted from its data, which begins 32 bytes after the
        // span's offset.
        const std::size_t data = span.offset + 32;
        constexpr std::size_t kPartCountAt = 32; // after the node, the flags and the box
        ASSERT_EQ(ReadLittleEndian32(file.data() + data + kPartCountAt), 1u);
        // The bytes are copied out before the insertion, which changes the file they come from. A
        // part record is the 12 bytes right after the 4-byte count.
        const Bytes part(file.begin() + static_cast<std::ptrdiff_t>(data + kPartCountAt + 4),
                         file.begin() + static_cast<std::ptrdiff_t>(data + kPartCountAt + 16));
        Bytes copies;
        for (int k = 0; k < 3; ++k)
            copies.insert(copies.end(), part.begin(), part.end());
        // The copies go directly behind the only part record, so the four records lie next to each
        // other.
        ModelTest::InsertIntoResource(file, span, kPartCountAt + 16, copies);
        // The count lies before the insertion point, so its offset still holds. It must match the
        // four records now present.
        WriteLittleEndian32(file.data() + data + kPartCountAt, 4);
        // The spans were listed before the file grew, so the offsets of later resources no longer
        // fit and the loop must not go on.
        break;
    }
    WritePackOf({{"Models/Wall.mdl", file}});
    while (merged->GetOneSidedIndexCount() < 70000u) {
        CEngineModelWrapper* ball = Wrap("Models/Wall.mdl", {0, 0, 0});
        ASSERT_NE(ball, nullptr);
        // The assertion also ends the loop: a refused wall would leave the count unchanged and the
        // condition true for good.
        ASSERT_TRUE(merged->AddModel(ball));
    }
    // Makes sure the vertex count is not what asks for 32-bit indices.
    ASSERT_LE(merged->GetVertexCount(), 65535u);
    ASSERT_TRUE(merged->Build());
    EXPECT_EQ(merged->GetIndexBuffer()->GetIndexType(), static_cast<std::uint32_t>(INDEX_TYPE_32));
}

TEST_F(AggregatedShadowModel, ACasterDrawsTwoRangesWithCullingOffForTheTwoSidedOnly)
{
    Bytes file = Compile(kCrateAndLeaves);
    MakeTwoSided(file, "leaf");
    WritePackOf({{"Models/Bush.mdl", file}});
    CEngineModelWrapper* bush = Wrap("Models/Bush.mdl", {1, 0, 0});
    ASSERT_NE(bush, nullptr);
    ASSERT_TRUE(merged->AddModel(bush));
    ASSERT_TRUE(merged->Build());
    EXPECT_TRUE(merged->CastsShadows());
    EXPECT_TRUE(merged->AcceptsLightMask(1));
    EXPECT_FALSE(merged->AcceptsLightMask(2));

    auto& casters = rasterizer->GetLightManager()->GetCasterElements();
    // Emptied first so that the one element expected below can only come from this submission.
    casters.clear();
    merged->SubmitShadowCaster();
    ASSERT_EQ(casters.size(), 1u);
    IRenderable* renderable = casters[0].renderable;
    ASSERT_EQ(renderable, merged->GetRenderable());
    EXPECT_EQ(casters[0].flags, 0u);
    // The node's own placement plays no part: the world matrix is the identity.
    merged->SetPosition({5, 5, 5});
    CMatrix44 world, second;
    // Spoils one element beforehand, so the comparison passes only if the call really writes the
    // identity.
    world(0, 3) = 9.0f;
    renderable->GetInstanceTransform(0, CMatrix44(), world, second, false);
    SceneTest::ExpectNear(world, CMatrix44());

    // A depth-only pass: a vertex shader and no colour writes.
    rasterizer->SetVertexShader(renderer->GetSimpleVertexShader());
    rasterizer->SetColorWriteMask(0, 0);
    // A known culling mode is set by the caller, so the test can tell that it comes back after the
    // two-sided draw.
    rasterizer->SetCullMode(2);
    // Drops the calls made by the setup above, which would otherwise appear in the compared
    // sequence.
    Recording().ClearCalls();
    renderable->BeginShadowRender(0, CMatrix44(), false);
    renderable->RenderShadowPart(0, 0);
    renderable->EndShadowRender(0);
    namespace Gfx = Platform::Gfx;
    std::vector<std::string> sequence;
    for (const Gfx::SRecordedCall& call : Recording().GetCalls()) {
        if (call.name == "DrawIndexedPrimitive")
            sequence.push_back("draw");
        else if (call.name == "SetRenderState" && call.args[0] == static_cast<std::uint64_t>(Gfx::ERenderState::CullMode))
            sequence.push_back(call.args[1] == static_cast<std::uint64_t>(Gfx::ECull::None) ? "cull off" : "cull on");
    }
    // The one-sided range is drawn first under the caller's mode, with no cull change before it.
    // Culling goes off just for the second draw and is restored after it, so casters drawn next
    // are not affected.
    const std::vector<std::string> expected = {"draw", "cull off", "draw", "cull on"};
    EXPECT_EQ(sequence, expected);
    EXPECT_EQ(rasterizer->GetCullMode(), 2u);
    // The list holds a pointer to this model's renderable, so it is emptied before the model is
    // released.
    casters.clear();
}

TEST_F(AggregatedShadowModel, ALevelMergesByBlocksOfFourByFourCells)
{
    WritePackOf({{"Models/Crate.mdl", Compile(kCrate)}, {"Models/Figure.mdl", Compile(kFigure)}});
    // A grid of 9 x 5 cells: blocks of 3 x 2, index = (row / 4) x 3 + column / 4.
    struct SPlaced {
        const char* path;
        std::int32_t column, row;
        bool aggregatable;
        bool taken;
    };
    // For example, column 8, row 4 gives (4 / 4) x 3 + 8 / 4 = 5. Column 9 lies outside the grid's
    // 0 to 8; dividing alone would put it in block 2, so the range has to be checked first.
    const SPlaced placed[] = {
        {"Models/Crate.mdl", 0, 0, true, true},   // block 0
        {"Models/Crate.mdl", 4, 0, true, true},   // block 1
        {"Models/Figure.mdl", 1, 1, true, false}, // block 0, skinned
        {"Models/Crate.mdl", 5, 1, false, false}, // block 1, not aggregatable
        {"Models/Crate.mdl", 3, 3, true, true},   // block 0
        {"Models/Figure.mdl", 0, 4, true, false}, // block 3, which takes nothing
        {"Models/Crate.mdl", 8, 4, true, true},   // block 5
        {"Models/Crate.mdl", 9, 0, true, false},  // off the grid
    };
    // Placed as a level places its pieces: node flags 10, put at once, in the quad tree.
    std::vector<SShadowBlockModel> models;
    for (const SPlaced& p : placed) {
        // The local list hides the fixture's member of the same name, hence the this->.
        CEngineModelWrapper* wrapper = this->models->CreateModelWrapperByName(p.path, 10);
        ASSERT_NE(wrapper, nullptr);
        wrappers.emplace_back(wrapper);
        // Cells are 2 units apart here, so the crate in column 3, row 3 stands at (6, 0, 6).
        wrapper->SetPositionImmediate({2.0f * static_cast<float>(p.column), 0.0f, 2.0f * static_cast<float>(p.row)});
        wrapper->SetAggregatable(p.aggregatable);
        wrapper->RefreshNode();
        models.push_back({p.column, p.row, wrapper});
    }
    std::vector<CAggregatedShadowModel*> blocks;
    ASSERT_TRUE(BuildShadowBlocks(rasterizer, 9, 5, models, blocks));
    // In the order their first model was offered: blocks 0, 1, 3 and 5.
    ASSERT_EQ(blocks.size(), 4u);
    // Block 3 is made because a model was offered to it, though it stays empty. Blocks 2 and 4
    // were offered nothing and have no entry.
    const std::size_t counts[] = {2, 1, 0, 1};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i]->GetModelCount(), counts[i]) << i;
        EXPECT_EQ(blocks[i]->IsActive(), counts[i] > 0) << i;
        EXPECT_EQ(blocks[i]->GetVertexBuffer() != nullptr, counts[i] > 0) << i;
        EXPECT_TRUE(blocks[i]->AcceptsLightMask(1));
    }
    // Block 0 spans the crates at (0, 0) and (6, 6) in the world.
    EXPECT_NEAR(blocks[0]->GetMergedBox().min.x, -0.5f, 1e-4f);
    // The crate at z = 6 reaches half a unit further, to 6.5.
    EXPECT_NEAR(blocks[0]->GetMergedBox().max.z, 6.5f, 1e-4f);
    // A model a block took casts no shadow of its own; the others still do.
    for (std::size_t i = 0; i < std::size(placed); ++i)
        EXPECT_EQ(models[i].wrapper->GetNode()->AcceptsLightMask(1), !placed[i].taken) << i;
    // The list holds plain pointers, so the blocks have to be given back through this call, which
    // also empties the list.
    ReleaseShadowBlocks(blocks);
    EXPECT_TRUE(blocks.empty());

    // No grid, or nothing on it: no block.
    EXPECT_TRUE(BuildShadowBlocks(rasterizer, 0, 5, models, blocks));
    // An empty level counts as success, just as Build does with no models.
    EXPECT_TRUE(BuildShadowBlocks(rasterizer, 9, 5, {}, blocks));
    EXPECT_TRUE(blocks.empty());
}
